/*
 * Backs up the instrument into a BackupFolder and restores a performance to it, as a step machine
 * that runs on the event loop. start, resume and restore set up the state and start m_poll. poll
 * either waits until the link is online and idle and then asks for the current step's item, or
 * waits for that transfer to end and passes the result to transferEnded (backup) or
 * restoreStepEnded (restore). transferEnded and itemFailed both lead to nextStep, which moves from
 * the performance to the song list, then through each song via nextSong, and ends in finish. A
 * song that arrived sits in m_arrived and is written to disk only after the next request has
 * started, so the writing overlaps the next transfer.
 */
#include "model/InstrumentBackup.h"

#include "model/BackupFolder.h"
#include "model/CommunicationState.h"
#include "model/DisplayText.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "model/ReadComparison.h"
#include "model/ResultCodes.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongList.h"
#include "songsmf/SongSmfConverter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// Shared with BackupFolder, so the name that keepPerformance writes into the manifest is the one
// that restore reads back.
const QString kLibraryKey = QLatin1String(BackupFolder::kLibraryKey);
const QString kPerformanceKey = QStringLiteral("performance");
const QString kPerformanceMissingKey = QStringLiteral("performanceMissing");
const QString kSongCountKey = QStringLiteral("songCount");
const QString kSongListMissingKey = QStringLiteral("songListMissing");

// The link's changes start the next step at once; this looks again in case none comes (a link
// that does not come back).
constexpr int kPollMs = 50;
// How often the manifest of a running backup is written again.
constexpr int kManifestEveryMs = 500;
// How long the link may take to be ready again after a failed item.
constexpr int kLinkWaitMs = 3000;

// Takes one byte per part, from the top byte down, and joins them with dots: 0x01020000 with two
// parts gives "1.2".
QString versionText(quint32 version, int parts)
{
    QStringList numbers;
    for (int i = 0; i < parts; ++i)
        numbers << QString::number((version >> (24 - 8 * i)) & 0xFF);
    return numbers.join(QLatin1Char('.'));
}

// A song of the list as the manifest names it; its files or why it is missing come after.
BackupFolder::Song manifestSong(const SongListEntry &entry)
{
    BackupFolder::Song song;
    song.number = entry.number;
    song.name = entry.name;
    // The date goes into the manifest as the decimal text of the list entry's number.
    song.date = QString::number(entry.date);
    return song;
}

} // namespace

InstrumentBackup::InstrumentBackup(ModelMemAPI *model, QObject *parent)
    : QObject(parent), ModelMemAPIAssistant(model), m_model(model)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &InstrumentBackup::poll);
    // From here on the model calls connectionStateChanged and communicationStateChanged; the
    // destructor unregisters, so the model must outlive this object.
    model->addAssistant(this);
}

InstrumentBackup::~InstrumentBackup()
{
    m_model->removeAssistant(this);
}

void InstrumentBackup::connectionStateChanged(int)
{
    // Heard inside the model's notification: the step goes on once it has returned.
    if (isRunning())
        QMetaObject::invokeMethod(this, &InstrumentBackup::poll, Qt::QueuedConnection);
}

void InstrumentBackup::communicationStateChanged(int state)
{
    // Both notifications only wake poll, which reads every state itself, so the value passed is
    // not used.
    connectionStateChanged(state);
}

bool InstrumentBackup::start(const QString &parentFolder)
{
    if (isRunning())
        return false;
    const QFileInfo folder(parentFolder);
    if (!folder.isDir()) {
        m_error = tr("There is no folder \"%1\".").arg(parentFolder);
        return false;
    }
    if (!folder.isWritable()) {
        m_error = tr("The folder \"%1\" cannot be written to.").arg(parentFolder);
        return false;
    }
    if (m_model->connectionState() != kOnline) {
        m_error = m_model->linkProblem();
        return false;
    }
    // value() yields an empty name when the current index is out of range.
    const QString device = m_model->deviceNames().value(m_model->currentDeviceIndex());
    if (!m_folder.create(parentFolder, device, QDateTime::currentDateTime())) {
        m_error = m_folder.errorString();
        return false;
    }
    return begin();
}

bool InstrumentBackup::resume(const QString &partialFolder)
{
    if (isRunning())
        return false;
    if (!m_folder.resume(partialFolder)) {
        m_error = m_folder.errorString();
        return false;
    }
    if (m_model->connectionState() != kOnline) {
        m_error = m_model->linkProblem();
        return false;
    }
    return begin();
}

bool InstrumentBackup::restore(const QString &path)
{
    if (isRunning())
        return false;
    m_missing.clear();
    m_error.clear();
    QString library = path;
    if (QFileInfo(path).isDir()) {
        // What is restored must be what was backed up.
        QStringList problems;
        if (!BackupFolder::verify(path, &problems)) {
            m_error = BackupFolder::changedText(problems);
            return false;
        }
        QJsonObject manifest;
        // When no manifest could be read, the name stays empty and the message below replaces
        // whatever readManifest put in m_error.
        BackupFolder::readManifest(path, &manifest, &m_error);
        const QString name = manifest.value(kLibraryKey).toString();
        if (name.isEmpty()) {
            m_error = tr("The backup holds no performance.");
            return false;
        }
        library = QDir(path).filePath(name);
    }
    if (m_model->connectionState() != kOnline) {
        m_error = m_model->linkProblem();
        return false;
    }
    LibraryProblem problem = LibraryProblem::None;
    if (!m_model->loadLibrary(library, &problem)) {
        m_error = LibraryProblemText::loadError() + QLatin1Char(' ') +
                  LibraryProblemText::cause(problem, QFileInfo(library).fileName());
        return false;
    }
    // The edit buffer as the load left it, together with its protocol, is what the read back is
    // compared against.
    m_sent = m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1();
    m_sentProtocol = quint32(m_model->getIntCurrent(kProtocolVersion));
    m_cancelled = false;
    m_step = Step::RestoreSend;
    // With Auto Sync the load sent it already; that send is the one waited for.
    m_phase = m_model->communicationState() == kPerformanceSend ? Phase::Transferring : Phase::WaitingForLink;
    // Starts the kLinkWaitMs limit for the first send.
    m_waited.start();
    emit progress(tr("sending"), QString());
    m_poll.start();
    return true;
}

void InstrumentBackup::restoreStepEnded(int result)
{
    // A nonzero result ends the restore at once, in either step.
    if (result != 0) {
        m_error = m_model->transferProblem(result);
        m_poll.stop();
        m_step = Step::Idle;
        emit finished(Failed);
        return;
    }
    if (m_step == Step::RestoreSend) {
        // The instrument acknowledges a write without saying what it kept: it is read back.
        m_step = Step::RestoreRead;
        m_phase = Phase::WaitingForLink;
        m_waited.start();
        QMetaObject::invokeMethod(this, &InstrumentBackup::poll, Qt::QueuedConnection);
        emit progress(tr("reading back"), QString());
        return;
    }
    // Reached only after the read back succeeds. Blocks that differ make the outcome Incomplete,
    // and they are listed in missing().
    const QStringList differing = ReadComparison::differencesAfterSend(
        m_sent, m_sentProtocol, m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1());
    if (!differing.isEmpty())
        m_missing << ReadComparison::keptDifferentText(differing);
    m_poll.stop();
    m_step = Step::Idle;
    emit finished(differing.isEmpty() ? Complete : Incomplete);
}

bool InstrumentBackup::begin()
{
    QJsonObject &info = m_folder.info();
    // songsRestorable is always false here, matching restore, which sends no songs.
    info.insert(QStringLiteral("program"), QStringLiteral("Quorvane " QUORVANE_VERSION));
    info.insert(QStringLiteral("device"), m_model->deviceNames().value(m_model->currentDeviceIndex()));
    info.insert(QStringLiteral("firmware"), m_model->firmwareVersionString());
    info.insert(QStringLiteral("songsRestorable"), false);
    m_cancelled = false;
    // An invalid timer makes the first nextStep save the manifest no matter how little time has
    // passed.
    m_manifestSaved.invalidate();
    m_listed = false;
    m_songs.clear();
    // -1 so that nextSong's pre-increment starts at the first song.
    m_songIndex = -1;
    m_arrived.reset();
    m_missing.clear();
    m_error.clear();
    const QString library = info.value(kLibraryKey).toString();
    // The performance counts as kept only when the manifest names the library file and the folder
    // holds both it and the syx file. A resumed backup with both goes straight to the song list.
    m_performanceKept = !library.isEmpty() && m_folder.hasFile(library) &&
                        m_folder.hasFile(QLatin1String(BackupFolder::kPerformanceSyx));
    m_step = m_performanceKept ? Step::SongList : Step::Performance;
    // startStep queues a poll, so the first request does not wait for the timer. The timer stays
    // as a fallback when no notification comes.
    startStep();
    m_poll.start();
    return true;
}

void InstrumentBackup::cancel()
{
    // Only a flag. The item in flight finishes, and the flag is read after the first performance
    // read and in nextStep.
    m_cancelled = true;
}

void InstrumentBackup::startStep()
{
    // Every step begins by waiting for the link, with a fresh wait timer.
    m_phase = Phase::WaitingForLink;
    m_waited.start();
    QMetaObject::invokeMethod(this, &InstrumentBackup::poll, Qt::QueuedConnection);
    switch (m_step) {
    case Step::Performance:
        emit progress(tr("performance"), QString());
        break;
    case Step::SongList:
        emit progress(tr("song list"), QString());
        break;
    case Step::Song: {
        // m_songIndex must already point into m_songs; nextSong makes sure of this before it sets
        // Step::Song.
        const SongListEntry &entry = m_songs.at(m_songIndex);
        emit progress(tr("song %1 of %2").arg(m_songIndex + 1).arg(m_songs.size()),
                      DisplayText::printable(entry.name));
        break;
    }
    default:
        break;
    }
}

void InstrumentBackup::poll()
{
    if (!isRunning())
        return;
    if (m_phase == Phase::WaitingForLink) {
        // A new request is started only while the link is online and idle.
        if (m_model->connectionState() != kOnline || m_model->communicationState() != kCommunicationIdle) {
            // After a failed item the link takes a moment to be ready again; one bad song is
            // no reason to lose the next. An instrument gone or offline will not be back soon.
            const bool gone =
                !m_model->connectionClosedCause().isEmpty() || m_model->connectionState() == kOffline;
            if (gone || m_waited.elapsed() > kLinkWaitMs) {
                // A restore has a single item, so losing the link fails all of it. A backup
                // records the item as missing and goes on with the next one.
                if (m_step == Step::RestoreSend || m_step == Step::RestoreRead) {
                    m_error = m_model->linkProblem();
                    m_poll.stop();
                    m_step = Step::Idle;
                    emit finished(Failed);
                    return;
                }
                // itemFailed goes through nextStep, whose startStep restarts m_waited for the next
                // item, so each item gets its own kLinkWaitMs.
                itemFailed(m_model->linkProblem());
            }
            return;
        }
        bool started = false;
        switch (m_step) {
        case Step::RestoreSend:
            started = m_model->manager() && m_model->manager()->sendPerformance();
            break;
        case Step::RestoreRead:
            started = m_model->manager() && m_model->manager()->requestPerformance();
            break;
        case Step::Performance:
        case Step::SecondRead:
            started = m_model->manager() && m_model->manager()->requestPerformance();
            break;
        case Step::SongList:
            m_model->setSortMode(SongList::NumberAscending);
            started = m_model->requestSongList();
            break;
        case Step::Song:
            started = m_model->manager() &&
                      m_model->manager()->requestSongData(m_songs.at(m_songIndex).number,
                                                          ModelCommunicationManager::KeepSongData);
            break;
        default:
            return;
        }
        // A request that could not be started is treated like a transfer that failed.
        if (!started) {
            if (m_step == Step::RestoreSend || m_step == Step::RestoreRead) {
                // A nonzero result, so restoreStepEnded takes its failure path.
                restoreStepEnded(kResultFailed);
                return;
            }
            itemFailed(m_model->linkProblem());
            return;
        }
        m_phase = Phase::Transferring;
        m_waited.start();
        // Written while the instrument sends the next item: the link does not wait for the disk.
        keepArrivedSong();
        return;
    }
    // Transferring: the transfer has ended once the link is idle again, and kCommunicationResult
    // then holds 0 for success or the problem code.
    if (m_model->communicationState() != kCommunicationIdle)
        return;
    if (m_step == Step::RestoreSend || m_step == Step::RestoreRead)
        restoreStepEnded(m_model->getIntCurrent(kCommunicationResult));
    else
        transferEnded(m_model->getIntCurrent(kCommunicationResult));
}

void InstrumentBackup::transferEnded(int result)
{
    if (result != 0) {
        itemFailed(m_model->transferProblem(result));
        return;
    }
    switch (m_step) {
    case Step::Performance:
        // The protocol counts no blocks: only a second read shows one lost without a trace.
        m_firstRead = m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1();
        // A cancel between the two reads stops here: over a slow link each takes a while.
        if (m_cancelled) {
            itemFailed(tr("stopped before the second read"));
            return;
        }
        m_step = Step::SecondRead;
        m_phase = Phase::WaitingForLink;
        m_waited.start();
        QMetaObject::invokeMethod(this, &InstrumentBackup::poll, Qt::QueuedConnection);
        return;
    case Step::SecondRead: {
        // keepPerformance compares this second read with m_firstRead and writes the files only
        // when the two agree.
        const QString cause = keepPerformance();
        if (!cause.isEmpty()) {
            itemFailed(cause);
            return;
        }
        break;
    }
    case Step::SongList:
        // An empty list still counts as listed, so songCount() then gives 0 rather than -1.
        m_listed = true;
        m_songs = m_model->songList();
        m_folder.info().insert(kSongCountKey, int(m_songs.size()));
        m_folder.info().remove(kSongListMissingKey);
        break;
    case Step::Song: {
        ModelCommunicationManager *manager = m_model->manager();
        // The song that came before was written in poll when this request started, so m_arrived is
        // empty here and nothing is overwritten.
        m_arrived = ArrivedSong{m_songs.at(m_songIndex), manager ? manager->lastSongBulk() : QByteArray(),
                                manager ? manager->lastSongData() : QByteArray()};
        break;
    }
    default:
        break;
    }
    nextStep();
}

void InstrumentBackup::itemFailed(const QString &cause)
{
    // A song still waiting is written first, so it is kept before the failure is recorded and the
    // backup moves on.
    keepArrivedSong();
    switch (m_step) {
    case Step::Performance:
    case Step::SecondRead:
        m_folder.info().insert(kPerformanceMissingKey, cause);
        // The cause goes to both the manifest and missing(), and a later keepPerformance that
        // succeeds removes it from the manifest.
        m_missing << tr("performance: %1").arg(cause);
        break;
    case Step::SongList:
        // Without the list no song is named: the manifest says why.
        m_folder.info().insert(kSongListMissingKey, cause);
        m_missing << tr("song list: %1").arg(cause);
        break;
    case Step::Song:
        songMissing(m_songs.at(m_songIndex), cause);
        break;
    default:
        break;
    }
    nextStep();
}

void InstrumentBackup::songMissing(const SongListEntry &entry, const QString &cause)
{
    BackupFolder::Song song = manifestSong(entry);
    song.missing = cause;
    m_folder.setSong(song);
    m_missing << tr("song %1 (%2): %3").arg(entry.number).arg(DisplayText::printable(entry.name), cause);
}

void InstrumentBackup::nextStep()
{
    // Written before the manifest below is saved, so the manifest names the song it holds.
    if (m_cancelled)
        keepArrivedSong();
    // Kept current as the backup goes, but not after every song: a resume checks every file
    // it finds against the manifest and fetches again what the manifest does not name.
    if (!m_manifestSaved.isValid() || m_manifestSaved.elapsed() >= kManifestEveryMs || m_cancelled) {
        m_folder.saveManifest(false);
        m_manifestSaved.start();
    }
    if (m_cancelled) {
        m_poll.stop();
        m_step = Step::Idle;
        emit finished(Stopped);
        return;
    }
    switch (m_step) {
    case Step::Performance:
    case Step::SecondRead:
        m_step = Step::SongList;
        startStep();
        return;
    case Step::SongList:
        // Without a list no song can be named, so the backup ends, and finish reports it as
        // Incomplete.
        if (!m_listed) {
            finish();
            return;
        }
        nextSong();
        return;
    case Step::Song:
        nextSong();
        return;
    // Idle and the restore steps have nothing after them here.
    default:
        finish();
        return;
    }
}

void InstrumentBackup::nextSong()
{
    // Songs a resumed backup holds whole are not fetched again.
    for (++m_songIndex; m_songIndex < m_songs.size(); ++m_songIndex) {
        const BackupFolder::Song *done = m_folder.song(m_songs.at(m_songIndex).number);
        if (!done || done->files.isEmpty())
            break;
    }
    if (m_songIndex >= m_songs.size()) {
        finish();
        return;
    }
    m_step = Step::Song;
    startStep();
}

void InstrumentBackup::finish()
{
    keepArrivedSong();
    m_poll.stop();
    m_step = Step::Idle;
    Outcome outcome = Complete;
    // A backup with gaps keeps its .partial folder and manifest: Incomplete when the manifest
    // could be saved, else Failed. Only a backup with every item calls m_folder.finish().
    if (!m_missing.isEmpty() || !m_listed) {
        outcome = m_folder.saveManifest(false) ? Incomplete : Failed;
    } else if (!m_folder.finish()) {
        outcome = Failed;
    }
    if (outcome == Failed)
        m_error = m_folder.errorString();
    emit finished(outcome);
}

QString InstrumentBackup::keepPerformance()
{
    const QByteArray second = m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1();
    // An empty difference means the two reads are byte for byte the same; otherwise it names the
    // first block that differs.
    const QString difference = ReadComparison::firstDifference(m_firstRead, second);
    if (!difference.isEmpty()) {
        return tr("the two reads differ at block %1").arg(difference);
    }
    ModelMemAPI::PerformanceSummary summary;
    if (second.isEmpty() || !m_model->currentPerformanceSummary(&summary)) {
        return tr("the instrument sent no performance");
    }
    QString name = summary.name;
    // Trailing spaces and NULs are padding in the instrument's name: "Lead  \0" becomes "Lead".
    while (name.endsWith(QLatin1Char(' ')) || name.endsWith(QChar(0)))
        name.chop(1);
    QJsonObject &info = m_folder.info();
    info.insert(kPerformanceKey, name);
    info.insert(QStringLiteral("protocol"),
                versionText(quint32(m_model->getIntCurrent(kProtocolVersion)), 2));
    const QString syx = QLatin1String(BackupFolder::kPerformanceSyx);
    // A syx file already in a resumed folder is not written again.
    if (!m_folder.hasFile(syx) && !m_folder.addFile(syx, second)) {
        return m_folder.errorString();
    }
    // Named by the performance, as a save from the window would be.
    QString baseName = name.trimmed().isEmpty() ? tr("Performance") : name.trimmed();
    baseName = m_model->songFileBaseName(baseName, 0).left(LibraryFile::kMaxNameBytes / 4);
    const QString fileName = baseName + QLatin1Char('.') + QLatin1String(LibraryFile::kSuffix);
    const QString path = m_folder.path() + QLatin1Char('/') + fileName;
    LibraryProblem problem = LibraryProblem::None;
    QString reason;
    // The model holds what was read: saved as it is, without a fetch of its own.
    if (!QFileInfo::exists(path) &&
        !m_model->saveLibrary(path, &problem, &reason, LibraryFile::Existing::Keep, false)) {
        return LibraryProblemText::cause(problem, fileName, reason);
    }
    if (!m_folder.recordFile(fileName)) {
        return m_folder.errorString();
    }
    // The manifest names the library only after the file is recorded, which is the condition begin
    // checks on a resume.
    info.insert(kLibraryKey, fileName);
    info.remove(kPerformanceMissingKey);
    m_performanceKept = true;
    return QString();
}

void InstrumentBackup::keepArrivedSong()
{
    if (!m_arrived)
        return;
    const ArrivedSong song = *m_arrived;
    // Cleared before it is written, so a later call cannot keep the same song twice, whether or
    // not it succeeds.
    m_arrived.reset();
    const QString cause = keepSong(song);
    if (!cause.isEmpty())
        songMissing(song.entry, cause);
}

QString InstrumentBackup::keepSong(const ArrivedSong &arrived)
{
    const SongListEntry &entry = arrived.entry;
    // The song needs both the bulk data and the song data, because one is written as .syx and the
    // other is converted to .mid.
    if (arrived.bulk.isEmpty() || arrived.data.isEmpty())
        return tr("the song could not be kept");
    // The same conversion as the export folder's: the file is what export-song writes.
    QByteArray midi;
    // A nonzero return means the conversion failed, and this is reported as an unusable song.
    if (SongSmfConverter::convert(arrived.data.constData(), arrived.data.size(), &midi) != 0)
        return m_model->transferProblem(kResultSongUnusable);
    // The number first: the files keep the instrument's order, and names that clean to the
    // same text stay apart.
    const QString base = QStringLiteral("%1/%2 %3")
                             .arg(QLatin1String(BackupFolder::kSongsFolder))
                             .arg(entry.number, 2, 10, QLatin1Char('0'))
                             .arg(m_model->songFileBaseName(entry.name, entry.number));
    const QStringList files{base + QStringLiteral(".syx"), base + QStringLiteral(".mid")};
    // Each file is written unless a resumed folder already holds it. If either one fails, the song
    // is not recorded with its files, so a resume fetches it again.
    if (!(m_folder.hasFile(files.at(0)) || m_folder.addFile(files.at(0), arrived.bulk)) ||
        !(m_folder.hasFile(files.at(1)) || m_folder.addFile(files.at(1), midi))) {
        return m_folder.errorString();
    }
    BackupFolder::Song song = manifestSong(entry);
    song.files = files;
    m_folder.setSong(song);
    return QString();
}
