#pragma once

#include <QString>

// The run's private temporary folder ("quorvane-cli-XXXXXX" in the temporary folder), where the
// model exports songs before a command copies them out. The run holds an exclusive lock (flock)
// on the folder for as long as it lives; the system lets go of it however the run ends. Each new
// run first removes the folders whose lock nobody holds: their run was killed before it could
// remove them. A lock, unlike a process id, cannot be mistaken for a later process's.
class RunFolder
{
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    bool isValid() const { return m_handle >= 0; }
    const QString &path() const { return m_path; }

    static constexpr const char *kPrefix = "quorvane-cli-";

private:
    // Removes the abandoned run folders in base, the temporary folder.
    static void removeAbandoned(const QString &base);
    bool create(const QString &base);

    QString m_path;
    int m_handle = -1; // the folder, opened and locked
};
