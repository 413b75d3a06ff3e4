#include <QCoreApplication>

int runSmfConverterTests(int argc, char **argv);
int runSongExportTests(int argc, char **argv);

// The converter and the model's song list and export, as two test classes of one program.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = runSmfConverterTests(argc, argv);
    status |= runSongExportTests(argc, argv);
    return status;
}
