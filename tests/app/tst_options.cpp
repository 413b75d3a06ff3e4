/*
 * Table-driven test of ProgramOptions::parse. Each row gives the arguments that follow the program
 * name, the outcome, and, for a Run outcome, the absolute file path, whether the virtual
 * instrument is on and its folder. options() puts a program name in front, parses against the
 * fixed working directory /work/here so relative names resolve the same on every machine, and
 * compares the other fields only when the outcome is Run. A usage error must also quote the
 * argument that caused it.
 */
#include "app/ProgramOptions.h"

#include <QTest>

// The window program's command line, parsed before anything else starts.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
};

void TestOptions::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("virtualInstrument");
    QTest::addColumn<QString>("folder");

    const int run = int(ProgramOptions::Outcome::Run);
    const int usage = int(ProgramOptions::Outcome::UsageError);
    QTest::newRow("nothing") << QStringList() << run << QString() << false << QString();
    QTest::newRow("absolute file") << QStringList{QStringLiteral("/a/b.QLB")} << run
                                   << QStringLiteral("/a/b.QLB") << false << QString();
    QTest::newRow("relative file") << QStringList{QStringLiteral("sub/b.QLB")} << run
                                   << QStringLiteral("/work/here/sub/b.QLB") << false << QString();
    // An empty argument gives Run with an empty path, not the working directory itself.
    QTest::newRow("empty file") << QStringList{QString()} << run << QString() << false << QString();
    // Only the first file is taken; the second is dropped without a usage error.
    QTest::newRow("second file ignored") << QStringList{QStringLiteral("a.QLB"), QStringLiteral("b.QLB")}
                                         << run << QStringLiteral("/work/here/a.QLB") << false << QString();
    // --help wins even when a file comes before it, and the path stays empty.
    QTest::newRow("help") << QStringList{QStringLiteral("x.QLB"), QStringLiteral("--help")}
                          << int(ProgramOptions::Outcome::Help) << QString() << false << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")}
                             << int(ProgramOptions::Outcome::Version) << QString() << false << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")} << usage << QString() << false
                                    << QString();
    QTest::newRow("unknown short option")
        << QStringList{QStringLiteral("-x")} << usage << QString() << false << QString();
    // A lone dash is not an option: it is joined to the working directory like any relative name,
    // giving /work/here/-.
    QTest::newRow("dash is a file") << QStringList{QStringLiteral("-")} << run
                                    << QStringLiteral("/work/here/-") << false << QString();
    // After --, even --version is a file name: it becomes /work/here/--version and no version is
    // printed.
    QTest::newRow("after --, options are files")
        << QStringList{QStringLiteral("--"), QStringLiteral("--version")} << run
        << QStringLiteral("/work/here/--version") << false << QString();
    // The bare flag turns the instrument on with no folder, and the file after it is still taken.
    QTest::newRow("virtual instrument")
        << QStringList{QStringLiteral("--virtual-instrument"), QStringLiteral("f.qlb")} << run
        << QStringLiteral("/work/here/f.qlb") << true << QString();
    // With =folder the folder is kept as written; with no file the path is empty.
    QTest::newRow("virtual instrument folder") << QStringList{QStringLiteral("--virtual-instrument=/tmp/vi")}
                                               << run << QString() << true << QStringLiteral("/tmp/vi");
}

void TestOptions::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, outcome);
    QFETCH(QString, path);
    QFETCH(bool, virtualInstrument);
    QFETCH(QString, folder);

    // Cleared so every row parses from the same environment, whatever the shell running the test
    // has set.
    qunsetenv("QUORVANE_VIRTUAL_INSTRUMENT");
    // The program name goes first, as argv holds it. /work/here is joined to relative paths, so
    // sub/b.QLB becomes /work/here/sub/b.QLB.
    const ProgramOptions options = ProgramOptions::parse(QStringList{QStringLiteral("quorvane")} + arguments,
                                                         QStringLiteral("/work/here"));
    QCOMPARE(int(options.outcome), outcome);
    // In both usage rows the offending option is the first argument, for example --verbose or -x,
    // and the error text must name it.
    if (outcome == int(ProgramOptions::Outcome::UsageError))
        QVERIFY(options.error.contains(arguments.first()));
    // For Help, Version and UsageError the other fields are not compared.
    if (outcome != int(ProgramOptions::Outcome::Run))
        return;
    QCOMPARE(options.path, path);
    QCOMPARE(options.virtualInstrument.enabled, virtualInstrument);
    QCOMPARE(options.virtualInstrument.folder, folder);
}

QTEST_GUILESS_MAIN(TestOptions)
#include "tst_options.moc"
