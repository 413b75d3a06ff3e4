#pragma once

#include <QDeadlineTimer>
#include <QSet>
#include <QTreeView>

class FileSystemModel;

// The file page's folder tree: folders, library files and links that lead to a folder or a
// library file. It keeps the current item in view, reports Enter and Return, and can take a
// new model (when drives come and go) keeping its expanded folders, current item and scroll
// position.
class FileTreeView : public QTreeView
{
    Q_OBJECT

public:
    FileTreeView(QWidget *parent, const QString &startPath);
    ~FileTreeView() override;

    FileSystemModel *fileSystemModel() const { return m_model; }
    void selectPath(const QString &path);
    void rebuild();
    // True only while a double click made with the left button is being handled.
    bool isLeftDoubleClick() const { return m_leftDoubleClick; }
    QString currentPath() const;

signals:
    void enterKeyPressed();

public slots:
    void directoryLoaded(const QString &path);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void setUpModel();
    // Entries the tree leaves out: links that lead nowhere useful, and files that are not
    // library files (they pass the name filters only through a link's name).
    bool hidesEntry(const QModelIndex &index) const;
    void hideUnwanted(const QModelIndex &parent);
    // Links to library files whose own names lack the suffix get a name filter of their own.
    void admitLinks(const QString &folder);
    void setColumnWidths(const QList<int> &widths);
    // Folders that must end up open, and the item that must end up current: the model loads
    // their surroundings in the background, and rows arriving around an open folder can close
    // it again, so they are applied anew until every folder above them has loaded.
    void keepOpen(const QStringList &folders, const QString &current);
    void applyPending(const QString &loadedFolder);
    void restoreScrollPosition();

    FileSystemModel *m_model = nullptr;
    bool m_shown = false;
    bool m_leftDoubleClick = false;
    int m_restoreTimer = 0;
    int m_savedHorizontal = 0;
    int m_savedVertical = 0;
    bool m_restorePending = false;
    int m_revealTimer = 0;
    QStringList m_pendingOpen;
    // Folders whose entries have loaded, looked at again when the name filters change.
    QSet<QString> m_loadedFolders;
    QString m_pendingCurrent;
    bool m_restoreAfterLoad = false;
    // While running, the current item goes back to the top as folders above it load.
    QDeadlineTimer m_keepCurrentAtTop{0};
};
