#pragma once

// The tool's exit status.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1, // with one line on standard error
    kExitUsage = 2,
    kExitIncomplete = 3,    // backup: some items could not be backed up; what came is kept
    kExitInterrupted = 130, // as a shell reports a command ended by Ctrl-C
};
