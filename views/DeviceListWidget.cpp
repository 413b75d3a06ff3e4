/*
 * Shows the instrument choices of the drop-down and hands every way out of it to its
 * DeviceSelector. Escape and the loss of focus close the list through showList(false). Return,
 * Enter, or a left press on a row pass that row's index to choose.
 */
#include "views/DeviceListWidget.h"

#include "views/DeviceSelector.h"
#include "views/ViewStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>

DeviceListWidget::DeviceListWidget(QWidget *parent, DeviceSelector *selector)
    : QListWidget(parent), m_selector(selector)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(tr("Instruments"));
    // The colours of the selector it drops from; the chosen row as a checked tab.
    setStyleSheet(QStringLiteral("QListWidget { background: black; color: white; border: 1px solid #4c4c4c;"
                                 " outline: 0; }"
                                 "QListWidget::item { border: none; padding-left: 10px; height: 32px; }"
                                 "QListWidget::item:hover { background: #262826; }"
                                 "QListWidget::item:selected { background: %1; color: %2; }")
                      .arg(ViewStyle::kCheckedGrey.name(), ViewStyle::kAccent.name()));
}

void DeviceListWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_selector->showList(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return with no row selected is swallowed without choosing anything.
        if (selectedItems().size() == 1)
            m_selector->choose(row(selectedItems().first()));
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

void DeviceListWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (QListWidgetItem *item = itemAt(event->pos())) {
            // A left press on a row chooses it at once and is not passed to QListWidget; a press
            // on empty space, or with another button, goes through the list's own handling.
            m_selector->choose(row(item));
            return;
        }
    }
    QListWidget::mousePressEvent(event);
}

void DeviceListWidget::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    // Another window or widget took the focus: the drop-down goes.
    m_selector->showList(false);
}
