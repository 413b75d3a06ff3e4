#pragma once

#include <QByteArray>
#include <QEvent>
#include <QString>

#include <functional>

class InputTextSupport;
class QLineEdit;
class QWidget;

// Text typed in place over a read-only line edit: an editable line edit opened over its
// owner, which takes the platform's input methods. Enter, the editor losing the focus, or a
// press anywhere else in the program commits; Escape cancels; Tab commits and moves on from
// the owner. The owner hears of either by
// an event of the types below, sent (not posted), and answers by reading the text and
// closing the editor. One editor at a time in the program.

namespace NativeEdit {
constexpr QEvent::Type kCommitEvent = QEvent::Type(0xFFFE);
constexpr QEvent::Type kCancelEvent = QEvent::Type(0xFFFD);
// After a commit by Return: the owner acts on the text as its own Return would.
constexpr QEvent::Type kSubmitEvent = QEvent::Type(0xFFFC);
constexpr int kMaxLength = 260;

// Text still being composed by an input method is committed into the editor before its text
// is read; the default asks the application's input method. Tests put their own here.
extern std::function<void()> commitComposition;
extern std::function<void()> resetComposition;

// The open editor's helper, or null when none is open.
InputTextSupport *currentSupport();
} // namespace NativeEdit

using NativeEditHandle = QLineEdit *;

// Opens the editor over owner with the text, all of it selected, and the keyboard focus.
NativeEditHandle openNativeEdit(QWidget *owner, const QByteArray &utf8Text, int leftMargin, int rightMargin);
// Closes it; it goes once the call that closes it has returned.
void closeNativeEdit(NativeEditHandle handle);
// At most kMaxLength characters, composed text included.
QString readNativeEditText(NativeEditHandle handle);
// Cancels the input method's composition, for an owner that throws the typed text away.
void cancelNativeEditComposition(NativeEditHandle handle);
