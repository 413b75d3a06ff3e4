/*
 * Gives Qt's accessibility layer an interface for widgets tagged through dynamic properties. The
 * static setters store a role, a value, a busy flag or a focus flag as properties on the widget.
 * When a screen reader is active, they also post the matching accessibility event. The factory
 * that install registers creates an AccessibleControl only for widgets that carry the role
 * property, and its overrides read those properties back to report role, state, name and value. A
 * press made through accessibility goes through only where the mouse could reach the widget's
 * centre.
 */
#include "views/AccessibleControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {
const char *const kRoleProperty = "quorvaneAccessibleRole";
const char *const kValueProperty = "quorvaneAccessibleValue";
const char *const kBusyProperty = "quorvaneAccessibleBusy";
// Set while a song tile is the list's current row and the list has the focus.
const char *const kFocusedProperty = "quorvaneAccessibleFocused";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // Returning null for an object without the role property leaves Qt to give it its usual
    // interface.
    if (!object || !object->isWidgetType() || !object->property(kRoleProperty).isValid())
        return nullptr;
    return new AccessibleControl(static_cast<QWidget *>(object));
}

// The text a widget shows: a button's text, a label's, a field's; one line.
QString shownText(const QWidget *widget)
{
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        text = edit->text();
    // simplified collapses line breaks and runs of spaces, so "Save\n  song" is read as "Save
    // song".
    return text.simplified();
}

bool isButton(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::CheckBox ||
           role == QAccessible::RadioButton || role == QAccessible::PageTab;
}

} // namespace

void AccessibleControl::install()
{
    // The static flag keeps the factory from being registered twice when install is called again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void AccessibleControl::setRole(QWidget *widget, QAccessible::Role role)
{
    widget->setProperty(kRoleProperty, int(role));
}

void AccessibleControl::setValueFromText(QWidget *widget, bool on)
{
    // A bool stored here, rather than a string, is how text() tells this kind of value from one
    // given through setValue.
    widget->setProperty(kValueProperty, on);
}

void AccessibleControl::setValue(QWidget *widget, const QString &value)
{
    // An unchanged value stores nothing and sends no event.
    if (widget->property(kValueProperty).toString() == value)
        return;
    widget->setProperty(kValueProperty, value);
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControl::setBusy(QWidget *widget, bool busy)
{
    if (widget->property(kBusyProperty).toBool() == busy)
        return;
    widget->setProperty(kBusyProperty, busy);
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // Only the busy bit is set in the event's State, which names what changed; the new value is
    // read back through state().
    changed.busy = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControl::nameChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControl::focused(QWidget *widget)
{
    // The rows of the song list take the focus without being focus widgets themselves.
    if (QWidget *parent = widget->parentWidget()) {
        // A QObject drops a dynamic property that is set to an invalid QVariant, so every sibling
        // loses its mark and at most one row keeps it.
        for (QObject *sibling : parent->children())
            sibling->setProperty(kFocusedProperty, QVariant());
    }
    widget->setProperty(kFocusedProperty, true);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

AccessibleControl::AccessibleControl(QWidget *widget) : QAccessibleWidget(widget) {}

QAccessible::Role AccessibleControl::role() const
{
    // setRole stores the role as an int; a widget without the property never gets this interface
    // from the factory.
    return QAccessible::Role(widget()->property(kRoleProperty).toInt());
}

QAccessible::State AccessibleControl::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const QWidget *w = widget();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        // A tab reports selectable and selected instead of checkable and checked.
        if (role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = button->isChecked();
        } else if (button->isCheckable()) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        state.pressed = button->isDown();
    }
    if (role() == QAccessible::EditableText) {
        // Typed into through the in-place editor: editable, whatever Qt's own flag says.
        state.editable = true;
        state.readOnly = false;
    }
    if (role() == QAccessible::ListItem) {
        state.selectable = true;
        state.focusable = true;
        const QWidget *list = w->parentWidget();
        // The nearest ancestor carrying a role property is taken as the list whose keyboard focus
        // decides whether the row is focused.
        while (list && !list->property(kRoleProperty).isValid())
            list = list->parentWidget();
        // A row hidden with the list's songs (the link went) is no longer the one in focus.
        const bool current = w->property(kFocusedProperty).toBool() && w->isVisible();
        state.focused = current && list && list->hasFocus();
        state.selected = current;
    }
    state.busy = w->property(kBusyProperty).toBool();
    return state;
}

QString AccessibleControl::text(QAccessible::Text t) const
{
    const QWidget *w = widget();
    switch (t) {
    case QAccessible::Name:
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        // Name falls back in order: the accessible name, then a window's title, then the text the
        // widget shows.
        return w->isWindow() ? w->windowTitle() : shownText(w);
    case QAccessible::Description:
        return w->accessibleDescription();
    case QAccessible::Value: {
        const QVariant value = w->property(kValueProperty);
        // A bool from setValueFromText reads as the shown text when true and as nothing when
        // false; a string from setValue is read as it stands.
        if (value.type() == QVariant::Bool)
            return value.toBool() ? shownText(w) : QString();
        return value.toString();
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList AccessibleControl::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    // Press is put first and only offered while a click could reach the widget.
    if (isButton(role()) && canBePressed())
        names.prepend(pressAction());
    return names;
}

bool AccessibleControl::canBePressed() const
{
    // What the mouse cannot reach, under a message or the busy overlay, a screen reader may
    // not press either.
    const QWidget *w = widget();
    if (!w->isEnabled() || !w->isVisible())
        return false;
    const QWidget *top = w->window();
    // childAt returns the topmost widget under the centre point, so an overlay or message above w,
    // or no widget there at all, makes the check fail.
    const QWidget *hit = top->childAt(w->mapTo(top, w->rect().center()));
    return hit == w || w->isAncestorOf(hit);
}

void AccessibleControl::doAction(const QString &actionName)
{
    if (actionName == pressAction()) {
        if (!canBePressed())
            return;
        // A press on a widget that is not a button, and every other action, go to
        // QAccessibleWidget's own handling.
        if (auto *button = qobject_cast<QAbstractButton *>(widget())) {
            // As a click: a tab shows its page, a switch turns.
            button->animateClick();
            return;
        }
    }
    QAccessibleWidget::doAction(actionName);
}
