/*
 * A horizontally scrolling strip whose content widget always fills the strip's height less the
 * scroll bar, while its width is left to the caller. An enabled flag gates both the wheel and the
 * scroll bar. The flag starts off, so the strip is inert until setListEnabled(true) is called.
 */
#include "views/SongItemListView.h"

#include "views/AccessibleControl.h"
#include "views/HorizontalScrollBar.h"
#include "views/ViewStyle.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
const QColor kContentColor(Qt::black);
constexpr double kWheelStep = -0.5;
} // namespace

SongItemListView::SongItemListView(QWidget *parent, int scrollBarHeight)
    : QScrollArea(parent), m_scrollBarHeight(scrollBarHeight)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBar(new HorizontalScrollBar(this));
    setFrameShape(QFrame::NoFrame);
    // Tab reaches the list as one stop; the arrow keys move among its tiles.
    setFocusPolicy(Qt::StrongFocus);
    AccessibleControl::setRole(this, QAccessible::List);
    setAccessibleName(tr("Songs"));
    QPalette listPalette = palette();
    listPalette.setColor(QPalette::Window, ViewStyle::kListGround);
    setPalette(listPalette);
    setBackgroundRole(QPalette::Window);
    // The bar's minimum height is the same amount that resizeEvent takes off the content's height,
    // so the content and the bar fit together without overlapping.
    setStyleSheet(QStringLiteral("QScrollBar:horizontal {min-height: %1px;}").arg(scrollBarHeight));

    m_content = new QWidget();
    QPalette contentPalette = m_content->palette();
    contentPalette.setColor(QPalette::Window, kContentColor);
    m_content->setPalette(contentPalette);
    m_content->setAutoFillBackground(true);
    setWidget(m_content);
    // Starts disabled, which also greys out the scroll bar until the caller enables the list.
    setListEnabled(false);
}

void SongItemListView::setListEnabled(bool enabled)
{
    m_listEnabled = enabled;
    horizontalScrollBar()->setEnabled(enabled);
}

void SongItemListView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The viewport's resizes arrive here too, with the viewport's size: the list's own height
    // is the one that counts.
    m_content->resize(m_content->width(), height() - m_scrollBarHeight);
}

void SongItemListView::wheelEvent(QWheelEvent *event)
{
    if (!m_listEnabled)
        return;
    QScrollArea::wheelEvent(event);
    QScrollBar *bar = horizontalScrollBar();
    // A vertical wheel scrolls the strip sideways.
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas (touchpads) win over angle deltas; for example, (3, 10) adds 10 to the bar,
    // while (10, 3) adds nothing here and leaves the sideways motion to the base class.
    if (!pixels.isNull()) {
        if (qAbs(pixels.x()) < qAbs(pixels.y()))
            bar->setValue(bar->value() + pixels.y());
        return;
    }
    const QPoint angle = event->angleDelta();
    if (qAbs(angle.x()) < qAbs(angle.y()))
        bar->setValue(bar->value() + int(kWheelStep * angle.y()));
}
