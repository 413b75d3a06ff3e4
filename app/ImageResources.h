#pragma once

// The compiled-in pictures under ":/images/". The library that holds them is static, so the
// program registers them itself.
struct ImageResources
{
    static void registerImages();
    static void unregisterImages();
};
