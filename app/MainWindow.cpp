/*
 * A fixed-size top-level window that hosts one ModelEditor, with an optional menu bar above it
 * that adds its own height to the window. Opening files, close requests and native events are all
 * passed to the editor. Each of these checks m_editor first, because the destructor clears it
 * after deleting the editor.
 */
#include "app/MainWindow.h"

#include "app/ModelEditor.h"
#include "desktop/ProgramIdentity.h"
#include "views/AccessibleControl.h"

#include <QCloseEvent>

namespace {
constexpr int kWidth = MainWindow::kSize.width();
constexpr int kHeight = MainWindow::kSize.height();
} // namespace

MainWindow::MainWindow(ModelMemAPI *model) : QWidget(nullptr)
{
    // The editor is created without a parent and then adopted, so it is a child of this window.
    m_editor = new ModelEditor(nullptr, model);
    m_editor->setParent(this);
    setWindowTitle(ProgramIdentity::kApplication);
    // A frame to a screen reader, named by its title; busy while a transfer runs.
    AccessibleControl::setRole(this, QAccessible::Window);
    adjust();
    connect(m_editor, &Editor::menuBarChanged, this, &MainWindow::adjust);
    // Called after adjust(), so the editor already has its final geometry and the window its size.
    m_editor->hostWindowReady();
}

MainWindow::~MainWindow()
{
    // The editor saves the window's position while the window is still whole.
    delete m_editor;
    m_editor = nullptr;
}

void MainWindow::adjust()
{
    int menuHeight = 0;
    if (QWidget *menuBar = m_editor->menuBar()) {
        if (menuBar->parentWidget() != this)
            menuBar->setParent(this);
        // QWidget::heightForWidth returns -1 when the height does not depend on the width, and
        // qMax turns that into 0.
        menuHeight = qMax(0, menuBar->heightForWidth(kWidth));
        menuBar->setGeometry(0, 0, kWidth, menuHeight);
    }
    m_editor->setGeometry(0, menuHeight, kWidth, kHeight);
    resize(kWidth, kHeight + menuHeight);
    // The fixed size is computed again on each menuBarChanged, so the window grows or shrinks by
    // exactly the menu bar's height.
    setFixedSize(kWidth, kHeight + menuHeight);
}

bool MainWindow::openFile(const QString &path)
{
    return m_editor && m_editor->openFile(path);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With no editor the event keeps its default acceptance.
    if (!m_editor)
        return;
    if (m_editor->canClose(event))
        event->accept();
    else
        event->ignore();
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return m_editor && m_editor->handleNativeEvent(eventType, message, result);
}
