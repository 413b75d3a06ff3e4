#pragma once

#include "model/ModelMemAPIAssistant.h"

#include <QPoint>
#include <QWidget>

class DaisyButton;
class MessageView;
class QDrag;
class SongItemListView;
class SongItemWidget;
class SortSelector;
class TextLabel;

// The "Song Import" page: the instrument's songs as tiles, sorted by name, date or number.
// Pressing a tile fetches that song; once it is converted into a Standard MIDI File, moving
// the mouse drags the file out of the window, into a sequencer say.
class SongImportView : public QWidget, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    static constexpr int kTileCount = 128;

    SongImportView(QWidget *parent, ModelMemAPI *model, MessageView *messageView);
    ~SongImportView() override;

    void connectionStateChanged(int state) override;
    void communicationStateChanged(int state) override;
    void communicationResultChanged(int result) override;

    // The display scale changed: show the list anew.
    void reshowList();
    // Shows the model's list on the tiles (unless it holds more songs than there are tiles).
    void refreshTiles();

    SongItemListView *listView() const { return m_list; }
    // Tiles are made when first needed: most instruments hold a few songs, and the window
    // should not wait for 128 widgets before it shows.
    SongItemWidget *tile(int index);
    SortSelector *sortSelector() const { return m_sortSelector; }
    DaisyButton *updateButton() const { return m_updateButton; }
    // "No songs on the instrument.", shown in the list while it is online and empty.
    TextLabel *emptyListLine() const { return m_emptyLine; }
    bool isSongFileReady() const { return m_songFileReady; }
    bool isWaitCursorShown() const { return m_waitCursorShown; }

public slots:
    void sortButtonClicked(int type);
    void updateButtonClicked();

    // The tile the keyboard is on (-1 when none), as arrows move it.
    int currentTile() const { return m_currentTile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Runs the drag and returns when the drop is over. Tests watch drags here: an offscreen
    // drag returns at once.
    virtual Qt::DropAction execDrag(QDrag *drag);

private:
    void enableControls(bool online);
    // Keys on the list: arrows move among the tiles, Return exports the current song, Ctrl+C
    // puts its file on the clipboard.
    bool listKeyPressed(QKeyEvent *event);
    void setCurrentTile(int index);
    // Fetches a song as a press on its tile does, for the mouse and the keyboard.
    void requestSong(int index);
    void copySongFile();
    void startDrag();
    void removeWaitCursor();
    // The list is requested from the event loop, never from inside a notification: the
    // store's lock is held there, and the request takes the link's locks after it.
    void requestSongListLater();
    void requestSongListNow();

    MessageView *m_messageView;
    SongItemListView *m_list;
    SongItemWidget *m_tiles[kTileCount] = {};
    SortSelector *m_sortSelector;
    TextLabel *m_emptyLine;
    DaisyButton *m_updateButton;
    int m_pressedTile = -1;
    int m_currentTile = -1;
    // The tile whose song the last request fetched, for the clipboard.
    int m_requestedTile = -1;
    QPoint m_pressPosition;
    bool m_songFileReady = false;
    bool m_dragging = false;
    bool m_waitCursorShown = false;
    bool m_songListRequestPending = false;
};
