/*
 * Gives each LibraryProblem the sentence people read, with loadError and saveError as the lead
 * message. InvalidName is worded by nameCause, which runs LibraryFile::nameProblem again on the
 * given file name to find which part of the name rule broke.
 */
#include "model/LibraryProblemText.h"

#include "model/LibraryFile.h"

QString LibraryProblemText::loadError()
{
    return tr("File load error.");
}

QString LibraryProblemText::saveError()
{
    return tr("File save error.");
}

QString LibraryProblemText::cause(LibraryProblem problem, const QString &fileName, const QString &reason)
{
    switch (problem) {
    case LibraryProblem::None:
        return QString();
    case LibraryProblem::Busy:
        return tr("Another file is being loaded or saved.");
    case LibraryProblem::NotFound:
        return tr("The file does not exist.");
    case LibraryProblem::PathTooLong:
        return tr("Its path, or a name in it, is too long.");
    case LibraryProblem::UndecodableName:
        return tr("The name of this file cannot be read in the system's character encoding.");
    case LibraryProblem::NotAFile:
        return tr("It is a folder or a special file, not a library file.");
    // The problem carries no detail, so the name is checked again here. With no fileName given,
    // nameProblem returns Empty, and the sentence falls back to the suffix one.
    case LibraryProblem::InvalidName:
        return nameCause(fileName);
    case LibraryProblem::TooLarge:
        return tr("It is too large to be a library file.");
    case LibraryProblem::Unreadable:
        return tr("It cannot be read.");
    case LibraryProblem::Damaged:
        return tr("It is not a library file, or it is damaged.");
    case LibraryProblem::DamagedPerformance:
        return tr("The performance in it is damaged.");
    case LibraryProblem::NotWritable:
        return tr("The file cannot be written to.");
    case LibraryProblem::Exists:
        return tr("A file of that name exists already.");
    case LibraryProblem::FolderNotFound:
        return tr("The folder does not exist.");
    case LibraryProblem::FolderNotWritable:
        return tr("The folder cannot be written to.");
    case LibraryProblem::BrokenLink:
        return tr("It is a link to a file that does not exist.");
    case LibraryProblem::NoPerformance:
        return tr("There is no performance to save.");
    case LibraryProblem::FetchFailed:
        return tr("The instrument's performance did not arrive; nothing was saved.");
    case LibraryProblem::WriteFailed:
        // The system's own words, made a sentence.
        return reason.isEmpty() ? QString() : reason + QLatin1Char('.');
    }
    // Reached only for a value outside the listed enumerators, since every case above returns.
    return QString();
}

QString LibraryProblemText::nameCause(const QString &fileName)
{
    const QString suffix = QLatin1String(LibraryFile::kSuffix);
    // For example, "song.txt" gives WrongSuffix. A good "a.QLB" whose link leads to "a.txt" gives
    // None, because saveProblem judged the target and not this name.
    switch (LibraryFile::nameProblem(fileName)) {
    case LibraryFile::NameProblem::NoBaseName:
        return tr("Its name has nothing before .%1, or it starts with a dot.").arg(suffix);
    case LibraryFile::NameProblem::InvalidCharacters:
        return tr("Its name holds a character a library file name may not hold.");
    case LibraryFile::NameProblem::TooLong:
        // The limit counts UTF-8 bytes, not characters. A name of 125 two-byte characters is 250
        // bytes, over the 248 allowed.
        return tr("Its name is too long (at most %1 bytes).").arg(LibraryFile::kMaxNameBytes);
    case LibraryFile::NameProblem::None: // a good name whose link leads to a file without the suffix
    case LibraryFile::NameProblem::Empty:
    case LibraryFile::NameProblem::WrongSuffix:
        break;
    }
    // Empty, WrongSuffix and None all end here. For None the missing suffix belongs to the link's
    // target.
    return tr("Its name does not end in .%1.").arg(suffix);
}
