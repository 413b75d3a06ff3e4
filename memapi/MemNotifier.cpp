/*
 * Forwards each value setter unchanged to MemProxy so that Qt can call them as slots, and turns
 * the store's updateParam callback into the update() signal.
 */
#include "memapi/MemNotifier.h"

MemNotifier::MemNotifier(const QString &name, QObject *parent) : QObject(parent), MemProxy(name) {}

bool MemNotifier::setNormalized(NormalizedValue normalized, bool *pResult)
{
    return MemProxy::setNormalized(normalized, pResult);
}

bool MemNotifier::setNumString(const QString &string, bool *pResult)
{
    return MemProxy::setNumString(string, pResult);
}

bool MemNotifier::setIntCurrent(int intValue, bool *pResult)
{
    return MemProxy::setIntCurrent(intValue, pResult);
}

bool MemNotifier::setDblCurrent(double dblValue, bool *pResult)
{
    return MemProxy::setDblCurrent(dblValue, pResult);
}

bool MemNotifier::setStrCurrent(const QString &strValue, bool *pResult)
{
    return MemProxy::setStrCurrent(strValue, pResult);
}

// Connected objects learn of a change only through update(), which this slot emits on each call.
void MemNotifier::updateParam()
{
    emit update();
}
