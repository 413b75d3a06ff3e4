#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// A backup of an instrument's content in one folder: written as "NAME.partial" and renamed to
// NAME only once every item is in it and on the disk, so that a folder without the suffix is
// always whole. manifest.json names every file with its size and SHA-256, and every song with
// its files or the cause it is missing; a backup that stopped is resumed from it. Nothing here
// replaces a file: each is written beside its name and linked in while the name is free.
class BackupFolder
{
    Q_DECLARE_TR_FUNCTIONS(BackupFolder)

public:
    static constexpr const char *kPartialSuffix = ".partial";
    static constexpr const char *kManifestName = "manifest.json";
    static constexpr const char *kSongsFolder = "songs";
    static constexpr const char *kPerformanceSyx = "performance.syx";
    // The manifest's entry naming the performance's library file.
    static constexpr const char *kLibraryKey = "library";

    struct Song
    {
        int number = 0;
        QString name;
        QString date;
        QStringList files; // relative paths, when the song is in the backup
        QString missing;   // why not, otherwise
    };

    // "VESPERA Backup 2026-12-16 0642", in local time.
    static QString folderName(const QString &device, const QDateTime &start);

    // Makes parent/NAME.partial for a new backup; false when it or NAME exists, or the folder
    // cannot be made.
    bool create(const QString &parent, const QString &device, const QDateTime &start);
    // Takes up a backup that stopped: its manifest is read, and files that no longer match
    // it are forgotten (and their songs counted missing) so that they are fetched again.
    bool resume(const QString &partialPath);

    QString path() const { return m_path; }
    // The folder name a finished backup takes: without the suffix.
    QString finalPath() const;
    QJsonObject &info() { return m_info; }

    // Writes bytes under a relative path (its folders made) and records its size and hash.
    bool addFile(const QString &relativePath, const QByteArray &bytes);
    // Records a file written there by other means.
    bool recordFile(const QString &relativePath);
    // Whether the manifest names the file and the file on disk still matches it.
    bool hasFile(const QString &relativePath) const;

    QVector<Song> &songs() { return m_songs; }
    const Song *song(int number) const;
    void setSong(const Song &song);

    // Writes the manifest (replacing the folder's earlier one) and syncs it.
    bool saveManifest(bool complete);
    // Every item in: the manifest says complete, everything is synced, and the folder takes
    // its final name, never replacing anything there.
    bool finish();

    // Checks every file of a backup folder against its manifest; false with a line per
    // problem (a file missing, changed or not named in the manifest).
    static bool verify(const QString &folder, QStringList *problems);
    // Why a restore of a folder that verify refused sends nothing, with its first problem.
    static QString changedText(const QStringList &problems);
    // The files a manifest names, with their SHA-256 in hex.
    static bool readManifest(const QString &folder, QJsonObject *manifest, QString *error);

    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);
    static QString hash(const QByteArray &bytes);

    QString m_path;
    QJsonObject m_info;
    QJsonObject m_files; // relative path -> {size, sha256}
    QVector<Song> m_songs;
    QString m_error;
};
