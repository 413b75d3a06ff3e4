#pragma once

#include <QWidget>

class MessageView;
class ModelMemAPI;

// The page behind the "Load" and "Save" tabs: loads and saves the performance as a library
// file.
class FileView : public QWidget
{
    Q_OBJECT

public:
    FileView(QWidget *parent, ModelMemAPI *model, MessageView *messageView);

    // 0 load, 1 save.
    void setMode(int mode);
    int mode() const { return m_mode; }
    bool load(const QString &path);
    // The drives may have changed; the display scale changed.
    void watchDrives();
    void reshowTree();

private:
    ModelMemAPI *m_model;
    MessageView *m_messageView;
    int m_mode = 0;
};
