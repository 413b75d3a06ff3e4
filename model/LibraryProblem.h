#pragma once

// Why a library file could not be loaded or saved. LibraryProblemText words each for people.
enum class LibraryProblem {
    None,
    // Another load or save is still running.
    Busy,
    NotFound,
    // The path, or a name in it, is longer than the system takes (ENAMETOOLONG).
    PathTooLong,
    // The name holds bytes the system's character encoding cannot read, so it cannot be
    // opened under the name it was given.
    UndecodableName,
    // A folder, a FIFO, a device (or a link to one) under a library file's name.
    NotAFile,
    // The name breaks the library file name rule (LibraryFile::nameProblem), or the file it
    // leads to (through a link) has no library file name.
    InvalidName,
    TooLarge,
    // It cannot be opened or read.
    Unreadable,
    // Not a library file, or one without a performance.
    Damaged,
    // A whole library file whose performance is not: a bulk dump cut or changed, a checksum
    // wrong, the header or the footer missing.
    DamagedPerformance,
    NotWritable,
    // Something of that name is there, and the save was told to keep what is there.
    Exists,
    // Nothing of that name yet, and the folder it would go in is missing (or not a folder).
    FolderNotFound,
    // A save writes beside the file it makes or replaces, and the folder does not allow that.
    FolderNotWritable,
    // A link that leads to no file: writing through it would create one wherever it points.
    BrokenLink,
    // Nothing was received or loaded that could be saved.
    NoPerformance,
    // With Auto Sync the save fetches the instrument's performance first, and that failed.
    FetchFailed,
    WriteFailed,
};
