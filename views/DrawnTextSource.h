#pragma once

#include <QRect>
#include <QString>
#include <QVector>

// A widget that draws its texts itself tells which texts it draws, into which boxes and how,
// in its own font. Its painting draws exactly these, so the check that every language fits its
// boxes reads the same boxes the user sees.
class DrawnTextSource
{
public:
    struct Text
    {
        QString text;
        QRect box;
        int flags = 0; // Qt::Alignment and Qt::TextFlag values, as QPainter::drawText takes them
    };

    virtual ~DrawnTextSource() = default;
    virtual QVector<Text> drawnTexts() const = 0;
};
