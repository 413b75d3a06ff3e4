#pragma once

#include <QString>
#include <QTemporaryDir>

// Where a test's model, window and files live: Qt's test locations for settings and standard
// folders, and cache and runtime folders of the test's own, so that no test touches the user's
// settings or files. Make one member of the test class and call setUp from initTestCase.
class TestEnvironment
{
public:
    // False when the folders could not be made.
    bool setUp();

    // A scratch folder for the test's files, apart from the cache and runtime folders.
    QString filePath(const QString &name) const;
    QString path() const;
    QString cacheFolder() const;
    QString runtimeFolder() const;

private:
    QTemporaryDir m_root;
};
