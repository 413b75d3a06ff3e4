/*
 * Implements the parameter registry and its converters. Register calls fill the integer and real
 * record tables and the declared-id list. completeRegistration then builds the byte maps that
 * isIntParam and isDblParam read, so no id is recognised until it has run. Each conversion checks
 * the kind, uses the record's own converter when one is set or a linear default otherwise, and
 * clamps the result into the record's range. The composite operations chain a current-value getter
 * or setter with a conversion, trying the integer kind before the real one.
 */
#include "memapi/CommonMemAPI.h"

#include <cmath>

namespace {

// Fails the caller's result and hands back the neutral value.
template <typename T> T fail(bool *pResult, T neutral = T())
{
    // Every failure path ends here, so a caller checking pResult sees false and gets 0, 0.0,
    // false, or an empty string or list, depending on T.
    setResult(pResult, false);
    return neutral;
}

} // namespace

CommonMemAPI::CommonMemAPI() = default;
CommonMemAPI::~CommonMemAPI() = default;

qint32 CommonMemAPI::clampInt(qint64 value, qint32 bound1, qint32 bound2)
{
    // The bounds may come in either order. Because value is 64-bit, a number parsed beyond the
    // qint32 range, such as 5000000000, is clamped to high before the narrowing cast instead of
    // wrapping.
    const qint64 low = qMin(bound1, bound2);
    const qint64 high = qMax(bound1, bound2);
    return static_cast<qint32>(qBound(low, value, high));
}

double CommonMemAPI::clampDbl(double value, double bound1, double bound2)
{
    // A NaN value fails both comparisons below and comes back unchanged, which is why callers
    // reject NaN before clamping.
    const double low = qMin(bound1, bound2);
    const double high = qMax(bound1, bound2);
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

static NormalizedValue clampNormalized(NormalizedValue n)
{
    // NaN also passes through here untouched, so every caller tests for it first.
    return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
}

CommonMemAPI::IntRecord *CommonMemAPI::intRecord(ParamId id) const
{
    const auto it = m_intTable.find(id);
    // The table's unique_ptr keeps owning the record, and rehashing does not move it. Registering
    // the same id again replaces and frees it, though.
    return it == m_intTable.end() ? nullptr : it->second.get();
}

CommonMemAPI::DblRecord *CommonMemAPI::dblRecord(ParamId id) const
{
    const auto it = m_dblTable.find(id);
    return it == m_dblTable.end() ? nullptr : it->second.get();
}

void CommonMemAPI::appendDeclaredId(ParamId id)
{
    // A repeated id is appended again, so getParamIds can list it twice. m_highestId only grows,
    // and it sizes the kind maps.
    m_declaredIds.append(id);
    if (id > m_highestId)
        m_highestId = id;
}

// ---- composite operations: integer path first, then real path ----

NormalizedValue CommonMemAPI::getNormalized(ParamId id, bool *pResult)
{
    bool ok = false;
    // An id marked as both kinds takes the integer path, because isIntParam is checked first. If
    // the current value cannot be read, the conversion is skipped and the call fails.
    if (isIntParam(id)) {
        const qint32 v = getIntCurrent(id, &ok);
        return ok ? intToNormalized(id, v, pResult) : fail<NormalizedValue>(pResult);
    }
    if (isDblParam(id)) {
        const double v = getDblCurrent(id, &ok);
        return ok ? dblToNormalized(id, v, pResult) : fail<NormalizedValue>(pResult);
    }
    return fail<NormalizedValue>(pResult);
}

bool CommonMemAPI::setNormalized(ParamId id, NormalizedValue normalized, bool notifyFlag, bool *pResult)
{
    // NaN is rejected before clamping because clampNormalized would let it through. Other values
    // are pinned into [0, 1], so 1.3 becomes 1.0 before reaching the kind's converter.
    if (std::isnan(normalized))
        return fail<bool>(pResult);
    normalized = clampNormalized(normalized);
    bool ok = false;
    if (isIntParam(id)) {
        const qint32 v = normalizedToInt(id, normalized, &ok);
        // On success the converted value goes to setIntCurrent with the caller's notifyFlag and
        // pResult, so the store decides the final outcome.
        return ok ? setIntCurrent(id, v, notifyFlag, pResult) : fail<bool>(pResult);
    }
    if (isDblParam(id)) {
        const double v = normalizedToDbl(id, normalized, &ok);
        return ok ? setDblCurrent(id, v, notifyFlag, pResult) : fail<bool>(pResult);
    }
    return fail<bool>(pResult);
}

QString CommonMemAPI::getNumString(ParamId id, bool *pResult)
{
    bool ok = false;
    if (isIntParam(id)) {
        const qint32 v = getIntCurrent(id, &ok);
        return ok ? intToNumString(id, v, pResult) : fail<QString>(pResult);
    }
    if (isDblParam(id)) {
        const double v = getDblCurrent(id, &ok);
        return ok ? dblToNumString(id, v, pResult) : fail<QString>(pResult);
    }
    return fail<QString>(pResult);
}

bool CommonMemAPI::setNumString(ParamId id, const QString &text, bool notifyFlag, bool *pResult)
{
    bool ok = false;
    if (isIntParam(id)) {
        // Parsing already clamps into range, so text beyond the limits sets the nearest limit
        // instead of failing. Only unparseable text fails.
        const qint32 v = numStringToInt(id, text, &ok);
        return ok ? setIntCurrent(id, v, notifyFlag, pResult) : fail<bool>(pResult);
    }
    if (isDblParam(id)) {
        const double v = numStringToDbl(id, text, &ok);
        return ok ? setDblCurrent(id, v, notifyFlag, pResult) : fail<bool>(pResult);
    }
    return fail<bool>(pResult);
}

QString CommonMemAPI::normalizedToNumString(ParamId id, NormalizedValue normalized, bool *pResult)
{
    // Previews the text a normalized position would show without touching the current value, with
    // the same NaN rule and clamping as setNormalized.
    if (std::isnan(normalized))
        return fail<QString>(pResult);
    normalized = clampNormalized(normalized);
    bool ok = false;
    if (isIntParam(id)) {
        const qint32 v = normalizedToInt(id, normalized, &ok);
        return ok ? intToNumString(id, v, pResult) : fail<QString>(pResult);
    }
    if (isDblParam(id)) {
        const double v = normalizedToDbl(id, normalized, &ok);
        return ok ? dblToNumString(id, v, pResult) : fail<QString>(pResult);
    }
    return fail<QString>(pResult);
}

NormalizedValue CommonMemAPI::numStringToNormalized(ParamId id, const QString &text, bool *pResult)
{
    bool ok = false;
    if (isIntParam(id)) {
        // Text is parsed and range-clamped before mapping, so out-of-range text yields exactly 0
        // or 1.
        const qint32 v = numStringToInt(id, text, &ok);
        return ok ? intToNormalized(id, v, pResult) : fail<NormalizedValue>(pResult);
    }
    if (isDblParam(id)) {
        const double v = numStringToDbl(id, text, &ok);
        return ok ? dblToNormalized(id, v, pResult) : fail<NormalizedValue>(pResult);
    }
    return fail<NormalizedValue>(pResult);
}

// ---- integer parameters ----

bool CommonMemAPI::isIntParam(ParamId id)
{
    // Both bounds are needed. Before completeRegistration the map is empty, and an id registered
    // afterwards stays unrecognised until it runs again.
    return id <= m_highestId && id < static_cast<quint32>(m_isInt.size()) && m_isInt.at(id) != 0;
}

qint32 CommonMemAPI::getIntMin(ParamId id, bool *pResult)
{
    if (!isIntParam(id))
        return fail<qint32>(pResult);
    setResult(pResult, true);
    // intRecord cannot be null here, because the kind map only marks ids that were in the table
    // when it was built.
    return intRecord(id)->min;
}

qint32 CommonMemAPI::getIntMax(ParamId id, bool *pResult)
{
    if (!isIntParam(id))
        return fail<qint32>(pResult);
    setResult(pResult, true);
    return intRecord(id)->max;
}

qint32 CommonMemAPI::getIntDefault(ParamId id, bool *pResult)
{
    if (!isIntParam(id))
        return fail<qint32>(pResult);
    setResult(pResult, true);
    return intRecord(id)->defaultValue;
}

qint32 CommonMemAPI::getIntInit(ParamId id, bool *pResult)
{
    if (!isIntParam(id))
        return fail<qint32>(pResult);
    setResult(pResult, true);
    return intRecord(id)->initValue;
}

void CommonMemAPI::setIntInit(ParamId id, qint32 value, bool *pResult)
{
    if (!isIntParam(id)) {
        setResult(pResult, false);
        return;
    }
    IntRecord *r = intRecord(id);
    // The init value is clamped into the declared range, so 120 with range 0..100 stores 100. The
    // default stays as declared.
    r->initValue = clampInt(value, r->min, r->max);
    setResult(pResult, true);
}

NormalizedValue CommonMemAPI::intToNormalized(ParamId id, qint32 value, bool *pResult)
{
    if (!isIntParam(id))
        return fail<NormalizedValue>(pResult);
    const IntRecord *r = intRecord(id);
    NormalizedValue n;
    if (r->toNormalized) {
        bool ok = true;
        // A custom mapping can fail through ok or by returning NaN. Its result is still clamped
        // into [0, 1] below.
        n = r->toNormalized(id, value, &ok);
        if (!ok || std::isnan(n))
            return fail<NormalizedValue>(pResult);
    } else if (r->min == r->max) {
        // A single-value range maps the value to 1.0 at or above the bound and to 0.0 below it,
        // which avoids dividing by zero.
        n = value >= r->min ? 1.0 : 0.0;
    } else {
        // Linear position in the range: 5 in 0..10 gives 0.5. With reversed bounds, min 10 and max
        // 0, the value 10 gives 0.0.
        n = (double(value) - double(r->min)) / (double(r->max) - double(r->min));
    }
    setResult(pResult, true);
    return clampNormalized(n);
}

qint32 CommonMemAPI::normalizedToInt(ParamId id, NormalizedValue normalized, bool *pResult)
{
    if (!isIntParam(id) || std::isnan(normalized))
        return fail<qint32>(pResult);
    const IntRecord *r = intRecord(id);
    normalized = clampNormalized(normalized);
    qint64 v;
    if (r->fromNormalized) {
        bool ok = true;
        v = r->fromNormalized(id, normalized, &ok);
        if (!ok)
            return fail<qint32>(pResult);
    } else {
        // Every integer owns an equal bin of [0, 1]; 1.0 lands one past the top and is clamped.
        const qint64 span = r->min < r->max ? qint64(r->max) - r->min + 1 : qint64(r->max) - r->min - 1;
        v = qint64(r->min) + static_cast<qint64>(std::trunc(double(span) * normalized));
    }
    setResult(pResult, true);
    return clampInt(v, r->min, r->max);
}

QString CommonMemAPI::intToNumString(ParamId id, qint32 value, bool *pResult)
{
    if (!isIntParam(id))
        return fail<QString>(pResult);
    const IntRecord *r = intRecord(id);
    // A custom formatter gets the raw, unclamped value and sets pResult itself. Only the default
    // path clamps and appends the unit, so 150 with range 0..100 and unit "%" gives "100%".
    if (r->toNumString)
        return r->toNumString(id, value, pResult);
    setResult(pResult, true);
    return QString::number(clampInt(value, r->min, r->max)) + r->unit;
}

// Drops a unit suffix that matches regardless of letter case.
static QString withoutUnit(const QString &text, const QString &unit)
{
    // With unit "Hz", the text "440hz" becomes "440". An empty unit strips nothing.
    if (!unit.isEmpty() && text.endsWith(unit, Qt::CaseInsensitive))
        return text.left(text.size() - unit.size());
    return text;
}

qint32 CommonMemAPI::numStringToInt(ParamId id, const QString &text, bool *pResult)
{
    if (!isIntParam(id))
        return fail<qint32>(pResult);
    const IntRecord *r = intRecord(id);
    bool ok = true;
    qint64 v;
    if (r->fromNumString)
        v = r->fromNumString(id, text, &ok);
    else
        v = withoutUnit(text, r->unit).toLongLong(&ok, 10);
    // The default parse is base 10 only. The 64-bit result is clamped, so out-of-range numbers
    // take the nearest bound instead of failing.
    if (!ok)
        return fail<qint32>(pResult);
    setResult(pResult, true);
    return clampInt(v, r->min, r->max);
}

// ---- real parameters ----

bool CommonMemAPI::isDblParam(ParamId id)
{
    // Same two checks as isIntParam, made against the real kind map.
    return id <= m_highestId && id < static_cast<quint32>(m_isDbl.size()) && m_isDbl.at(id) != 0;
}

double CommonMemAPI::getDblMin(ParamId id, bool *pResult)
{
    if (!isDblParam(id))
        return fail<double>(pResult);
    setResult(pResult, true);
    return dblRecord(id)->min;
}

double CommonMemAPI::getDblMax(ParamId id, bool *pResult)
{
    if (!isDblParam(id))
        return fail<double>(pResult);
    setResult(pResult, true);
    return dblRecord(id)->max;
}

double CommonMemAPI::getDblDefault(ParamId id, bool *pResult)
{
    if (!isDblParam(id))
        return fail<double>(pResult);
    setResult(pResult, true);
    return dblRecord(id)->defaultValue;
}

double CommonMemAPI::getDblInit(ParamId id, bool *pResult)
{
    if (!isDblParam(id))
        return fail<double>(pResult);
    setResult(pResult, true);
    return dblRecord(id)->initValue;
}

void CommonMemAPI::setDblInit(ParamId id, double value, bool *pResult)
{
    // NaN is refused here because clampDbl would store it unchanged.
    if (!isDblParam(id) || std::isnan(value)) {
        setResult(pResult, false);
        return;
    }
    DblRecord *r = dblRecord(id);
    r->initValue = clampDbl(value, r->min, r->max);
    setResult(pResult, true);
}

NormalizedValue CommonMemAPI::dblToNormalized(ParamId id, double value, bool *pResult)
{
    if (!isDblParam(id) || std::isnan(value))
        return fail<NormalizedValue>(pResult);
    const DblRecord *r = dblRecord(id);
    NormalizedValue n;
    if (r->toNormalized) {
        bool ok = true;
        n = r->toNormalized(id, value, &ok);
        if (!ok)
            return fail<NormalizedValue>(pResult);
    } else if (r->min == r->max) {
        n = value >= r->min ? 1.0 : 0.0;
    } else {
        // For example, -6 in -12..12 gives 0.25. A NaN from either branch is caught just below.
        n = (value - r->min) / (r->max - r->min);
    }
    if (std::isnan(n))
        return fail<NormalizedValue>(pResult);
    setResult(pResult, true);
    return clampNormalized(n);
}

double CommonMemAPI::normalizedToDbl(ParamId id, NormalizedValue normalized, bool *pResult)
{
    if (!isDblParam(id) || std::isnan(normalized))
        return fail<double>(pResult);
    const DblRecord *r = dblRecord(id);
    normalized = clampNormalized(normalized);
    double v;
    if (r->fromNormalized) {
        bool ok = true;
        v = r->fromNormalized(id, normalized, &ok);
        if (!ok)
            return fail<double>(pResult);
    } else {
        // Inverse of the linear mapping above: 0.25 in -12..12 gives -6. A custom mapping's result
        // gets the same NaN check and clamp.
        v = (r->max - r->min) * normalized + r->min;
    }
    if (std::isnan(v))
        return fail<double>(pResult);
    setResult(pResult, true);
    return clampDbl(v, r->min, r->max);
}

QString CommonMemAPI::dblToNumString(ParamId id, double value, bool *pResult)
{
    if (!isDblParam(id))
        return fail<QString>(pResult);
    const DblRecord *r = dblRecord(id);
    // The custom formatter runs before the NaN check, so it decides what NaN formats to. The
    // default keeps six significant digits, so 1234567.0 gives "1.23457e+06" before the unit.
    if (r->toNumString)
        return r->toNumString(id, value, pResult);
    if (std::isnan(value))
        return fail<QString>(pResult);
    setResult(pResult, true);
    return QString::number(clampDbl(value, r->min, r->max), 'g', 6) + r->unit;
}

double CommonMemAPI::numStringToDbl(ParamId id, const QString &text, bool *pResult)
{
    if (!isDblParam(id))
        return fail<double>(pResult);
    const DblRecord *r = dblRecord(id);
    bool ok = true;
    double v;
    if (r->fromNumString)
        v = r->fromNumString(id, text, &ok);
    else
        v = withoutUnit(text, r->unit).toDouble(&ok);
    // Unlike the integer path, a parsed NaN fails even when ok is true.
    if (!ok || std::isnan(v))
        return fail<double>(pResult);
    setResult(pResult, true);
    return clampDbl(v, r->min, r->max);
}

// ---- declaration and metadata ----

void CommonMemAPI::completeRegistration()
{
    // The maps cover ids 0 through m_highestId, one byte each. They are rebuilt from the tables on
    // every call, so calling this again after further registrations picks up the new ids.
    const int size = static_cast<int>(m_highestId) + 1;
    m_isInt.fill(0, size);
    m_isDbl.fill(0, size);
    for (const auto &entry : m_intTable)
        m_isInt[static_cast<int>(entry.first)] = 1;
    for (const auto &entry : m_dblTable)
        m_isDbl[static_cast<int>(entry.first)] = 1;
}

QList<ParamId> CommonMemAPI::getParamIds()
{
    // Ids come back in declaration order, including repeats of re-registered ids.
    return m_declaredIds;
}

qint32 CommonMemAPI::getParamFlags(ParamId id, bool *pResult)
{
    if (isIntParam(id)) {
        setResult(pResult, true);
        return intRecord(id)->flags;
    }
    if (isDblParam(id)) {
        setResult(pResult, true);
        return dblRecord(id)->flags;
    }
    return fail<qint32>(pResult);
}

QString CommonMemAPI::getParamUnit(ParamId id, bool *pResult)
{
    if (isIntParam(id)) {
        setResult(pResult, true);
        return intRecord(id)->unit;
    }
    if (isDblParam(id)) {
        setResult(pResult, true);
        return dblRecord(id)->unit;
    }
    return fail<QString>(pResult);
}

QString CommonMemAPI::getParamLastText(ParamId id, bool *pResult)
{
    // pResult comes from getParamTexts, so a known parameter with no texts yields an empty string
    // with pResult true.
    const QStringList texts = getParamTexts(id, pResult);
    return texts.isEmpty() ? QString() : texts.last();
}

QStringList CommonMemAPI::getParamTexts(ParamId id, bool *pResult)
{
    if (isIntParam(id)) {
        setResult(pResult, true);
        return intRecord(id)->texts;
    }
    if (isDblParam(id)) {
        setResult(pResult, true);
        return dblRecord(id)->texts;
    }
    return fail<QStringList>(pResult);
}

void CommonMemAPI::registerIntParam(ParamId id, qint32 min, qint32 max, qint32 defaultValue, qint32 flags,
                                    const QString &unit, const QStringList &texts, const QString &,
                                    IntToNumStringFunc toNumString, NumStringToIntFunc fromNumString,
                                    IntToNormalizedFunc toNormalized, NormalizedToIntFunc fromNormalized)
{
    appendDeclaredId(id);
    // Default, init and current values all start at the declared default. Assigning into the table
    // replaces any earlier record for the id.
    m_intTable[id] = std::make_unique<IntRecord>(IntRecord{min, max, defaultValue, defaultValue, defaultValue,
                                                           flags, unit, texts, toNumString, fromNumString,
                                                           toNormalized, fromNormalized});
}

void CommonMemAPI::registerDblParam(ParamId id, double min, double max, double defaultValue, qint32 flags,
                                    const QString &unit, const QStringList &texts, const QString &,
                                    DblToNumStringFunc toNumString, NumStringToDblFunc fromNumString,
                                    DblToNormalizedFunc toNormalized, NormalizedToDblFunc fromNormalized)
{
    appendDeclaredId(id);
    // As on the integer path, this replaces any earlier record for the id. A new id becomes
    // visible to kind queries only after completeRegistration.
    m_dblTable[id] = std::make_unique<DblRecord>(DblRecord{min, max, defaultValue, defaultValue, defaultValue,
                                                           flags, unit, texts, toNumString, fromNumString,
                                                           toNormalized, fromNormalized});
}

void CommonMemAPI::registerIntParamEx(ParamId id, qint32 min, qint32 max, qint32 defaultValue,
                                      const QStringList &texts, const QString &name, void *extraA,
                                      void *extraB, void *extraC, IntToNumStringFunc toNumString,
                                      NumStringToIntFunc fromNumString)
{
    // Uses the fixed kFlagsIntParamEx flags, no unit and no normalized converters, so normalized
    // values go through the equal-bin default.
    registerIntParam(id, min, max, defaultValue, kFlagsIntParamEx, QString(), texts, name, toNumString,
                     fromNumString, nullptr, nullptr);
    // Only non-null extras are stored, so re-registering with null leaves any earlier entry in
    // place.
    if (extraA)
        m_extraA.insert(id, extraA);
    if (extraB)
        m_extraB.insert(id, extraB);
    if (extraC)
        m_extraC.insert(id, extraC);
}

void CommonMemAPI::registerSwitchParam(ParamId id, const QStringList &texts, const QString &name,
                                       IntToNumStringFunc toNumString, NumStringToIntFunc fromNumString)
{
    // Declares a 0..1 integer with default 0. Under the equal-bin default, normalized values below
    // 0.5 give 0 and values from 0.5 up give 1.
    registerIntParam(id, 0, 1, 0, kFlagsSwitchParam, QString(), texts, name, toNumString, fromNumString,
                     nullptr, nullptr);
}
