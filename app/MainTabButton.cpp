#include "app/MainTabButton.h"

#include "views/AccessibleControl.h"
#include "views/FocusRing.h"
#include "views/ReturnKey.h"
#include "views/ViewStyle.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
const QColor kUncheckedText(Qt::gray);
const QColor kSeparator(Qt::black);
constexpr int kPixelSize = 19;
} // namespace

MainTabButton::MainTabButton(QWidget *parent, int index) : QPushButton(parent), m_index(index)
{
    setCheckable(true);
    // Reached with Tab; a click does not take the focus, so the mouse leaves no ring behind.
    setFocusPolicy(Qt::TabFocus);
    AccessibleControl::setRole(this, QAccessible::PageTab);
    QFont f = font();
    f.setWeight(QFont::Bold);
    f.setPixelSize(kPixelSize);
    setFont(f);
}

void MainTabButton::setLabel(const QString &text)
{
    m_lines = text.split(QLatin1Char('\n'));
    // "Song Import" for a screen reader, on one line.
    setAccessibleName(m_lines.join(QLatin1Char(' ')));
    update();
}

void MainTabButton::paintEvent(QPaintEvent *)
{
    // A label of more lines than the tab holds: the tab shows nothing rather than text over
    // its edges.
    if (m_lines.size() != 1 && m_lines.size() != 2)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isChecked())
        painter.fillRect(rect(), ViewStyle::kCheckedGrey);
    painter.setPen(isChecked() ? ViewStyle::kAccent : kUncheckedText);

    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
    const int h = height();
    if (m_index > 0) {
        painter.setPen(kSeparator);
        painter.drawLine(QPointF(0.5, 0), QPointF(0.5, h));
    }
    if (isDown())
        painter.fillRect(rect(), ViewStyle::kPressedVeil);
    if (FocusRing::shows(this))
        FocusRing::paint(painter, rect());
}

QVector<DrawnTextSource::Text> MainTabButton::drawnTexts() const
{
    if (m_lines.size() == 1)
        return {{m_lines.at(0), rect(), Qt::AlignCenter}};
    if (m_lines.size() != 2)
        return {};
    // One line above the middle, one below.
    const int w = width();
    const int h = height();
    const int half = h / 2;
    return {{m_lines.at(0), QRect(QPoint(0, 0), QPoint(w - 1, half + 1)), Qt::AlignHCenter | Qt::AlignBottom},
            {m_lines.at(1), QRect(QPoint(0, h - 2 - half), QPoint(w - 1, h - 1)), Qt::AlignHCenter | Qt::AlignTop}};
}

void MainTabButton::keyPressEvent(QKeyEvent *event)
{
    if (ReturnKey::pressesButton(this, event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
