/*
 * Lets the user pick where a backup goes or what a restore reads, runs that through the
 * InstrumentBackup it owns, and reports the outcome in one message. backUp and restore each refuse
 * to start while a run is going, ask through a replaceable chooser that opens at the remembered
 * folder, store the folder in the model's settings, and then start the backup object. A successful
 * start leads to started(), which raises the busy overlay with a Cancel action. Progress signals
 * fill m_step, which progressText formats for the overlay. The finished signal lands in
 * finished(), and m_restoring, set before each start, picks the wording.
 */
#include "app/BackupFlow.h"

#include "app/BusyOverlay.h"
#include "model/DisplayText.h"
#include "model/LibraryFile.h"
#include "model/ModelMemAPI.h"
#include "views/MessageView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Settings key for the last used folder, read by lastFolder and written by rememberFolder through
// the model.
const QString kBackupFolderKey = QStringLiteral("BackupFolder");

} // namespace

// With dialogParent as the QObject parent, the flow is deleted along with that widget; m_backup
// works on the same model the flow was given.
BackupFlow::BackupFlow(ModelMemAPI *model, BusyOverlay *overlay, MessageView *messages, QWidget *dialogParent)
    : QObject(dialogParent), m_model(model), m_overlay(overlay), m_messages(messages),
      m_dialogParent(dialogParent), m_backup(model)
{
    // The desktop's own dialogs, where a platform theme gives them.
    m_chooseBackupFolder = [this](const QString &start) {
        // QFileDialog returns an empty string on Cancel, which backUp treats as "do nothing".
        return QFileDialog::getExistingDirectory(m_dialogParent, BackupFlow::tr("Back Up Into"), start);
    };
    m_chooseRestoreSource = [this](const QString &start) {
        // The filter names the manifest file and the library suffix twice, as declared and
        // lowercased, so a suffix "ABC" matches both *.ABC and *.abc.
        return QFileDialog::getOpenFileName(
            m_dialogParent, BackupFlow::tr("Restore From"), start,
            BackupFlow::tr("Backups and library files (manifest.json *.%1 *.%2)")
                .arg(QLatin1String(LibraryFile::kSuffix),
                     QString::fromLatin1(LibraryFile::kSuffix).toLower()));
    };
    // Only the step text is kept; progressText reads it each time the overlay polls, so no repaint
    // is triggered here.
    connect(&m_backup, &InstrumentBackup::progress, this,
            [this](const QString &step, const QString &) { m_step = step; });
    connect(&m_backup, &InstrumentBackup::finished, this, &BackupFlow::finished);
}

// An empty Chooser makes backUp or restore return at once, as if the user had cancelled.
void BackupFlow::setChoosers(Chooser backupFolder, Chooser restoreSource)
{
    m_chooseBackupFolder = std::move(backupFolder);
    m_chooseRestoreSource = std::move(restoreSource);
}

// Uses the stored folder only while it still exists as a directory, then falls back to Documents,
// then to home when the platform reports no Documents location.
QString BackupFlow::lastFolder() const
{
    const QString folder = m_model->settingValue(kBackupFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void BackupFlow::rememberFolder(const QString &folder)
{
    m_model->setSettingValue(kBackupFolderKey, folder);
}

// Right after a start m_step is empty, so the overlay reads "Backing up... " until the first
// progress arrives.
QString BackupFlow::progressText() const
{
    if (m_restoring)
        return BackupFlow::tr("Restoring... %1").arg(m_step);
    return BackupFlow::tr("Backing up... %1").arg(m_step);
}

void BackupFlow::backUp()
{
    // A second request during a run is dropped, not queued.
    if (isRunning())
        return;
    const QString folder = m_chooseBackupFolder ? m_chooseBackupFolder(lastFolder()) : QString();
    if (folder.isEmpty())
        return;
    // Remembered before the start, so even a backup that fails to start changes the next dialog's
    // starting folder.
    rememberFolder(folder);
    m_restoring = false;
    // Cleared so the previous run's last step does not show in this run's progress.
    m_step.clear();
    // On a failed start the overlay never goes up, and the error from the backup object is shown
    // straight away.
    if (!m_backup.start(folder)) {
        m_messages->showMessage(MessageView::Error,
                                BackupFlow::tr("The backup could not start.") + QLatin1Char('\n') +
                                    m_backup.errorString(),
                                QString(), BackupFlow::tr("OK"));
        return;
    }
    started();
}

void BackupFlow::restore()
{
    if (isRunning())
        return;
    QString source = m_chooseRestoreSource ? m_chooseRestoreSource(lastFolder()) : QString();
    if (source.isEmpty())
        return;
    // A backup is chosen by its manifest; the folder is what is restored.
    if (QFileInfo(source).fileName() == QLatin1String(BackupFolder::kManifestName))
        source = QFileInfo(source).path();
    // The parent of the source is remembered. For /b/set1/manifest.json the source becomes /b/set1
    // and /b is stored, and for /x/song.lib /x is stored.
    rememberFolder(QFileInfo(source).path());
    m_restoring = true;
    m_step.clear();
    if (!m_backup.restore(source)) {
        m_messages->showMessage(MessageView::Error,
                                BackupFlow::tr("Nothing was restored.") + QLatin1Char('\n') +
                                    m_backup.errorString(),
                                QString(), BackupFlow::tr("OK"));
        return;
    }
    started();
}

// setBusy runs first: it shows the overlay and focuses it, since no cancel action is set yet.
// setCancelAction then finds the overlay visible, shows the button and moves the focus onto it.
void BackupFlow::started()
{
    // The overlay stays up from the first transfer to the last, with a way out between them.
    m_overlay->setBusy(true);
    // Cancel only asks the backup to stop; the overlay stays until the finished signal arrives.
    m_overlay->setCancelAction([this] { m_backup.cancel(); });
}

void BackupFlow::finished(InstrumentBackup::Outcome outcome)
{
    // The overlay is lowered first, so the focus is back where it was before the message appears.
    m_overlay->setBusy(false);
    const QString where = DisplayText::printable(QDir::toNativeSeparators(m_backup.path()));
    QString text;
    // Every outcome except Complete is shown as an error.
    MessageView::Kind kind = MessageView::Error;
    switch (outcome) {
    case InstrumentBackup::Complete:
        kind = MessageView::Question;
        text = m_restoring
                   ? BackupFlow::tr("Restored and verified. Songs stay as they are on the instrument.")
                   : BackupFlow::tr("The backup is complete:\n%1").arg(where);
        break;
    case InstrumentBackup::Incomplete: {
        if (m_restoring) {
            // An incomplete restore lists the missing items, one per line, with no heading.
            text = m_backup.missing().join(QLatin1Char('\n'));
            break;
        }
        // The count here, each item and its cause in the folder's manifest.
        text = BackupFlow::tr("The backup is incomplete: %n item(s) missing. What came is in\n%1", "",
                              int(m_backup.missing().size()))
                   .arg(where);
        break;
    }
    case InstrumentBackup::Stopped:
        text = BackupFlow::tr("The backup was stopped; what came is in\n%1").arg(where);
        break;
    case InstrumentBackup::Failed:
        text =
            (m_restoring ? BackupFlow::tr("Nothing was restored.") : BackupFlow::tr("The backup failed.")) +
            QLatin1Char('\n') + m_backup.errorString();
        break;
    }
    m_messages->showMessage(kind, text, QString(), BackupFlow::tr("OK"));
}
