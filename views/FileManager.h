#pragma once

class QObject;
class QUrl;

// The desktop's file manager, as far as the program asks anything of it.
class FileManager
{
public:
    // Opens the folder of a local file with the file selected, through the freedesktop file
    // manager interface on the session bus; without a bus, or when the call fails, the folder
    // opens in the desktop's program for folders. Nothing waits for the answer: it comes
    // later on context's thread, and none comes once context is gone.
    static void showFile(const QUrl &file, QObject *context);
};
