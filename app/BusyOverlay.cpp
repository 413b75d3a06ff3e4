#include "app/BusyOverlay.h"

#include "views/DaisyButton.h"
#include "views/FocusRing.h"
#include "views/ViewStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <QTimerEvent>

namespace {
constexpr int kRefreshMs = 250;
// A small panel in the middle of the window, drawn as the message panel is.
const QRect kPanel(200, 214, 240, 52);
// Below the panel, for a task that can be stopped between its steps.
const QRect kCancelGeometry(273, 278, 94, 40);
constexpr int kCancelPixelSize = 14;
const QColor kText(Qt::white);
constexpr int kTextPixelSize = 16;
} // namespace

BusyOverlay::BusyOverlay(QWidget *parent, std::function<QString()> progressText)
    : QWidget(parent), m_progressText(std::move(progressText))
{
    setCursor(Qt::WaitCursor);
    // The keyboard waits too: the overlay takes the focus while it is up.
    setFocusPolicy(Qt::StrongFocus);
    QFont font = this->font();
    font.setPixelSize(kTextPixelSize);
    setFont(font);
    // What a screen reader hears when the overlay takes the focus; the progress, once shown,
    // takes its place.
    setAccessibleName(tr("Busy"));

    m_cancelButton = new DaisyButton(this, DaisyButton::GreyStyle);
    m_cancelButton->setGeometry(kCancelGeometry);
    m_cancelButton->setFontStyle(false, kCancelPixelSize);
    m_cancelButton->setText(tr("Cancel"));
    m_cancelButton->setCursor(Qt::ArrowCursor);
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, &BusyOverlay::cancel);
}

void BusyOverlay::setCancelAction(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    m_cancelButton->setEnabled(true);
    m_cancelButton->setVisible(bool(m_cancel) && isVisible());
    // Also while the window waits to be active again after a dialog: it gets the keyboard then.
    if (m_cancelButton->isVisible() && window()->focusWidget() == this)
        m_cancelButton->setFocus(Qt::OtherFocusReason);
}

void BusyOverlay::cancel()
{
    if (!m_cancel || !m_cancelButton->isEnabled())
        return;
    // Once: the task stops after the step in flight.
    m_cancelButton->setEnabled(false);
    m_cancelButton->setText(tr("Stopping..."));
    setFocus(Qt::OtherFocusReason);
    m_cancel();
}

void BusyOverlay::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy) {
        m_delay.stop();
        m_refresh.stop();
        m_text.clear();
        if (isHidden())
            return;
        setAccessibleName(tr("Busy"));
        // The focus goes back before the overlay hides: hiding it while it has the focus would
        // first hand the focus along the Tab order, and a screen reader follows it there.
        const bool focused = hasFocus() || m_cancelButton->hasFocus();
        if (focused && FocusRing::takesFocusBack(m_focusBefore))
            m_focusBefore->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
        m_cancel = nullptr;
        m_cancelButton->hide();
        m_cancelButton->setText(tr("Cancel"));
        hide();
        return;
    }
    raise();
    if (isVisible())
        return;
    m_text.clear();
    // The window's own: right after one of its dialogs closes, the window is not yet active
    // again and the application's focus is nowhere.
    m_focusBefore = window()->focusWidget();
    show();
    m_cancelButton->setVisible(bool(m_cancel));
    if (m_cancel)
        m_cancelButton->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    m_delay.start(kProgressDelayMs, this);
}

void BusyOverlay::keyPressEvent(QKeyEvent *event)
{
    // Escape stops what can be stopped; other keys are swallowed like the clicks, and the
    // window's shortcuts decide for themselves.
    if (event->key() == Qt::Key_Escape && m_cancel)
        cancel();
    event->accept();
}

bool BusyOverlay::focusNextPrevChild(bool next)
{
    // Held while busy; once done, the focus may move on as the overlay hides.
    return m_busy || QWidget::focusNextPrevChild(next);
}

void BusyOverlay::refresh()
{
    const QString text = m_progressText ? m_progressText() : QString();
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text.isEmpty() ? tr("Busy") : text);
    update(kPanel);
}

void BusyOverlay::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_delay.timerId()) {
        m_delay.stop();
        m_refresh.start(kRefreshMs, this);
        refresh();
    } else if (event->timerId() == m_refresh.timerId()) {
        refresh();
    } else {
        QWidget::timerEvent(event);
    }
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    // The first second shows nothing: a quick transfer only flickers the cursor.
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(kPanel, ViewStyle::kPanelFill);
    painter.setPen(QPen(ViewStyle::kPanelFrame, ViewStyle::kPanelFrameWidth, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.drawRect(kPanel);
    painter.setPen(kText);
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
}

QVector<DrawnTextSource::Text> BusyOverlay::drawnTexts() const
{
    if (m_text.isEmpty())
        return {};
    // Inside the frame.
    const int frame = qCeil(ViewStyle::kPanelFrameWidth);
    return {{m_text, kPanel.adjusted(frame, frame, -frame, -frame), Qt::AlignCenter}};
}
