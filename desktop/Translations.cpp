#include "desktop/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

const QString Translations::kBaseName = QStringLiteral("quorvane");

namespace {

// The build tree has build/app/quorvane and build/cli/quorvane-cli beside build/translations;
// an installed program has bin/ beside share/quorvane/translations.
const char *const kRelativeFolders[] = {"../translations", "../share/quorvane/translations"};

bool loadInto(QTranslator *translator, const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (translator->load(name, folder))
            return true;
    }
    return false;
}

} // namespace

QStringList Translations::searchPaths()
{
    QStringList paths;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    for (const char *relative : kRelativeFolders)
        paths << QDir::cleanPath(programFolder.absoluteFilePath(QLatin1String(relative)));
    return paths;
}

void Translations::install()
{
    install(QLocale::system().uiLanguages(), searchPaths());
}

QString Translations::install(const QStringList &uiLanguages, const QStringList &folders)
{
    for (const QString &uiLanguage : uiLanguages) {
        const QLocale locale(uiLanguage);
        // A user who puts English before another language wants English.
        if (locale.language() == QLocale::English || locale.language() == QLocale::C)
            return {};
        // quorvane_de_AT, else quorvane_de (the loader drops the country itself).
        auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (!loadInto(translator.get(), kBaseName + QLatin1Char('_') + locale.name(), folders))
            continue;
        QCoreApplication::installTranslator(translator.release());
        // Qt's own texts, where Qt has them in that language.
        auto qt = std::make_unique<QTranslator>(QCoreApplication::instance());
        if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt.release());
        return locale.name().section(QLatin1Char('_'), 0, 0);
    }
    return {};
}
