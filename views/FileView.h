#pragma once

#include "model/LibraryProblem.h"
#include "views/MessageView.h"

#include <QBasicTimer>
#include <QFileInfo>
#include <QSet>
#include <QWidget>

#include <functional>

class DaisyButton;
class FileNameLineEdit;
class FileTreeView;
class ModelMemAPI;
class QModelIndex;

// The page behind the "Load" and "Save" tabs: a file name, a location, the action button and
// a folder tree. It checks names, asks before overwriting, and keeps the last folder used.
class FileView : public QWidget
{
    Q_OBJECT

public:
    enum Mode { LoadMode = 0, SaveMode = 1 };

    FileView(QWidget *parent, ModelMemAPI *model, MessageView *messageView);
    ~FileView() override;

    // The button's text follows the mode.
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Loads a library file; also the end of a hand-over, a drop and the command line.
    bool load(const QString &path);
    // Drives may have come or gone: the tree is rebuilt when the list of drives changed within
    // the poll's five ticks.
    void watchDrives();
    // Where the drives come from (the mount table; tests give their own).
    void setDriveSource(std::function<QSet<QString>()> source);
    void reshowTree();

    // The path as the file system stores its names (they may differ in case from what the
    // user typed); unchanged when it does not exist.
    static QString onDiskSpelling(const QString &path);
    // The message of a failed load, and of a failed save of path (reason: the system's words).
    static QString loadFailure(LibraryProblem problem);
    static QString saveFailure(LibraryProblem problem, const QString &reason, const QString &path);

    FileNameLineEdit *nameField();
    FileNameLineEdit *locationField();
    DaisyButton *actionButton();
    FileTreeView *treeView();

public slots:
    void treeViewItemSelectionChanged(const QModelIndex &current, const QModelIndex &previous);
    void treeViewItemClicked(const QModelIndex &index);
    void treeViewItemDoubleClicked(const QModelIndex &index);
    void treeViewEnterKeyPressed();
    void executeButtonClicked();
    void overwriteDialogDismissed(MessageView::Result result);

protected:
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void ensureContent();
    void connectTree();
    void takeItem(const QModelIndex &index);
    void runAction(const QFileInfo &file, const QString &name);
    void save(const QString &path);
    // Fields, tree and title follow a file just loaded or saved.
    void showStored(const QString &path);
    QString typedFolder(const QString &location) const;
    void showError(const QString &text);
    void setWindowTitleFrom(const QString &fileName);
    void rememberFolder(const QString &folder);
    // Ends an edit still open in the fields before a load from outside fills them.
    void closeOpenEdits();

    ModelMemAPI *m_model;
    MessageView *m_messageView;
    FileNameLineEdit *m_nameField = nullptr;
    FileNameLineEdit *m_locationField = nullptr;
    DaisyButton *m_actionButton = nullptr;
    FileTreeView *m_tree = nullptr;
    QString m_startFolder;
    Mode m_mode = LoadMode;
    QString m_pendingPath;
    std::function<QSet<QString>()> m_driveSource;
    QSet<QString> m_drives;
    QBasicTimer m_driveTimer;
    int m_pollTicks = 0;
};
