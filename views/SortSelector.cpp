#include "views/SortSelector.h"

#include "views/DaisyButton.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QButtonGroup>

namespace {
const QRect kCaptionGeometry(0, 0, 286, 19);
constexpr int kCaptionMargin = 6;
constexpr int kCaptionPixelSize = 12;
constexpr int kButtonTop = 19;
constexpr int kButtonStep = 95;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 42;
constexpr int kButtonPixelSize = 16;
const char *const kCaptions[3] = {"Name", "Date", "Number"};
const QString kAscending = QStringLiteral(" \u2191");
const QString kDescending = QStringLiteral(" \u2193");
} // namespace

SortSelector::SortSelector(QWidget *parent) : QWidget(parent), m_group(new QButtonGroup(this))
{
    TextLabel *caption = new TextLabel(this);
    caption->setGeometry(kCaptionGeometry);
    caption->setText(QStringLiteral("Sort"));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setMargin(kCaptionMargin);
    caption->setBackgroundColor(ViewStyle::kCaptionGrey);
    caption->setTextColor(Qt::white);
    caption->setFontStyle(false, kCaptionPixelSize, false);

    m_group->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        DaisyButton *button = new DaisyButton(this, DaisyButton::PixmapStyle);
        button->setGeometry(kButtonStep * i, kButtonTop, kButtonWidth, kButtonHeight);
        button->setCheckable(true);
        button->setFontStyle(false, kButtonPixelSize);
        button->setText(QString::fromLatin1(kCaptions[i]));
        button->setPixmaps(QPixmap(QStringLiteral(":/images/button_96x42.png")),
                           QPixmap(QStringLiteral(":/images/button_96x42_press.png")),
                           QPixmap(QStringLiteral(":/images/button_96x42_off.png")),
                           QPixmap(QStringLiteral(":/images/button_96x42_off_press.png")));
        m_group->addButton(button, 2 * i);
        m_buttons[i] = button;
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SortSelector::buttonClicked);
}

void SortSelector::showSortMode(int mode)
{
    for (int i = 0; i < 3; ++i) {
        const bool chosen = mode / 2 == i;
        m_buttons[i]->setChecked(chosen);
        QString text = QString::fromLatin1(kCaptions[i]);
        if (chosen)
            text += mode % 2 == 1 ? kAscending : kDescending;
        m_buttons[i]->setText(text);
    }
}
