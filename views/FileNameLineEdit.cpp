/*
 * Sets up a frameless line edit with left-aligned text, 8-pixel side margins, a 14-pixel font and
 * white text on black, reachable by both Tab and click.
 */
#include "views/FileNameLineEdit.h"

namespace {
constexpr int kTextMargin = 8;
constexpr int kPixelSize = 14;
const QColor kBackground(Qt::black);
const QColor kText(Qt::white);
} // namespace

FileNameLineEdit::FileNameLineEdit(QWidget *parent) : LineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextMargins(kTextMargin, 0, kTextMargin, 0);
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(kPixelSize);
    setFont(f);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kBackground);
    colours.setColor(QPalette::Text, kText);
    setPalette(colours);
}
