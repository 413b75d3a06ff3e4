/*
 * The thread starts at construction and, after FcInit, blocks on the promise. decide() fulfils
 * that promise only once, so wait() can follow fillQtDatabase() without a second set_value.
 */
#include "desktop/fonts/FontDatabaseLoader.h"

#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

FontDatabaseLoader::FontDatabaseLoader()
    : m_thread([fill = m_fill.get_future()]() mutable {
          FcInit();
          if (fill.get()) {
              // Any query fills the whole database first; this one is cheap after it.
              QFontDatabase().families();
          }
      })
{
}

FontDatabaseLoader::~FontDatabaseLoader()
{
    wait();
}

void FontDatabaseLoader::fillQtDatabase()
{
    decide(true);
}

void FontDatabaseLoader::wait()
{
    decide(false);
    if (m_thread.joinable())
        m_thread.join();
}

void FontDatabaseLoader::decide(bool fill)
{
    if (m_decided)
        return;
    m_decided = true;
    m_fill.set_value(fill);
}
