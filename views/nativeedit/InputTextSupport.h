#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class NativeTextEdit;
class QScreen;
class QWidget;

// Keeps the open editor over its owner: its place, font and margins, also when the window
// moves to another screen or the display scale changes.
class InputTextSupport : public QObject
{
    Q_OBJECT

public:
    explicit InputTextSupport(QWidget *owner);
    ~InputTextSupport() override;

    QWidget *owner() const { return m_owner; }
    NativeTextEdit *editor() const { return m_editor; }
    void setEditor(NativeTextEdit *editor) { m_editor = editor; }
    void setMargins(int left, int right);

    // The device pixel ratio in use: the screen's, or the owner's screen's without one.
    double scaleFactor(QScreen *screen) const;
    // Where the editor goes, in the owner's window, in logical pixels: over the owner exactly.
    QRect editGeometry() const;
    void relayout();

public slots:
    void screenChangedEvent(QScreen *screen);

private:
    QPointer<QWidget> m_owner;
    QPointer<NativeTextEdit> m_editor;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    double m_scale = 1.0;
};
