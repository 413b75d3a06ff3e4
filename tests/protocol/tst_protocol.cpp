/*
 * Exercises the instrument protocol layer: the message builders and 7-bit packing of
 * InstrumentMessages, the MIDI stream parser that cuts raw bytes into records, the analyser that
 * classifies and assembles instrument answers, and the preparation that rewrites a kept
 * performance before it is sent. Helpers in the anonymous namespace build well-formed bulk dumps
 * and whole performances, so a test can damage one byte and check the outcome. Several tests chain
 * the stages the way they are used: packets go through ModelMidiParser, its F0 records go to
 * ModelMidiDataAnalyzer, and a kept performance goes through PerformanceBulkPreparation before
 * isSendablePerformance judges it. Most analyser tests call setRequestPending(true) first, since
 * several answers are taken only while a request is outstanding.
 */
#include "protocol/InstrumentMessages.h"
#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"
#include "protocol/PerformanceBulkPreparation.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace InstrumentMessages;

// Registers InstrumentAddress with Qt's meta-type system, which a type needs before it can be held
// in a QVariant or used as a QTest data column.
Q_DECLARE_METATYPE(InstrumentAddress)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so spaced strings such as "f0 7d
// 01 f7 f8" decode the same as unspaced ones.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const quint8 *bytesOf(const QByteArray &array)
{
    // Views the array's bytes as unsigned for the protocol calls; the pointer is only good while
    // the array lives and is not changed.
    return reinterpret_cast<const quint8 *>(array.constData());
}

// The text the analyser keeps for these bytes: one Latin-1 character per byte, NULs included.
QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// 7-bit bytes 0, 1, 2, ... wrapping at 128.
QByteArray ramp(int size, int start = 0)
{
    // Masking with 0x7F keeps every byte a legal MIDI data byte, so a ramp can fill a bulk dump
    // without tripping the 7-bit check; start shifts the pattern, so ramp(3, 126) gives 7E 7F 00.
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((start + i) & 0x7F);
    return bytes;
}

QByteArray describe(const MidiMessageRecord &record)
{
    // A stray F7 carries no bytes worth printing, so it shows as the single word the expected
    // strings use.
    if (record.kind == MidiMessageRecord::kStrayEndOfExclusive)
        return "stray";
    const QByteArray data(reinterpret_cast<const char *>(record.bytes.data()), int(record.bytes.size()));
    // The status comes first, in upper-case hex without a leading zero, then every byte of the
    // record. A system exclusive record keeps its own F0 among its bytes, which is why
    // expectations read "F0 F0 7D ...".
    QByteArray text = QByteArray::number(record.status, 16).toUpper();
    if (!data.isEmpty())
        text += ' ' + data.toHex(' ').toUpper();
    return text;
}

// The records the packets yield, as "F8 | 90 3C 40 | ...".
QByteArray parseAll(ModelMidiParser &parser, const QByteArrayList &packets)
{
    // One records vector collects over all packets and the same parser gets every packet, so a
    // message split across packets must come out whole from the parser's held state.
    std::vector<MidiMessageRecord> records;
    for (const QByteArray &packet : packets)
        parser.parse(bytesOf(packet), packet.size(), records);
    QByteArrayList texts;
    for (const MidiMessageRecord &record : records)
        texts << describe(record);
    return texts.join(" | ");
}

AnalysisResult analyse(ModelMidiDataAnalyzer &analyzer, const QByteArray &message)
{
    return analyzer.analyse(bytesOf(message), message.size());
}

// A bulk dump with its checksum recomputed after a change at `offset`.
QByteArray withChecksumFixed(QByteArray message)
{
    // The checksum sits two bytes before the end and covers the model id, the three address bytes
    // and the data: from index 7, size - 9 bytes, up to itself. Recomputing it lets a test corrupt
    // another byte in that range and still pass the checksum check, so only the intended error
    // shows. Bytes 0 to 6, the device byte among them, lie outside this range.
    message[message.size() - 2] = char(checksum(bytesOf(message) + 7, message.size() - 9));
    return message;
}

QByteArray nameBlock(const QByteArray &name)
{
    // The name comes first in the block; with a 20-character name this gives 60 data bytes, and
    // performanceName later reads those 20 characters back.
    return bulkDump(kPerformanceNameAddress, name + ramp(40));
}

// A performance as the instrument sends it: header, name block, data blocks, footer.
QByteArrayList performanceMessages(int dataBlocks = 3)
{
    QByteArrayList messages;
    messages << bulkDump(kPerformanceHeaderAddress, {});
    messages << nameBlock("Glass Pad Deluxe    ");
    for (int i = 0; i < dataBlocks; ++i)
        messages << bulkDump({quint8(0x31 + i % 0x2F), quint8(i & 0x7F), 0x00}, ramp(100 + 7 * i, i));
    messages << bulkDump(kPerformanceFooterAddress, {});
    return messages;
}

// A 96-count block at 31 6x 00 with `value` as a 14-bit pair at `offset` (message offsets); every
// other pair holds 16383, which is never renumbered.
QByteArray valueBlock(quint8 x, int offset, int value, int byteCount = 96)
{
    // The data is byteCount - 4 bytes because the byte count also covers the model id and the
    // three address bytes.
    QByteArray data(byteCount - 4, 0x7F);
    // Message offset 11 is data index 0, so offset 80 lands at data index 69.
    const int at = offset - 11;
    // The value is split high 7 bits first: 7128 gives 0x37 (7128 >> 7 = 55) then 0x58 (7128 &
    // 0x7F = 88), the two bytes renumbering_data checks.
    data[at] = char(value >> 7);
    data[at + 1] = char(value & 0x7F);
    return bulkDump({0x31, quint8(0x60 | x), 0x00}, data);
}

QByteArray performanceAround(const QByteArrayList &inner,
                             const InstrumentAddress &header = kPerformanceHeaderAddress,
                             const InstrumentAddress &footer = kPerformanceFooterAddress)
{
    // Wraps the blocks in an empty header and footer of 13 bytes each; the defaults are the
    // addresses the analyser takes as a performance's, and other addresses let a test check that
    // preparation rewrites them.
    return bulkDump(header, {}) + inner.join() + bulkDump(footer, {});
}

int prepare(QByteArray &bytes, quint32 version)
{
    // Preparation works in place on the buffer, given the program's model id, the protocol
    // version, which decides whether values are renumbered, and the target bytes 25 00; it returns
    // a status, kPrepared on success.
    return PerformanceBulkPreparation::prepare(reinterpret_cast<quint8 *>(bytes.data()), bytes.size(),
                                               kModelId, version, 0x25, 0x00);
}

} // namespace

// Each slot is one QtTest test; a slot with a _data twin runs once per row the twin adds, reading
// the columns with QFETCH.
class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Message builders and 7-bit packing
    void requests();
    void bulkDumpLayout_data();
    void bulkDumpLayout();
    void parameterChangeLayout();
    void packingRoundTrip_data();
    void packingRoundTrip();
    void decodedSizes_data();
    void decodedSizes();
    void unpackPutsPrefixBitsOnTop();

    // Stream parser
    void parser_data();
    void parser();
    void parserAnySplitGivesSameRecords();
    void parserLongSystemExclusive();
    void parserDropsOverlongSystemExclusive_data();
    void parserDropsOverlongSystemExclusive();

    // Analyser
    void validation_data();
    void validation();
    void performanceTransfer();
    void incompletePerformanceFails_data();
    void incompletePerformanceFails();
    void performanceStreamThroughParser();
    void performanceIgnoredCases_data();
    void performanceIgnoredCases();
    void headerRestartsPerformance();
    void firmwareVersion_data();
    void firmwareVersion();
    void status_data();
    void status();
    void writeResult_data();
    void writeResult();
    void songList();
    void songData();
    void songDataBlockSequence_data();
    void songDataBlockSequence();
    void resetKeepsBuffers();
    void performanceStopsAtItsBound();

    // Performance preparation
    void prepareRefuses_data();
    void prepareRefuses();
    void sendablePerformance_data();
    void sendablePerformance();
    void prepareRetargets();
    void renumbering_data();
    void renumbering();
    void renumberedValues_data();
    void renumberedValues();
    void renumberingNeverTouchesChecksumOrEnd_data();
    void renumberingNeverTouchesChecksumOrEnd();
};

// --- Message builders and 7-bit packing -------------------------------------------------------------

void TestProtocol::requests()
{
    // Every request starts with F0 and the maker byte, and carries the two model-group bytes after
    // its sub-status byte.
    const QByteArray expectedHead = QByteArray(1, char(0xF0)) + char(kManufacturerId);
    const QByteArray group(reinterpret_cast<const char *>(kModelGroupId), 2);

    // A dump request has 20 at byte 2, then the group, the model id, three address bytes and F7,
    // with no byte count or checksum; song 3 is addressed as 0C 00 03.
    const QByteArray dump = dumpRequest(songDataAddress(3));
    QCOMPARE(dump, expectedHead + char(0x20) + group + char(kModelId) + hex("0c0003f7"));
    // A parameter request differs only in the 30 at byte 2; the status address is 0A 00 00.
    const QByteArray parameter = parameterRequest(kStatusAddress);
    QCOMPARE(parameter, expectedHead + char(0x30) + group + char(kModelId) + hex("0a0000f7"));

    // Requests are not instrument messages: the analyser passes them by.
    ModelMidiDataAnalyzer analyzer;
    // Even with a request pending, the analyser classes both as ignored rather than as errors.
    analyzer.setRequestPending(true);
    QCOMPARE(analyse(analyzer, dump), kAnalysisIgnored);
    QCOMPARE(analyse(analyzer, parameter), kAnalysisIgnored);
}

void TestProtocol::bulkDumpLayout_data()
{
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<int>("device");
    // The rows cover the edges of the byte count: 200 data bytes give a count of 204 = 1 * 128 +
    // 76, which needs both count bytes, and kMaxBulkData is the largest size the builder still
    // accepts.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one") << 1 << 0;
    QTest::newRow("two count bytes") << 200 << 0;
    QTest::newRow("device 5") << 20 << 5;
    QTest::newRow("largest") << kMaxBulkData << 0;
}

void TestProtocol::bulkDumpLayout()
{
    QFETCH(int, dataSize);
    QFETCH(int, device);
    const QByteArray data = ramp(dataSize, 9);
    const QByteArray message = bulkDump({0x30, 0x01, 0x02}, data, quint8(device));

    // kBulkDumpOverhead covers the 11 leading bytes, the checksum and F7, so an empty dump is 13
    // bytes long.
    QCOMPARE(message.size(), dataSize + kBulkDumpOverhead);
    QCOMPARE(quint8(message[0]), quint8(0xF0));
    QCOMPARE(quint8(message[1]), kManufacturerId);
    // In a bulk dump byte 2 is the device number itself: device 5 gives 05.
    QCOMPARE(int(message[2]), device);
    QCOMPARE(quint8(message[3]), kModelGroupId[0]);
    QCOMPARE(quint8(message[4]), kModelGroupId[1]);
    // The count is split into two 7-bit bytes, high first, and includes the model id and the three
    // address bytes, hence dataSize + 4.
    QCOMPARE(message[5] * 128 + message[6], dataSize + 4);
    QCOMPARE(quint8(message[7]), kModelId);
    QCOMPARE(message.mid(8, 3), hex("300102"));
    QCOMPARE(message.mid(11, dataSize), data);
    // The checksum makes everything from the model id through the checksum itself sum to a
    // multiple of 128.
    int sum = 0;
    for (int i = 7; i < message.size() - 1; ++i)
        sum += quint8(message[i]);
    QCOMPARE(sum % 128, 0);
    QCOMPARE(quint8(message[message.size() - 1]), quint8(0xF7));

    // The analyser accepts what the builder makes (a data block outside a performance is ignored).
    ModelMidiDataAnalyzer analyzer;
    // Address 30 01 02 is no block the analyser collects, so a well-formed dump there is ignored,
    // not reported as an error.
    analyzer.setRequestPending(true);
    QCOMPARE(analyse(analyzer, message), kAnalysisIgnored);
    // One byte past kMaxBulkData makes the builder return an empty array instead of a dump.
    QVERIFY(bulkDump({0x30, 0, 0}, QByteArray(kMaxBulkData + 1, 0)).isEmpty());
}

void TestProtocol::parameterChangeLayout()
{
    // A parameter change has no byte count or checksum: F0, maker, 10 plus the device (13 for
    // device 3), the two group bytes, the model id at index 5, the address, the values and F7, so
    // 12 bytes for two values.
    const QByteArray message = parameterChange(kStatusAddress, hex("0102"), 3);
    QCOMPARE(message.size(), 12);
    QCOMPARE(int(message[2]), 0x13);
    QCOMPARE(quint8(message[5]), kModelId);
    QCOMPARE(message.mid(6), hex("0a00000102f7"));
}

void TestProtocol::packingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The rows pick sizes around the 7-byte group: none, a lone byte, exactly one group, a group
    // plus one, then every byte value and a seeded random run, so a failure reproduces.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one high") << hex("ff");
    QTest::newRow("one group") << hex("80017f8081fe00");
    QTest::newRow("group and one") << hex("80017f8081fe0099");
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("every byte value") << all;
    QByteArray random(1001, 0);
    QRandomGenerator generator(7);
    for (char &c : random)
        c = char(generator.bounded(256));
    QTest::newRow("random 1001") << random;
}

void TestProtocol::packingRoundTrip()
{
    QFETCH(QByteArray, bytes);
    // The packed form must be all 7-bit bytes of the size packedSize predicts, and unpackedSize
    // must recover the original length from it before the bytes themselves round-trip.
    const QByteArray packed = packSevenBit(bytes);
    QCOMPARE(packed.size(), packedSize(bytes.size()));
    for (const char c : packed)
        QVERIFY(quint8(c) < 0x80);
    QCOMPARE(unpackedSize(packed.size()), bytes.size());
    QCOMPARE(unpackSevenBit(packed), bytes);
}

void TestProtocol::decodedSizes_data()
{
    QTest::addColumn<int>("packed");
    QTest::addColumn<int>("decoded");
    // Each group of 8 packed bytes, a prefix and seven data bytes, gives 7; a partial group gives
    // one less than its length, and a lone prefix nothing. So 10 gives 7 + 1 = 8 and 17 gives 14 +
    // 0.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("lone prefix") << 1 << 0;
    QTest::newRow("8") << 8 << 7;
    QTest::newRow("9: last group a lone prefix") << 9 << 7;
    QTest::newRow("10") << 10 << 8;
    QTest::newRow("16") << 16 << 14;
    QTest::newRow("17") << 17 << 14;
}

void TestProtocol::decodedSizes()
{
    QFETCH(int, packed);
    QFETCH(int, decoded);
    QCOMPARE(unpackedSize(packed), decoded);
    // The ramp starts at 1 so the payload is not all zeros; only its length matters for the sizes.
    const QByteArray payload = ramp(packed, 1);
    QCOMPARE(unpackSevenBit(payload).size(), decoded);
    // Appending keeps what is there.
    QByteArray out("ab");
    appendUnpacked(bytesOf(payload), payload.size(), out);
    QCOMPARE(out.size(), 2 + decoded);
    QVERIFY(out.startsWith("ab"));
}

// The expected strings break at group boundaries: the first eight hex bytes form one full group,
// what follows a second, shorter one.
void TestProtocol::unpackPutsPrefixBitsOnTop()
{
    // Prefix 0x41: bit 6 belongs to the first byte, bit 0 to the seventh.
    QCOMPARE(unpackSevenBit(hex("41010203040506070811")), hex("81020304050687"
                                                              "11"));
    // A second group whose prefix sets the top bit of its only byte.
    QCOMPARE(unpackSevenBit(hex("000102030405060740"
                                "05")),
             hex("01020304050607"
                 "85"));
}

// --- Stream parser ------------------------------------------------------------------------------------

void TestProtocol::parser_data()
{
    // Each row feeds its packets in order to a fresh parser and compares the text of all records,
    // joined with " | ".
    QTest::addColumn<QByteArrayList>("packets");
    QTest::addColumn<QByteArray>("records");

    // A real-time byte inside a system exclusive message is reported at once, before the message
    // it interrupted, which still comes out whole.
    QTest::newRow("sysex over packets with clock inside")
        << QByteArrayList{hex("f07d0102"), hex("03f8"), hex("04"), hex("05f7")}
        << QByteArray("F8 | F0 F0 7D 01 02 03 04 05 F7");
    QTest::newRow("running status") << QByteArrayList{hex("903c403e40")} << QByteArray("90 3C 40 | 90 3E 40");
    QTest::newRow("running status across packets")
        << QByteArrayList{hex("903c"), hex("40"), hex("3e"), hex("40")} << QByteArray("90 3C 40 | 90 3E 40");
    // Data bytes before any status byte are dropped.
    QTest::newRow("data before any status") << QByteArrayList{hex("3c40903c40")} << QByteArray("90 3C 40");
    QTest::newRow("stray end of exclusive") << QByteArrayList{hex("f7")} << QByteArray("stray");
    // A channel status byte ends an open system exclusive message without a record; the later F7
    // then has nothing to close and is reported as stray.
    QTest::newRow("sysex interrupted by a note")
        << QByteArrayList{hex("f07d01903c40f7")} << QByteArray("90 3C 40 | stray");
    // A second F0 drops what the first had gathered and starts over.
    QTest::newRow("second F0 restarts")
        << QByteArrayList{hex("f00102f00304f7")} << QByteArray("F0 F0 03 04 F7");
    QTest::newRow("empty sysex") << QByteArrayList{hex("f0f7")} << QByteArray("F0 F0 F7");
    // Program change and channel pressure take one data byte, so running status repeats per byte:
    // C0 05 06 gives two records.
    QTest::newRow("one data byte messages")
        << QByteArrayList{hex("c00506d07f")} << QByteArray("C0 05 | C0 06 | D0 7F");
    // A status byte that comes before a message is complete drops the unfinished one.
    QTest::newRow("new status drops unfinished")
        << QByteArrayList{hex("903cb00740")} << QByteArray("B0 07 40");
    // System common messages take their own data counts and each needs its status byte again.
    QTest::newRow("system common has no running status")
        << QByteArrayList{hex("f2010203f10405f305")} << QByteArray("F2 01 02 | F1 04 | F3 05");
    // After a system common message the 40 has no running status to complete.
    QTest::newRow("system common clears running status")
        << QByteArrayList{hex("903c40f10140")} << QByteArray("90 3C 40 | F1 01");
    // Tune request needs no data and clears running status, so the 40 after it is dropped along
    // with the unfinished note.
    QTest::newRow("tune request drops message") << QByteArrayList{hex("903cf640")} << QByteArray("F6");
    // Tune request also ends an open system exclusive message, so its F7 becomes stray.
    QTest::newRow("tune request ends sysex")
        << QByteArrayList{hex("f00102f60304f7")} << QByteArray("F6 | stray");
    // A real-time byte inside a note is reported first, and the note still completes around it.
    QTest::newRow("real time inside a note")
        << QByteArrayList{hex("903cfe40")} << QByteArray("FE | 90 3C 40");
    QTest::newRow("all real time") << QByteArrayList{hex("f8fafbfcfeff")}
                                   << QByteArray("F8 | FA | FB | FC | FE | FF");
    // F4 and F5 clear running status, so the 3E 40 after each is dropped.
    QTest::newRow("F4 and F5 clear running status")
        << QByteArrayList{hex("903c40f43e40"), hex("903c40f53e40")} << QByteArray("90 3C 40 | 90 3C 40");
    // Yet F4 inside a system exclusive message neither ends it nor enters it.
    QTest::newRow("F4 leaves sysex open")
        << QByteArrayList{hex("f001f402f7")} << QByteArray("F0 F0 01 02 F7");
    // F9 and FD are skipped without touching running status.
    QTest::newRow("F9 and FD ignored")
        << QByteArrayList{hex("903cf940fd3e40")} << QByteArray("90 3C 40 | 90 3E 40");
    // An empty packet yields no records and an empty string.
    QTest::newRow("nothing") << QByteArrayList{QByteArray()} << QByteArray("");
}

void TestProtocol::parser()
{
    QFETCH(QByteArrayList, packets);
    QFETCH(QByteArray, records);
    ModelMidiParser parser;
    QCOMPARE(parseAll(parser, packets), records);
}

void TestProtocol::parserAnySplitGivesSameRecords()
{
    // Each of the seven performance messages is followed by a full note and a lone 3E, which the
    // next F0 drops unfinished, so the note appears exactly seven times. The tail completes the
    // last 3E into 90 3E 40, adds short messages and leaves an F0 open at the end.
    QByteArray stream;
    for (const QByteArray &message : performanceMessages(4))
        stream += message + hex("903c40") + hex("3e");
    stream += hex("40f8c005f7f2017ff0");
    ModelMidiParser whole;
    const QByteArray expected = parseAll(whole, {stream});
    QCOMPARE(expected.count("90 3C 40"), 7);

    QRandomGenerator generator(42);
    // Odd rounds cut the stream into packets of 1 to 3 bytes, even rounds into 1 to 80, so edges
    // fall inside every kind of message; bounded(n) returns 0 to n - 1, hence the + 1.
    for (int round = 0; round < 50; ++round) {
        QByteArrayList packets;
        for (int at = 0; at < stream.size();) {
            const int size = 1 + int(generator.bounded(round % 2 ? 3 : 80));
            packets << stream.mid(at, size);
            at += size;
        }
        // A fresh parser each round, so the records depend only on the split.
        ModelMidiParser parser;
        QCOMPARE(parseAll(parser, packets), expected);
    }
}

void TestProtocol::parserLongSystemExclusive()
{
    // Up to the limit a message arrives whole however it was cut.
    const QByteArray message =
        hex("f0") + ramp(int(ModelMidiParser::kMaxSystemExclusiveBytes) - 2) + hex("f7");
    // The message is exactly kMaxSystemExclusiveBytes long, F0 and F7 included, and arrives in
    // 64-byte pieces with a shorter last one.
    ModelMidiParser parser;
    std::vector<MidiMessageRecord> records;
    for (int at = 0; at < message.size(); at += 64)
        parser.parse(bytesOf(message) + at, qMin(64, message.size() - at), records);
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(
        QByteArray(reinterpret_cast<const char *>(records[0].bytes.data()), int(records[0].bytes.size())),
        message);
}

void TestProtocol::parserDropsOverlongSystemExclusive_data()
{
    // The rows pass the limit in different ways: by one byte, cut up or in one piece; by a
    // megabyte never ended; by three times the limit ended by a note. packet is how many bytes
    // each parse call gets.
    const int most = int(ModelMidiParser::kMaxSystemExclusiveBytes);
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("packet");
    QTest::newRow("one byte too long") << hex("f0") + ramp(most - 1) + hex("f7") << 64;
    QTest::newRow("one byte too long, in one piece") << hex("f0") + ramp(most - 1) + hex("f7") << (1 << 20);
    QTest::newRow("never ended, then a new message") << hex("f0") + ramp(1 << 20) << 4096;
    QTest::newRow("ended by another status") << hex("f0") + ramp(3 * most) + hex("90 3c 40") << 1000;
}

void TestProtocol::parserDropsOverlongSystemExclusive()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, packet);
    // Whatever came before, the parser finds the next message.
    const QByteArray next = hex("f0 7d 01 f7 f8");
    stream += next;
    ModelMidiParser parser;
    std::vector<MidiMessageRecord> records;
    // The parser's held bytes are sampled after every call, so a buffer that grew past the limit
    // even for one packet fails the check.
    std::size_t held = 0;
    for (int at = 0; at < stream.size(); at += packet) {
        parser.parse(bytesOf(stream) + at, qMin(packet, stream.size() - at), records);
        held = qMax(held, parser.heldBytes());
    }
    QVERIFY2(held <= ModelMidiParser::kMaxSystemExclusiveBytes, QByteArray::number(qulonglong(held)));
    QByteArrayList texts;
    for (const MidiMessageRecord &record : records)
        texts << describe(record);
    const QByteArray tail = "F0 F0 7D 01 F7 | F8";
    QVERIFY2(texts.join(" | ").endsWith(tail), texts.join(" | ").left(200));
    for (const MidiMessageRecord &record : records)
        QVERIFY(record.bytes.size() <= ModelMidiParser::kMaxSystemExclusiveBytes);
    // The overlong message leaves no record of its own; besides the appended system exclusive
    // message and clock, only the last row's closing note may add one.
    QVERIFY(records.size() <= 3); // at most the short message of the last row besides the two
}

// --- Analyser -----------------------------------------------------------------------------------------

void TestProtocol::validation_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("expected");

    // An empty header is the smallest well-formed bulk dump; each row below damages one field of
    // it or of a similar message.
    const QByteArray header = bulkDump(kPerformanceHeaderAddress, {});
    QTest::newRow("valid header") << header << int(kAnalysisPerformanceHeader);
    QTest::newRow("device number 5") << bulkDump(kPerformanceHeaderAddress, {}, 5)
                                     << int(kAnalysisPerformanceHeader);

    QByteArray other = header;
    // Byte 1 is the maker: another maker's message is passed by, not flagged as bad.
    other[1] = 0x43;
    QTest::newRow("other maker") << other << int(kAnalysisIgnored);
    other = header;
    other[4] = char(kModelGroupId[1] + 1);
    QTest::newRow("other model group") << other << int(kAnalysisIgnored);
    other = header;
    other[0] = char(0xF1);
    QTest::newRow("no F0") << other << int(kAnalysisIgnored);
    // F0, maker, sub-status and the two group bytes identify a message as this model family's:
    // with four bytes it is ignored, with five it is known and the missing rest is a format error.
    QTest::newRow("too short for identity") << header.left(4) << int(kAnalysisIgnored);
    QTest::newRow("empty") << QByteArray() << int(kAnalysisIgnored);
    // A dump request carries 20 in byte 2 instead of a bulk dump's value, so it is ignored.
    QTest::newRow("other sub-status") << dumpRequest(kPerformanceHeaderAddress) << int(kAnalysisIgnored);

    QByteArray bad = bulkDump({0x30, 0x01, 0x00}, ramp(10));
    // Index 15 is the fifth data byte; the checksum is recomputed afterwards, so only the 7-bit
    // rule can reject it.
    bad[15] = char(0x85);
    QTest::newRow("data byte not 7-bit, before checksum")
        << withChecksumFixed(bad) << int(kAnalysisFormatError);
    bad = header;
    // Index 11 of an empty header is its checksum.
    bad[11] = char(bad[11] ^ 1);
    QTest::newRow("wrong checksum") << bad << int(kAnalysisChecksumError);
    bad = header;
    // Byte 6 is the low count byte: 5 no longer matches the 4 that an empty dump needs.
    bad[6] = 5;
    QTest::newRow("byte count disagrees") << withChecksumFixed(bad) << int(kAnalysisFormatError);
    bad = header;
    // The model id at index 7 lies inside the checksum range, hence the fix-up.
    bad[7] = char(kModelId + 1);
    QTest::newRow("other model") << withChecksumFixed(bad) << int(kAnalysisFormatError);
    bad = header;
    // Index 12 of the header is its closing F7.
    bad[12] = 0x01;
    QTest::newRow("no closing F7") << bad << int(kAnalysisFormatError);
    // Twelve bytes are one short of the smallest bulk dump.
    QTest::newRow("too short for a bulk dump") << header.left(12) << int(kAnalysisFormatError);
    QTest::newRow("identity only") << header.left(5) << int(kAnalysisFormatError);

    const QByteArray status = parameterChange(kStatusAddress, hex("00"));
    QTest::newRow("status") << status << int(kAnalysisStatus);
    bad = status;
    // In a parameter change the model id sits at index 5.
    bad[5] = char(kModelId + 1);
    QTest::newRow("parameter change, other model") << bad << int(kAnalysisFormatError);
    // Nine bytes end before the three address bytes are complete.
    QTest::newRow("parameter change, too short") << status.left(9) << int(kAnalysisFormatError);
    bad = status;
    bad[bad.size() - 1] = 0x00;
    QTest::newRow("parameter change, no F7") << bad << int(kAnalysisFormatError);
    // A status answer must carry at least one value byte.
    QTest::newRow("status without value byte")
        << parameterChange(kStatusAddress, {}) << int(kAnalysisFormatError);
    // A well-formed parameter change at another address is ignored.
    QTest::newRow("other parameter change")
        << parameterChange({0x0A, 0x00, 0x01}, hex("00")) << int(kAnalysisIgnored);
}

void TestProtocol::validation()
{
    QFETCH(QByteArray, message);
    QFETCH(int, expected);
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    QCOMPARE(int(analyse(analyzer, message)), expected);
}

void TestProtocol::performanceStopsAtItsBound()
{
    // Blocks of the largest size keep coming: the performance fails once it would pass the
    // bound, never before.
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    QCOMPARE(int(analyse(analyzer, bulkDump(kPerformanceHeaderAddress, {}))),
             int(kAnalysisPerformanceHeader));
    // The address steps 31 00 00, 31 01 00, ... and moves to 32 00 00 after 128 blocks, so each
    // block has its own data block address.
    const auto block = [](int i) {
        return bulkDump({quint8(0x31 + i / 0x80), quint8(i % 0x80), 0x00},
                        ramp(InstrumentMessages::kMaxBulkData));
    };
    // 16392 is kMaxBulkData plus the 13 bytes of overhead.
    QCOMPARE(block(0).size(), 16392);
    // The count starts at 13, the header's own size, since the bound covers the whole performance.
    int taken = 13;
    int result = kAnalysisPerformanceBlock;
    // Only blocks the analyser accepted count toward taken; the first refused one ends the loop.
    for (int i = 0; result == kAnalysisPerformanceBlock; ++i) {
        result = analyse(analyzer, block(i));
        if (result == kAnalysisPerformanceBlock)
            taken += block(i).size();
    }
    QCOMPARE(result, int(kAnalysisFormatError));
    // The refused block was the first that would have carried the total past kMaxPerformanceBytes.
    QVERIFY(taken <= kMaxPerformanceBytes);
    QVERIFY(taken + block(0).size() > kMaxPerformanceBytes);
    // The failure ends the performance, so its footer is no longer expected and is ignored.
    QVERIFY(!analyzer.performanceInProgress());
    QCOMPARE(int(analyse(analyzer, bulkDump(kPerformanceFooterAddress, {}))), int(kAnalysisIgnored));
}

void TestProtocol::performanceTransfer()
{
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    const QByteArrayList messages = performanceMessages();
    // Taken before the transfer, so the acquisition date can be bounded from below.
    const QDateTime before = QDateTime::currentDateTime();

    QList<int> results;
    for (const QByteArray &message : messages) {
        results << analyse(analyzer, message);
        // The header alone starts a performance.
        if (results.size() == 1)
            QVERIFY(analyzer.performanceInProgress());
    }
    // Raw result codes: the header's, then one block code for each of the name block and the three
    // data blocks, then the footer's.
    QCOMPARE(results, (QList<int>{7, 9, 9, 9, 9, 8}));
    QVERIFY(!analyzer.performanceInProgress());
    QCOMPARE(analyzer.performanceText(), latin1(messages.join()));
    QCOMPARE(analyzer.performanceName(), QStringLiteral("Glass Pad Deluxe    "));

    // An instrument set to another device number: the performance is kept with the program's,
    // the one a send needs.
    QByteArrayList other = messages;
    // Byte 2 lies outside the checksum range, so changing the device number leaves each message
    // valid.
    for (QByteArray &message : other)
        message[2] = 0x03;
    results.clear();
    for (const QByteArray &message : other)
        results << analyse(analyzer, message);
    QCOMPARE(results, (QList<int>{7, 9, 9, 9, 9, 8}));
    // Comparing with the original messages shows the device byte of every message was set back to
    // the program's.
    QCOMPARE(analyzer.performanceText(), latin1(messages.join()));
    // toLatin1 reverses latin1 byte for byte, so the kept text turns back into the exact bytes for
    // preparation and the sendability check.
    QByteArray kept = analyzer.performanceText().toLatin1();
    QCOMPARE(prepare(kept, 0x01030000), int(PerformanceBulkPreparation::kPrepared));
    QVERIFY(ModelMidiDataAnalyzer::isSendablePerformance(bytesOf(kept), kept.size()));

    // The date has minute resolution, so the lower bound allows 60 seconds before the start.
    const QDateTime stamped =
        QDateTime::fromString(analyzer.acquisitionDate(), QStringLiteral("yyyy-MM-dd hh:mm"));
    QVERIFY(stamped.isValid());
    QVERIFY(stamped >= before.addSecs(-60) && stamped <= QDateTime::currentDateTime());
}

void TestProtocol::incompletePerformanceFails_data()
{
    // Each whole and well formed in itself: only the performance as a whole shows the loss.
    QTest::addColumn<QByteArrayList>("messages");
    QTest::addColumn<QList<int>>("results");
    // removeAt(1) drops the name block, insert(3, at(2)) repeats the first data block right after
    // itself, and insert(4, at(1)) sends the name block again after the second data block. The
    // lists hold raw codes: the message at which the loss shows, the footer when the name is
    // missing, gets one code and each later message of that performance another.
    QByteArrayList noName = performanceMessages();
    noName.removeAt(1);
    QTest::newRow("name block missing") << noName << QList<int>{7, 9, 9, 9, 16};
    QByteArrayList twice = performanceMessages();
    twice.insert(3, twice.at(2));
    QTest::newRow("a block twice") << twice << QList<int>{7, 9, 9, 16, 15, 15, 15};
    QByteArrayList nameTwice = performanceMessages();
    nameTwice.insert(4, nameTwice.at(1));
    QTest::newRow("the name twice") << nameTwice << QList<int>{7, 9, 9, 9, 16, 15, 15};
}

void TestProtocol::incompletePerformanceFails()
{
    QFETCH(QByteArrayList, messages);
    QFETCH(QList<int>, results);
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    QList<int> got;
    for (const QByteArray &message : messages)
        got << analyse(analyzer, message);
    QCOMPARE(got, results);
    // After a failure nothing is in progress, and a complete performance that follows gets the
    // full sequence of results.
    QVERIFY(!analyzer.performanceInProgress());
    // The next performance starts afresh.
    got.clear();
    for (const QByteArray &message : performanceMessages())
        got << analyse(analyzer, message);
    QCOMPARE(got, (QList<int>{7, 9, 9, 9, 9, 8}));
}

void TestProtocol::performanceStreamThroughParser()
{
    // 64-byte packets with clocks in between, as they come off the USB link.
    const QByteArrayList messages = performanceMessages(30);
    // A clock byte (F8) follows every third message, counting from the first, and an
    // active-sensing byte (FE) goes after every 50 bytes; reading in 64-byte packets then makes
    // packet edges drift against both messages and inserted bytes.
    QByteArray stream;
    for (int i = 0; i < messages.size(); ++i)
        stream += messages[i] + (i % 3 ? QByteArray() : hex("f8"));
    QByteArray withClocks;
    for (int at = 0; at < stream.size(); at += 50)
        withClocks += stream.mid(at, 50) + hex("fe");

    ModelMidiParser parser;
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    std::vector<MidiMessageRecord> records;
    QList<int> results;
    // Records are cleared per packet and only system exclusive records (status F0) reach the
    // analyser, so the real-time bytes never count.
    for (int at = 0; at < withClocks.size(); at += 64) {
        records.clear();
        parser.parse(bytesOf(withClocks) + at, qMin(64, withClocks.size() - at), records);
        for (const MidiMessageRecord &record : records) {
            if (record.status == 0xF0)
                results << analyzer.analyse(record.bytes.data(), int(record.bytes.size()));
        }
    }
    QCOMPARE(results.size(), messages.size());
    QCOMPARE(results.first(), int(kAnalysisPerformanceHeader));
    QCOMPARE(results.last(), int(kAnalysisPerformanceFooter));
    QCOMPARE(results.count(kAnalysisPerformanceBlock), messages.size() - 2);
    QCOMPARE(analyzer.performanceText(), latin1(messages.join()));
}

void TestProtocol::performanceIgnoredCases_data()
{
    QTest::addColumn<bool>("headerFirst");
    QTest::addColumn<bool>("requestPending");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("expected");

    // Address 40 00 00 is inside the data block range, so only a missing header or a missing
    // request makes it ignored.
    const QByteArray block = bulkDump({0x40, 0x00, 0x00}, ramp(100));
    QTest::newRow("block before any header") << false << true << block << int(kAnalysisIgnored);
    QTest::newRow("block, nothing pending") << true << false << block << int(kAnalysisIgnored);
    QTest::newRow("footer before any header")
        << false << true << bulkDump(kPerformanceFooterAddress, {}) << int(kAnalysisIgnored);
    // Even a header is ignored while no request is pending.
    QTest::newRow("header, nothing pending")
        << false << false << bulkDump(kPerformanceHeaderAddress, {}) << int(kAnalysisIgnored);
    // 2F 00 00 and 60 00 00 fall outside the data block range, while 5F 7F 7F, its top, is still
    // taken.
    QTest::newRow("below the data blocks")
        << true << true << bulkDump({0x2F, 0x00, 0x00}, ramp(10)) << int(kAnalysisIgnored);
    QTest::newRow("above the data blocks")
        << true << true << bulkDump({0x60, 0x00, 0x00}, ramp(10)) << int(kAnalysisIgnored);
    QTest::newRow("last data block") << true << true << bulkDump({0x5F, 0x7F, 0x7F}, ramp(10))
                                     << int(kAnalysisPerformanceBlock);
    // A name block needs at least 20 data bytes: 19 is a format error, 20 is enough.
    QTest::newRow("name block too short")
        << true << true << bulkDump(kPerformanceNameAddress, ramp(19)) << int(kAnalysisFormatError);
    QTest::newRow("name block of 20")
        << true << true << bulkDump(kPerformanceNameAddress, ramp(20)) << int(kAnalysisPerformanceBlock);
}

void TestProtocol::performanceIgnoredCases()
{
    QFETCH(bool, headerFirst);
    QFETCH(bool, requestPending);
    QFETCH(QByteArray, message);
    QFETCH(int, expected);

    ModelMidiDataAnalyzer analyzer;
    // The header is analysed with a request pending; only then is the row's pending flag applied,
    // so "block, nothing pending" checks a performance already under way.
    analyzer.setRequestPending(true);
    const QByteArray header = bulkDump(kPerformanceHeaderAddress, {});
    if (headerFirst)
        QCOMPARE(analyse(analyzer, header), kAnalysisPerformanceHeader);
    analyzer.setRequestPending(requestPending);
    QCOMPARE(int(analyse(analyzer, message)), expected);
    // A taken block is appended to the kept text after the header; anything else leaves the text
    // as it was.
    const QString text = headerFirst ? latin1(header) : QString();
    if (expected == kAnalysisPerformanceBlock)
        QCOMPARE(analyzer.performanceText(), text + latin1(message));
    else
        QCOMPARE(analyzer.performanceText(), text);
}

void TestProtocol::headerRestartsPerformance()
{
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    // Header, name block and one data block arrive, then the whole performance again from its
    // header; the kept text equals one clean run, so the second header dropped what the first had
    // gathered.
    const QByteArrayList messages = performanceMessages(1);
    analyse(analyzer, messages[0]);
    analyse(analyzer, messages[1]);
    analyse(analyzer, messages[2]);
    for (const QByteArray &message : messages)
        analyse(analyzer, message);
    QCOMPARE(analyzer.performanceText(), latin1(messages.join()));
}

void TestProtocol::firmwareVersion_data()
{
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("requestPending");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::addColumn<quint64>("value");

    // The seven version bytes fill the top seven bytes of a 64-bit value, first byte highest, and
    // the low byte stays zero: 01 02 03 04 00 01 03 becomes 0x0102030400010300. Extra data bytes
    // are not used, six are a format error, and the answer is taken only while expected, with or
    // without a pending request.
    const QByteArray version = hex("01020304000103");
    QTest::newRow("expected, nothing pending")
        << true << false << version << int(kAnalysisFirmwareVersion) << Q_UINT64_C(0x0102030400010300);
    QTest::newRow("longer block") << true << true << version + hex("7f7f") << int(kAnalysisFirmwareVersion)
                                  << Q_UINT64_C(0x0102030400010300);
    QTest::newRow("top values") << true << true << hex("7f7f7f7f7f7f7f") << int(kAnalysisFirmwareVersion)
                                << Q_UINT64_C(0x7F7F7F7F7F7F7F00);
    QTest::newRow("too short") << true << true << version.left(6) << int(kAnalysisFormatError) << quint64(0);
    QTest::newRow("not expected") << false << false << version << int(kAnalysisIgnored) << quint64(0);
    QTest::newRow("not expected, pending") << false << true << version << int(kAnalysisIgnored) << quint64(0);
}

void TestProtocol::firmwareVersion()
{
    QFETCH(bool, expected);
    QFETCH(bool, requestPending);
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    QFETCH(quint64, value);

    ModelMidiDataAnalyzer analyzer;
    analyzer.setFirmwareVersionExpected(expected);
    analyzer.setRequestPending(requestPending);
    QCOMPARE(int(analyse(analyzer, bulkDump(kFirmwareVersionAddress, data))), result);
    // On success the result is a quint64 QVariant; otherwise it is an invalid QVariant.
    if (result == kAnalysisFirmwareVersion) {
        QCOMPARE(analyzer.result().userType(), qMetaTypeId<quint64>());
        QCOMPARE(analyzer.result().value<quint64>(), value);
    } else {
        QVERIFY(!analyzer.result().isValid());
    }
}

void TestProtocol::status_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<int>("result");
    // The first value byte is the status; later ones are not used, so 7F 00 gives 127.
    QTest::newRow("ready") << hex("00") << 0;
    QTest::newRow("busy") << hex("01") << 1;
    QTest::newRow("more value bytes") << hex("7f00") << 127;
}

void TestProtocol::status()
{
    QFETCH(QByteArray, values);
    QFETCH(int, result);
    // Device 9 is given with no further setup, so a status answer from that device number is
    // taken.
    ModelMidiDataAnalyzer analyzer;
    // Status answers need no pending request.
    QCOMPARE(analyse(analyzer, parameterChange(kStatusAddress, values, 9)), kAnalysisStatus);
    QCOMPARE(analyzer.result(), QVariant(result));
}

void TestProtocol::writeResult_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expected");
    // The write result data must start 00 0F 25 00; a first byte of 01, another second byte or
    // fewer than four bytes are format errors, and extra bytes are not used.
    QTest::newRow("success") << hex("000f2500") << int(kAnalysisWriteAcknowledge);
    QTest::newRow("success, more data") << hex("000f25007f") << int(kAnalysisWriteAcknowledge);
    QTest::newRow("failure") << hex("010f2500") << int(kAnalysisFormatError);
    QTest::newRow("other block") << hex("000e2500") << int(kAnalysisFormatError);
    QTest::newRow("too short") << hex("000f25") << int(kAnalysisFormatError);
}

void TestProtocol::writeResult()
{
    QFETCH(QByteArray, data);
    QFETCH(int, expected);
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    QCOMPARE(int(analyse(analyzer, bulkDump(kWriteResultAddress, data))), expected);
}

void TestProtocol::songList()
{
    ModelMidiDataAnalyzer analyzer;
    // i * 37 runs through values above 7F, yet the list comes back exact from songListData; a
    // block size of 1000 keeps all 300 bytes in one message.
    QByteArray list;
    for (int i = 0; i < 300; ++i)
        list.append(char(i * 37));
    const QByteArray message = songDumps(kSongListAddress, list, 1000).first();

    // A song list is passed by until a request is pending.
    QCOMPARE(analyse(analyzer, message), kAnalysisIgnored);
    analyzer.setRequestPending(true);
    QCOMPARE(analyse(analyzer, message), kAnalysisSongList);
    QCOMPARE(analyzer.songListData(), list);
    // The next list replaces the last one.
    QCOMPARE(analyse(analyzer, songDumps(kSongListAddress, "abc", 1000).first()), kAnalysisSongList);
    QCOMPARE(analyzer.songListData(), QByteArray("abc"));
    // Three data bytes do not make a valid song list block.
    QCOMPARE(analyse(analyzer, bulkDump(kSongListAddress, hex("000100"))), kAnalysisFormatError);
}

void TestProtocol::songData()
{
    // 1000 bytes at 400 per block make three blocks: 400, 400 and 200.
    QByteArray song;
    for (int i = 0; i < 1000; ++i)
        song.append(char(255 - i % 251));
    const QByteArrayList blocks = songDumps(songDataAddress(3), song, 400);
    QCOMPARE(blocks.size(), 3);

    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    // Only blocks of the requested song are taken.
    analyzer.setRequestedSongNumber(3);
    // Another song's blocks, and this song's before block 0, are passed by.
    QCOMPARE(analyse(analyzer, songDumps(songDataAddress(4), song, 400).first()), kAnalysisIgnored);
    QCOMPARE(analyse(analyzer, blocks[1]), kAnalysisIgnored);
    // Too short to hold the block header.
    QCOMPARE(analyse(analyzer, bulkDump(songDataAddress(3), hex("0001"))), kAnalysisFormatError);

    // The last block completes the song: the result is the song number, and the request is cleared
    // to kNoSong.
    QCOMPARE(analyse(analyzer, blocks[0]), kAnalysisSongDataBlock);
    QVERIFY(analyzer.songDataInProgress());
    QCOMPARE(analyse(analyzer, blocks[1]), kAnalysisSongDataBlock);
    QCOMPARE(analyse(analyzer, blocks[2]), kAnalysisSongData);
    QVERIFY(!analyzer.songDataInProgress());
    QCOMPARE(analyzer.songData(), song);
    QCOMPARE(analyzer.result(), QVariant(3));
    QCOMPARE(analyzer.requestedSongNumber(), ModelMidiDataAnalyzer::kNoSong);
    // With no song requested, nothing more is taken.
    QCOMPARE(analyse(analyzer, blocks[0]), kAnalysisIgnored);
}

void TestProtocol::songDataBlockSequence_data()
{
    QTest::addColumn<bool>("list"); // a song list's blocks rather than a song's
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<bool>("inProgress");

    // Four blocks of a song; the order they arrive in.
    QTest::newRow("in turn") << false << QList<int>{0, 1, 2, 3} << QList<int>{12, 12, 12, 13} << false;
    // Raw codes again: a song's blocks each get one code until the last, which gets the completion
    // code; a gap or repeat gets a failure code and the song's later blocks another. A last block
    // that comes first is refused, and block 0 then starts the song, which stays in progress.
    QTest::newRow("block lost") << false << QList<int>{0, 2, 3} << QList<int>{12, 16, 15} << false;
    QTest::newRow("block repeated") << false << QList<int>{0, 1, 1, 2, 3} << QList<int>{12, 12, 16, 15, 15}
                                    << false;
    // Block 0 arriving mid-song starts it again instead of failing.
    QTest::newRow("block 0 starts again")
        << false << QList<int>{0, 1, 0, 1, 2, 3} << QList<int>{12, 12, 12, 12, 12, 13} << false;
    QTest::newRow("last block first") << false << QList<int>{3, 0} << QList<int>{15, 12} << true;
    // A long song list comes in blocks too, put together the same way.
    QTest::newRow("list in turn") << true << QList<int>{0, 1, 2, 3} << QList<int>{17, 17, 17, 11} << false;
    QTest::newRow("list block lost") << true << QList<int>{0, 2, 3} << QList<int>{17, 16, 15} << false;
    QTest::newRow("list block repeated")
        << true << QList<int>{0, 1, 1, 2} << QList<int>{17, 17, 16, 15} << false;
    QTest::newRow("list starts again")
        << true << QList<int>{0, 1, 0, 1, 2, 3} << QList<int>{17, 17, 17, 17, 17, 11} << false;
}

void TestProtocol::songDataBlockSequence()
{
    QFETCH(bool, list);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, results);
    QFETCH(bool, inProgress);

    // 400 bytes at 100 per block give the four blocks that order indexes; the list variant asks
    // for no song number.
    const QByteArray song = ramp(400);
    const QByteArrayList blocks = songDumps(list ? kSongListAddress : songDataAddress(0), song, 100);
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    analyzer.setRequestedSongNumber(list ? ModelMidiDataAnalyzer::kNoSong : 0);
    QList<int> seen;
    for (const int index : order)
        seen << analyse(analyzer, blocks[index]);
    QCOMPARE(seen, results);
    QCOMPARE(analyzer.songDataInProgress(), inProgress);
    if (results.last() == kAnalysisSongData)
        QCOMPARE(analyzer.songData(), song);
    if (results.last() == kAnalysisSongList)
        QCOMPARE(analyzer.songListData(), song);
}

void TestProtocol::resetKeepsBuffers()
{
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    const QByteArrayList messages = performanceMessages(1);
    // A header starts a performance, and a block size of 1 splits "xy" so the first block, holding
    // "x", starts song 5.
    analyse(analyzer, messages[0]);
    analyzer.setRequestedSongNumber(5);
    analyse(analyzer, songDumps(songDataAddress(5), "xy", 1).first());
    QVERIFY(analyzer.performanceInProgress());
    QVERIFY(analyzer.songDataInProgress());

    // reset ends both transfers and the song request but keeps what was gathered: the header text
    // and the first song byte.
    analyzer.reset();
    QVERIFY(!analyzer.performanceInProgress());
    QVERIFY(!analyzer.songDataInProgress());
    QCOMPARE(analyzer.requestedSongNumber(), ModelMidiDataAnalyzer::kNoSong);
    QCOMPARE(analyzer.performanceText(), latin1(messages[0]));
    QCOMPARE(analyzer.songData(), QByteArray("x"));
    // The transfer is gone: its next block and its footer are passed by.
    QCOMPARE(analyse(analyzer, messages[1]), kAnalysisIgnored);
    QCOMPARE(analyse(analyzer, messages.last()), kAnalysisIgnored);
}

// --- Performance preparation ------------------------------------------------------------------------

void TestProtocol::prepareRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray header = bulkDump(kPerformanceHeaderAddress, {});
    const QByteArray footer = bulkDump(kPerformanceFooterAddress, {});
    const QByteArray block = bulkDump({0x30, 0x00, 0x00}, ramp(30));
    // Twelve bytes cannot hold even one bulk dump.
    QTest::newRow("12 bytes") << header.left(12);
    QTest::newRow("header alone") << header;
    QTest::newRow("header and footer cut") << header + footer.left(12);
    QTest::newRow("no footer") << header + block;
    QTest::newRow("no header") << block + footer;
    QTest::newRow("footer first") << footer + block + header;
    // A first message with one data byte, count 5, is refused as a header.
    QTest::newRow("first message byte count 5")
        << bulkDump(kPerformanceHeaderAddress, hex("00")) + block + footer;
    QByteArray bad = header + block + footer;
    bad[7] = char(kModelId + 1);
    QTest::newRow("other model") << bad;
    bad = header + block + footer;
    // Byte 2 set to the parameter change status makes the first message no bulk dump.
    bad[2] = char(kParameterChangeStatus);
    QTest::newRow("header a parameter change") << bad;
    bad = header + block + footer;
    bad[bad.size() - 1] = 0x00;
    QTest::newRow("footer without F7") << bad;
    bad = header + block + footer;
    // size - 3 is the last address byte of the footer, just before its checksum and F7.
    bad[bad.size() - 3] = char(0x85);
    QTest::newRow("footer address low not 7-bit") << bad;
    QTest::newRow("empty") << QByteArray();
}

void TestProtocol::prepareRefuses()
{
    QFETCH(QByteArray, bytes);
    // A refusal must leave every byte as it was, whichever check failed.
    const QByteArray before = bytes;
    QVERIFY(prepare(bytes, 0) != PerformanceBulkPreparation::kPrepared);
    QCOMPARE(bytes, before);

    // A target address that is not 7-bit is refused too.
    QByteArray good = performanceAround({});
    // 0x80 as the target's first byte is not 7-bit: the result is kBadTarget, and again the bytes
    // stay as they were.
    QCOMPARE(PerformanceBulkPreparation::prepare(reinterpret_cast<quint8 *>(good.data()), good.size(),
                                                 kModelId, 0, 0x80, 0x00),
             int(PerformanceBulkPreparation::kBadTarget));
    QCOMPARE(good, performanceAround({}));
}

void TestProtocol::prepareRetargets()
{
    // Header 0E 10 05 and footer 0F 10 05 are rewritten to the standard performance addresses; the
    // blocks inside come out as they went in.
    const QByteArrayList blocks = {nameBlock("Somewhere Else      "),
                                   bulkDump({0x40, 0x01, 0x02}, ramp(200))};
    QByteArray bytes = performanceAround(blocks, {0x0E, 0x10, 0x05}, {0x0F, 0x10, 0x05});
    QCOMPARE(prepare(bytes, 0x01030000), int(PerformanceBulkPreparation::kPrepared));
    QCOMPARE(bytes, performanceAround(blocks));

    // What goes out is a performance the instrument's own analysis accepts.
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    // The prepared bytes go through the parser and analyser as an answer from the instrument
    // would: header, two blocks, footer.
    ModelMidiParser parser;
    std::vector<MidiMessageRecord> records;
    parser.parse(bytesOf(bytes), bytes.size(), records);
    QList<int> results;
    for (const MidiMessageRecord &record : records)
        results << analyzer.analyse(record.bytes.data(), int(record.bytes.size()));
    QCOMPARE(results, (QList<int>{7, 9, 9, 8}));

    // A performance that kept an instrument's other device number goes out with the program's.
    QByteArray kept = performanceAround(blocks);
    QByteArray sent = kept;
    // Each message starts just after the previous F7 and its device byte is two bytes in; the loop
    // ends when the buffer's last byte, an F7, moves at to the end.
    for (int at = 0; at < kept.size(); at = kept.indexOf(char(0xF7), at) + 1)
        kept[at + 2] = 0x03;
    QCOMPARE(prepare(kept, 0x01030000), int(PerformanceBulkPreparation::kPrepared));
    QCOMPARE(kept, sent);
}

void TestProtocol::renumbering_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<quint32>("version");
    QTest::addColumn<QByteArray>("expected");

    // Renumbering turns 7000 into 7128; the check pins 7128's two bytes, 37 58, at offsets 80 and
    // 81.
    const QByteArray from7000 = valueBlock(1, 80, 7000);
    const QByteArray to7128 = valueBlock(1, 80, 7128);
    QCOMPARE(to7128.mid(80, 2), hex("3758"));
    // Versions below 1.3.0, 0 and any 1.2.x among them, renumber; 1.3.0 leaves values as they are.
    QTest::newRow("protocol 1.2.0") << from7000 << quint32(0x01020000) << to7128;
    QTest::newRow("protocol 1.2.255") << from7000 << quint32(0x0102FFFF) << to7128;
    QTest::newRow("protocol 0") << from7000 << quint32(0) << to7128;
    QTest::newRow("protocol 1.3.0") << from7000 << quint32(0x01030000) << from7000;
    // Offset 101 holds the last pair that is renumbered.
    QTest::newRow("last value pair") << valueBlock(15, 101, 9452) << quint32(0x01020000)
                                     << valueBlock(15, 101, 9691);
    // 12000 lies above the values renumbering changes, so it stays.
    QTest::newRow("12000 stays") << valueBlock(0, 83, 12000) << quint32(0x01020000)
                                 << valueBlock(0, 83, 12000);
    // A value starting at offset 81 is not read as a pair, so it stays.
    QTest::newRow("between the pairs")
        << valueBlock(0, 81, 7000) << quint32(0x01020000) << valueBlock(0, 81, 7000);
    // A 95-count block does not match the 96-count layout and is left alone.
    QTest::newRow("byte count 95") << valueBlock(0, 80, 7000, 95) << quint32(0x01020000)
                                   << valueBlock(0, 80, 7000, 95);
    // The same data under 31 70 00, outside 31 6x 00, is untouched even at version 0.
    const QByteArray elsewhere = bulkDump({0x31, 0x70, 0x00}, valueBlock(0, 80, 7000).mid(11, 92));
    QTest::newRow("not a 31 6x 00 block") << elsewhere << quint32(0) << elsewhere;
    // Renumbered after taking the program's device number, as any other block.
    QByteArray device = valueBlock(0, 80, 7000);
    device[2] = 0x03;
    QTest::newRow("device number 3") << device << quint32(0) << valueBlock(0, 80, 7128);
}

void TestProtocol::renumbering()
{
    QFETCH(QByteArray, block);
    QFETCH(quint32, version);
    QFETCH(QByteArray, expected);

    // A second value block at 31 62 00 holding 100 checks that neighbouring blocks survive; the
    // expectation keeps its value as it is.
    QByteArray bytes = performanceAround({block, valueBlock(2, 80, 100)});
    QCOMPARE(prepare(bytes, version), int(PerformanceBulkPreparation::kPrepared));
    QCOMPARE(bytes, performanceAround({expected, valueBlock(2, 80, 100)}));
}

void TestProtocol::renumberedValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("renumbered");
    // Pairs of a value and what renumbering makes of it, at the edges of the steps: 6291 is the
    // last low value kept and 6292 the first moved, 10000 the last moved and 10001 the first kept;
    // 16383, the largest 14-bit value, stays.
    const int table[][2] = {{0, 0},       {6291, 6291}, {6292, 6340},   {6797, 6845},   {6798, 6852},
                            {6979, 7033}, {6980, 7108}, {7348, 7476},   {7349, 7494},   {7887, 8036},
                            {8105, 8310}, {8317, 8546}, {8558, 8789},   {8645, 8881},   {8887, 9125},
                            {9451, 9689}, {9452, 9691}, {10000, 10239}, {10001, 10001}, {16383, 16383}};
    for (const auto &row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

void TestProtocol::renumberedValues()
{
    QFETCH(int, value);
    QFETCH(int, renumbered);
    QCOMPARE(PerformanceBulkPreparation::renumberedValue(value), renumbered);
}

void TestProtocol::renumberingNeverTouchesChecksumOrEnd_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("renumbered");
    // A 31 6x 00 block cut short, holding 7000 at 80/81 as far as it reaches: the pair must not
    // take in its checksum or its closing F7.
    QTest::newRow("pair over checksum") << 83 << false;
    QTest::newRow("pair over checksum and F7") << 82 << false;
    QTest::newRow("pair just inside the data") << 84 << true;
}

void TestProtocol::renumberingNeverTouchesChecksumOrEnd()
{
    QFETCH(int, length);
    QFETCH(bool, renumbered);
    const QByteArray cut = valueBlock(0, 80, 7000).left(length - 2) + char(0x11) + char(0xF7);
    QByteArray bytes = performanceAround({cut});
    QCOMPARE(prepare(bytes, 0), int(PerformanceBulkPreparation::kPrepared));

    QByteArray expected = cut;
    // When renumbered, only the pair's two bytes are expected to change, to 37 58.
    if (renumbered) {
        expected[80] = char(7128 >> 7);
        expected[81] = char(7128 & 0x7F);
    }
    QCOMPARE(bytes, performanceAround({expected}));
}

void TestProtocol::sendablePerformance_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sendable");
    const QByteArrayList messages = performanceMessages(3);
    const QByteArray whole = messages.join();
    QTest::newRow("as the instrument sent it") << whole << true;
    QTest::newRow("nothing") << QByteArray() << false;

    QByteArray cut = whole;
    // The offset lands 20 bytes into the first data block, which then ends one byte early and no
    // longer fits its own byte count.
    cut.remove(messages[0].size() + messages[1].size() + 20, 1);
    QTest::newRow("a byte missing inside a block") << cut << false;

    QByteArrayList withStray = messages;
    // A lone 90 between two blocks belongs to no bulk dump.
    withStray.insert(2, hex("90"));
    QTest::newRow("a stray status byte between blocks") << withStray.join() << false;

    QByteArrayList badSum = messages;
    // Adding one to the checksum while keeping it 7-bit makes it wrong without breaking the 7-bit
    // rule.
    badSum[2][badSum[2].size() - 2] = char((badSum[2][badSum[2].size() - 2] + 1) & 0x7F);
    QTest::newRow("a wrong checksum") << badSum.join() << false;

    QByteArrayList highSum = messages;
    highSum[2][highSum[2].size() - 2] = char(highSum[2][highSum[2].size() - 2] | 0x80);
    QTest::newRow("a checksum with its top bit set") << highSum.join() << false;

    QByteArrayList outside = messages;
    // Address 10 00 00 is a valid dump but no performance block.
    outside[2] = bulkDump({0x10, 0x00, 0x00}, ramp(20));
    QTest::newRow("a block outside the performance") << outside.join() << false;

    QTest::newRow("no footer") << QByteArrayList(messages.mid(0, messages.size() - 1)).join() << false;
    QTest::newRow("no header") << QByteArrayList(messages.mid(1)).join() << false;
    // Nothing may follow the footer.
    QTest::newRow("more after the footer") << whole + messages[1] << false;

    // Full-size blocks are added while the whole, the 13-byte footer included, stays within
    // kMaxPerformanceBytes; all share address 31 00 00, and the result still counts as sendable.
    QByteArrayList large{bulkDump(kPerformanceHeaderAddress, {})};
    const QByteArray block = bulkDump({0x31, 0x00, 0x00}, ramp(InstrumentMessages::kMaxBulkData));
    const int footerSize = 13;
    while (large.join().size() + block.size() + footerSize <= kMaxPerformanceBytes)
        large << block;
    large << bulkDump(kPerformanceFooterAddress, {});
    QTest::newRow("largest of blocks, within the bound") << large.join() << true;
    // One more block pushes the same performance past the bound.
    large.insert(1, block);
    QTest::newRow("past the bound") << large.join() << false;
}

void TestProtocol::sendablePerformance()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sendable);
    QCOMPARE(ModelMidiDataAnalyzer::isSendablePerformance(bytesOf(bytes), bytes.size()), sendable);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
