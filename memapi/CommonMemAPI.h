/*
 * Declares the abstract registry that concrete parameter stores derive from; the three bind
 * methods are pure, so only a derived class can be created. Registration fills per-kind tables of
 * heap records keyed by id. completeRegistration must follow the last registration before any kind
 * query or conversion sees those ids. Derived classes reach the same records by id through
 * intRecord and dblRecord, or in bulk through the forEach visitors.
 */
#pragma once

#include "memapi/IMemAPI.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <unordered_map>

// Declares integer and real parameters, keeps their metadata and converts between current,
// normalized and number-string forms. Stores no current values and takes no lock: MemAPI
// adds both. Kind queries use byte maps indexed by id, built by completeRegistration.
class CommonMemAPI : public IMemAPI
{
public:
    CommonMemAPI();
    ~CommonMemAPI() override;
    CommonMemAPI(const CommonMemAPI &) = delete;
    CommonMemAPI &operator=(const CommonMemAPI &) = delete;

    // Each composite operation reads or writes the current value through the kind's current-value
    // accessor and converts it with the matching methods below. notifyFlag is passed straight to
    // the setter.
    NormalizedValue getNormalized(ParamId id, bool *pResult = nullptr) override;
    bool setNormalized(ParamId id, NormalizedValue normalized, bool notifyFlag = true,
                       bool *pResult = nullptr) override;
    QString getNumString(ParamId id, bool *pResult = nullptr) override;
    bool setNumString(ParamId id, const QString &text, bool notifyFlag = true, bool *pResult = nullptr) override;
    QString normalizedToNumString(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    NormalizedValue numStringToNormalized(ParamId id, const QString &text, bool *pResult = nullptr) override;

    // Returns false for every id until completeRegistration has built the kind maps.
    bool isIntParam(ParamId id) override;
    qint32 getIntMin(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntMax(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntDefault(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntInit(ParamId id, bool *pResult = nullptr) override;
    void setIntInit(ParamId id, qint32 value, bool *pResult = nullptr) override;
    NormalizedValue intToNormalized(ParamId id, qint32 value, bool *pResult = nullptr) override;
    qint32 normalizedToInt(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    QString intToNumString(ParamId id, qint32 value, bool *pResult = nullptr) override;
    qint32 numStringToInt(ParamId id, const QString &text, bool *pResult = nullptr) override;

    bool isDblParam(ParamId id) override;
    double getDblMin(ParamId id, bool *pResult = nullptr) override;
    double getDblMax(ParamId id, bool *pResult = nullptr) override;
    double getDblDefault(ParamId id, bool *pResult = nullptr) override;
    double getDblInit(ParamId id, bool *pResult = nullptr) override;
    void setDblInit(ParamId id, double value, bool *pResult = nullptr) override;
    NormalizedValue dblToNormalized(ParamId id, double value, bool *pResult = nullptr) override;
    double normalizedToDbl(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    QString dblToNumString(ParamId id, double value, bool *pResult = nullptr) override;
    double numStringToDbl(ParamId id, const QString &text, bool *pResult = nullptr) override;

    // Must run after the last register call. It rebuilds both kind maps from the tables, and it
    // may be run again after later registrations.
    virtual void completeRegistration();
    virtual QList<ParamId> getParamIds();
    virtual qint32 getParamFlags(ParamId id, bool *pResult = nullptr);
    virtual QString getParamUnit(ParamId id, bool *pResult = nullptr);
    virtual QString getParamLastText(ParamId id, bool *pResult = nullptr);
    virtual QStringList getParamTexts(ParamId id, bool *pResult = nullptr);
    // min and max may be given in either order. Null converters select the built-in linear
    // mappings and plain number text with the unit appended.
    virtual void registerIntParam(ParamId id, qint32 min, qint32 max, qint32 defaultValue, qint32 flags,
                                  const QString &unit, const QStringList &texts, const QString &name,
                                  IntToNumStringFunc toNumString = nullptr,
                                  NumStringToIntFunc fromNumString = nullptr,
                                  IntToNormalizedFunc toNormalized = nullptr,
                                  NormalizedToIntFunc fromNormalized = nullptr);
    virtual void registerDblParam(ParamId id, double min, double max, double defaultValue, qint32 flags,
                                  const QString &unit, const QStringList &texts, const QString &name,
                                  DblToNumStringFunc toNumString = nullptr,
                                  NumStringToDblFunc fromNumString = nullptr,
                                  DblToNormalizedFunc toNormalized = nullptr,
                                  NormalizedToDblFunc fromNormalized = nullptr);
    // The extra pointers are kept by id in separate hashes, and this class never deletes them.
    virtual void registerIntParamEx(ParamId id, qint32 min, qint32 max, qint32 defaultValue,
                                    const QStringList &texts, const QString &name, void *extraA, void *extraB,
                                    void *extraC, IntToNumStringFunc toNumString = nullptr,
                                    NumStringToIntFunc fromNumString = nullptr);
    virtual void registerSwitchParam(ParamId id, const QStringList &texts, const QString &name,
                                     IntToNumStringFunc toNumString = nullptr,
                                     NumStringToIntFunc fromNumString = nullptr);
    virtual void bindControlChange(ParamId id, quint32 controlChange, quint32 channel) = 0;
    virtual void bindChannelParamA(ParamId id, quint32 channel) = 0;
    virtual void bindChannelParamB(ParamId id, quint32 channel) = 0;

    static constexpr qint32 kFlagPresent = 0x2;
    // Fixed flag sets that registerIntParamEx and registerSwitchParam apply; callers of those two
    // cannot choose flags.
    static constexpr qint32 kFlagsIntParamEx = 0x823;
    static constexpr qint32 kFlagsSwitchParam = 0x1023;

protected:
    // One record layout serves both kinds. T is the value type, and the four converter types are
    // optional hooks that are tested for being set before use.
    template <typename T, typename ToText, typename FromText, typename ToNorm, typename FromNorm>
    struct Record
    {
        // Bounds may be reversed, because every clamp orders them first.
        T min;
        T max;
        T defaultValue;
        // In this class initValue changes only through setIntInit or setDblInit, always clamped.
        // defaultValue stays as registered.
        T initValue;
        // Starts at the default and is neither read nor written by this class.
        T currentValue;
        qint32 flags;
        QString unit;
        QStringList texts;
        // When set, this replaces the default formatting entirely and must set pResult itself.
        ToText toNumString;
        FromText fromNumString;
        ToNorm toNormalized;
        FromNorm fromNormalized;
    };
    using IntRecord = Record<qint32, IntToNumStringFunc, NumStringToIntFunc, IntToNormalizedFunc,
                             NormalizedToIntFunc>;
    using DblRecord = Record<double, DblToNumStringFunc, NumStringToDblFunc, DblToNormalizedFunc,
                             NormalizedToDblFunc>;

    // Records for derived stores that keep the current values; null when the id is not of
    // that kind. They look in the tables, not in the kind maps.
    IntRecord *intRecord(ParamId id) const;
    DblRecord *dblRecord(ParamId id) const;
    // Visits the records in table order (no defined order), for the bulk operations.
    template <typename F> void forEachIntRecord(F f) const
    {
        for (const auto &entry : m_intTable)
            f(entry.first, *entry.second);
    }
    template <typename F> void forEachDblRecord(F f) const
    {
        for (const auto &entry : m_dblTable)
            f(entry.first, *entry.second);
    }
    // The highest id ever registered, or 0 when none is. The kind maps span 0 through this id.
    ParamId highestId() const { return m_highestId; }
    void appendDeclaredId(ParamId id);

    // Clamp into the interval between the two bounds, whichever is larger.
    static qint32 clampInt(qint64 value, qint32 bound1, qint32 bound2);
    static double clampDbl(double value, double bound1, double bound2);

private:
    QList<ParamId> m_declaredIds;
    // Starts at 0, so completeRegistration always builds maps of at least one byte.
    ParamId m_highestId = 0;
    std::unordered_map<ParamId, std::unique_ptr<IntRecord>> m_intTable;
    std::unordered_map<ParamId, std::unique_ptr<DblRecord>> m_dblTable;
    // Indexed by id, non-zero where the id is of that kind. Only completeRegistration rebuilds
    // them.
    QByteArray m_isInt;
    QByteArray m_isDbl;
    // Holds the non-null extras passed to registerIntParamEx, keyed by id.
    QHash<ParamId, void *> m_extraA;
    QHash<ParamId, void *> m_extraB;
    QHash<ParamId, void *> m_extraC;
};
