#pragma once

#include <QString>
#include <QTemporaryDir>

// Where a test's model, window and files live: Qt's test locations for settings and standard
// folders below a home folder of the test's own, and data and runtime folders of its own, so
// that no test touches the user's settings or files, nor another test's running beside it.
// Make one member of the test class and call setUp from initTestCase, before any settings are
// read.
class TestEnvironment
{
public:
    // False when the folders could not be made.
    bool setUp();

    // A scratch folder for the test's files, apart from the data and runtime folders.
    QString filePath(const QString &name) const;
    QString path() const;
    QString dataFolder() const;
    QString runtimeFolder() const;

private:
    QTemporaryDir m_root;
};
