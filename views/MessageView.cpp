#include "views/MessageView.h"

#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/FocusRing.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kVeil(0, 0, 0, 64);
const QColor kQuestionText(Qt::white);
const QColor kErrorText(Qt::red);

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const QRect kPanel((kWidth - 1 - 399) / 2, (kHeight - 1 - 260) / 2, 400, 261);
const QRect kLabel(130, kPanel.y() + 30, 380, 120);
constexpr int kLabelMargin = 4;
constexpr int kLabelPixelSize = 16;
constexpr int kButtonWidth = 94;
constexpr int kButtonHeight = 40;
constexpr int kButtonPixelSize = 14;
constexpr int kButtonTop = kPanel.y() + 182;
constexpr int kCloseLeftOfTwo = kPanel.x() + 67;
constexpr int kConfirmLeftOfTwo = kPanel.x() + 248;
constexpr int kCloseLeftAlone = (kWidth - 1 - 93) / 2;
} // namespace

MessageView::MessageView(QWidget *parent) : QWidget(parent), m_panel(kPanel)
{
    setGeometry(0, 0, kWidth, kHeight);

    m_label = new TextLabel(this);
    m_label->setGeometry(kLabel);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMargin(kLabelMargin);
    m_label->setFontStyle(false, kLabelPixelSize, false);
    m_label->setWordWrap(true);

    m_closeButton = new DaisyButton(this, DaisyButton::GreyStyle);
    m_closeButton->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    m_closeButton->setFontStyle(false, kButtonPixelSize);
    m_confirmButton = new DaisyButton(this, DaisyButton::RedStyle);
    m_confirmButton->setGeometry(0, 0, kButtonWidth, kButtonHeight);
    m_confirmButton->setFontStyle(false, kButtonPixelSize);

    connect(m_closeButton, &QPushButton::clicked, this, &MessageView::buttonClicked);
    connect(m_confirmButton, &QPushButton::clicked, this, &MessageView::buttonClicked);
    // An alert, read out as it appears.
    AccessibleControl::setRole(this, QAccessible::AlertMessage);
}

QString MessageView::text() const
{
    return m_label->text();
}

void MessageView::showMessage(Kind kind, const QString &text, const QString &confirmText,
                              const QString &closeText)
{
    if (closeText.isNull())
        return;
    m_label->setTextColor(kind == Question ? kQuestionText : kErrorText);
    const QString shown = fittedText(text);
    m_label->setText(shown);
    if (!confirmText.isNull())
        m_confirmButton->setText(confirmText);
    m_closeButton->setText(closeText);
    if (!confirmText.isNull()) {
        m_closeButton->move(kCloseLeftOfTwo, kButtonTop);
        m_confirmButton->move(kConfirmLeftOfTwo, kButtonTop);
        m_confirmButton->show();
    } else {
        m_closeButton->move(kCloseLeftAlone, kButtonTop);
        m_confirmButton->hide();
    }
    m_shown = true;
    setAccessibleName(shown);
    // What was cut to fit is read out whole.
    setAccessibleDescription(shown == text ? QString() : text);
    raise();
    show();
    // The keys answer too: the close button (OK, Cancel: never the one that overwrites) has
    // the focus, Tab reaches the other, Escape closes.
    m_closeButton->setFocus(Qt::OtherFocusReason);
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

QString MessageView::fittedText(const QString &text) const
{
    // A word wider than the panel (a long file name) would run off both edges, as the label
    // breaks lines only at spaces and around Chinese and Japanese characters: it loses its
    // middle, keeping how it starts and how it ends.
    const QFontMetrics metrics(m_label->font());
    const int width = kLabel.width() - 2 * kLabelMargin;
    QString fitted;
    QString word;
    const auto endWord = [&] {
        fitted += metrics.horizontalAdvance(word) > width ? metrics.elidedText(word, Qt::ElideMiddle, width) : word;
        word.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\n') || breaksAround(c)) {
            endWord();
            fitted += c;
        } else {
            word += c;
        }
    }
    endWord();
    return fitted;
}

bool MessageView::breaksAround(QChar c)
{
    // Ideographs, kana and the full-width forms and punctuation that go with them.
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF);
    }
}

void MessageView::dismiss()
{
    finish(Dismissed);
}

void MessageView::buttonClicked()
{
    finish(sender() == m_confirmButton ? Confirmed : Dismissed);
}

void MessageView::finish(Result result)
{
    m_shown = false;
    emit dialogDismissed(result);
    // A receiver that showed a new message keeps the overlay up.
    if (m_shown)
        return;
    // The focus goes back before the message hides, so it does not pass along the Tab order
    // (and a screen reader with it) on the way.
    if (FocusRing::takesFocusBack(m_focusBefore))
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    hide();
}

void MessageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kVeil);
    painter.fillRect(m_panel, ViewStyle::kPanelFill);
    painter.setPen(QPen(ViewStyle::kPanelFrame, ViewStyle::kPanelFrameWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.drawRect(m_panel);
}

void MessageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus returns here when the message goes; the buttons may have it meanwhile. The
    // window's own: right after one of its dialogs closes, the window is not yet active again
    // and the application's focus is nowhere.
    QWidget *focus = window()->focusWidget();
    if (focus != m_closeButton && focus != m_confirmButton)
        m_focusBefore = focus;
    m_closeButton->setFocus(Qt::OtherFocusReason);
}

void MessageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        finish(Dismissed);
        event->accept();
        return;
    }
    // Nothing below the overlay hears a key while it is up.
    event->accept();
}

bool MessageView::focusNextPrevChild(bool next)
{
    // Going away with nowhere to give the focus back to (the control it came from is gone or
    // disabled): the focus moves on, rather than staying on a hidden button.
    if (!m_shown)
        return QWidget::focusNextPrevChild(next);
    // Tab stays on the overlay's buttons while it is up.
    if (m_confirmButton->isVisible())
        (m_closeButton->hasFocus() ? m_confirmButton : m_closeButton)->setFocus(Qt::TabFocusReason);
    else
        m_closeButton->setFocus(Qt::TabFocusReason);
    return true;
}

void MessageView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_pressedOutside = !m_panel.contains(event->pos());
    event->accept();
}

void MessageView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    const bool pressedOutside = m_pressedOutside;
    m_pressedOutside = false;
    if (pressedOutside && !m_panel.contains(event->pos()))
        finish(Dismissed);
    event->accept();
}
