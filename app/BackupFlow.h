#pragma once

#include "model/InstrumentBackup.h"

#include <QObject>
#include <QString>

#include <functional>

class BusyOverlay;
class MessageView;
class ModelMemAPI;
class QWidget;

// The window's backup and restore: asks where, runs them under the busy overlay with their
// progress and a Cancel button, and says at the end what was kept or what went wrong.
class BackupFlow : public QObject
{
    Q_OBJECT

public:
    BackupFlow(ModelMemAPI *model, BusyOverlay *overlay, MessageView *messages, QWidget *dialogParent);

    bool isRunning() const { return m_backup.isRunning(); }
    // The overlay's progress line while a backup or restore runs.
    QString progressText() const;

    // Where a backup goes (a folder) and what a restore takes (a backup's manifest.json or a
    // library file); empty when the user cancelled. Tests give their own.
    using Chooser = std::function<QString(const QString &startFolder)>;
    void setChoosers(Chooser backupFolder, Chooser restoreSource);

public slots:
    void backUp();
    void restore();

private:
    void started();
    void finished(InstrumentBackup::Outcome outcome);
    QString lastFolder() const;
    void rememberFolder(const QString &folder);

    ModelMemAPI *m_model;
    BusyOverlay *m_overlay;
    MessageView *m_messages;
    QWidget *m_dialogParent;
    InstrumentBackup m_backup;
    Chooser m_chooseBackupFolder;
    Chooser m_chooseRestoreSource;
    bool m_restoring = false;
    QString m_step;
};
