/*
 * Binds a proxy to one parameter of a MemAPI store and forwards value writes to that parameter by
 * id. attach resolves the id, records the store and registers the proxy with it. detach
 * unregisters it, and the destructor calls detach. Every setter first checks the attachment and
 * fails without touching a store when there is none.
 */
#include "memapi/MemProxy.h"

#include "memapi/MemAPI.h"

MemProxy::MemProxy(const QString &name) : m_name(name) {}

MemProxy::~MemProxy()
{
    detach();
}

// A name that is set and found in the store wins over the id passed in. A second attach without a
// detach fails.
bool MemProxy::attach(MemAPI *store, ParamId id)
{
    if (!store || m_attached)
        return false;
    if (!m_name.isEmpty()) {
        bool found = false;
        const ParamId named = store->getParamIdByName(m_name, &found);
        if (found)
            id = named;
    }
    if (id == kInvalidParamId)
        return false;
    m_store = store;
    m_id = id;
    m_attached = store->attachProxy(this);
    return m_attached;
}

void MemProxy::detach()
{
    if (m_store && m_attached)
        m_store->detachProxy(this);
    m_attached = false;
    // Named proxies forget their id so the next attach looks the name up again; an unnamed proxy
    // keeps it.
    if (!m_name.isEmpty())
        m_id = 0;
}

// The setters act on the bound parameter; unattached proxies fail like an unknown id.

bool MemProxy::setNormalized(NormalizedValue normalized, bool *pResult)
{
    // Without an attachment there is no store to forward to, so the call fails at once.
    if (!m_attached) {
        setResult(pResult, false);
        return false;
    }
    return m_store->setNormalized(m_id, normalized, true, pResult);
}

bool MemProxy::setNumString(const QString &string, bool *pResult)
{
    if (!m_attached) {
        setResult(pResult, false);
        return false;
    }
    return m_store->setNumString(m_id, string, true, pResult);
}

bool MemProxy::setIntCurrent(int intValue, bool *pResult)
{
    if (!m_attached) {
        setResult(pResult, false);
        return false;
    }
    return m_store->setIntCurrent(m_id, intValue, true, pResult);
}

bool MemProxy::setDblCurrent(double dblValue, bool *pResult)
{
    if (!m_attached) {
        setResult(pResult, false);
        return false;
    }
    return m_store->setDblCurrent(m_id, dblValue, true, pResult);
}

bool MemProxy::setStrCurrent(const QString &strValue, bool *pResult)
{
    if (!m_attached) {
        setResult(pResult, false);
        return false;
    }
    return m_store->setStrCurrent(m_id, strValue, pResult);
}
