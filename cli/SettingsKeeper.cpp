/*
 * Records whether each given key was set and its value, then later rewrites only the keys that
 * differ from that record, deleting those that were absent, both times in the same settings scope.
 */
#include "cli/SettingsKeeper.h"

#include <QSettings>

namespace {
QSettings programSettings()
{
    return QSettings(QStringLiteral("Korvel"), QStringLiteral("Quorvane"));
}
} // namespace

SettingsKeeper::SettingsKeeper(const QStringList &keys)
{
    const QSettings settings = programSettings();
    for (const QString &key : keys)
        m_kept.append({key, settings.contains(key), settings.value(key)});
}

void SettingsKeeper::restore() const
{
    QSettings settings = programSettings();
    for (const Kept &kept : m_kept) {
        // Keys that still match are left unwritten.
        if (settings.contains(kept.key) == kept.present && settings.value(kept.key) == kept.value)
            continue;
        if (kept.present)
            settings.setValue(kept.key, kept.value);
        else
            settings.remove(kept.key);
    }
}
