#include "views/Picture.h"

#include <QImageReader>
#include <QPixmapCache>

QImage Picture::image(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap Picture::pixmap(const QString &path)
{
    const QString key = QStringLiteral("quorvane-picture:") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(image(path));
    pixmap.setDevicePixelRatio(kWidgetRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}
