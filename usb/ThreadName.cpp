/*
 * Sets the calling thread's name with pthread_setname_np, ignoring the result.
 */
#include "usb/ThreadName.h"

#include <pthread.h>

void ThreadName::setCurrent(const char *name)
{
    pthread_setname_np(pthread_self(), name);
}
