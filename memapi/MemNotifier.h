#pragma once

#include "memapi/MemProxy.h"

#include <QObject>

// The Qt object form of a proxy: its setters as slots, and update() on every change.
class MemNotifier : public QObject, public MemProxy
{
    Q_OBJECT
public:
    explicit MemNotifier(const QString &name = QString(), QObject *parent = nullptr);

signals:
    void update();

public slots:
    bool setNormalized(NormalizedValue normalized, bool *pResult = nullptr) override;
    bool setNumString(const QString &string, bool *pResult = nullptr) override;
    bool setIntCurrent(int intValue, bool *pResult = nullptr) override;
    bool setDblCurrent(double dblValue, bool *pResult = nullptr) override;
    bool setStrCurrent(const QString &strValue, bool *pResult = nullptr) override;
    void updateParam() override;
};
