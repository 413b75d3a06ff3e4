#pragma once

#include "model/ModelMemAPIAssistant.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class AllSongsExport;
class DaisyButton;
class MessageView;
class QDrag;
class QMenu;
class QUrl;
class SongItemListView;
class SongItemWidget;
class SortSelector;
class TextLabel;

// The "Song Import" page: the instrument's songs as tiles, sorted by name, date or number.
// Pressing a tile fetches that song; once it is converted into a Standard MIDI File, moving
// the mouse drags the file out of the window, into a sequencer say. A tile's context menu
// saves its song elsewhere, copies it or shows it in its folder; the page's saves every song.
class SongImportView : public QWidget, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    static constexpr int kTileCount = 128;

    // Asks for a file or folder: parent, caption, where to start; empty when cancelled. Tests
    // put their own in place of the desktop's dialogs.
    using FileDialog = std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
    // Shows a song's file in the desktop's file manager.
    using FileShower = std::function<void(const QUrl &file)>;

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
    // While every song is being saved into a folder.
    bool isExportingAllSongs() const;

    void setSaveFileDialog(FileDialog dialog) { m_saveFileDialog = std::move(dialog); }
    void setFolderDialog(FileDialog dialog) { m_folderDialog = std::move(dialog); }
    void setFileShower(FileShower shower) { m_fileShower = std::move(shower); }

signals:
    // Export All Songs began or ended: the window keeps its busy overlay up meanwhile.
    void allSongsExportRunning(bool running);

public slots:
    // Stops Export All Songs after the song on its way.
    void cancelAllSongsExport();
    void sortButtonClicked(int type);
    void updateButtonClicked();

    // The tile the keyboard is on (-1 when none), as arrows move it.
    int currentTile() const { return m_currentTile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Runs the drag and returns when the drop is over. Tests watch drags here: an offscreen
    // drag returns at once.
    virtual Qt::DropAction execDrag(QDrag *drag);

private:
    // What a tile's menu does with the song's file, once the song is exported.
    enum class SongAction { None, SaveAs, Copy, ShowInFolder };

    void enableControls(bool online);
    // Keys on the list: arrows move among the tiles, Return exports the current song, Ctrl+C
    // puts its file on the clipboard, the Menu key and Shift+F10 open the context menu.
    bool listKeyPressed(QKeyEvent *event);
    void setCurrentTile(int index);
    // Fetches a song as a press on its tile does, for the mouse and the keyboard; then, once
    // its file is there, does what the tile's menu chose.
    void requestSong(int index, SongAction then = SongAction::None);
    // Whether the exported file of the song on tile index is there.
    bool isSongFileReadyFor(int index) const;
    // Whether songs can be fetched: at once, or once the link is done with what it does now.
    bool canRequestSongs() const;
    // The menu of the song on tile index, or the page's own for -1, at a point on the screen.
    void showContextMenu(int index, const QPoint &at);
    // The menu the keyboard asks for: the current tile's, else the page's.
    void showKeyboardContextMenu();
    // The tile at a point of the page, or -1.
    int tileAt(const QPoint &pos) const;
    void songActionChosen(SongAction action, int index);
    void doSongAction(SongAction action, int index);
    void saveSongAs();
    void copySongFile();
    void exportAllSongs();
    void allSongsExported();
    QString saveFolder() const;
    void rememberSaveFolder(const QString &folder);
    void showFailure(const QString &what, const QString &why);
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
    // Waits for the song m_requestedTile is fetching.
    SongAction m_pendingAction = SongAction::None;
    // Waits for the link to be idle, to fetch the song on m_deferredTile.
    SongAction m_deferredAction = SongAction::None;
    int m_deferredTile = -1;
    QMenu *m_menu = nullptr;
    AllSongsExport *m_allSongsExport = nullptr;
    FileDialog m_saveFileDialog;
    FileDialog m_folderDialog;
    FileShower m_fileShower;
};
