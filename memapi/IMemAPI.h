#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A value between 0.0 and 1.0 that stands for a parameter's value independent of its range.
using NormalizedValue = double;
using ParamId = quint32;

constexpr ParamId kInvalidParamId = 0xFFFFFFFFu;

// Conversion call-backs a parameter may carry; null means the built-in conversion.
// A call-back that sets *ok (or *pResult) to false makes the operation fail.
using IntToNumStringFunc = QString (*)(ParamId id, qint32 value, bool *pResult);
using NumStringToIntFunc = qint32 (*)(ParamId id, const QString &text, bool *ok);
using IntToNormalizedFunc = NormalizedValue (*)(ParamId id, qint32 value, bool *ok);
using NormalizedToIntFunc = qint32 (*)(ParamId id, NormalizedValue normalized, bool *ok);
using DblToNumStringFunc = QString (*)(ParamId id, double value, bool *pResult);
using NumStringToDblFunc = double (*)(ParamId id, const QString &text, bool *ok);
using DblToNormalizedFunc = NormalizedValue (*)(ParamId id, double value, bool *ok);
using NormalizedToDblFunc = double (*)(ParamId id, NormalizedValue normalized, bool *ok);

// The parameter memory: typed parameters addressed by id, read and written as current
// values, normalized values and number strings. Every operation reports success through
// the optional pResult and otherwise returns a neutral value; nothing throws.
// The order of the operations is the order of the virtual table and is kept by every
// implementation.
class IMemAPI
{
public:
    virtual ~IMemAPI() = default;

    virtual NormalizedValue getNormalized(ParamId id, bool *pResult = nullptr) = 0;
    virtual bool setNormalized(ParamId id, NormalizedValue normalized, bool notifyFlag = true,
                               bool *pResult = nullptr) = 0;
    virtual QString getNumString(ParamId id, bool *pResult = nullptr) = 0;
    virtual bool setNumString(ParamId id, const QString &text, bool notifyFlag = true,
                              bool *pResult = nullptr) = 0;
    virtual QString normalizedToNumString(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) = 0;
    virtual NormalizedValue numStringToNormalized(ParamId id, const QString &text, bool *pResult = nullptr) = 0;

    virtual bool isIntParam(ParamId id) = 0;
    virtual qint32 getIntMin(ParamId id, bool *pResult = nullptr) = 0;
    virtual qint32 getIntMax(ParamId id, bool *pResult = nullptr) = 0;
    virtual qint32 getIntDefault(ParamId id, bool *pResult = nullptr) = 0;
    virtual qint32 getIntInit(ParamId id, bool *pResult = nullptr) = 0;
    virtual qint32 getIntCurrent(ParamId id, bool *pResult = nullptr) = 0;
    virtual void setIntInit(ParamId id, qint32 value, bool *pResult = nullptr) = 0;
    virtual bool setIntCurrent(ParamId id, qint32 value, bool notifyFlag = true, bool *pResult = nullptr) = 0;
    virtual NormalizedValue intToNormalized(ParamId id, qint32 value, bool *pResult = nullptr) = 0;
    virtual qint32 normalizedToInt(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) = 0;
    virtual QString intToNumString(ParamId id, qint32 value, bool *pResult = nullptr) = 0;
    virtual qint32 numStringToInt(ParamId id, const QString &text, bool *pResult = nullptr) = 0;

    virtual bool isDblParam(ParamId id) = 0;
    virtual double getDblMin(ParamId id, bool *pResult = nullptr) = 0;
    virtual double getDblMax(ParamId id, bool *pResult = nullptr) = 0;
    virtual double getDblDefault(ParamId id, bool *pResult = nullptr) = 0;
    virtual double getDblInit(ParamId id, bool *pResult = nullptr) = 0;
    virtual double getDblCurrent(ParamId id, bool *pResult = nullptr) = 0;
    virtual void setDblInit(ParamId id, double value, bool *pResult = nullptr) = 0;
    virtual bool setDblCurrent(ParamId id, double value, bool notifyFlag = true, bool *pResult = nullptr) = 0;
    virtual NormalizedValue dblToNormalized(ParamId id, double value, bool *pResult = nullptr) = 0;
    virtual double normalizedToDbl(ParamId id, NormalizedValue normalized, bool *pResult = nullptr) = 0;
    virtual QString dblToNumString(ParamId id, double value, bool *pResult = nullptr) = 0;
    virtual double numStringToDbl(ParamId id, const QString &text, bool *pResult = nullptr) = 0;
};

// Sets the caller's optional result flag.
inline void setResult(bool *pResult, bool value)
{
    if (pResult)
        *pResult = value;
}
