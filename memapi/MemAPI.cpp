/*
 * Implements the locked parameter store on top of CommonMemAPI: nearly every public operation
 * takes the recursive lock and then either forwards to the base class or works on the store's own
 * tables for string parameters, names, channel-message bindings and proxies. Changes to current
 * values flow through setIntCurrent, setDblCurrent and setStrCurrent into notifyParamChanged,
 * which calls updateParam on the proxies attached for that id. Bulk reset and load reuse those
 * same setters, so loaded and reset current values get the same range handling and notification as
 * single writes. Registration must end with completeRegistration, which builds the string-id
 * lookup and releases the hold the constructor took.
 */
#include "memapi/MemAPI.h"

#include "memapi/MemProxy.h"

#include <QDataStream>
#include <QIODevice>
#include <cmath>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The largest piece read at once from a record, so a size field alone never decides how
// much is allocated: memory grows only with bytes the stream actually delivers.
constexpr qint32 kReadChunk = 64 * 1024;

// Whether the stream can still deliver length bytes, as far as its device tells.
bool streamCanHold(QDataStream &stream, qint32 length)
{
    const QIODevice *device = stream.device();
    if (!device || device->isSequential())
        return true; // only reading tells; reads are chunked
    // For a random-access device, such as a buffer with 10 bytes left, a length of 12 fails here,
    // and loadValues stops instead of attempting the read.
    return length <= device->bytesAvailable();
}

// Fills out in steps of at most kReadChunk and grows it only just before each read, so a length of
// 150000 is read as 65536, 65536 and 18928 bytes. It returns false as soon as one read delivers
// fewer bytes than asked, leaving out partly filled; a length of 0 returns true with out empty.
bool readBytes(QDataStream &stream, qint32 length, QByteArray *out)
{
    out->clear();
    while (out->size() < length) {
        const int chunk = qMin(kReadChunk, length - out->size());
        const int offset = out->size();
        out->resize(offset + chunk);
        if (stream.readRawData(out->data() + offset, chunk) != chunk)
            return false;
    }
    return true;
}

// True only when all length bytes were skipped; a short stream returns false, and loadValues then
// stops.
bool skipBytes(QDataStream &stream, qint32 length)
{
    return stream.skipRawData(length) == length;
}

// Reals travel as 8-byte doubles whatever precision the caller set on the stream.
class DoublePrecision
{
public:
    // Remembers the caller's precision and forces 8-byte doubles while the object lives; the
    // destructor puts the saved setting back, so it survives even the early returns in loadValues.
    explicit DoublePrecision(QDataStream &stream) : m_stream(stream), m_saved(stream.floatingPointPrecision())
    {
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    ~DoublePrecision() { m_stream.setFloatingPointPrecision(m_saved); }

private:
    QDataStream &m_stream;
    QDataStream::FloatingPointPrecision m_saved;
};

} // namespace

MemAPI::MemAPI()
{
    // Held until completeRegistration: no other thread reads a half-declared store.
    m_lock.lock();
}

// Each proxy is first asked to detach itself; if it is still at the front afterwards, it is
// removed here. Each pass therefore shortens m_proxies, and the loop ends. The string table is
// cleared while the lock is still held.
MemAPI::~MemAPI()
{
    {
        Guard guard(m_lock);
        while (!m_proxies.isEmpty()) {
            MemProxy *proxy = m_proxies.first();
            proxy->detach();
            if (!m_proxies.isEmpty() && m_proxies.first() == proxy)
                detachProxy(proxy);
        }
        m_strTable.clear();
    }
    // A store that never reached completeRegistration still carries the constructor's extra lock
    // level, which is released here after the guard's own level.
    if (!m_ready)
        m_lock.unlock();
}

// ---- the inherited operations, under the lock ----

NormalizedValue MemAPI::getNormalized(ParamId id, bool *pResult)
{
    // The wrappers in this section forward to CommonMemAPI under the lock; if the base
    // implementation calls virtual operations of this class, the recursive lock lets the same
    // thread take it again.
    Guard guard(m_lock);
    return CommonMemAPI::getNormalized(id, pResult);
}

bool MemAPI::setNormalized(ParamId id, NormalizedValue normalized, bool notifyFlag, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::setNormalized(id, normalized, notifyFlag, pResult);
}

QString MemAPI::getNumString(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getNumString(id, pResult);
}

bool MemAPI::setNumString(ParamId id, const QString &text, bool notifyFlag, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::setNumString(id, text, notifyFlag, pResult);
}

QString MemAPI::normalizedToNumString(ParamId id, NormalizedValue normalized, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::normalizedToNumString(id, normalized, pResult);
}

NormalizedValue MemAPI::numStringToNormalized(ParamId id, const QString &text, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::numStringToNormalized(id, text, pResult);
}

bool MemAPI::isIntParam(ParamId id)
{
    Guard guard(m_lock);
    // Before completeRegistration the answer comes straight from the record table; afterwards
    // CommonMemAPI::isIntParam decides.
    return m_ready ? CommonMemAPI::isIntParam(id) : intRecord(id) != nullptr;
}

qint32 MemAPI::getIntMin(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getIntMin(id, pResult);
}

qint32 MemAPI::getIntMax(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getIntMax(id, pResult);
}

qint32 MemAPI::getIntDefault(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getIntDefault(id, pResult);
}

qint32 MemAPI::getIntInit(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getIntInit(id, pResult);
}

qint32 MemAPI::getIntCurrent(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    // Reads the current value straight from the record instead of through CommonMemAPI; an unknown
    // or non-integer id yields 0 with pResult false.
    if (!isIntParam(id)) {
        setResult(pResult, false);
        return 0;
    }
    setResult(pResult, true);
    return intRecord(id)->currentValue;
}

void MemAPI::setIntInit(ParamId id, qint32 value, bool *pResult)
{
    Guard guard(m_lock);
    CommonMemAPI::setIntInit(id, value, pResult);
}

bool MemAPI::setIntCurrent(ParamId id, qint32 value, bool notifyFlag, bool *pResult)
{
    Guard guard(m_lock);
    if (!isIntParam(id)) {
        setResult(pResult, false);
        return false;
    }
    IntRecord *r = intRecord(id);
    // The stored value is whatever clampInt returns for the record's min and max, and the
    // comparison below uses that value. A write that lands on the value already stored returns
    // false and tells no proxy, even though pResult is set true.
    value = clampInt(value, r->min, r->max);
    setResult(pResult, true);
    if (value == r->currentValue)
        return false;
    r->currentValue = value;
    notifyParamChanged(id, notifyFlag);
    return true;
}

NormalizedValue MemAPI::intToNormalized(ParamId id, qint32 value, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::intToNormalized(id, value, pResult);
}

qint32 MemAPI::normalizedToInt(ParamId id, NormalizedValue normalized, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::normalizedToInt(id, normalized, pResult);
}

QString MemAPI::intToNumString(ParamId id, qint32 value, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::intToNumString(id, value, pResult);
}

qint32 MemAPI::numStringToInt(ParamId id, const QString &text, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::numStringToInt(id, text, pResult);
}

bool MemAPI::isDblParam(ParamId id)
{
    Guard guard(m_lock);
    return m_ready ? CommonMemAPI::isDblParam(id) : dblRecord(id) != nullptr;
}

double MemAPI::getDblMin(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getDblMin(id, pResult);
}

double MemAPI::getDblMax(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getDblMax(id, pResult);
}

double MemAPI::getDblDefault(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getDblDefault(id, pResult);
}

double MemAPI::getDblInit(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::getDblInit(id, pResult);
}

double MemAPI::getDblCurrent(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    if (!isDblParam(id)) {
        setResult(pResult, false);
        return 0.0;
    }
    setResult(pResult, true);
    return dblRecord(id)->currentValue;
}

void MemAPI::setDblInit(ParamId id, double value, bool *pResult)
{
    Guard guard(m_lock);
    CommonMemAPI::setDblInit(id, value, pResult);
}

bool MemAPI::setDblCurrent(ParamId id, double value, bool notifyFlag, bool *pResult)
{
    Guard guard(m_lock);
    // NaN is refused before any range handling, so it never reaches the record and pResult reports
    // failure.
    if (!isDblParam(id) || std::isnan(value)) {
        setResult(pResult, false);
        return false;
    }
    DblRecord *r = dblRecord(id);
    value = clampDbl(value, r->min, r->max);
    setResult(pResult, true);
    // An equal value returns false without notifying, matching setIntCurrent; only a real change
    // reaches the proxies.
    if (value == r->currentValue && !std::isnan(r->currentValue))
        return false;
    r->currentValue = value;
    notifyParamChanged(id, notifyFlag);
    return true;
}

NormalizedValue MemAPI::dblToNormalized(ParamId id, double value, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::dblToNormalized(id, value, pResult);
}

double MemAPI::normalizedToDbl(ParamId id, NormalizedValue normalized, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::normalizedToDbl(id, normalized, pResult);
}

QString MemAPI::dblToNumString(ParamId id, double value, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::dblToNumString(id, value, pResult);
}

double MemAPI::numStringToDbl(ParamId id, const QString &text, bool *pResult)
{
    Guard guard(m_lock);
    return CommonMemAPI::numStringToDbl(id, text, pResult);
}

// ---- declaration ----

void MemAPI::completeRegistration()
{
    // Read before locking, so only the first call releases the constructor's hold; a second call
    // does not unlock a level it never took.
    const bool wasReady = m_ready;
    {
        Guard guard(m_lock);
        CommonMemAPI::completeRegistration();
        // One byte per id from 0 to highestId(), with string ids marked 1. With highestId() 7 and
        // a string id 3, m_isStr has 8 bytes with byte 3 set, and isStrParam(9) is false because
        // of the size check.
        m_isStr.fill(0, static_cast<int>(highestId()) + 1);
        for (const auto &entry : m_strTable)
            m_isStr[static_cast<int>(entry.first)] = 1;
        m_ready = true;
    }
    if (!wasReady)
        m_lock.unlock(); // the hold taken by the constructor
}

QList<ParamId> MemAPI::getParamIds()
{
    return CommonMemAPI::getParamIds();
}

qint32 MemAPI::getParamFlags(ParamId id, bool *pResult)
{
    // String parameters are registered outside the base's int and double records, so they report
    // just kFlagPresent.
    if (isStrParam(id)) {
        setResult(pResult, true);
        return kFlagPresent;
    }
    return CommonMemAPI::getParamFlags(id, pResult);
}

QString MemAPI::getParamUnit(ParamId id, bool *pResult)
{
    return CommonMemAPI::getParamUnit(id, pResult);
}

QString MemAPI::getParamLastText(ParamId id, bool *pResult)
{
    // An unknown id or a parameter without texts yields an empty string; pResult is left as
    // getParamTexts set it.
    const QStringList texts = getParamTexts(id, pResult);
    return texts.isEmpty() ? QString() : texts.last();
}

QStringList MemAPI::getParamTexts(ParamId id, bool *pResult)
{
    if (isStrParam(id)) {
        Guard guard(m_lock);
        setResult(pResult, true);
        return strRecord(id)->texts;
    }
    return CommonMemAPI::getParamTexts(id, pResult);
}

// Empty names are not recorded; a later parameter with the same name replaces the earlier id in
// m_names.
void MemAPI::recordName(const QString &name, ParamId id)
{
    if (!name.isEmpty())
        m_names.insert(name, id);
}

void MemAPI::registerIntParam(ParamId id, qint32 min, qint32 max, qint32 defaultValue, qint32 flags,
                              const QString &unit, const QStringList &texts, const QString &name,
                              IntToNumStringFunc toNumString, NumStringToIntFunc fromNumString,
                              IntToNormalizedFunc toNormalized, NormalizedToIntFunc fromNormalized)
{
    Guard guard(m_lock);
    // A parameter whose flags lack kFlagPresent is dropped silently: it is neither declared in the
    // base nor given a name.
    if (!(flags & kFlagPresent))
        return;
    CommonMemAPI::registerIntParam(id, min, max, defaultValue, flags, unit, texts, name, toNumString,
                                   fromNumString, toNormalized, fromNormalized);
    recordName(name, id);
}

void MemAPI::registerDblParam(ParamId id, double min, double max, double defaultValue, qint32 flags,
                              const QString &unit, const QStringList &texts, const QString &name,
                              DblToNumStringFunc toNumString, NumStringToDblFunc fromNumString,
                              DblToNormalizedFunc toNormalized, NormalizedToDblFunc fromNormalized)
{
    Guard guard(m_lock);
    if (!(flags & kFlagPresent))
        return;
    CommonMemAPI::registerDblParam(id, min, max, defaultValue, flags, unit, texts, name, toNumString,
                                   fromNumString, toNormalized, fromNormalized);
    recordName(name, id);
}

void MemAPI::registerIntParamEx(ParamId id, qint32 min, qint32 max, qint32 defaultValue,
                                const QStringList &texts, const QString &name, void *extraA, void *extraB,
                                void *extraC, IntToNumStringFunc toNumString, NumStringToIntFunc fromNumString)
{
    Guard guard(m_lock);
    // Unlike registerIntParam and registerDblParam, this and registerSwitchParam record no name
    // here, so getParamIdByName, which searches only m_names, does not find them.
    CommonMemAPI::registerIntParamEx(id, min, max, defaultValue, texts, name, extraA, extraB, extraC,
                                     toNumString, fromNumString);
}

void MemAPI::registerSwitchParam(ParamId id, const QStringList &texts, const QString &name,
                                 IntToNumStringFunc toNumString, NumStringToIntFunc fromNumString)
{
    Guard guard(m_lock);
    CommonMemAPI::registerSwitchParam(id, texts, name, toNumString, fromNumString);
}

void MemAPI::registerStrParam(ParamId id, const QString &defaultValue, const QStringList &texts,
                              const QString &name)
{
    Guard guard(m_lock);
    appendDeclaredId(id);
    // Default, init and current all start at defaultValue; registering the same id again replaces
    // the whole record, texts included.
    m_strTable[id] = std::make_unique<StrRecord>(StrRecord{defaultValue, defaultValue, defaultValue, texts});
    recordName(name, id);
}

// ---- channel-message bindings ----

static bool isChannel(quint32 channel)
{
    // Channels 0 to 15 and kAnyChannel are accepted; for any other value the binding calls do
    // nothing.
    return channel <= 15 || channel == MemAPI::kAnyChannel;
}

void MemAPI::bindControlChange(ParamId id, quint32 controlChange, quint32 channel)
{
    Guard guard(m_lock);
    // Only control-change numbers 0 to 119 are bound; a second binding for the same number and
    // channel replaces the first.
    if (controlChange < 120 && isChannel(channel))
        m_controlChanges[controlChange].insert(channel, id);
}

void MemAPI::bindChannelParamA(ParamId id, quint32 channel)
{
    Guard guard(m_lock);
    if (isChannel(channel))
        m_channelParamsA.insert(channel, id);
}

void MemAPI::bindChannelParamB(ParamId id, quint32 channel)
{
    Guard guard(m_lock);
    if (isChannel(channel))
        m_channelParamsB.insert(channel, id);
}

// The entry for the channel, else the one for any channel.
static ParamId lookUpChannel(const QHash<quint32, ParamId> &table, quint32 channel, bool *pResult)
{
    // With only a kAnyChannel entry, a lookup for channel 3 misses the first find and returns that
    // entry; an entry for the exact channel always wins over it.
    auto it = table.constFind(channel);
    if (it == table.constEnd())
        it = table.constFind(MemAPI::kAnyChannel);
    if (it == table.constEnd()) {
        setResult(pResult, false);
        return kInvalidParamId;
    }
    setResult(pResult, true);
    return it.value();
}

ParamId MemAPI::getParamIdOfControlChange(quint32 controlChange, quint32 channel, bool *pResult)
{
    Guard guard(m_lock);
    // For an unbound control change, value() returns an empty table, so the lookup fails with
    // kInvalidParamId.
    return lookUpChannel(m_controlChanges.value(controlChange), channel, pResult);
}

ParamId MemAPI::getParamIdOfChannelParamA(quint32 channel, bool *pResult)
{
    Guard guard(m_lock);
    return lookUpChannel(m_channelParamsA, channel, pResult);
}

ParamId MemAPI::getParamIdOfChannelParamB(quint32 channel, bool *pResult)
{
    Guard guard(m_lock);
    return lookUpChannel(m_channelParamsB, channel, pResult);
}

ParamId MemAPI::getParamIdByName(const QString &name, bool *pResult)
{
    Guard guard(m_lock);
    const auto it = m_names.constFind(name);
    if (it == m_names.constEnd()) {
        setResult(pResult, false);
        return kInvalidParamId;
    }
    setResult(pResult, true);
    return it.value();
}

// ---- pending ids ----

void MemAPI::clearPendingIds()
{
    Guard guard(m_lock);
    m_pendingIds.clear();
}

QList<ParamId> MemAPI::getPendingIds()
{
    Guard guard(m_lock);
    return m_pendingIds;
}

// ---- string parameters ----

MemAPI::StrRecord *MemAPI::strRecord(ParamId id) const
{
    const auto it = m_strTable.find(id);
    return it == m_strTable.end() ? nullptr : it->second.get();
}

bool MemAPI::isStrParam(ParamId id)
{
    Guard guard(m_lock);
    // Before completeRegistration m_isStr is not yet built, so the table is searched; afterwards
    // the byte array answers by index.
    if (!m_ready)
        return strRecord(id) != nullptr;
    return id < static_cast<quint32>(m_isStr.size()) && m_isStr.at(static_cast<int>(id)) != 0;
}

QString MemAPI::getStrDefault(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    if (!isStrParam(id)) {
        setResult(pResult, false);
        return QString();
    }
    setResult(pResult, true);
    return strRecord(id)->defaultValue;
}

QString MemAPI::getStrInit(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    if (!isStrParam(id)) {
        setResult(pResult, false);
        return QString();
    }
    setResult(pResult, true);
    return strRecord(id)->initValue;
}

QString MemAPI::getStrCurrent(ParamId id, bool *pResult)
{
    Guard guard(m_lock);
    if (!isStrParam(id)) {
        setResult(pResult, false);
        return QString();
    }
    setResult(pResult, true);
    return strRecord(id)->currentValue;
}

void MemAPI::setStrInit(ParamId id, const QString &value, bool *pResult)
{
    Guard guard(m_lock);
    if (!isStrParam(id)) {
        setResult(pResult, false);
        return;
    }
    strRecord(id)->initValue = value;
    setResult(pResult, true);
}

bool MemAPI::setStrCurrent(ParamId id, const QString &value, bool *pResult)
{
    Guard guard(m_lock);
    if (!isStrParam(id)) {
        setResult(pResult, false);
        return false;
    }
    // pResult is true even when the value was already equal and nothing is stored; string changes
    // always notify with notifyFlag false.
    setResult(pResult, true);
    StrRecord *r = strRecord(id);
    if (r->currentValue == value)
        return false;
    r->currentValue = value;
    notifyParamChanged(id, false);
    return true;
}

// ---- bulk operations ----

bool MemAPI::takesPart(qint32 flags, qint32 flagMask, ParamId id, const QList<ParamId> &excluded) const
{
    // A record takes part when it has none of the flagMask bits and is not excluded: flags 0x6
    // with mask 0x2 is left out, and a mask of 0 lets every record that is not excluded through.
    return (flags & flagMask) == 0 && !excluded.contains(id);
}

void MemAPI::resetValues(Target target, qint32 flagMask, const QList<ParamId> &excludedIds)
{
    Guard guard(m_lock);
    // Ids are collected first: a notification may call back into the store.
    QList<ParamId> ints, dbls, strs;
    forEachIntRecord([&](ParamId id, const IntRecord &r) {
        if (takesPart(r.flags, flagMask, id, excludedIds))
            ints.append(id);
    });
    forEachDblRecord([&](ParamId id, const DblRecord &r) {
        if (takesPart(r.flags, flagMask, id, excludedIds))
            dbls.append(id);
    });
    // String parameters have no flags, so only the excluded list filters them.
    for (const auto &entry : m_strTable) {
        if (!excludedIds.contains(entry.first))
            strs.append(entry.first);
    }
    for (ParamId id : ints) {
        // Current targets go through the setters with notification; init targets go through
        // setIntInit, which forwards to the base.
        if (target == Target::Current)
            setIntCurrent(id, getIntDefault(id), true);
        else
            setIntInit(id, getIntDefault(id));
    }
    for (ParamId id : dbls) {
        if (target == Target::Current)
            setDblCurrent(id, getDblDefault(id), true);
        else
            setDblInit(id, getDblDefault(id));
    }
    for (ParamId id : strs) {
        if (target == Target::Current)
            setStrCurrent(id, getStrDefault(id));
        else
            setStrInit(id, getStrDefault(id));
    }
}

void MemAPI::resetCurrentToDefault(qint32 flagMask, QList<ParamId> excludedIds)
{
    resetValues(Target::Current, flagMask, excludedIds);
}

void MemAPI::resetInitToDefault(qint32 flagMask, QList<ParamId> excludedIds)
{
    resetValues(Target::Init, flagMask, excludedIds);
}

// Writes one record per parameter as id, byte length and payload: an int as 4 bytes, a double as 8
// bytes, a string as its UTF-8 bytes without terminator, so "abc" becomes id, 3, then three raw
// bytes. Ints come first, then doubles, then strings; loadValues accepts the records in any order.
void MemAPI::saveCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds)
{
    Guard guard(m_lock);
    DoublePrecision precision(stream);
    forEachIntRecord([&](ParamId id, const IntRecord &r) {
        if (takesPart(r.flags, flagMask, id, excludedIds))
            stream << qint32(id) << qint32(4) << r.currentValue;
    });
    forEachDblRecord([&](ParamId id, const DblRecord &r) {
        if (takesPart(r.flags, flagMask, id, excludedIds))
            stream << qint32(id) << qint32(8) << r.currentValue;
    });
    for (const auto &entry : m_strTable) {
        if (excludedIds.contains(entry.first))
            continue;
        const QByteArray bytes = entry.second->currentValue.toUtf8();
        stream << qint32(entry.first) << qint32(bytes.size());
        stream.writeRawData(bytes.constData(), bytes.size());
    }
}

void MemAPI::loadCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds)
{
    loadValues(Target::Current, stream, flagMask, excludedIds);
}

void MemAPI::loadInitValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds)
{
    loadValues(Target::Init, stream, flagMask, excludedIds);
}

void MemAPI::loadValues(Target target, QDataStream &stream, qint32 flagMask, const QList<ParamId> &excludedIds)
{
    Guard guard(m_lock);
    DoublePrecision precision(stream);
    while (!stream.atEnd() && stream.status() == QDataStream::Ok) {
        qint32 rawId = 0;
        qint32 length = 0;
        stream >> rawId >> length;
        // A size that is negative or beyond what the stream holds ends the records: skipping
        // backwards would read the same record forever.
        if (stream.status() != QDataStream::Ok || length < 0 || !streamCanHold(stream, length))
            return;
        const ParamId id = static_cast<ParamId>(rawId);

        // An integer id whose length is not 4 falls through to the later branches and is skipped
        // whole, so the next record stays aligned.
        if (isIntParam(id) && length == 4) {
            qint32 value = 0;
            stream >> value;
            if (stream.status() != QDataStream::Ok)
                return;
            // The value is already consumed here, so a masked or excluded record simply moves on
            // to the next record.
            if (!takesPart(intRecord(id)->flags, flagMask, id, excludedIds))
                continue;
            if (target == Target::Current)
                setIntCurrent(id, value, true);
            else
                setIntInit(id, value);
        } else if (isDblParam(id) && length == 8) {
            double value = 0.0;
            stream >> value;
            if (stream.status() != QDataStream::Ok)
                return;
            if (!takesPart(dblRecord(id)->flags, flagMask, id, excludedIds))
                continue;
            if (target == Target::Current)
                setDblCurrent(id, value, true);
            else
                setDblInit(id, value);
        } else if (isStrParam(id) && !excludedIds.contains(id)) {
            QByteArray bytes;
            if (!readBytes(stream, length, &bytes))
                return;
            // Text ends at the first NUL byte if there is one: the bytes 'a', 'b', 0, 'c' load as
            // "ab".
            const int zero = bytes.indexOf('\0');
            const QString text = QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
            if (target == Target::Current)
                setStrCurrent(id, text);
            else
                setStrInit(id, text);
        } else if (!skipBytes(stream, length)) {
            return;
        }
    }
}

// ---- proxies ----

bool MemAPI::attachProxy(MemProxy *proxy)
{
    // Null and already attached proxies are refused. The proxy is filed under the id it reports
    // now, and a later change of that id does not move it.
    if (!proxy || m_proxies.contains(proxy))
        return false;
    m_proxies.append(proxy);
    m_proxiesById[proxy->paramId()].append(proxy);
    return true;
}

bool MemAPI::detachProxy(MemProxy *proxy)
{
    if (!m_proxies.contains(proxy))
        return false;
    m_proxies.removeAll(proxy);
    // The proxy is removed from every id list, and lists left empty are erased, so
    // notifyParamChanged finds no entry for an id without proxies.
    for (auto it = m_proxiesById.begin(); it != m_proxiesById.end();) {
        it.value().removeAll(proxy);
        it = it.value().isEmpty() ? m_proxiesById.erase(it) : std::next(it);
    }
    return true;
}

void MemAPI::notifyParamChanged(ParamId id, bool)
{
    const auto it = m_proxiesById.constFind(id);
    if (it == m_proxiesById.constEnd())
        return;
    // A copy: a proxy may detach itself while it is told.
    const QList<MemProxy *> proxies = it.value();
    for (MemProxy *proxy : proxies) {
        // The second argument is ignored. A proxy detached by an earlier updateParam in this loop
        // is no longer in m_proxies and is skipped.
        if (m_proxies.contains(proxy))
            proxy->updateParam();
    }
}
