#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

// Puts saved settings back as they were. The model writes the chosen device and the Auto Sync
// switch whenever they change, which is right for the window but not for a one-off command:
// "--device" or a failed send must not change what the window starts with next time.
class SettingsKeeper
{
public:
    explicit SettingsKeeper(const QStringList &keys);
    // Restores every key: the old value, or no value when there was none.
    void restore() const;

private:
    struct Kept
    {
        QString key;
        bool present = false;
        QVariant value;
    };
    QVector<Kept> m_kept;
};
