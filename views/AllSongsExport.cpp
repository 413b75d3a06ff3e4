#include "views/AllSongsExport.h"

#include "model/CommunicationState.h"
#include "model/DisplayText.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "model/SongFileCopy.h"
#include "views/MessageView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {
// The message panel has room for a few lines; the rest are counted.
constexpr int kMaxListedFailures = 5;
} // namespace

AllSongsExport::AllSongsExport(ModelMemAPI *model, const QString &folder, QWidget *window, QObject *parent)
    : QObject(parent), ModelMemAPIAssistant(model), m_folder(folder), m_window(window),
      m_songs(model->songList())
{
}

AllSongsExport::~AllSongsExport()
{
    if (!m_running)
        return;
    qApp->removeEventFilter(this);
    model()->removeAssistant(this);
}

void AllSongsExport::start()
{
    if (m_running)
        return;
    m_running = true;
    model()->addAssistant(this);
    // Whichever widget has the keyboard: the busy overlay while a song comes, the list between.
    qApp->installEventFilter(this);
    QMetaObject::invokeMethod(this, &AllSongsExport::requestNext, Qt::QueuedConnection);
}

void AllSongsExport::cancel()
{
    m_cancelled = true;
}

bool AllSongsExport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    const QWidget *target = qobject_cast<QWidget *>(watched);
    if (!target || target->window() != m_window)
        return false;
    // A message keeps its Escape (a link's failure comes up during the export).
    for (const QObject *o = watched; o; o = o->parent()) {
        if (qobject_cast<const MessageView *>(o))
            return false;
    }
    cancel();
    return true;
}

void AllSongsExport::requestNext()
{
    if (!m_running)
        return;
    if (m_cancelled || m_index + 1 >= m_songs.size()) {
        finish();
        return;
    }
    // Something else holds the link (the list being fetched again, say): the next idle goes on.
    if (model()->communicationState() != kCommunicationIdle) {
        m_waitingForIdle = true;
        return;
    }
    if (model()->connectionState() != kOnline) {
        stop(model()->linkProblem());
        return;
    }
    ++m_index;
    m_result = -1;
    m_exported.clear();
    // Set first: a request that fails at once ends before it returns.
    m_fetching = true;
    if (model()->requestSongData(m_songs.at(m_index).number))
        return;
    m_fetching = false;
    --m_index;
    if (model()->communicationState() != kCommunicationIdle)
        m_waitingForIdle = true;
    else
        stop(model()->linkProblem());
}

void AllSongsExport::communicationResultChanged(int result)
{
    if (!m_fetching || model()->communicationState() != kSongDataReceive)
        return;
    m_result = result;
    if (result == kResultSuccess)
        m_exported = model()->lastExportPath();
}

void AllSongsExport::communicationStateChanged(int state)
{
    if (state != kCommunicationIdle || !m_running)
        return;
    // The store's lock is held here, and a request takes the link's locks after it.
    if (m_fetching) {
        m_fetching = false;
        QMetaObject::invokeMethod(this, &AllSongsExport::songDone, Qt::QueuedConnection);
    } else if (m_waitingForIdle) {
        m_waitingForIdle = false;
        QMetaObject::invokeMethod(this, &AllSongsExport::requestNext, Qt::QueuedConnection);
    }
}

void AllSongsExport::songDone()
{
    const SongListEntry &song = m_songs.at(m_index);
    if (m_result == kResultSuccess && !m_exported.isEmpty()) {
        SongFileCopy copy;
        if (copy.saveInto(m_exported, m_folder, model()->songFileBaseName(song.name, song.number)).isEmpty())
            m_failures.append({song.name, copy.errorString()});
        else
            ++m_saved;
    } else {
        m_failures.append({song.name, m_result < 0 ? model()->transferProblem(kResultFailed)
                                                   : model()->transferProblem(m_result)});
    }
    requestNext();
}

void AllSongsExport::stop(const QString &reason)
{
    m_stopReason = reason;
    finish();
}

void AllSongsExport::finish()
{
    if (!m_running)
        return;
    m_running = false;
    qApp->removeEventFilter(this);
    model()->removeAssistant(this);
    emit finished();
}

QString AllSongsExport::report() const
{
    QStringList lines;
    // The folder by its name: the user chose it a moment ago, and a whole path is often too
    // wide for the message.
    const QString name = QFileInfo(m_folder).fileName();
    lines << tr("Songs saved in \"%1\": %2 of %3.")
                 .arg(name.isEmpty() ? QDir::toNativeSeparators(m_folder) : name)
                 .arg(m_saved)
                 .arg(m_songs.size());
    if (!m_stopReason.isEmpty())
        lines << tr("Stopped: %1").arg(m_stopReason);
    else if (m_cancelled && m_index + 1 < m_songs.size())
        lines << tr("Cancelled before the rest.");
    for (int i = 0; i < m_failures.size() && i < kMaxListedFailures; ++i) {
        lines << tr("\"%1\": %2")
                     .arg(DisplayText::withoutHidden(m_failures.at(i).first, QString()),
                          m_failures.at(i).second);
    }
    if (m_failures.size() > kMaxListedFailures)
        lines << tr("%1 more songs failed.").arg(m_failures.size() - kMaxListedFailures);
    return lines.join(QLatin1Char('\n'));
}
