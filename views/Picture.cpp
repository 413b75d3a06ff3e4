#include "views/Picture.h"

#include <QImageReader>
#include <QPixmapCache>

QImage Picture::image(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

qreal Picture::ratioFor(qreal screenRatio)
{
    return screenRatio <= 1.0 ? 1.0 : kStoredRatio;
}

QPixmap Picture::pixmap(const QString &name, qreal screenRatio)
{
    const qreal ratio = ratioFor(screenRatio);
    const QString path = QStringLiteral(":/images/%1%2.png").arg(name, ratio == 1.0 ? QStringLiteral("_1x") : QString());
    const QString key = QStringLiteral("quorvane-picture:") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(image(path));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

bool Picture::fits(const QPixmap &pixmap, qreal screenRatio)
{
    return !pixmap.isNull() && pixmap.devicePixelRatio() == ratioFor(screenRatio);
}
