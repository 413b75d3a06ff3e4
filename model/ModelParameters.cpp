/*
 * Declares the application model's parameters on a MemAPI store and holds the fixed rules that go
 * with them: defaults of saved settings, the minimum firmware, the accepted protocol versions, the
 * firmware's text form and the messages for result codes. Versions are read as four bytes, most
 * significant first. Only settingDefault uses instance state, the defaults table the constructor
 * fills; the other members are static.
 */
#include "model/ModelParameters.h"

#include "memapi/MemAPI.h"
#include "model/ParamIds.h"
#include "usb/BulkLibTransfer.h"

#include <QStandardPaths>

namespace {

constexpr qint32 kFlagsState = 0x122;
constexpr qint32 kFlagsNotInFile = 0x423;

const QStringList kNoTexts;

QString keyName(const char *key)
{
    // Keys are plain ASCII identifiers, so a Latin-1 conversion keeps them unchanged.
    return QString::fromLatin1(key);
}

} // namespace

ModelParameters::ModelParameters()
{
    m_settingDefaults.insert(QStringLiteral("DeviceName"), QStringLiteral("VESPERA"));
    m_settingDefaults.insert(QStringLiteral("AutomaticSendReceiveState"), 1);
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    // With no Documents location, WorkingDirectory gets no default, and settingDefault reports it
    // as not found.
    if (!documents.isEmpty())
        m_settingDefaults.insert(QStringLiteral("WorkingDirectory"), documents.first());
}

ModelParameters::~ModelParameters() = default;

void ModelParameters::registerParameters(MemAPI *store)
{
    // Every int parameter gets an empty unit string and no value texts; only kFirmwareVersion
    // passes a text function.
    const auto intParam = [store](ParamId id, const char *key, qint32 min, qint32 max, qint32 def,
                                  qint32 flags, IntToNumStringFunc toText = nullptr) {
        store->registerIntParam(id, min, max, def, flags, QString(), kNoTexts, keyName(key), toText);
    };
    const auto strParam = [store](ParamId id, const char *key, const QString &def) {
        store->registerStrParam(id, def, kNoTexts, keyName(key));
    };
    // The order is part of the model: getParamIds reports it.
    intParam(kConnectionState, "kConnectionState", 0, 2, 0, kFlagsState);
    intParam(kCommunicationState, "kCommunicationState", 0, 5, 0, kFlagsState);
    intParam(kCommunicationResult, "kCommunicationResult", 0, 0x10005, 0x10005, kFlagsState);
    intParam(kStatusMessageResult, "kStatusMessageResult", 6, 0x1000B, 6, kFlagsState);
    intParam(kFirmwareVersion, "kFirmwareVersion", 0, 0x7F7F7F7F, 0, kFlagsState, &firmwareVersionText);
    // kGeneralEditFlag alone is declared with kFlagsNotInFile; every other int parameter uses
    // kFlagsState.
    intParam(kGeneralEditFlag, "kGeneralEditFlag", 0, 1, 0, kFlagsNotInFile);
    intParam(kPerformanceDataEditFlag, "kPerformanceDataEditFlag", 0, 1, 0, kFlagsState);
    intParam(kGeneralEditFlagForApp, "kGeneralEditFlagForApp", 0, 1, 0, kFlagsState);
    // The default matches currentFileFormatVersion().
    intParam(kFileFormatVersion, "kFileFormatVersion", 0x01000000, 0x7FFFFFFF, 0x01000000, kFlagsState);
    strParam(kDeviceName, "kDeviceName", BulkLibTransfer::kNoAssign);
    intParam(kAutomaticSendReceive, "kAutomaticSendReceive", 0, 1, 1, kFlagsState);
    intParam(kProtocolVersion, "kProtocolVersion", 0, 0x7F7F7F7F, 0, kFlagsState);
    strParam(kPerformanceName, "kPerformanceName", QString());
    strParam(kPerformanceDataAcquisitionDate, "kPerformanceDataAcquisitionDate", QString());
    strParam(kPerformanceEditBufferData, "kPerformanceEditBufferData", QString());
}

QVariant ModelParameters::settingDefault(const QString &key, bool *found) const
{
    const auto it = m_settingDefaults.constFind(key);
    // found is told whether the key exists, so a stored invalid QVariant can be told apart from a
    // missing key.
    setResult(found, it != m_settingDefaults.constEnd());
    return it != m_settingDefaults.constEnd() ? it.value() : QVariant();
}

bool ModelParameters::isSupportedFirmwareVersion(qint32 version)
{
    static constexpr int kMinimum[4] = {1, 1, 9, 3};
    const quint32 v = static_cast<quint32>(version);
    for (int i = 0; i < 4; ++i) {
        // Byte i is taken from the top down: for 0x01020000, i = 0 gives 1 and i = 1 gives 2.
        const int byte = (v >> (24 - 8 * i)) & 0xFF;
        // Comparison is lexicographic: 0x01020000 passes at the second byte (2 > 1) without
        // looking further, while 0x01010902 fails at the last byte (2 < 3). A byte of 0x80 or more
        // rejects the version, since every byte must be 7-bit.
        if (byte < kMinimum[i] || byte >= 0x80)
            return false;
        if (byte > kMinimum[i])
            return true;
    }
    // All four bytes equal the minimum, so the version is exactly the oldest one accepted.
    return true;
}

int ModelParameters::checkProtocolVersion(qint32 version)
{
    const quint32 v = static_cast<quint32>(version);
    const int major = (v >> 24) & 0xFF;
    const int minor = (v >> 16) & 0xFF;
    // Major decides before minor: 0x00030000 gives 2 (older), 0x01040000 gives 1 (newer), and
    // 0x01020000 gives 0.
    if (major < kProtocolMajor)
        return 2;
    if (major > kProtocolMajor)
        return 1;
    if (minor < kOldestProtocolMinor)
        return 2;
    if (minor > kNewestProtocolMinor)
        return 1;
    return 0;
}

QString ModelParameters::firmwareVersionText(ParamId, qint32 value, bool *pResult)
{
    if (!isSupportedFirmwareVersion(value)) {
        setResult(pResult, false);
        return QString();
    }
    setResult(pResult, true);
    const quint32 v = static_cast<quint32>(value);
    // The second and third bytes are written with no separator between them: 0x01010903 becomes
    // "1.19.3".
    return QStringLiteral("%1.%2%3.%4")
        .arg((v >> 24) & 0xFF)
        .arg((v >> 16) & 0xFF)
        .arg((v >> 8) & 0xFF)
        .arg(v & 0xFF);
}

QString ModelParameters::resultMessage(int resultCode)
{
    // The link bit is masked off, so kStatusNoAnswer (0x10009) gets the same text as 9, "Time out
    // error."
    switch (resultCode & 0xFFFF) {
    case 0:
    case 6:
    case 12:
        return QString();
    case 2:
    case 9:
        return tr("Time out error.");
    case 3:
        return tr("The performance is damaged and was not sent.");
    case 4:
        return tr("Song import error.");
    case 7:
        return tr("Busy");
    case 8:
        return tr("Firmware version error.");
    case 10:
        return tr("Port open error.");
    case 15:
        return tr("This file was previously saved by a newer version.");
    // Codes not listed, such as 1, 13 and 16, fall through to here.
    default:
        return tr("Unknown error.");
    }
}
