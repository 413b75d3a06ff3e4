/*
 * Builds the Qt core application first, then returns runSmfConverterTests' result.
 */
#include <QCoreApplication>

int runSmfConverterTests(int argc, char **argv);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runSmfConverterTests(argc, argv);
}
