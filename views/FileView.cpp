#include "views/FileView.h"

#include "app/MessageView.h"
#include "model/ModelMemAPI.h"

#include <QFileInfo>

namespace {
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 374;
} // namespace

FileView::FileView(QWidget *parent, ModelMemAPI *model, MessageView *messageView)
    : QWidget(parent), m_model(model), m_messageView(messageView)
{
    setGeometry(0, 0, kPageWidth, kPageHeight);
}

void FileView::setMode(int mode)
{
    m_mode = mode;
}

bool FileView::load(const QString &path)
{
    if (!m_model->loadLibrary(path)) {
        m_messageView->showMessage(MessageView::Error, QStringLiteral("File load error."), QString(),
                                   QStringLiteral("OK"));
        return false;
    }
    window()->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Quorvane"));
    return true;
}

void FileView::watchDrives() {}

void FileView::reshowTree() {}
