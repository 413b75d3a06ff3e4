#pragma once

#include <QFile>
#include <QString>

// A new file written beside its name and put under the name only when everything is written and
// the name is still free, so that a save never takes the place of a file that appeared meanwhile
// and two saves to one name cannot both succeed. What QSaveFile is for a replacing save. A
// failure, or an end without commit(), leaves nothing behind.
class ExclusiveSaveFile
{
public:
    explicit ExclusiveSaveFile(const QString &path);
    ~ExclusiveSaveFile();
    ExclusiveSaveFile(const ExclusiveSaveFile &) = delete;
    ExclusiveSaveFile &operator=(const ExclusiveSaveFile &) = delete;

    // Creates the file beside the name, unbuffered, with the mode a new file gets.
    bool open();
    // The file to write to, once open.
    QIODevice &device() { return m_file; }
    // Writes all of bytes; false, with errorString(), when not all of them reached the file.
    // Qt counts a write the system cut short (a full disk, say) as a shorter success and keeps
    // no cause: the system's is taken here.
    bool write(const QByteArray &bytes);
    // The words for a write to device that did not reach the file whole: the system's cause
    // where errno kept one (Qt calls a failed write of a safe save only "Unknown error", and
    // one the system cut short no failure at all), else the device's.
    static QString writeCause(int error, const QIODevice &device);
    // Writes through to the disk and gives the file its name. False when that failed; then
    // nameTaken() says whether something of that name was there by then. A caller that syncs
    // everything it wrote at its end (a backup, before it takes its final name) may leave the
    // disk to later.
    enum class Sync { Now, Later };
    bool commit(Sync sync = Sync::Now);
    bool nameTaken() const { return m_nameTaken; }
    // The system's words for the latest failure, a failed write to device() included.
    QString errorString() const;

private:
    void fail(int error);
    void discard();

    QString m_path;
    QString m_temporaryPath;
    QFile m_file;
    QString m_error;
    bool m_nameTaken = false;
};
