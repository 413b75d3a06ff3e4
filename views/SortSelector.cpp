/*
 * Builds a caption band above three checkable buttons in an exclusive group whose ids 0, 2 and 4
 * match the Type values. A click emits buttonClicked with that id. showSortMode decodes a mode
 * into the checked button and an arrow suffix. The buttons' event filter cycles the focus among
 * them with the arrow keys.
 */
#include "views/SortSelector.h"

#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QButtonGroup>
#include <QKeyEvent>

namespace {
const QRect kCaptionGeometry(0, 0, 286, 19);
constexpr int kCaptionMargin = 6;
constexpr int kCaptionPixelSize = 12;
constexpr int kButtonTop = 19;
constexpr int kButtonStep = 95;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 42;
constexpr int kButtonPixelSize = 16;
const char *const kCaptions[3] = {QT_TRANSLATE_NOOP("SortSelector", "Name"),
                                  QT_TRANSLATE_NOOP("SortSelector", "Date"),
                                  QT_TRANSLATE_NOOP("SortSelector", "Number")};
const QString kAscending = QStringLiteral(" \u2191");
const QString kDescending = QStringLiteral(" \u2193");
} // namespace

SortSelector::SortSelector(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    TextLabel *caption = new TextLabel(this);
    caption->setGeometry(kCaptionGeometry);
    caption->setText(tr("Sort"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setMargin(kCaptionMargin);
    caption->setBackgroundColor(ViewStyle::kCaptionGrey);
    caption->setTextColor(Qt::white);
    caption->setFontStyle(false, kCaptionPixelSize, false);

    m_group->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        DaisyButton *button = new DaisyButton(this, DaisyButton::PixmapStyle);
        // The buttons start at x 0, 95 and 190 and are 96 wide, so neighbours overlap by one
        // pixel.
        button->setGeometry(kButtonStep * i, kButtonTop, kButtonWidth, kButtonHeight);
        button->setCheckable(true);
        button->setFontStyle(false, kButtonPixelSize);
        button->setText(tr(kCaptions[i]));
        // One of three choices: a radio button to a screen reader; the arrows move among them.
        AccessibleControl::setRole(button, QAccessible::RadioButton);
        // Without this filter the arrow keys would never reach eventFilter.
        button->installEventFilter(this);
        button->setPictures(QStringLiteral("button_96x42"));
        // The id 2 * i is the Type of button i, so a click reports a sort mode directly.
        m_group->addButton(button, 2 * i);
        m_buttons[i] = button;
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SortSelector::buttonClicked);
}

void SortSelector::showSortMode(int mode)
{
    for (int i = 0; i < 3; ++i) {
        // mode / 2 picks the button and the low bit picks the arrow; for example, mode 3 checks
        // Date and shows "Date ↑", and mode 4 checks Number and shows "Number ↓".
        const bool chosen = mode / 2 == i;
        m_buttons[i]->setChecked(chosen);
        // Every button's text is rebuilt, so the arrow disappears from a button that is no longer
        // chosen.
        QString text = tr(kCaptions[i]);
        if (chosen)
            text += mode % 2 == 1 ? kAscending : kDescending;
        m_buttons[i]->setText(text);
    }
}

bool SortSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    int step = 0;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i] == watched) {
            // Adding 3 keeps the index from going negative: Left on button 0 gives (0 - 1 + 3) % 3
            // = 2, and Right on button 2 gives 0. Returning true keeps the button from handling
            // the arrow itself.
            m_buttons[(i + step + 3) % 3]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
