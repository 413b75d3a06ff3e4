#pragma once

#include <future>
#include <thread>

// Reads the system's fonts on a thread of its own, so that the GUI thread's first text does
// not: first fontconfig's configuration and caches, which need no Qt and are read while the
// application object connects to the display; then, once that object exists, Qt's font
// database. Qt's database is safe to use from any thread and holds its lock while it fills,
// so a font query on the GUI thread meanwhile waits for the whole database, never part of it.
//
// Threads: made, told and waited for on the GUI thread. Made before the application object;
// fillQtDatabase() once it exists; wait() before it goes (the destructor waits too).
class FontDatabaseLoader
{
public:
    FontDatabaseLoader();
    ~FontDatabaseLoader();

    FontDatabaseLoader(const FontDatabaseLoader &) = delete;
    FontDatabaseLoader &operator=(const FontDatabaseLoader &) = delete;

    // The application object exists: the thread goes on to Qt's font database.
    void fillQtDatabase();
    // Until the thread has ended; without fillQtDatabase() first, it ends after fontconfig.
    void wait();

private:
    void decide(bool fill);

    std::promise<bool> m_fill;
    bool m_decided = false;
    std::thread m_thread;
};
