#include "views/nativeedit/NativeEdit.h"

#include "views/nativeedit/InputTextSupport.h"
#include "views/nativeedit/NativeTextEdit.h"
#include "views/nativeedit/TextEditEventFilter.h"

#include <QApplication>
#include <QInputMethod>
#include <QPointer>

namespace NativeEdit {

std::function<void()> commitComposition = [] { QGuiApplication::inputMethod()->commit(); };
std::function<void()> resetComposition = [] { QGuiApplication::inputMethod()->reset(); };

namespace {
// The one open editor's helpers; they live while it is open.
QPointer<InputTextSupport> g_support;
QPointer<TextEditEventFilter> g_filter;
} // namespace

InputTextSupport *currentSupport()
{
    return g_support;
}

} // namespace NativeEdit

using namespace NativeEdit;

NativeEditHandle openNativeEdit(QWidget *owner, const QByteArray &utf8Text, int leftMargin, int rightMargin)
{
    if (!owner)
        return nullptr;
    if (g_filter)
        closeNativeEdit(g_support ? g_support->editor() : nullptr);
    g_filter = new TextEditEventFilter();
    qApp->installEventFilter(g_filter);

    g_support = new InputTextSupport(owner);
    g_support->setMargins(leftMargin, rightMargin);

    NativeTextEdit *editor = new NativeTextEdit(owner->window(), owner);
    editor->setFrame(false);
    editor->setAlignment(qobject_cast<QLineEdit *>(owner) ? static_cast<QLineEdit *>(owner)->alignment()
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    editor->setPalette(owner->palette());
    editor->setAutoFillBackground(true);
    editor->setText(QString::fromUtf8(utf8Text));
    // A screen reader hears the field it edits.
    editor->setAccessibleName(owner->accessibleName());
    editor->setAccessibleDescription(owner->accessibleDescription());
    g_support->setEditor(editor);
    g_support->relayout();
    editor->selectAll();
    editor->show();
    editor->raise();
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}

void closeNativeEdit(NativeEditHandle handle)
{
    const NativeTextEdit *closing = qobject_cast<NativeTextEdit *>(handle);
    const QPointer<QWidget> owner = closing ? closing->owner() : nullptr;
    if (g_support) {
        if (NativeTextEdit *editor = g_support->editor())
            editor->detach();
        g_support->deleteLater();
        g_support = nullptr;
    }
    if (handle) {
        // Nothing may hear from it any more; it goes once the caller has returned.
        if (NativeTextEdit *editor = qobject_cast<NativeTextEdit *>(handle))
            editor->detach();
        // The focus goes back to the field the editor stood in for: hiding a focused editor
        // would hand the focus along the Tab order, and a screen reader would follow it there.
        if (handle->hasFocus() && owner)
            owner->setFocus(Qt::OtherFocusReason);
        handle->hide();
        handle->deleteLater();
    }
    if (g_filter) {
        qApp->removeEventFilter(g_filter);
        g_filter->deleteLater();
        g_filter = nullptr;
    }
}

QString readNativeEditText(NativeEditHandle handle)
{
    if (!handle)
        return QString();
    // Text still being composed (ibus, fcitx) goes into the editor first.
    if (commitComposition)
        commitComposition();
    return handle->text().left(kMaxLength);
}

void cancelNativeEditComposition(NativeEditHandle)
{
    if (resetComposition)
        resetComposition();
}
