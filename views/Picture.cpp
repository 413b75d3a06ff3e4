/*
 * Loads the program's PNG resources and chooses the stored resolution for a screen: a ratio of 1
 * or lower takes the halved "_1x" file, anything higher the 2x file. pixmap() shares its result
 * through QPixmapCache keyed by file path, forScreen() reads a fresh image each call and rescales
 * it between ratios, and fits() checks a pixmap's ratio against the one pixmap() would choose.
 */
#include "views/Picture.h"

#include <QImageReader>
#include <QPixmapCache>
#include <QtMath>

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

QString Picture::path(const QString &name, qreal ratio)
{
    // E.g. "icon_device" at ratio 1 gives ":/images/icon_device_1x.png", and at 2 gives
    // ":/images/icon_device.png".
    return QStringLiteral(":/images/%1%2.png").arg(name, ratio == 1.0 ? QStringLiteral("_1x") : QString());
}

QPixmap Picture::pixmap(const QString &name, qreal screenRatio)
{
    const qreal ratio = ratioFor(screenRatio);
    const QString file = path(name, ratio);
    const QString key = QStringLiteral("quorvane-picture:") + file;
    QPixmap pixmap;
    // The cache may drop entries at any time; a miss just reads the file again.
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap::fromImage(image(file));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap Picture::forScreen(const QString &name, qreal screenRatio, QPointF *offset)
{
    // Clamped to 1..2: e.g. 1.5 reads the 2x file and scales it by 0.75, rounding up, so 200x100
    // becomes 150x75; 0.8 becomes 1 and reads the _1x file unscaled.
    const qreal ratio = qBound(1.0, screenRatio, kStoredRatio);
    QImage picture = image(path(name, ratioFor(ratio)));
    if (offset)
        *offset = QPointF(picture.offset()) / ratioFor(ratio);
    if (ratio != 1.0 && ratio != kStoredRatio) {
        const QSizeF size = QSizeF(picture.size()) * (ratio / kStoredRatio);
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      .scaled(qCeil(size.width()), qCeil(size.height()), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(picture));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

bool Picture::fits(const QPixmap &pixmap, qreal screenRatio)
{
    return !pixmap.isNull() && pixmap.devicePixelRatio() == ratioFor(screenRatio);
}
