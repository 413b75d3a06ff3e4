#include "model/DisplayText.h"

QString DisplayText::printable(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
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
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            result += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029) // line and paragraph separators
            result += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}
