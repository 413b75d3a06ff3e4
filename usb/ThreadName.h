#pragma once

// Names the calling thread for the system (top, /proc/self/task/*/comm), so that the link's
// threads can be told apart, from each other and from a virtual instrument's. At most 15
// characters count.
class ThreadName
{
public:
    static void setCurrent(const char *name);
};
