#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

class QWidget;

// What the window's own widgets tell a screen reader: each says its role and name (and, where
// it has one, its value and description) through the properties set here; the states come
// from the widget (a checked or selected button, a busy window). Qt asks the factory that
// install() puts in place.
class AccessibleControl : public QAccessibleWidget
{
public:
    static void install();

    // Before the widget tells of any change (checkable, read-only...): the first word about it
    // fixes how it is described.
    static void setRole(QWidget *widget, QAccessible::Role role);
    // The value a screen reader reads after the name: a field's text (the text it shows), or a
    // value given as it changes (the chosen instrument).
    static void setValueFromText(QWidget *widget, bool on);
    static void setValue(QWidget *widget, const QString &value);
    // Busy: a transfer runs (the window says so while its busy overlay is up).
    static void setBusy(QWidget *widget, bool busy);
    // Says that the widget's name or value changed, or that it took the focus among its
    // siblings' rows (a song tile), to a screen reader that listens.
    static void nameChanged(QWidget *widget);
    static void focused(QWidget *widget);

    explicit AccessibleControl(QWidget *widget);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    bool canBePressed() const;
};
