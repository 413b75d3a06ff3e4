#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The user's language for everything the program and the tool show: our own texts and Qt's
// (the file dialog, the context menus), chosen the way every Linux desktop program chooses
// (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG). English, the source language, is the fallback
// and needs no file.
class Translations
{
public:
    // Installs the translators for the first of the user's languages that we have, unless
    // English comes before it. Call once, after the application object exists.
    static void install();

    // The same for a given list of languages, most wanted first (QLocale::uiLanguages()), and
    // the folders to look in. Returns the language installed, empty for English.
    static QString install(const QStringList &uiLanguages, const QStringList &folders);

    // Where our .qm files are looked for: beside the program in a build tree, then where
    // the program is installed.
    static QStringList searchPaths();

    // The base name of our translation files (quorvane_de.qm and so on).
    static const QString kBaseName;
};
