#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class DaisyButton;
class TextLabel;

// The program's one message overlay: it darkens the window, shows a message with one or two
// buttons on a black panel and keeps the pages below from being used until it is dismissed.
class MessageView : public QWidget
{
    Q_OBJECT

public:
    enum Result { Confirmed = 0, Dismissed = 1 };
    Q_ENUM(Result)

    enum Kind { Question = 0, Error = 1 };

    explicit MessageView(QWidget *parent);

    // A question has white text, an error red. Without closeText nothing
    // is shown; without confirmText only the close button is. A word too wide for the panel
    // shows elided in its middle; the accessible description then holds the whole text.
    void showMessage(Kind kind, const QString &text, const QString &confirmText, const QString &closeText);
    void dismiss();

    const QRect &panel() const { return m_panel; }
    QString text() const;
    // Where the focus goes when the message does: where it was when the message came.
    QWidget *returnFocus() const { return m_focusBefore; }
    void setReturnFocus(QWidget *widget) { m_focusBefore = widget; }

signals:
    void dialogDismissed(MessageView::Result result);

public slots:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void finish(Result result);
    QString fittedText(const QString &text) const;
    static bool breaksAround(QChar c);

    QRect m_panel;
    TextLabel *m_label;
    DaisyButton *m_closeButton;
    DaisyButton *m_confirmButton;
    bool m_shown = false;
    bool m_pressedOutside = false;
    QPointer<QWidget> m_focusBefore;
};
