/*
 * Sizes an otherwise empty page to 640 by 374 pixels.
 */
#include "views/PlaceholderPage.h"

namespace {
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 374;
} // namespace

PlaceholderPage::PlaceholderPage(QWidget *parent) : QWidget(parent)
{
    setGeometry(0, 0, kPageWidth, kPageHeight);
}
