#include "views/DeviceListBackgroundView.h"

#include "views/DeviceSelector.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
const QRect kGeometry(0, 0, 640, 480);
}

DeviceListBackgroundView::DeviceListBackgroundView(QWidget *parent, DeviceSelector *selector)
    : QWidget(parent), m_selector(selector)
{
    setGeometry(kGeometry);
    hide();
}

void DeviceListBackgroundView::open()
{
    m_focusBefore = QApplication::focusWidget();
    show();
    raise();
}

void DeviceListBackgroundView::close()
{
    if (isHidden())
        return;
    // The focus goes back while the list is still shown: hiding it first would move the focus
    // along the Tab order on the way.
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    hide();
}

void DeviceListBackgroundView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the list go to the list; this one fell outside it.
    if (event->button() == Qt::LeftButton)
        m_selector->showList(false);
    event->accept();
}
