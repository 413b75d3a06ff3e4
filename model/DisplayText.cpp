/*
 * Classifies code points by Unicode category and rewrites text so that hidden ones cannot act on a
 * one-line display. withoutHidden swaps them for a given string, and printable escapes them. Both
 * walk UCS-4 code points, so a surrogate pair is judged as one character.
 */
#include "model/DisplayText.h"

#include <QVector>

bool DisplayText::isHidden(uint codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString DisplayText::withoutHidden(const QString &text, const QString &replacement)
{
    QString result;
    result.reserve(text.size());
    for (const uint codePoint : text.toUcs4()) {
        if (isHidden(codePoint))
            result += replacement;
        else
            result += QString::fromUcs4(&codePoint, 1);
    }
    return result;
}

QString DisplayText::printable(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const uint u : text.toUcs4()) {
        switch (u) {
        // These four are handled first, so a tab reads \t rather than \x09.
        case '\\':
            result += QLatin1String("\\\\");
            continue;
        case '\t':
            result += QLatin1String("\\t");
            continue;
        case '\n':
            result += QLatin1String("\\n");
            continue;
        case '\r':
            result += QLatin1String("\\r");
            continue;
        default:
            break;
        }
        if (!isHidden(u))
            result += QString::fromUcs4(&u, 1);
        else if (u < 0x100)
            result += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u < 0x10000)
            result += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("\\U%1").arg(u, 8, 16, QLatin1Char('0'));
    }
    return result;
}
