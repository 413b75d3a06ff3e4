/*
 * Paints a combo-box-like box with the chosen device name, and shows the device names in a list
 * inside a separate background layer. setItems fills and sizes the list and sets the current row.
 * choose records a row, updates the accessible value, signals a change and closes the list.
 * showList places the list just below the box and gives it the focus, or closes the layer and the
 * list with a guard against running twice. Painting draws exactly the texts drawnTexts reports.
 */
#include "views/DeviceSelector.h"

#include "views/AccessibleControl.h"
#include "views/DeviceListBackgroundView.h"
#include "views/DeviceListWidget.h"
#include "views/FocusRing.h"
#include "views/ViewStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kFill(Qt::black);
const QColor kFrame(76, 76, 76);
constexpr qreal kFrameInset = 2.5;
const QColor kArrowBox(108, 108, 108);
const QColor kArrow(196, 196, 196);
constexpr int kArrowBoxWidth = 30;
constexpr int kArrowBoxRight = 35;
constexpr int kArrowBoxMargin = 5;
const QColor kText(Qt::white);
constexpr int kTextLeft = 12;
constexpr int kTextRight = 40;
constexpr int kPixelSize = 19;
} // namespace

DeviceSelector::DeviceSelector(QWidget *parent, QWidget *popupParent) : QWidget(parent), m_page(parent)
{
    // Reached with Tab; Space, Return or the down arrow open the list.
    setFocusPolicy(Qt::TabFocus);
    AccessibleControl::setRole(this, QAccessible::ComboBox);
    setAccessibleName(tr("Instrument"));
    QFont f = font();
    f.setWeight(QFont::Normal);
    f.setPixelSize(kPixelSize);
    setFont(f);

    // The layer hangs under popupParent, and the list is a child of the layer, not of this widget.
    m_background = new DeviceListBackgroundView(popupParent, this);
    m_list = new DeviceListWidget(m_background, this);
    m_list->setFont(f);
    m_list->hide();
}

DeviceSelector::~DeviceSelector()
{
    // The layer belongs to another parent; it must not outlive the selector it calls.
    delete m_background;
}

QString DeviceSelector::currentText() const
{
    // An out-of-range row, such as -1, gives no item, so the text is empty.
    const QListWidgetItem *item = m_list->item(m_currentIndex);
    return item ? item->text() : QString();
}

QString DeviceSelector::shownText() const
{
    return m_currentIndex < 0 ? m_absentText : currentText();
}

bool DeviceSelector::isListShown() const
{
    // The layer's state counts, not the list's, because closing hides the layer first.
    return !m_background->isHidden();
}

void DeviceSelector::setItems(const QStringList &names, int currentIndex)
{
    m_list->clear();
    // A disabled selector takes no clicks, and keyPressEvent checks isEnabled, so an empty list
    // cannot be opened.
    if (names.isEmpty()) {
        setEnabled(false);
        m_currentIndex = -1;
        update();
        return;
    }
    setEnabled(true);
    m_list->addItems(names);
    // The list is one row step short of reaching the page's bottom, and never less than one row.
    // For example, with a 400-high page, y 50, height 32 and a row step of 22, the room is 296.
    // Five names give 110, and twenty names give 440, which is cut to 296.
    const int rowStep = m_list->sizeHintForRow(0) + 2;
    const int room = (m_page ? m_page->height() : 0) - y() - height() - rowStep;
    m_list->resize(width(), qMax(rowStep, qMin(names.size() * rowStep, room)));
    // An index past the end leaves no row current, so the dimmed absent text shows. A negative
    // index passes through unchanged.
    m_currentIndex = currentIndex < names.size() ? currentIndex : -1;
    m_list->setCurrentRow(m_currentIndex);
    AccessibleControl::setValue(this, shownText());
    update();
}

void DeviceSelector::setAbsentText(const QString &text)
{
    m_absentText = text;
    AccessibleControl::setValue(this, shownText());
    update();
}

void DeviceSelector::showList(bool show)
{
    if (!show) {
        // Closing gives the focus back, which makes the list close again: once is enough.
        if (m_closingList)
            return;
        // Read before closing, so that listShown(false) is sent only when the list was really
        // open.
        const bool wasShown = isListShown();
        m_closingList = true;
        // The focus goes back before the list hides: hiding the list while it has the focus
        // would first hand the focus along the Tab order, and a screen reader follows it there.
        m_background->close();
        m_list->hide();
        m_closingList = false;
        if (wasShown)
            emit listShown(false);
        return;
    }
    // Rows the user moved over without choosing are forgotten each time the list opens.
    m_list->setCurrentRow(m_currentIndex);
    m_background->open();
    // The layer has a different parent, so the point one pixel below the box is mapped through the
    // window into the layer's coordinates.
    m_list->move(m_background->mapFrom(window(), mapTo(window(), rect().bottomLeft() + QPoint(0, 1))));
    m_list->show();
    m_list->setFocus(Qt::PopupFocusReason);
    emit listShown(true);
}

void DeviceSelector::choose(int row)
{
    const int previous = m_currentIndex;
    m_currentIndex = row;
    AccessibleControl::setValue(this, shownText());
    // With alwaysNotify set, choosing the current row still emits selectionChanged.
    if (row != previous || m_alwaysNotify)
        emit selectionChanged(row);
    update();
    showList(false);
}

void DeviceSelector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    showList(!isListShown());
}

void DeviceSelector::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_F4:
        // These keys only open the list. While it is open they go on to QWidget.
        if (isEnabled() && !isListShown()) {
            showList(true);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DeviceSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list's width follows the box, and its height stays as setItems made it.
    m_list->resize(width(), m_list->height());
}

void DeviceSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), kFill);
    painter.setPen(kFrame);
    // The half-pixel inset puts the one-pixel line on pixel centres, so it stays sharp under
    // antialiasing.
    painter.drawRect(QRectF(kFrameInset, kFrameInset, w - 2 * kFrameInset, h - 2 * kFrameInset));

    // The box spans from 35 to 5 pixels from the right edge. The triangle's coordinates are fixed
    // and do not scale with the height.
    const int boxLeft = w - kArrowBoxRight;
    painter.fillRect(QRect(boxLeft, kArrowBoxMargin, kArrowBoxWidth, h - 2 * kArrowBoxMargin), kArrowBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrow);
    painter.drawPolygon(
        QPolygon({QPoint(boxLeft + 7, 10), QPoint(boxLeft + 23, 10), QPoint(boxLeft + 15, 24)}));

    if (FocusRing::shows(this))
        FocusRing::paint(painter, rect(), 0);
    painter.setPen(m_currentIndex < 0 ? ViewStyle::kDimmedText : kText);
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
}

QVector<DrawnTextSource::Text> DeviceSelector::drawnTexts() const
{
    const QString text = shownText();
    if (text.isEmpty())
        return {};
    // The text runs from x 12 to 40 short of the right edge, clear of the arrow box. For example,
    // a width of 200 gives a box 148 wide.
    return {{text, QRect(kTextLeft, 0, width() - kTextLeft - kTextRight, height()), Qt::AlignLeft | Qt::AlignVCenter}};
}
