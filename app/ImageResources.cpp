#include "app/ImageResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initImages()
{
    Q_INIT_RESOURCE(images);
}

static void cleanupImages()
{
    Q_CLEANUP_RESOURCE(images);
}

void ImageResources::registerImages()
{
    initImages();
}

void ImageResources::unregisterImages()
{
    cleanupImages();
}
