#pragma once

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
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void setUpModel();
    bool hidesLink(const QModelIndex &index) const;

    FileSystemModel *m_model = nullptr;
    bool m_shown = false;
    bool m_leftDoubleClick = false;
    int m_restoreTimer = 0;
    int m_savedHorizontal = 0;
    int m_savedVertical = 0;
    bool m_restorePending = false;
    int m_revealTimer = 0;
};
