#pragma once

// Ctrl-C, a hang-up or a plain kill asks a command to stop; it then ends the way a failure
// does, so its temporary folder and files go. A second signal ends the tool at once.
// Once a command claims its result (it is about to write its file or print what it found),
// a signal no longer stops it or changes its exit status: what it did stands.
class Interruption
{
public:
    static void install();
    // Whether the user interrupted the command before it claimed its result.
    static bool requested();
    // From here on the command's result stands. False when the user interrupted first: the
    // command then stops as interrupted, without its result.
    static bool claimResult();
};
