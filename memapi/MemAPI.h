/*
 * Declares MemAPI, which overrides each IMemAPI operation with a locked wrapper and adds
 * operations of its own: string parameters kept in m_strTable, name and channel-message lookups,
 * pending ids, bulk reset, save and load through a QDataStream, and proxy attachment. The private
 * Target enum lets one resetValues and one loadValues serve both the current and the init
 * operations. Proxies are kept twice, in m_proxies for membership and in m_proxiesById for
 * notification, and attachProxy and detachProxy keep both in step.
 */
#pragma once

#include "memapi/CommonMemAPI.h"

#include <QList>
#include <mutex>

class MemProxy;
class QDataStream;

// The parameter store: current values, string parameters, names, channel-message bindings,
// bulk reset/save/load and proxies told of every change, all behind one recursive lock.
// The constructing thread holds the lock from construction until completeRegistration, so
// other threads wait until every parameter is declared.
class MemAPI : public CommonMemAPI
{
public:
    // Channel value that matches any channel; lookups fall back to it when there is no entry for
    // the exact channel.
    static constexpr quint32 kAnyChannel = 0xFFFFFFFFu;

    // Leaves m_lock held by the constructing thread; completeRegistration or the destructor
    // releases that hold.
    MemAPI();
    ~MemAPI() override;

    NormalizedValue getNormalized(ParamId id, bool *pResult = nullptr) override;
    bool setNormalized(ParamId id, NormalizedValue normalized, bool notifyFlag = true,
                       bool *pResult = nullptr) override;
    QString getNumString(ParamId id, bool *pResult = nullptr) override;
    bool setNumString(ParamId id, const QString &text, bool notifyFlag = true, bool *pResult = nullptr) override;
    QString normalizedToNumString(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    NormalizedValue numStringToNormalized(ParamId id, const QString &text, bool *pResult = nullptr) override;

    bool isIntParam(ParamId id) override;
    qint32 getIntMin(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntMax(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntDefault(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntInit(ParamId id, bool *pResult = nullptr) override;
    qint32 getIntCurrent(ParamId id, bool *pResult = nullptr) override;
    void setIntInit(ParamId id, qint32 value, bool *pResult = nullptr) override;
    bool setIntCurrent(ParamId id, qint32 value, bool notifyFlag = true, bool *pResult = nullptr) override;
    NormalizedValue intToNormalized(ParamId id, qint32 value, bool *pResult = nullptr) override;
    qint32 normalizedToInt(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    QString intToNumString(ParamId id, qint32 value, bool *pResult = nullptr) override;
    qint32 numStringToInt(ParamId id, const QString &text, bool *pResult = nullptr) override;

    bool isDblParam(ParamId id) override;
    double getDblMin(ParamId id, bool *pResult = nullptr) override;
    double getDblMax(ParamId id, bool *pResult = nullptr) override;
    double getDblDefault(ParamId id, bool *pResult = nullptr) override;
    double getDblInit(ParamId id, bool *pResult = nullptr) override;
    double getDblCurrent(ParamId id, bool *pResult = nullptr) override;
    void setDblInit(ParamId id, double value, bool *pResult = nullptr) override;
    bool setDblCurrent(ParamId id, double value, bool notifyFlag = true, bool *pResult = nullptr) override;
    NormalizedValue dblToNormalized(ParamId id, double value, bool *pResult = nullptr) override;
    double normalizedToDbl(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) override;
    QString dblToNumString(ParamId id, double value, bool *pResult = nullptr) override;
    double numStringToDbl(ParamId id, const QString &text, bool *pResult = nullptr) override;

    // Call it once every parameter is declared. It builds m_isStr and releases the constructor's
    // hold, and only the first call unlocks.
    void completeRegistration() override;
    QList<ParamId> getParamIds() override;
    qint32 getParamFlags(ParamId id, bool *pResult = nullptr) override;
    QString getParamUnit(ParamId id, bool *pResult = nullptr) override;
    QString getParamLastText(ParamId id, bool *pResult = nullptr) override;
    QStringList getParamTexts(ParamId id, bool *pResult = nullptr) override;
    void registerIntParam(ParamId id, qint32 min, qint32 max, qint32 defaultValue, qint32 flags,
                          const QString &unit, const QStringList &texts, const QString &name,
                          IntToNumStringFunc toNumString = nullptr, NumStringToIntFunc fromNumString = nullptr,
                          IntToNormalizedFunc toNormalized = nullptr,
                          NormalizedToIntFunc fromNormalized = nullptr) override;
    void registerDblParam(ParamId id, double min, double max, double defaultValue, qint32 flags,
                          const QString &unit, const QStringList &texts, const QString &name,
                          DblToNumStringFunc toNumString = nullptr, NumStringToDblFunc fromNumString = nullptr,
                          DblToNormalizedFunc toNormalized = nullptr,
                          NormalizedToDblFunc fromNormalized = nullptr) override;
    void registerIntParamEx(ParamId id, qint32 min, qint32 max, qint32 defaultValue, const QStringList &texts,
                            const QString &name, void *extraA, void *extraB, void *extraC,
                            IntToNumStringFunc toNumString = nullptr,
                            NumStringToIntFunc fromNumString = nullptr) override;
    void registerSwitchParam(ParamId id, const QStringList &texts, const QString &name,
                             IntToNumStringFunc toNumString = nullptr,
                             NumStringToIntFunc fromNumString = nullptr) override;
    void bindControlChange(ParamId id, quint32 controlChange, quint32 channel) override;
    void bindChannelParamA(ParamId id, quint32 channel) override;
    void bindChannelParamB(ParamId id, quint32 channel) override;

    virtual void clearPendingIds();
    virtual QList<ParamId> getPendingIds();
    // True for ids given to registerStrParam; the Str operations below fail with pResult false for
    // any other id.
    virtual bool isStrParam(ParamId id);
    virtual QString getStrDefault(ParamId id, bool *pResult = nullptr);
    virtual QString getStrInit(ParamId id, bool *pResult = nullptr);
    virtual QString getStrCurrent(ParamId id, bool *pResult = nullptr);
    virtual void setStrInit(ParamId id, const QString &value, bool *pResult = nullptr);
    // Takes no notifyFlag: string changes always reach notifyParamChanged with false.
    virtual bool setStrCurrent(ParamId id, const QString &value, bool *pResult = nullptr);
    virtual ParamId getParamIdByName(const QString &name, bool *pResult = nullptr);
    virtual ParamId getParamIdOfControlChange(quint32 controlChange, quint32 channel, bool *pResult = nullptr);
    virtual ParamId getParamIdOfChannelParamA(quint32 channel, bool *pResult = nullptr);
    virtual ParamId getParamIdOfChannelParamB(quint32 channel, bool *pResult = nullptr);
    // flagMask bits leave out int and double records that carry any of them; excludedIds leaves
    // out parameters of every kind.
    virtual void resetCurrentToDefault(qint32 flagMask, QList<ParamId> excludedIds);
    // Reading stops at the end of the stream, on a stream error, or at a record whose length is
    // negative or larger than the stream holds; values already applied stay.
    virtual void loadCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    // Output can be read back by loadCurrentValues or loadInitValues, which skip records they do
    // not recognise by their length.
    virtual void saveCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    virtual void resetInitToDefault(qint32 flagMask, QList<ParamId> excludedIds);
    virtual void loadInitValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    virtual void registerStrParam(ParamId id, const QString &defaultValue, const QStringList &texts,
                                  const QString &name);
    // Extension points for derived stores; nothing in this program uses them.
    virtual void extensionHook1() {}
    virtual void extensionHook2() {}
    virtual void extensionHook3() {}
    virtual bool attachProxy(MemProxy *proxy);
    virtual bool detachProxy(MemProxy *proxy);
    // Called after every stored change of a current value; each proxy attached for id gets
    // updateParam.
    virtual void notifyParamChanged(ParamId id, bool notifyFlag);

protected:
    // The store's lock, for derived classes that must hold it across several operations.
    std::recursive_mutex &lock() { return m_lock; }
    // False until completeRegistration: the constructing thread still holds the lock.
    bool isRegistrationComplete() const { return m_ready; }

private:
    // The three values of a string parameter plus its texts, which getParamTexts returns for
    // string ids.
    struct StrRecord
    {
        QString defaultValue;
        QString initValue;
        QString currentValue;
        QStringList texts;
    };
    // Chooses whether resetValues and loadValues write current or init values.
    enum class Target { Current, Init };

    // Applies flagMask and the excluded list to int and double records during reset, save and
    // load.
    bool takesPart(qint32 flags, qint32 flagMask, ParamId id, const QList<ParamId> &excluded) const;
    void resetValues(Target target, qint32 flagMask, const QList<ParamId> &excludedIds);
    void loadValues(Target target, QDataStream &stream, qint32 flagMask, const QList<ParamId> &excludedIds);
    StrRecord *strRecord(ParamId id) const;
    void recordName(const QString &name, ParamId id);

    // Recursive so that operations can call each other, and bulk operations can call the setters,
    // while the lock is held.
    std::recursive_mutex m_lock;
    bool m_ready = false;
    // Filled by recordName and read by getParamIdByName.
    QHash<QString, ParamId> m_names;
    // Maps a control-change number to a table from channel to id.
    QHash<quint32, QHash<quint32, ParamId>> m_controlChanges;
    QHash<quint32, ParamId> m_channelParamsA;
    QHash<quint32, ParamId> m_channelParamsB;
    // Owns the string records; strRecord returns a pointer into it, or null.
    std::unordered_map<ParamId, std::unique_ptr<StrRecord>> m_strTable;
    // Built by completeRegistration: byte i is 1 when id i is a string parameter.
    QByteArray m_isStr;
    QList<MemProxy *> m_proxies;
    // Proxies grouped by the id they reported when attached; ids without proxies have no entry.
    QHash<ParamId, QList<MemProxy *>> m_proxiesById;
    QList<ParamId> m_pendingIds;
};
