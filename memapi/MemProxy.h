#pragma once

#include "memapi/IMemAPI.h"

class MemAPI;

// A handle on one parameter of a store. The store calls updateParam after every change of
// that parameter while the proxy is attached.
class MemProxy
{
public:
    explicit MemProxy(const QString &name = QString());
    virtual ~MemProxy();
    MemProxy(const MemProxy &) = delete;
    MemProxy &operator=(const MemProxy &) = delete;

    virtual bool setNormalized(NormalizedValue normalized, bool *pResult = nullptr);
    virtual bool setNumString(const QString &string, bool *pResult = nullptr);
    virtual bool setIntCurrent(int intValue, bool *pResult = nullptr);
    virtual bool setDblCurrent(double dblValue, bool *pResult = nullptr);
    virtual bool setStrCurrent(const QString &strValue, bool *pResult = nullptr);
    virtual void updateParam() = 0;

    // Binds to id, or to the parameter of this proxy's name when it has one.
    bool attach(MemAPI *store, ParamId id = kInvalidParamId);
    void detach();

    const QString &name() const { return m_name; }
    MemAPI *store() const { return m_store; }
    bool isAttached() const { return m_attached; }
    ParamId paramId() const { return m_id; }

private:
    QString m_name;
    MemAPI *m_store = nullptr;
    bool m_attached = false;
    ParamId m_id = 0;
};
