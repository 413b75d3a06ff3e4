/*
 * Exercises MemAPI, a store of typed parameters keyed by ParamId, and MemNotifier, a proxy that
 * attaches to one parameter and is told when it changes. TestStore registers one parameter of each
 * kind the tests need in its constructor and, unless told otherwise, completes registration so
 * other threads may use it. Each test builds its own store, so no state passes between tests. The
 * tests cover conversion between values, normalized reals in 0..1 and unit-suffixed text, along
 * with clamping and neutral failure on bad ids. They also cover change notification, lookup by
 * name and channel, the little-endian record stream used to save, load and reset values, and
 * proxies detaching.
 */
#include "memapi/MemAPI.h"
#include "memapi/MemNotifier.h"

#include <QBuffer>
#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

// Ids of the parameters TestStore registers; the trailing comments give the range each
// registration uses, and kUnknown is left unregistered so every lookup of it fails.
enum : ParamId {
    kThree = 1,     // int 0..2
    kReversed = 2,  // int 10..0
    kGain = 3,      // int -10..10, unit dB
    kTime = 4,      // real 0..10, unit s
    kText = 5,      // string
    kCallback = 6,  // int with a text call-back
    kHidden = 7,    // declared without the present bit
    kBig = 8,       // real 0..1e7
    kFlagged = 9,   // int with an exclusion bit 0x400
    kUnknown = 500, // never declared
};

// Text call-back registered for kCallback: it sets the success flag when one is given and formats
// the raw value as v= followed by the number, with no unit and no clamping, so 99 gives v=99 as
// callbackTextIsUntouched checks.
QString callbackText(ParamId, qint32 value, bool *pResult)
{
    if (pResult)
        *pResult = true;
    return QStringLiteral("v=%1").arg(value);
}

// A store with one parameter of each kind the tests need.
class TestStore : public MemAPI
{
public:
    // The registration calls take id, min, max, init, flags, unit, range texts and name in that
    // order; complete=false leaves registration open so secondThreadWaitsForRegistration can show
    // that other threads wait for completeRegistration.
    explicit TestStore(bool complete = true)
    {
        registerIntParam(kThree, 0, 2, 0, 0x2, QString(), {}, QStringLiteral("three"));
        // Min 10 and max 0: the range runs backwards, so normalized 0 maps to 10 rather than 0.
        registerIntParam(kReversed, 10, 0, 10, 0x2, QString(), {}, QStringLiteral("reversed"));
        registerIntParam(kGain, -10, 10, 0, 0x2, QStringLiteral("dB"),
                         {QStringLiteral("a"), QStringLiteral("z")}, QStringLiteral("gain"));
        registerDblParam(kTime, 0.0, 10.0, 1.0, 0x2, QStringLiteral("s"), {}, QStringLiteral("time"));
        // No flags are passed here, yet metadata() reads flags 2 for this parameter, so the string
        // registration sets the present bit itself.
        registerStrParam(kText, QStringLiteral("init"), {}, QStringLiteral("text"));
        // No name, and a text call-back that takes the place of the usual number formatting.
        registerIntParam(kCallback, 0, 5, 0, 0x2, QStringLiteral("u"), {}, QString(), &callbackText);
        // Flags 0x100 lack the present bit 0x2, so the store treats kHidden as undeclared: no
        // type, no name lookup and no entry in getParamIds.
        registerIntParam(kHidden, 0, 5, 0, 0x100, QString(), {}, QStringLiteral("hidden"));
        // A range up to 1e7 so that realTexts can show a large real switching to exponent form.
        registerDblParam(kBig, 0.0, 1e7, 0.0, 0x2, QString(), {}, QString());
        // Init 7 with the exclusion bit 0x400 next to the present bit; a mask of 0x400 in save,
        // load or reset leaves this parameter out.
        registerIntParam(kFlagged, 0, 100, 7, 0x402, QString(), {}, QString());
        if (complete)
            completeRegistration();
    }
};

// Proxy that counts its updateParam calls and then calls the base, so the base's own handling
// still runs.
class Counter : public MemNotifier
{
public:
    // Notifications received since the proxy was attached.
    int updates = 0;
    void updateParam() override
    {
        ++updates;
        MemNotifier::updateParam();
    }
};

// Hands a little-endian QDataStream to the writer and returns what it wrote; the byte order must
// match the one load() reads with, or every header and value would be read byte-swapped.
QByteArray records(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    write(out);
    return bytes;
}

// Reads records into the current values of store from a little-endian stream; mask 0 and an empty
// exclusion list skip no parameter.
void load(MemAPI &store, const QByteArray &bytes, qint32 mask = 0, const QList<ParamId> &excluded = {})
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    store.loadCurrentValues(in, mask, excluded);
}

} // namespace

// QTest runs each private slot as a test and feeds a slot the rows of the _data slot of the same
// name.
class TestMemAPI : public QObject
{
    Q_OBJECT

private slots:
    void normalizedBins_data();
    void normalizedBins();
    void reversedRange();
    void roundTripEveryValue();
    void numberStrings_data();
    void numberStrings();
    void realTexts();
    void callbackTextIsUntouched();
    void setNormalizedClamps();
    void badInputFailsNeutrally();
    void notANumberIsRefused();
    void setterNotifiesOnlyOnChange();
    void undeclaredWithoutPresentBit();
    void metadata();
    void secondThreadWaitsForRegistration();
    void channelBindings();
    void saveWritesRecords();
    void loadSkipsAndStops_data();
    void loadSkipsAndStops();
    void saveLoadRoundTrip();
    void resetHonoursMaskAndExclusions();
    void proxyDetachDuringNotification();
    void destructionDetachesProxies();
};

void TestMemAPI::normalizedBins_data()
{
    QTest::addColumn<double>("normalized");
    QTest::addColumn<int>("value");
    QTest::newRow("0.0") << 0.0 << 0;
    QTest::newRow("0.33") << 0.33 << 0;
    QTest::newRow("0.34") << 0.34 << 1;
    QTest::newRow("0.5") << 0.5 << 1;
    QTest::newRow("0.67") << 0.67 << 2;
    QTest::newRow("1.0") << 1.0 << 2;
    QTest::newRow("above 1") << 1.7 << 2;
    QTest::newRow("below 0") << -3.0 << 0;
}

void TestMemAPI::normalizedBins()
{
    QFETCH(double, normalized);
    QFETCH(int, value);
    TestStore store;
    bool ok = false;
    QCOMPARE(store.normalizedToInt(kThree, normalized, &ok), value);
    QVERIFY(ok);
    // Value 1 of 0..2 maps to 0.5, which normalizedToInt puts back in the middle bin, value 1.
    QCOMPARE(store.intToNormalized(kThree, 1, &ok), 0.5);
}

// With min 10 and max 0 the normalized scale starts at 10, and every sampled point must still land
// inside 0..10 whatever order the bounds were given in.
void TestMemAPI::reversedRange()
{
    TestStore store;
    bool ok = false;
    QCOMPARE(store.normalizedToInt(kReversed, 0.0, &ok), 10);
    QVERIFY(ok);
    for (int i = 0; i <= 100; ++i) {
        const int v = store.normalizedToInt(kReversed, i / 100.0);
        QVERIFY2(v >= 0 && v <= 10, qPrintable(QString::number(v)));
    }
    QVERIFY(!store.setIntCurrent(kReversed, 42)); // clamps to the present 10
    QCOMPARE(store.getIntCurrent(kReversed), 10);
    // -5 clamps to 0, which differs from the present 10, so this set reports a change.
    QVERIFY(store.setIntCurrent(kReversed, -5));
    QCOMPARE(store.getIntCurrent(kReversed), 0);
}

// Each of the 21 gain values must come back unchanged through normalized and back, so the two
// conversions agree on bin edges across a range that crosses zero.
void TestMemAPI::roundTripEveryValue()
{
    TestStore store;
    for (int v = -10; v <= 10; ++v)
        QCOMPARE(store.normalizedToInt(kGain, store.intToNormalized(kGain, v)), v);
}

// Rows for parsing gain text: the unit dB may follow the number in any letter case, numbers past
// the range, even past qint32, clamp to 10 and still count as parsed, and text with no number
// fails with value 0.
void TestMemAPI::numberStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("unit") << QStringLiteral("5dB") << true << 5;
    QTest::newRow("unit other case") << QStringLiteral("5DB") << true << 5;
    QTest::newRow("no unit") << QStringLiteral("-3") << true << -3;
    QTest::newRow("above max") << QStringLiteral("99dB") << true << 10;
    QTest::newRow("far above int range") << QStringLiteral("99999999999") << true << 10;
    QTest::newRow("not a number") << QStringLiteral("loud") << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("unit only") << QStringLiteral("dB") << false << 0;
}

void TestMemAPI::numberStrings()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    TestStore store;
    // result starts opposite to the expected flag, so the comparison proves the call wrote it.
    bool result = !ok;
    QCOMPARE(store.numStringToInt(kGain, text, &result), value);
    QCOMPARE(result, ok);
    // setNumString reports a change only when parsing succeeds and the value differs from the init
    // 0; a failed parse leaves gain at 0, as the last check shows.
    QCOMPARE(store.setNumString(kGain, text, true, &result), ok && value != 0);
    QCOMPARE(result, ok);
    QCOMPARE(store.getIntCurrent(kGain), value);
}

// Reals are formatted with the unit appended and six significant digits, so 1234567 becomes
// 1.23457e+06; parsing ignores the unit's case, so 2.5S reads as 2.5, and 12 clamps to the max 10.
// getNumString shows the init 1.0 as 1s, normalized 1.0 of gain is 10dB, and 5s of 0..10 is
// normalized 0.5.
void TestMemAPI::realTexts()
{
    TestStore store;
    bool ok = false;
    QCOMPARE(store.dblToNumString(kTime, 0.1, &ok), QStringLiteral("0.1s"));
    QVERIFY(ok);
    QCOMPARE(store.dblToNumString(kBig, 1234567.0, &ok), QStringLiteral("1.23457e+06"));
    QCOMPARE(store.numStringToDbl(kTime, QStringLiteral("2.5S"), &ok), 2.5);
    QVERIFY(ok);
    QCOMPARE(store.numStringToDbl(kTime, QStringLiteral("12"), &ok), 10.0);
    QCOMPARE(store.getNumString(kTime), QStringLiteral("1s"));
    QCOMPARE(store.normalizedToNumString(kGain, 1.0), QStringLiteral("10dB"));
    QCOMPARE(store.numStringToNormalized(kTime, QStringLiteral("5s")), 0.5);
}

void TestMemAPI::callbackTextIsUntouched()
{
    TestStore store;
    bool ok = false;
    // Neither the unit is added nor the value clamped.
    QCOMPARE(store.intToNumString(kCallback, 99, &ok), QStringLiteral("v=99"));
    QVERIFY(ok);
    // A null result pointer must also be accepted on the call-back path.
    QCOMPARE(store.intToNumString(kCallback, 99, nullptr), QStringLiteral("v=99"));
}

void TestMemAPI::setNormalizedClamps()
{
    TestStore store;
    bool ok = false;
    QVERIFY(store.setNormalized(kGain, 1.7, true, &ok));
    QVERIFY(ok);
    QCOMPARE(store.getIntCurrent(kGain), 10);
    QVERIFY(store.setNormalized(kGain, -3, true, &ok));
    QCOMPARE(store.getIntCurrent(kGain), -10);
    QVERIFY(store.setNormalized(kTime, 0.25, true, &ok));
    QCOMPARE(store.getDblCurrent(kTime), 2.5);
    QCOMPARE(store.getNormalized(kTime, &ok), 0.25);
    QVERIFY(ok);
}

// Each id here must fail each call with a neutral result (0, 0.0, an empty string or false) and
// clear the flag: kUnknown was never registered, kHidden lacks the present bit, kText is a string
// asked for numbers, and kInvalidParamId is checked as well.
void TestMemAPI::badInputFailsNeutrally()
{
    TestStore store;
    const ParamId ids[] = {kUnknown, kHidden, kText, kInvalidParamId};
    for (ParamId id : ids) {
        // ok is set true before each call, so only a call that writes false passes.
        bool ok = true;
        QCOMPARE(store.getIntCurrent(id, &ok), 0);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.setIntCurrent(id, 1, true, &ok), false);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.getDblCurrent(id, &ok), 0.0);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.getNormalized(id, &ok), 0.0);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.setNormalized(id, 0.5, true, &ok), false);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.getNumString(id, &ok), QString());
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.setNumString(id, QStringLiteral("1"), true, &ok), false);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.getIntMax(id, &ok), 0);
        QVERIFY(!ok);
        ok = true;
        // Only the flag can show this setter's failure.
        store.setIntInit(id, 3, &ok);
        QVERIFY(!ok);
        ok = true;
        QCOMPARE(store.getParamUnit(id, &ok), QString());
        QVERIFY(!ok);
    }
    // A real parameter asked for integers, and a string parameter through a real getter.
    bool ok = true;
    QCOMPARE(store.getIntCurrent(kTime, &ok), 0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(store.getDblMin(kText, &ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(store.getStrCurrent(kGain, &ok), QString());
    QVERIFY(!ok);
    ok = true;
    // A failed name lookup returns kInvalidParamId as its value.
    QCOMPARE(store.getParamIdByName(QStringLiteral("nothing"), &ok), kInvalidParamId);
    QVERIFY(!ok);
    // Null result pointers are fine everywhere.
    QCOMPARE(store.getIntCurrent(kUnknown), 0);
    QCOMPARE(store.setStrCurrent(kUnknown, QStringLiteral("x")), false);
}

// A NaN never reaches a stored value: each setter, init setter and conversion here refuses it and
// keeps the old value, and the text nan is not parsed as a number either.
void TestMemAPI::notANumberIsRefused()
{
    TestStore store;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    bool ok = true;
    QCOMPARE(store.setDblCurrent(kTime, nan, true, &ok), false);
    QVERIFY(!ok);
    // The init 1.0 is still current after the refused set.
    QCOMPARE(store.getDblCurrent(kTime), 1.0);
    ok = true;
    store.setDblInit(kTime, nan, &ok);
    QVERIFY(!ok);
    QCOMPARE(store.getDblInit(kTime), 1.0);
    ok = true;
    QCOMPARE(store.setNormalized(kTime, nan, true, &ok), false);
    QVERIFY(!ok);
    ok = true;
    store.normalizedToInt(kThree, nan, &ok);
    QVERIFY(!ok);
    ok = true;
    store.numStringToDbl(kTime, QStringLiteral("nan"), &ok);
    QVERIFY(!ok);
    ok = true;
    store.dblToNormalized(kTime, nan, &ok);
    QVERIFY(!ok);
    // Infinity is a number: it is clamped.
    QVERIFY(store.setDblCurrent(kTime, std::numeric_limits<double>::infinity(), true, &ok));
    QCOMPARE(store.getDblCurrent(kTime), 10.0);
}

// Attached proxies are notified only when a set changes the stored value; setting the present
// value, or a value that clamps to it, returns false and notifies no one.
void TestMemAPI::setterNotifiesOnlyOnChange()
{
    TestStore store;
    Counter counter;
    QVERIFY(counter.attach(&store, kGain));
    bool ok = false;
    QCOMPARE(store.setIntCurrent(kGain, 0, true, &ok), false);
    QVERIFY(ok);
    QCOMPARE(counter.updates, 0);
    // 50 clamps to 10, which differs from 0, so the set returns true and notifies once.
    QCOMPARE(store.setIntCurrent(kGain, 50, true, &ok), true);
    QCOMPARE(store.getIntCurrent(kGain), 10);
    QCOMPARE(counter.updates, 1);
    QCOMPARE(store.setIntCurrent(kGain, 11, true, &ok), false); // clamps to the present 10
    QCOMPARE(counter.updates, 1);

    Counter text;
    QVERIFY(text.attach(&store, kText));
    QSignalSpy spy(&text, &MemNotifier::update);
    QVERIFY(!store.setStrCurrent(kText, QStringLiteral("init")));
    // A set through the proxy writes its own parameter and notifies once, the proxy that made the
    // change included.
    QVERIFY(text.setStrCurrent(QStringLiteral("new")));
    QCOMPARE(spy.count(), 1);
    store.notifyParamChanged(kText, false); // re-announce an unchanged value
    QCOMPARE(spy.count(), 2);
}

// A parameter registered without bit 0x2 cannot be found by type, by name or in the id list, while
// a registered name still maps to its id.
void TestMemAPI::undeclaredWithoutPresentBit()
{
    TestStore store;
    QVERIFY(!store.isIntParam(kHidden));
    bool ok = true;
    store.getParamIdByName(QStringLiteral("hidden"), &ok);
    QVERIFY(!ok);
    QCOMPARE(store.getParamIdByName(QStringLiteral("gain"), &ok), ParamId(kGain));
    QVERIFY(ok);
    QVERIFY(!store.getParamIds().contains(kHidden));
}

// getParamLastText gives the last of the registered range texts, or an empty string with the flag
// set when none were given; getParamIds lists present parameters in registration order, without
// kHidden.
void TestMemAPI::metadata()
{
    TestStore store;
    bool ok = false;
    QCOMPARE(store.getParamFlags(kText, &ok), 2);
    QVERIFY(ok);
    QCOMPARE(store.getParamFlags(kFlagged, &ok), 0x402);
    QCOMPARE(store.getParamLastText(kThree, &ok), QString());
    QVERIFY(ok);
    QCOMPARE(store.getParamLastText(kGain, &ok), QStringLiteral("z"));
    QCOMPARE(store.getParamLastText(kUnknown, &ok), QString());
    QVERIFY(!ok);
    QCOMPARE(store.getParamUnit(kTime, &ok), QStringLiteral("s"));
    const QList<ParamId> expected = {kThree, kReversed, kGain, kTime, kText, kCallback, kBig, kFlagged};
    QCOMPARE(store.getParamIds(), expected);
}

// Until completeRegistration, only the constructing thread gets through; a read from another
// thread waits and then sees the value set just before registration ends.
void TestMemAPI::secondThreadWaitsForRegistration()
{
    TestStore store(false);
    QVERIFY(store.isIntParam(kGain)); // the constructing thread is not held up
    std::atomic<bool> done{false};
    int seen = -1;
    // join() below orders the thread's writes to seen and done before the checks that read them.
    std::thread reader([&] {
        seen = store.getIntCurrent(kGain);
        done = true;
    });
    QTest::qWait(200); // time for a read that must not return before the registration
    QVERIFY(!done);
    // Set while the reader is still waiting, so seen being 4 proves it read after this point.
    store.setIntCurrent(kGain, 4);
    store.completeRegistration();
    reader.join();
    QVERIFY(done);
    QCOMPARE(seen, 4);
}

// kAnyChannel matches a lookup on any channel, as channel 5 shows; channel B has nothing bound, so
// channel 2 there gives kInvalidParamId, and a control change matches only with the same second
// argument, 0 here.
void TestMemAPI::channelBindings()
{
    TestStore store;
    store.bindChannelParamA(kGain, MemAPI::kAnyChannel);
    store.bindChannelParamA(kThree, 2);
    store.bindChannelParamA(kTime, 16); // not a channel: ignored
    store.bindControlChange(kThree, 7, 0);
    store.bindControlChange(kTime, 120, 0); // not a control change: ignored
    bool ok = false;
    QCOMPARE(store.getParamIdOfChannelParamA(5, &ok), ParamId(kGain));
    QVERIFY(ok);
    QCOMPARE(store.getParamIdOfChannelParamA(2, &ok), ParamId(kThree));
    QCOMPARE(store.getParamIdOfChannelParamB(2, &ok), kInvalidParamId);
    QVERIFY(!ok);
    QCOMPARE(store.getParamIdOfControlChange(7, 0, &ok), ParamId(kThree));
    QVERIFY(ok);
    store.getParamIdOfControlChange(7, 1, &ok);
    QVERIFY(!ok);
    store.getParamIdOfControlChange(120, 0, &ok);
    QVERIFY(!ok);
}

// Saving writes each present parameter as one record; the comparison covers the whole byte stream,
// so any change to the record layout or byte order shows here.
void TestMemAPI::saveWritesRecords()
{
    // A store with a single int parameter, id 1, range 0..5 and init 2, so its saved bytes can be
    // compared whole.
    class OneInt : public MemAPI
    {
    public:
        OneInt()
        {
            registerIntParam(1, 0, 5, 2, 0x2, QString(), {}, QString());
            completeRegistration();
        }
    } store;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Mask 0 and no exclusions: every present parameter is written, one record here.
    store.saveCurrentValues(out, 0, {});
    QCOMPARE(bytes, QByteArray::fromHex("01000000"
                                        "04000000"
                                        "02000000"));

    // Reals always take eight bytes, even on a stream set to single precision.
    TestStore reals;
    QByteArray realBytes;
    QDataStream single(&realBytes, QIODevice::WriteOnly);
    single.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Only kTime is left after the exclusions, so the 16 bytes are its 8-byte header (two qint32,
    // as rec() writes them) and an 8-byte real; a single-precision value would make 12.
    reals.saveCurrentValues(single, 0, {kThree, kReversed, kGain, kText, kCallback, kBig, kFlagged});
    QCOMPARE(realBytes.size(), 16);
}

// Each row is a record stream plus the gain and text expected after loading it into a fresh store
// whose gain starts at 0 and text at init. A record is a qint32 id and a qint32 length followed by
// that many bytes; records with an unexpected length or an unknown id are skipped by their length,
// a negative or too-large length ends the stream, and a value cut short is ignored.
void TestMemAPI::loadSkipsAndStops_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("gain");
    QTest::addColumn<QString>("text");

    // Writes only a record header; the value bytes are written separately so rows can make them
    // disagree with the length.
    const auto rec = [](QDataStream &s, qint32 id, qint32 length) { s << id << length; };
    // An int record of length 8 is skipped as a whole, so the following length-4 record sets 5.
    QTest::newRow("int with length 8 is skipped") << records([&](QDataStream &s) {
        rec(s, kGain, 8);
        s << qint64(0x0303030303030303);
        rec(s, kGain, 4);
        s << qint32(5);
    }) << 5 << QStringLiteral("init");
    // Text is cut at the first zero byte, giving abc.
    QTest::newRow("string up to the zero byte") << records([&](QDataStream &s) {
        rec(s, kText, 6);
        s.writeRawData("abc\0ef", 6);
    }) << 0 << QStringLiteral("abc");
    QTest::newRow("unknown id skipped") << records([&](QDataStream &s) {
        rec(s, 4242, 3);
        s.writeRawData("xyz", 3);
        rec(s, kGain, 4);
        s << qint32(-2);
    }) << -2 << QStringLiteral("init");
    // Once a negative size is met no further record is read, so the later 9 never lands and gain
    // stays 3.
    QTest::newRow("negative size ends the records") << records([&](QDataStream &s) {
        rec(s, kGain, 4);
        s << qint32(3);
        rec(s, 4242, -12);
        rec(s, kGain, 4);
        s << qint32(9);
    }) << 3 << QStringLiteral("init");
    // A length larger than the stream holds ends reading before the text is applied.
    QTest::newRow("size beyond the stream ends the records") << records([&](QDataStream &s) {
        rec(s, kText, 0x7FFFFFFF);
        s.writeRawData("abc", 3);
    }) << 0 << QStringLiteral("init");
    // Two bytes where four are due: the value is dropped and gain keeps 0.
    QTest::newRow("value cut short is ignored") << records([&](QDataStream &s) {
        rec(s, kGain, 4);
        s.writeRawData("\x01\x00", 2);
    }) << 0 << QStringLiteral("init");
    // Fewer bytes than a record header holds: nothing is read.
    QTest::newRow("header cut short") << QByteArray::fromHex("030000") << 0 << QStringLiteral("init");
    // A zero-length string record sets an empty string rather than being skipped.
    QTest::newRow("empty string record")
        << records([&](QDataStream &s) { rec(s, kText, 0); }) << 0 << QString();
    // String records are decoded as UTF-8, so the accented letters come back whole.
    QTest::newRow("utf-8") << records([&](QDataStream &s) {
        const QByteArray utf8 = QStringLiteral("Pad \u00e9\u00e8").toUtf8();
        rec(s, kText, utf8.size());
        s.writeRawData(utf8.constData(), utf8.size());
    }) << 0 << QStringLiteral("Pad \u00e9\u00e8");
}

void TestMemAPI::loadSkipsAndStops()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, gain);
    QFETCH(QString, text);
    TestStore store;
    load(store, bytes);
    QCOMPARE(store.getIntCurrent(kGain), gain);
    QCOMPARE(store.getStrCurrent(kText), text);
}

// Values survive a save and a load, with saving already leaving parameters out by flag mask and by
// id; the second half shows that loading applies its own mask and exclusions and that
// loadInitValues fills init values without touching current ones.
void TestMemAPI::saveLoadRoundTrip()
{
    TestStore source;
    source.setIntCurrent(kGain, -7);
    source.setIntCurrent(kThree, 2);
    source.setDblCurrent(kTime, 3.25);
    source.setStrCurrent(kText, QStringLiteral("Lead \u00c4"));
    source.setIntCurrent(kFlagged, 99);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        // Mask 0x400 drops kFlagged and the exclusion drops kThree, so the target keeps their
        // inits 7 and 0.
        source.saveCurrentValues(out, 0x400, {kThree});
    }
    TestStore target;
    Counter counter;
    // Gain goes from 0 to -7 during the load, which the proxy sees as exactly one notification.
    QVERIFY(counter.attach(&target, kGain));
    load(target, bytes);
    QCOMPARE(target.getIntCurrent(kGain), -7);
    QCOMPARE(target.getDblCurrent(kTime), 3.25);
    QCOMPARE(target.getStrCurrent(kText), QStringLiteral("Lead \u00c4"));
    QCOMPARE(target.getIntCurrent(kThree), 0);   // excluded on saving
    QCOMPARE(target.getIntCurrent(kFlagged), 7); // masked on saving
    QCOMPARE(counter.updates, 1);

    // Masked and excluded on loading too, and into the init values without notification.
    QByteArray all;
    {
        QDataStream out(&all, QIODevice::WriteOnly);
        // Qt's default big-endian order here, which the read below also uses; both sides must
        // agree.
        source.saveCurrentValues(out, 0, {});
    }
    TestStore init;
    QDataStream in(all);
    // Mask 0x400 skips kFlagged and kGain is excluded, so they keep inits 7 and 0, while kThree
    // takes the saved 2.
    init.loadInitValues(in, 0x400, {kGain});
    QCOMPARE(init.getIntInit(kFlagged), 7);
    QCOMPARE(init.getIntInit(kGain), 0);
    QCOMPARE(init.getIntInit(kThree), 2);
    QCOMPARE(init.getStrInit(kText), QStringLiteral("Lead \u00c4"));
    // Loading into init values leaves the current text at its registered init.
    QCOMPARE(init.getStrCurrent(kText), QStringLiteral("init"));
}

// A reset copies init values into current ones, except for parameters whose flags meet the mask or
// whose id is excluded.
void TestMemAPI::resetHonoursMaskAndExclusions()
{
    TestStore store;
    store.setIntCurrent(kGain, 5);
    store.setIntCurrent(kFlagged, 50);
    store.setDblCurrent(kTime, 9.0);
    store.setStrCurrent(kText, QStringLiteral("changed"));
    // kFlagged is skipped by mask 0x400 and kTime by exclusion, so they keep 50 and 9.0 while gain
    // and text return to 0 and their init text.
    store.resetCurrentToDefault(0x400, {kTime});
    QCOMPARE(store.getIntCurrent(kGain), 0);
    QCOMPARE(store.getIntCurrent(kFlagged), 50);
    QCOMPARE(store.getDblCurrent(kTime), 9.0);
    QCOMPARE(store.getStrCurrent(kText), QStringLiteral("init"));
    // resetInitToDefault restores init values to the registered defaults, so the init 3 set here
    // goes back to 0.
    store.setIntInit(kGain, 3);
    store.resetInitToDefault(0, {});
    QCOMPARE(store.getIntInit(kGain), 0);
}

// A proxy may detach inside its own notification without disturbing delivery to the others on the
// same parameter: the second proxy still sees both changes.
void TestMemAPI::proxyDetachDuringNotification()
{
    // Counts its first update and detaches inside it, so it never sees a second.
    class SelfDetaching : public MemNotifier
    {
    public:
        int updates = 0;
        void updateParam() override
        {
            ++updates;
            detach();
        }
    };
    TestStore store;
    SelfDetaching first;
    Counter second;
    QVERIFY(first.attach(&store, kGain));
    QVERIFY(second.attach(&store, kGain));
    QVERIFY(!store.attachProxy(&second)); // already attached
    store.setIntCurrent(kGain, 1);
    store.setIntCurrent(kGain, 2);
    QCOMPARE(first.updates, 1);
    QCOMPARE(second.updates, 2);
    QVERIFY(!first.isAttached());
}

void TestMemAPI::destructionDetachesProxies()
{
    // A proxy with a name finds its parameter by that name and forgets it on detaching.
    auto store = std::make_unique<TestStore>();
    class Named : public MemNotifier
    {
    public:
        Named() : MemNotifier(QStringLiteral("gain")) {}
    } proxy;
    QVERIFY(proxy.attach(store.get()));
    QCOMPARE(proxy.paramId(), ParamId(kGain));
    QVERIFY(proxy.setIntCurrent(4));
    QCOMPARE(store->getIntCurrent(kGain), 4);
    // Destroying the store detaches its proxies, which then report id 0 and fail sets with the
    // flag cleared.
    store.reset();
    QVERIFY(!proxy.isAttached());
    QCOMPARE(proxy.paramId(), ParamId(0));
    bool ok = true;
    QVERIFY(!proxy.setIntCurrent(5, &ok)); // no store any more
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestMemAPI)
#include "tst_memapi.moc"
