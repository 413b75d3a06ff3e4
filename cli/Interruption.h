#pragma once

// Ctrl-C, a hang-up or a plain kill asks a command to stop; it then ends the way a failure
// does, so its temporary folder and files go. A second signal ends the tool at once.
class Interruption
{
public:
    static void install();
    static bool requested();
};
