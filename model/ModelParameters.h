#pragma once

#include "memapi/IMemAPI.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariant>

class MemAPI;

// The application model's parameter table and the fixed rules that belong to it: settings
// defaults, the minimum firmware, accepted protocol versions of library files, the library
// format version, the firmware text and the messages for result codes.
class ModelParameters
{
    // The messages are the window's, ready for translation.
    Q_DECLARE_TR_FUNCTIONS(ModelParameters)

public:
    ModelParameters();
    virtual ~ModelParameters();

    // Declares the fifteen parameters on a store that is still open for declaration.
    static void registerParameters(MemAPI *store);

    // The default of a saved setting; an invalid value with *found false when it has none.
    QVariant settingDefault(const QString &key, bool *found = nullptr) const;

    // Protocol versions (major in bits 31..24, minor in 23..16) of performances this program
    // takes: major 1, minor 1 to 3. The instrument it talks to speaks the newest.
    static constexpr int kProtocolMajor = 1;
    static constexpr int kOldestProtocolMinor = 1;
    static constexpr int kNewestProtocolMinor = 3;

    static bool isSupportedFirmwareVersion(qint32 version);
    // 0 accepted, 1 newer than accepted, 2 older.
    static int checkProtocolVersion(qint32 version);
    static constexpr qint32 currentFileFormatVersion() { return 0x01000000; }
    // "b3.b2b1.b0" for a supported firmware, else empty with *pResult false.
    static QString firmwareVersionText(ParamId id, qint32 value, bool *pResult);
    // The text the views show for a result code (its low 16 bits); empty for none.
    static QString resultMessage(int resultCode);

private:
    QHash<QString, QVariant> m_settingDefaults;
};
