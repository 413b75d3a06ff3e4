#pragma once

#include <QWidget>

class ModelEditor;
class ModelMemAPI;

// The program's one window, 640 by 480 and not resizable, holding the editor.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // The window's size: the editor's, without a menu bar.
    static constexpr QSize kSize{640, 480};

    explicit MainWindow(ModelMemAPI *model);
    ~MainWindow() override;

    bool openFile(const QString &path);
    ModelEditor *editor() const { return m_editor; }

public slots:
    void adjust();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    ModelEditor *m_editor = nullptr;
};
