#pragma once

#include <QString>

// Text from files, file names or the instrument, made safe to show inside one line: in the
// tool's output and in the window's title alike.
class DisplayText
{
public:
    // Hidden characters (isHidden) become escapes (\t, \n, \x1b, \u2028, \u202e), and the
    // backslash doubles so that no escape is forged.
    static QString printable(const QString &text);
    // Whether a character draws nothing of its own yet changes how text reads: controls,
    // format characters (the right-to-left override among them), line and paragraph
    // separators. A name holding one can pass for another ("exe.jpg").
    static bool isHidden(uint codePoint);
    // The text with every hidden character (a whole surrogate pair counting as one) replaced.
    static QString withoutHidden(const QString &text, const QString &replacement);
};
