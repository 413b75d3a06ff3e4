/*
 * Qt test suite for the code that turns a song block into a Standard MIDI File. It covers each
 * layer from the bottom up: MemFile reads and seeks, variable-length quantities, single events
 * written through File, and File's byte order and failure results. It then checks Track parsing a
 * payload into timed events with generated Note Offs, Song loading a chunked block and giving
 * tracks channels, and whole conversions. Those conversions are read back with an independent
 * reader from SongFixtures, which also supplies SongBlock, namedTrack, lines and the two-track
 * song. The helpers listing and chunkLayout render tracks and files as strings so QCOMPARE can
 * show the difference. The conversion tests share the temporary folder m_dir, which initTestCase
 * checks first.
 */
#include "tests/support/SongFixtures.h"

#include "songsmf/ControlChangeSmfEvent.h"
#include "songsmf/File.h"
#include "songsmf/MemFile.h"
#include "songsmf/MetaSmfEvent.h"
#include "songsmf/NoteOffSmfEvent.h"
#include "songsmf/NoteOnSmfEvent.h"
#include "songsmf/ProgramChangeSmfEvent.h"
#include "songsmf/Song.h"
#include "songsmf/SongSmfConverter.h"
#include "songsmf/SystemExclusiveSmfEvent.h"
#include "songsmf/Track.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>

using namespace SongSmfConverter;

// Lets QTest data columns hold shared_ptr<SmfEvent>, so eventOutput_data can carry ready-made
// events in its rows.
Q_DECLARE_METATYPE(std::shared_ptr<SongSmfConverter::SmfEvent>)

namespace {

QByteArray hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so the spaces used to group events in the
    // tables below add no bytes.
    return QByteArray::fromHex(text);
}

// A track's events as "tick:bytes", each written for channel 0.
QString listing(const Track &track)
{
    // A null event list means the payload failed to parse; "none" keeps that apart from a track
    // that parsed.
    if (!track.events())
        return QStringLiteral("none");
    QStringList parts;
    for (const Track::Entry &entry : *track.events()) {
        QByteArray bytes;
        // Each event gets its own buffer, so one event that fails to write shows as "unwritable"
        // without disturbing the bytes of the others.
        File file;
        file.openBuffer(&bytes);
        // Writing for channel 0 leaves the low nibble of every channel status at 0, so a payload
        // kind such as 0x91 lists as a plain 90 Note On.
        const bool written = entry.event->write(0, file) == 0;
        file.close();
        parts << QStringLiteral("%1:%2")
                     .arg(entry.tick)
                     .arg(written ? QString::fromLatin1(bytes.toHex()) : QStringLiteral("unwritable"));
    }
    return parts.join(QLatin1Char(' '));
}

// The chunks of a file as "tag:length", checking that each length covers its body exactly.
QStringList chunkLayout(const QByteArray &file)
{
    QStringList chunks;
    int offset = 0;
    // Stops once fewer than 8 bytes remain for a 4-byte tag plus a 4-byte length.
    while (offset + 8 <= file.size()) {
        // Chunk lengths are big-endian, as the file header below shows.
        const quint32 length = qFromBigEndian<quint32>(file.constData() + offset + 4);
        chunks << QStringLiteral("%1:%2").arg(QString::fromLatin1(file.mid(offset, 4))).arg(length);
        // Skips the head and the body the length claims; for MThd:6 then MTrk:12 the offsets run
        // 0, 14, 34.
        offset += 8 + int(length);
    }
    // A body that overruns the file, or stray bytes shorter than a head, leave offset off the file
    // size, reported as the (possibly negative) difference.
    if (offset != file.size())
        chunks << QStringLiteral("trailing %1").arg(file.size() - offset);
    return chunks;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An output file that cannot be opened reads as empty, which then fails the comparison rather
    // than the test harness.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest runs the private slots in declaration order, with initTestCase before all the others.
class TestSmfConverter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void memFileReads();
    void memFileSeeks_data();
    void memFileSeeks();

    void variableLength_data();
    void variableLength();
    void eventOutput_data();
    void eventOutput();
    void fileByteOrderAndFailures();

    void trackEvents_data();
    void trackEvents();
    void noteOffOrderOfManyNotes();
    void trackName();

    void songLoad_data();
    void songLoad();
    void channelsByTrackName();
    void songNameReplacesFirstTrackName();

    void workedTrackInFile();
    void headerAndChunkLengths();
    void allEventKindsReadBack();
    void conversionFailures_data();
    void conversionFailures();
    void manyTracks();

private:
    // Temporary folder for converted files; each test writes under its own name inside it.
    QTemporaryDir m_dir;
};

void TestSmfConverter::initTestCase()
{
    // If initTestCase fails, QTest runs none of the other test functions, so a missing folder
    // stops the run here.
    QVERIFY(m_dir.isValid());
}

void TestSmfConverter::memFileReads()
{
    const QByteArray block = hex("0102030405060708090a");
    // The third argument picks the byte order of multi-byte elements: 0 reads them big-endian, 1
    // little-endian (see little below).
    MemFile in(block.constData(), quint64(block.size()), 0);

    quint8 byte = 0;
    // read takes an element size and a count and returns how many whole elements it copied, not
    // bytes.
    QCOMPARE(in.read(&byte, 1, 1), quint64(1));
    QCOMPARE(byte, quint8(0x01));
    quint16 words[2];
    QCOMPARE(in.read(words, 2, 2), quint64(2));
    QCOMPARE(words[0], quint16(0x0203)); // big-endian in the block
    QCOMPARE(words[1], quint16(0x0405));
    quint32 longs[2] = {0, 0};
    // Five bytes remain: one whole 32-bit element fits, the rest is left.
    QCOMPARE(in.read(longs, 4, 2), quint64(1));
    QCOMPARE(longs[0], quint32(0x06070809));
    QCOMPARE(in.position(), quint64(9));
    // An element size of 0 reads nothing and leaves the position alone.
    QCOMPARE(in.read(longs, 0, 5), quint64(0)); // zero bytes: nothing changes
    // One byte left is less than a 4-byte element, so nothing is read and the position stays at 9.
    QCOMPARE(in.read(longs, 4, 1), quint64(0));
    QCOMPARE(in.position(), quint64(9));

    MemFile little(block.constData(), quint64(block.size()), 1);
    quint16 word = 0;
    little.read(&word, 2, 1);
    // With byte order 1 the first two bytes 01 02 become 0x0201.
    QCOMPARE(word, quint16(0x0201));

    // Counts that overflow when multiplied still read only what is there.
    MemFile huge(block.constData(), quint64(block.size()), 0);
    char sink[16];
    // The 16-byte sink holds all ten bytes, which read as ten single-byte elements and leave the
    // file at its end.
    QCOMPARE(huge.read(sink, 1, ~quint64(0)), quint64(block.size()));
    QVERIFY(huge.atEnd());
}

void TestSmfConverter::memFileSeeks_data()
{
    // Origin 0 counts from the start, 1 from the current position; any other origin fails.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("position");

    QTest::newRow("to the end") << 0 << 10 << 0 << 0 << 10;
    // The end itself (10) is a valid position but 11 is not; a failed seek returns -1 and leaves
    // the position where it was.
    QTest::newRow("beyond the end") << 0 << 11 << 0 << -1 << 0;
    // From 4, an offset of -5 would land at -1, so the seek fails and the position stays at 4.
    QTest::newRow("before the start") << 4 << -5 << 1 << -1 << 4;
    QTest::newRow("back to the start") << 4 << -4 << 1 << 0 << 0;
    QTest::newRow("forward") << 4 << 3 << 1 << 0 << 7;
    // INT_MAX from position 4 lies far past the 10-byte block and is refused like any other
    // overrun.
    QTest::newRow("huge forward") << 4 << INT_MAX << 1 << -1 << 4;
    QTest::newRow("unknown origin") << 4 << 0 << 2 << -1 << 4;
}

void TestSmfConverter::memFileSeeks()
{
    QFETCH(int, start);
    QFETCH(int, offset);
    QFETCH(int, origin);
    QFETCH(int, result);
    QFETCH(int, position);

    const QByteArray block(10, 'x');
    MemFile in(block.constData(), quint64(block.size()), 0);
    // Every row first moves to its start position from the beginning, which must succeed.
    QCOMPARE(in.seek(start, 0), 0);
    QCOMPARE(in.seek(offset, origin), result);
    QCOMPARE(in.position(), quint64(position));
    // atEnd is true exactly when the position equals the block size.
    QCOMPARE(in.atEnd(), position == 10);
}

void TestSmfConverter::variableLength_data()
{
    // Values are split into 7-bit groups, most significant first, with the top bit set on every
    // byte but the last.
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("0") << 0u << hex("00");
    QTest::newRow("127") << 127u << hex("7f");
    // 128 is groups 1 and 0, so 0x81 then 0x00.
    QTest::newRow("128") << 128u << hex("8100");
    QTest::newRow("0x3fff") << 0x3FFFu << hex("ff7f");
    QTest::newRow("0x4000") << 0x4000u << hex("818000");
    QTest::newRow("0x0fffffff") << 0x0FFFFFFFu << hex("ffffff7f");
    // 32 bits need five groups; the top one holds only 0xf, giving 8f ff ff ff 7f.
    QTest::newRow("0xffffffff") << 0xFFFFFFFFu << hex("8fffffff7f");
}

void TestSmfConverter::variableLength()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, bytes);

    QByteArray out;
    File file;
    QVERIFY(file.openBuffer(&out));
    // writeVariableLength returns 0 on success.
    QCOMPARE(file.writeVariableLength(value), 0);
    QVERIFY(file.close());
    QCOMPARE(out.toHex(), bytes.toHex());

    // And the reader takes them back.
    MemFile in(out.constData(), quint64(out.size()), 0);
    quint32 read = 0;
    // The reader returns a bool for success and stores the decoded value through the pointer.
    QVERIFY(in.readVariableLength(&read));
    QCOMPARE(read, value);
}

void TestSmfConverter::eventOutput_data()
{
    QTest::addColumn<std::shared_ptr<SmfEvent>>("event");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("bytes");

    // A sysex event holds its data including the closing f7; it is written as f0, a
    // variable-length byte count, then the data.
    auto sysex = [](const char *data) { return std::make_shared<SystemExclusiveSmfEvent>(hex(data)); };
    QTest::newRow("note on, channel 9")
        << std::shared_ptr<SmfEvent>(std::make_shared<NoteOnSmfEvent>(0x3C, 0x64)) << 9 << 0 << hex("993c64");
    QTest::newRow("program change, channel 15")
        << std::shared_ptr<SmfEvent>(std::make_shared<ProgramChangeSmfEvent>(5)) << 15 << 0 << hex("cf05");
    // The channel does not appear in system exclusive output; the length 02 counts 7e and f7.
    QTest::newRow("system exclusive")
        << std::shared_ptr<SmfEvent>(sysex("7ef7")) << 3 << 0 << hex("f0027ef7");
    // A meta event without data is written as ff, its type and a zero length.
    QTest::newRow("meta without data")
        << std::shared_ptr<SmfEvent>(std::make_shared<MetaSmfEvent>(MetaSmfEvent::kEndOfTrack)) << 0 << 0
        << hex("ff2f00");
    // Rows with result 2 are rejected and must write nothing: channels above 15, data or type
    // bytes above 0x7f, and sysex that is empty, lacks the closing f7, or has a byte of 0x80 or
    // more inside.
    QTest::newRow("channel 16") << std::shared_ptr<SmfEvent>(std::make_shared<NoteOnSmfEvent>(1, 2)) << 16
                                << 2 << QByteArray();
    QTest::newRow("key 0x80") << std::shared_ptr<SmfEvent>(std::make_shared<NoteOnSmfEvent>(0x80, 2)) << 0
                              << 2 << QByteArray();
    QTest::newRow("value 0x80") << std::shared_ptr<SmfEvent>(std::make_shared<ControlChangeSmfEvent>(7, 0x80))
                                << 0 << 2 << QByteArray();
    QTest::newRow("program 0x80") << std::shared_ptr<SmfEvent>(std::make_shared<ProgramChangeSmfEvent>(0x80))
                                  << 0 << 2 << QByteArray();
    QTest::newRow("meta type 0x80") << std::shared_ptr<SmfEvent>(std::make_shared<MetaSmfEvent>(0x80)) << 0
                                    << 2 << QByteArray();
    QTest::newRow("empty sysex") << std::shared_ptr<SmfEvent>(sysex("")) << 0 << 2 << QByteArray();
    QTest::newRow("sysex without f7") << std::shared_ptr<SmfEvent>(sysex("7e7f")) << 0 << 2 << QByteArray();
    QTest::newRow("sysex with a status byte inside")
        << std::shared_ptr<SmfEvent>(sysex("7e90f7")) << 0 << 2 << QByteArray();
}

void TestSmfConverter::eventOutput()
{
    QFETCH(std::shared_ptr<SmfEvent>, event);
    QFETCH(int, channel);
    QFETCH(int, result);
    QFETCH(QByteArray, bytes);

    QByteArray out;
    File file;
    QVERIFY(file.openBuffer(&out));
    QCOMPARE(event->write(quint8(channel), file), result);
    QVERIFY(file.close());
    // Comparing the whole buffer after close also shows that a rejected event wrote no partial
    // bytes.
    QCOMPARE(out.toHex(), bytes.toHex()); // nothing at all for an event that can't be written
}

void TestSmfConverter::fileByteOrderAndFailures()
{
    QByteArray out;
    // File(1) writes multi-byte values low byte first; the default constructor writes them high
    // byte first, as the header test later shows.
    File little(1);
    QVERIFY(little.openBuffer(&out));
    QCOMPARE(little.writeUInt16(0x0102), 1);
    QCOMPARE(little.writeUInt32(0x03040506), 1);
    QVERIFY(little.close());
    // 0x0102 comes out 02 01 and 0x03040506 comes out 06 05 04 03.
    QCOMPARE(out.toHex(), QByteArray("020106050403"));

    File unopened;
    // On a File that was never opened, writeByte gives 0 while writeVariableLength and writeHeader
    // give 1, and close reports false.
    QCOMPARE(unopened.writeByte(1), 0);
    QCOMPARE(unopened.writeVariableLength(300), 1);
    QCOMPARE(unopened.writeHeader(1, 480), 1);
    QVERIFY(!unopened.close());

    File file;
    // openBuffer starts from an empty buffer: the six bytes written above are gone from out, as
    // the final comparison shows.
    QVERIFY(file.openBuffer(&out));
    QCOMPARE(file.endTrack(3), 1); // no track body can start before offset 4
    qint64 start = 0;
    // beginTrack writes the MTrk tag and a four-byte length to be filled later, and reports where
    // the body starts, here 8.
    QCOMPARE(file.beginTrack(&start), 0);
    QCOMPARE(start, qint64(8));
    QCOMPARE(file.endTrack(start + 1), 1); // ends before it starts
    // endTrack fills in the length from the given body start; with nothing written after the head
    // the length is 0.
    QCOMPARE(file.endTrack(start), 0);
    QVERIFY(file.close());
    QCOMPARE(out.toHex(), QByteArray("4d54726b00000000"));

    // A device that takes nothing: the failure shows by the end at the latest.
    File full;
    // /dev/full opens but refuses every write; on systems without it this part is skipped.
    if (full.open(QStringLiteral("/dev/full"))) {
        // Many writes make sure the data must leave any buffer, so close cannot hide the failure.
        for (int i = 0; i < 100000; ++i)
            full.writeByte(0);
        QVERIFY(!full.close());
    }
}

void TestSmfConverter::trackEvents_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("events");

    // Each payload is a series of variable-length deltas, each followed by one event; the expected
    // text is what listing prints, or "none" when parsing fails.
    auto row = [](const char *name, const char *payload, const char *events) {
        QTest::newRow(name) << hex(payload) << QString::fromLatin1(events);
    };
    // 0x91 is a note with key, velocity, release velocity and a variable-length gate: key 3c on at
    // 0, gate 0x60 = 96 puts 803c40 at 96; the control change 30 b00764 lands at 0x30 = 48.
    row("worked track", "00ff030141 00913c644060 30b00764",
        "0:ff030141 0:903c64 48:b00764 96:803c40 96:ff2f00");
    // With a gate of 0 the Note Off shares the Note On's tick and is placed before it.
    row("gate 0: off before on", "00913c644000", "0:803c40 0:903c64 0:ff2f00");
    row("same key again: off before the next on", "00913c644010 10913c644010",
        "0:903c64 16:803c40 16:903c64 32:803c40 32:ff2f00");
    row("offs of one tick keep the order of their notes", "00913c644010 0091406441 10",
        "0:903c64 0:904064 16:803c40 16:804041 16:ff2f00");
    row("offs sorted by their own ticks", "00913c644014 009140644a0a",
        "0:903c64 0:904064 10:80404a 20:803c40 20:ff2f00");
    // The gates 848000, 8200, 01 and 8200 decode to 65536, 256, 1 and 256, so the offs fall at 1,
    // 256, 256 and 65536, the two at 256 in note order.
    row("offs sorted across bytes, equal ticks in order",
        "00913c6440848000 00913d64408200 00913e644001 00913f64408200",
        "0:903c64 0:903d64 0:903e64 0:903f64 1:803e40 256:803d40 256:803f40 65536:803c40 65536:ff2f00");
    // Gate 8300 is 3 << 7 = 384, so the Note Off follows the program change at 16.
    row("long gate", "00913c6440 8300 10c001", "0:903c64 16:c001 384:803c40 384:ff2f00");
    // An End of Track in the payload is dropped, but its delta still moves time on: 0x10 + 0x10
    // puts c005 at 32.
    row("end of track dropped, its delta counts", "00ff2f00 10ff2f00 10c005", "32:c005 32:ff2f00");
    // The closing End of Track takes the tick of the last kept event, so a trailing delta alone
    // adds nothing.
    row("only an end of track", "10ff2f00", "0:ff2f00");
    // 0xb1 expands into NRPN controllers 62 and 63; ff ff stands for no data entry, so no 06 or 26
    // follows.
    row("nrpn without data entry", "00b10102ffff", "0:b06201 0:b06302 0:ff2f00");
    // 0xb2 expands into RPN controllers 64 and 65 followed by data entry LSB (26) and MSB (06), in
    // that order.
    row("rpn with data entry", "00b200000c40", "0:b06400 0:b06500 0:b0260c 0:b00640 0:ff2f00");
    // 0xc1 becomes bank select MSB (00) and LSB (20) followed by the program change.
    row("bank and program", "00c1050102", "0:b00001 0:b02002 0:c005 0:ff2f00");
    row("other kinds", "00a03c20 00b30a40 00b40b41 00d040 00e00040 00f0037e01f7 00ff510307a120",
        "0:a03c20 0:b00a40 0:b00b41 0:d040 0:e00040 0:f0037e01f7 0:ff510307a120 0:ff2f00");
    // The parser accepts a sysex without f7; only writing it fails.
    row("sysex without f7 is kept", "00f0027e01", "0:unwritable 0:ff2f00");
    // Leading 0x80 groups add nothing: five of them, then 81 00, still decode to 128.
    row("leading zero groups", "808080808081 00c001", "128:c001 128:ff2f00");
    // Groups above 32 bits are shifted out, leaving 0xffffffff.
    row("bits above 32 shifted out", "8fffffffff7f c001", "4294967295:c001 4294967295:ff2f00");
    // Ticks are 32-bit and wrap: 0xffffffff plus 2 is 1.
    row("ticks wrap around", "8fffffff7f c001 02c002", "4294967295:c001 1:c002 1:ff2f00");
    // A delta of 0xfffffff0 plus a gate of 0x20 wraps the Note Off to 16, which then sorts before
    // its own Note On.
    row("gate wraps around", "8fffffff70 913c644020", "16:803c40 4294967280:903c64 4294967280:ff2f00");

    row("empty", "", "none");
    row("only a delta", "00", "none");
    // 0x90 is not a kind the track reader knows, so the whole track fails.
    row("unknown kind", "00903c64", "none");
    row("ends inside a note", "00913c64", "none");
    // The gate's bytes all have the top bit set and the payload ends before the last group.
    row("gate never ends", "00913c6440ffffffffff", "none");
    // A delta with no event after it makes the track fail.
    row("ends after a delta", "00c00100", "none");
    // A sysex or meta length that runs past the payload fails, including lengths near 4 GB that
    // would overflow an offset.
    row("sysex longer than the track", "00f0057ef7", "none");
    row("sysex length of 4 GB", "00f08fffffff7f7ef7", "none");
    row("meta longer than the track", "00ff037f41", "none");
    row("meta length of 4 GB", "00ff038fffffff7f41", "none");
}

void TestSmfConverter::trackEvents()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, events);

    // Track parses the payload in its constructor; listing reads the result through events().
    const Track track(payload.constData(), quint64(payload.size()));
    QCOMPARE(listing(track), events);
}

void TestSmfConverter::noteOffOrderOfManyNotes()
{
    // Thousands of overlapping notes with gates of one to three bytes: every Note Off lands at
    // its note's tick plus gate, before the other events of that tick, and Note Offs of one
    // tick keep the order of their notes.
    struct Note
    {
        quint32 offTick;
        quint8 key;
    };
    QByteArray payload;
    QList<Note> notes;
    quint32 seed = 7, tick = 0;
    // Linear congruential generator with a fixed seed, so every run builds the same 5000 notes.
    auto next = [&seed](quint32 range) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % range; };
    // Encodes a value the same way as writeVariableLength: the last group first in the loop,
    // prepended, with the top bit set on all but the final byte.
    auto vlq = [&payload](quint32 value) {
        QByteArray groups;
        do {
            groups.prepend(char((value & 0x7F) | (groups.isEmpty() ? 0 : 0x80)));
            value >>= 7;
        } while (value);
        payload += groups;
    };
    for (int i = 0; i < 5000; ++i) {
        const quint32 delta = next(4) == 0 ? 0 : next(200);
        // One gate in three reaches up to 100000, needing three bytes; the rest need one or two.
        const quint32 gate = next(3) == 0 ? next(100000) : next(300);
        const quint8 key = quint8(i % 128);
        tick += delta;
        vlq(delta);
        payload += char(0x91);
        payload += char(key);
        payload += char(0x40);
        payload += char(0x00);
        vlq(gate);
        // Ticks stay far below 2^32 here, so offTick needs no wrap-around.
        notes.append({tick + gate, key});
    }
    const Track track(payload.constData(), quint64(payload.size()));
    QVERIFY(track.events());
    const Track::EventList &events = *track.events();
    // One Note On and one Note Off per note, plus the closing End of Track.
    QCOMPARE(int(events.size()), 2 * notes.size() + 1);

    int nextOff = 0;
    QList<Note> sortedOffs = notes;
    // stable_sort keeps notes with equal off ticks in their input order, which is the order the
    // track must keep.
    std::stable_sort(sortedOffs.begin(), sortedOffs.end(),
                     [](const Note &a, const Note &b) { return a.offTick < b.offTick; });
    for (size_t i = 0; i < events.size(); ++i) {
        const Track::Entry &entry = events[i];
        if (i > 0)
            QVERIFY(events[i - 1].tick <= entry.tick);
        // A kind of 0x80 marks a Note Off, which makes the static_cast below valid.
        if (entry.event->kind() == 0x80) {
            const auto *off = static_cast<const NoteOffSmfEvent *>(entry.event);
            QCOMPARE(entry.tick, sortedOffs.at(nextOff).offTick);
            QCOMPARE(off->key(), sortedOffs.at(nextOff).key);
            ++nextOff;
            // An off that shares its tick with the entry before it must follow another off, so
            // offs come ahead of all other events at that tick.
            if (i > 0 && events[i - 1].tick == entry.tick)
                QCOMPARE(events[i - 1].event->kind(), quint8(0x80));
        }
    }
    QCOMPARE(nextOff, notes.size());
}

void TestSmfConverter::trackName()
{
    const QByteArray payload = hex("00c001 00ff0302aabb 00ff0301cc");
    Track track(payload.constData(), quint64(payload.size()));
    QByteArray name;
    // trackName returns 0 and copies the data of the first Track Name meta event (ff 03); the
    // later cc one is not read.
    QCOMPARE(track.trackName(&name), 0);
    QCOMPARE(name.toHex(), QByteArray("aabb"));
    track.setTrackName("xyz");
    QCOMPARE(track.trackName(&name), 0);
    QCOMPARE(name, QByteArray("xyz"));
    // Only the first name changes, in place: 78797a replaces aabb and keeps its position among the
    // events.
    QCOMPARE(listing(track), QStringLiteral("0:c001 0:ff030378797a 0:ff0301cc 0:ff2f00"));

    const QByteArray unnamed = hex("00c001");
    Track plain(unnamed.constData(), quint64(unnamed.size()));
    // With no Track Name event trackName returns -1, and setTrackName adds none, as the listing
    // shows.
    QCOMPARE(plain.trackName(&name), -1);
    plain.setTrackName("xyz");
    QCOMPARE(listing(plain), QStringLiteral("0:c001 0:ff2f00"));

    // A track built from no bytes has no events, gives -1 for its name and 2 when asked to write.
    Track broken(nullptr, 0);
    QCOMPARE(broken.trackName(&name), -1);
    QByteArray out;
    File file;
    file.openBuffer(&out);
    QCOMPARE(broken.write(file), 2);
}

void TestSmfConverter::songLoad_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("result");

    const QByteArray track = namedTrack("T0", hex("00c001"));
    auto complete = [&track]() {
        // A loadable block: a phrase header with division 480 and name S, 17 track attributes (one
        // named T0, 16 unnamed) and one track.
        return SongBlock().phraseHeader(480, "S").namedAttribute(0, "T0").unnamedAttributes(16).track(track);
    };

    // Result 0 is success, 2 a structural failure, and 1 a chunk whose content is too short.
    QTest::newRow("complete") << complete().bytes() << 0;
    QTest::newRow("NTrk reads like CTrk")
        << SongBlock().phraseHeader(480, "S").unnamedAttributes(17).track(track, "NTrk").bytes() << 0;
    QTest::newRow("empty block") << QByteArray() << 2;
    QTest::newRow("ends inside a chunk head") << complete().raw("PHh").bytes() << 2;
    QTest::newRow("ends inside a length") << complete().raw(hex("5848585800")).bytes() << 2;
    QTest::newRow("length past the end") << complete().chunkHead("XXXX", 5).raw("abcd").bytes() << 2;
    // Lengths with the top bit set, and the largest 32-bit length, are refused rather than
    // skipped.
    QTest::newRow("length with the top bit set")
        << complete().chunkHead("CTrk", 0x80000004).raw("abcd").bytes() << 2;
    QTest::newRow("largest length") << complete().chunkHead("PHRa", 0xFFFFFFFF).bytes() << 2;
    // Chunks with unknown tags are skipped, even empty ones and one after the last track.
    QTest::newRow("other chunks skipped") << SongBlock()
                                                 .chunk("JUNK", "abc")
                                                 .phraseHeader(480, "S")
                                                 .trackAttribute(0)
                                                 .chunk("JUNK", "")
                                                 .phraseAttribute("T0")
                                                 .unnamedAttributes(16)
                                                 .track(track)
                                                 .chunk("ZZZZ", hex("ffffffff"))
                                                 .bytes()
                                          << 0;
    // Only 16 track attributes are one too few.
    QTest::newRow("16 track attributes") << SongBlock()
                                                .phraseHeader(480, "S")
                                                .namedAttribute(0, "T0")
                                                .unnamedAttributes(15)
                                                .track(track)
                                                .bytes()
                                         << 2;
    // A phrase attribute before any track attribute makes the load fail.
    QTest::newRow("phrase attribute first")
        << SongBlock().phraseAttribute("T0").phraseHeader(480, "S").unnamedAttributes(17).track(track).bytes()
        << 2;
    QTest::newRow("no track") << SongBlock().phraseHeader(480, "S").unnamedAttributes(17).bytes() << 2;
    QTest::newRow("no phrase header") << SongBlock().unnamedAttributes(17).track(track).bytes() << 2;
    QTest::newRow("malformed track") << complete().track(hex("00903c64")).bytes() << 2;
    QTest::newRow("empty track") << complete().track(QByteArray()).bytes() << 2;
    // Only the first phrase header is read, so a short second one changes nothing.
    QTest::newRow("second phrase header ignored, even when short")
        << complete().chunk("PHhd", hex("0001000201")).bytes() << 0;
    // A phrase header of five bytes is too short when it is the first one.
    QTest::newRow("first phrase header too short")
        << SongBlock().chunk("PHhd", hex("0001000201")).unnamedAttributes(17).track(track).bytes() << 1;
    QTest::newRow("track attribute too short") << complete().chunk("TRKa", hex("000000")).bytes() << 1;
    QTest::newRow("phrase attribute too short")
        << SongBlock().trackAttribute(0).chunk("PHRa", hex("000000")).bytes() << 1;
    // A phrase attribute whose skip or name length points past its chunk is too short, including a
    // name length of 0xffffffff.
    QTest::newRow("phrase attribute skips too far")
        << SongBlock().trackAttribute(0).chunk("PHRa", hex("ffffffff 00000000")).bytes() << 1;
    QTest::newRow("phrase attribute name of 4 GB")
        << SongBlock().trackAttribute(0).chunk("PHRa", hex("00000000 ffffffff 5430")).bytes() << 1;
    // A second phrase attribute after a complete one is ignored even when it holds one byte.
    QTest::newRow("second phrase attribute ignored, even when short") << SongBlock()
                                                                             .phraseHeader(480, "S")
                                                                             .namedAttribute(0, "T0")
                                                                             .chunk("PHRa", hex("00"))
                                                                             .unnamedAttributes(16)
                                                                             .track(track)
                                                                             .bytes()
                                                                      << 0;
}

void TestSmfConverter::songLoad()
{
    QFETCH(QByteArray, block);
    QFETCH(int, result);

    Song song;
    QCOMPARE(song.load(block.constData(), quint64(block.size())), result);
}

void TestSmfConverter::channelsByTrackName()
{
    // Attribute 3 names T1, attribute 5 names T1 too and wins; attribute 4 names nothing that
    // exists; the 18th would name T2 but is never looked at; T0 appears twice and only the
    // first gets the channel.
    SongBlock block;
    // Attributes 0 to 2 are unnamed; each named attribute gives a channel and a track name.
    block.phraseHeader(96, "S").unnamedAttributes(3);
    block.namedAttribute(7, "T1").namedAttribute(8, "none").namedAttribute(9, "T1");
    block.namedAttribute(4, "T0").unnamedAttributes(10).namedAttribute(12, "T2");
    // The extra empty PHRa follows a complete attribute and is ignored like the second phrase
    // attribute above.
    block.chunk("PHRa", "").track(namedTrack("T0", hex("00c001"))).track(namedTrack("T1", hex("00c001")));
    block.track(namedTrack("T2", hex("00c001"))).track(namedTrack("T0", hex("00c001"))).track(hex("00c001"));
    const QByteArray bytes = block.bytes();

    Song song;
    QCOMPARE(song.load(bytes.constData(), quint64(bytes.size())), 0);
    // All 18 attributes are kept, though only the first 17 are used to give channels.
    QCOMPARE(int(song.trackAttributes().size()), 18);
    QCOMPARE(song.division(), quint16(96));
    QCOMPARE(song.trackCount(), 5);
    // T0 gets channel 4 from attribute 6; T1 gets 9 from attribute 5, which replaced the 7 of
    // attribute 3.
    QCOMPARE(song.track(0)->channel(), quint8(4));
    QCOMPARE(song.track(1)->channel(), quint8(9));
    // T2 is named only by attribute 17, which is never consulted; the second T0 and the unnamed
    // track get no channel.
    QCOMPARE(song.track(2)->channel(), Track::kNoChannel);
    QCOMPARE(song.track(3)->channel(), Track::kNoChannel);
    QCOMPARE(song.track(4)->channel(), Track::kNoChannel);
    // track returns null past the last index.
    QVERIFY(!song.track(5));
}

void TestSmfConverter::songNameReplacesFirstTrackName()
{
    // The first track was matched by its own name, then took the song's; an empty song name
    // leaves a Track Name without data.
    for (const QByteArray &name : {QByteArray("My Song"), QByteArray()}) {
        const QByteArray bytes = SongBlock()
                                     .phraseHeader(480, name)
                                     .chunk("PHhd", hex("000000000060") + "Other")
                                     .namedAttribute(3, "T0")
                                     .unnamedAttributes(16)
                                     .track(namedTrack("T0", hex("00c001")))
                                     .bytes();
        Song song;
        QCOMPARE(song.load(bytes.constData(), quint64(bytes.size())), 0);
        QCOMPARE(song.track(0)->channel(), quint8(3));
        // Starting from "unset" shows that trackName overwrites the buffer, leaving it empty for
        // an empty song name.
        QByteArray trackName("unset");
        QCOMPARE(song.track(0)->trackName(&trackName), 0);
        QCOMPARE(trackName, name);
        QCOMPARE(song.division(), quint16(480));
    }
}

void TestSmfConverter::workedTrackInFile()
{
    const QByteArray worked = hex("00ff030141 00913c644060 30b00764");
    // T0 takes channel 0 and the worked track, named A, takes channel 2.
    const QByteArray block = SongBlock()
                                 .phraseHeader(96, "S")
                                 .namedAttribute(0, "T0")
                                 .namedAttribute(2, "A")
                                 .unnamedAttributes(15)
                                 .track(namedTrack("T0", hex("00c001")))
                                 .track(worked)
                                 .bytes();
    const QString path = m_dir.filePath(QStringLiteral("worked.mid"));
    QCOMPARE(convert(block.constData(), block.size(), path), 0);

    const QByteArray file = readAll(path);
    // The first MTrk is 12 bytes: the song name event 00 ff 03 01 53 (5), 00 c001 (3) and the End
    // of Track (4); the second is 5 + 4 + 4 + 4 + 4 = 21.
    QCOMPARE(chunkLayout(file), lines({"MThd:6", "MTrk:12", "MTrk:21"}));
    // Events leave with channel 2 (0x92, 0xb2, 0x82) and with deltas between neighbours, 0x30 and
    // 0x30, rebuilt from the absolute ticks 48 and 96.
    const QByteArray body = hex("00ff030141 00923c64 30b20764 30823c40 00ff2f00");
    // The last three bytes of the second chunk's length, then the body, must close the file.
    QVERIFY(file.endsWith(hex("0000") + char(21) + body));

    // The independent reader lists each event as "track tick bytes" with absolute ticks; the first
    // track's name is now the song name S.
    const QString problem = checkWithIndependentReader(
        path, lines({"type=1 division=96 tracks=2", "0 0 ff030153", "0 0 c001", "0 0 ff2f00", "1 0 ff030141",
                     "1 0 923c64", "1 48 b20764", "1 96 823c40", "1 96 ff2f00"}));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSmfConverter::headerAndChunkLengths()
{
    const QByteArray block = twoTrackSong();
    const QString path = m_dir.filePath(QStringLiteral("two.mid"));
    QCOMPARE(convert(block.constData(), block.size(), path), 0);

    const QByteArray file = readAll(path);
    // The header is MThd, length 6, format 1, two tracks and division 0x01e0 = 480, followed at
    // once by the first MTrk.
    QVERIFY(file.startsWith(hex("4d546864 00000006 0001 0002 01e0 4d54726b")));
    QCOMPARE(chunkLayout(file), lines({"MThd:6", "MTrk:19", "MTrk:18"}));
    const QString problem = checkWithIndependentReader(path, twoTrackSongAsRead());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // Converting again truncates the old file.
    QCOMPARE(convert(block.constData(), block.size(), path), 0);
    // A second conversion to the same path must leave exactly the first result, with no leftover
    // tail.
    QCOMPARE(readAll(path), file);
}

void TestSmfConverter::allEventKindsReadBack()
{
    // Every kind of event, on a track of channel 9, after a first track with tempo, metre and
    // a marker.
    const QByteArray conductor = namedTrack("T0", hex("00ff510307a120 00ff580404021808 8360ff0603616263"));
    const QByteArray everything =
        namedTrack("Drums", hex("00f0057e7f0901f7"  // system exclusive
                                "00c1050102"        // bank and program
                                "00c006"            // program
                                "00b00764"          // control change
                                "00b30a40 00b40b41" // control changes of other kinds
                                "00b10102ffff"      // NRPN without data entry
                                "00b2000001ff"      // RPN with data entry LSB only
                                "00913c64407f"      // note with a long gate
                                "10a03c50"          // poly pressure
                                "10d045"            // channel pressure
                                "10e00040"          // pitch bend
                                "00913e500000"      // gate 0
                                "00914064408100"    // ends after the others
                                "00ff2f00"));       // dropped
    const QByteArray block = SongBlock()
                                 .phraseHeader(480, "All kinds")
                                 .namedAttribute(0, "T0")
                                 .namedAttribute(9, "Drums")
                                 .unnamedAttributes(15)
                                 .track(conductor)
                                 .track(everything, "NTrk")
                                 .bytes();
    const QString path = m_dir.filePath(QStringLiteral("all.mid"));
    QCOMPARE(convert(block.constData(), block.size(), path), 0);

    // Drums is matched to channel 9, so every channel event carries 9; the note with gate 0x7f
    // ends at 127, and the one with gate 8100 = 128 starting at 48 ends at 176.
    const QString problem = checkWithIndependentReader(path, lines({
                                                                 "type=1 division=480 tracks=2",
                                                                 "0 0 ff0309416c6c206b696e6473",
                                                                 "0 0 ff510307a120",
                                                                 "0 0 ff580404021808",
                                                                 "0 480 ff0603616263",
                                                                 "0 480 ff2f00",
                                                                 "1 0 ff03054472756d73",
                                                                 "1 0 f07e7f0901f7",
                                                                 "1 0 b90001",
                                                                 "1 0 b92002",
                                                                 "1 0 c905",
                                                                 "1 0 c906",
                                                                 "1 0 b90764",
                                                                 "1 0 b90a40",
                                                                 "1 0 b90b41",
                                                                 "1 0 b96201",
                                                                 "1 0 b96302",
                                                                 "1 0 b96400",
                                                                 "1 0 b96500",
                                                                 "1 0 b92601",
                                                                 "1 0 993c64",
                                                                 "1 16 a93c50",
                                                                 "1 32 d945",
                                                                 "1 48 893e00",
                                                                 "1 48 e90040",
                                                                 "1 48 993e50",
                                                                 "1 48 994064",
                                                                 "1 127 893c40",
                                                                 "1 176 894040",
                                                                 "1 176 ff2f00",
                                                             }));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestSmfConverter::conversionFailures_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("path");

    const QByteArray good = twoTrackSong();
    const QString file = QStringLiteral("fail.mid");
    // Builds a two-track song where T1 gets the given channel and the given second track.
    auto song = [](quint8 channel, const QByteArray &secondTrack) {
        return SongBlock()
            .phraseHeader(480, "S")
            .namedAttribute(0, "T0")
            .namedAttribute(channel, "T1")
            .unnamedAttributes(15)
            .track(namedTrack("T0", hex("00c001")))
            .track(secondTrack)
            .bytes();
    };

    // Cutting the last byte makes the load itself fail.
    QTest::newRow("load fails") << good.left(good.size() - 1) << file;
    QTest::newRow("track without a name has no channel") << song(1, hex("00c001")) << file;
    QTest::newRow("channel above 15") << song(16, namedTrack("T1", hex("00c001"))) << file;
    QTest::newRow("sysex without f7") << song(1, namedTrack("T1", hex("00f0027e01"))) << file;
    QTest::newRow("data byte above 0x7f") << song(1, namedTrack("T1", hex("00b00780"))) << file;
    QTest::newRow("meta type above 0x7f") << song(1, namedTrack("T1", hex("00ff8000"))) << file;
    // A delta of more than four bytes would make a file other programs reject.
    QTest::newRow("delta beyond the file format") << song(1, namedTrack("T1", hex("8180808000c001"))) << file;
    // A gate of 1 << 28 puts the Note Off's delta past the four-byte limit in the same way.
    QTest::newRow("note off beyond the file format")
        << song(1, namedTrack("T1", hex("00913c64408180808000"))) << file;
    QTest::newRow("folder missing") << good << QStringLiteral("missing/fail.mid");
    // "." resolves to the temporary folder itself, which cannot be opened as a file.
    QTest::newRow("path is a folder") << good << QStringLiteral(".");
    QTest::newRow("disk full") << good << QStringLiteral("/dev/full");
}

void TestSmfConverter::conversionFailures()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, path);

    // Relative paths go into the temporary folder; /dev/full is used as it stands.
    const QString target = path.startsWith(QLatin1Char('/')) ? path : m_dir.filePath(path);
    QCOMPARE(convert(block.constData(), block.size(), target), -1);
    // Removes any output a failing row may have left, so the next row starts without fail.mid.
    QFile::remove(m_dir.filePath(QStringLiteral("fail.mid")));
}

void TestSmfConverter::manyTracks()
{
    // 70000 tracks load, but the header counts tracks in 16 bits: the conversion fails instead
    // of counting forever. 65535 still convert.
    for (const int count : {65535, 70000}) {
        SongBlock block;
        // No attribute is named, so no track matches one; each channel is set by hand below so
        // that writing reaches the track count check.
        block.phraseHeader(480, "S").unnamedAttributes(17);
        for (int i = 0; i < count; ++i)
            block.track(hex("00c001"));
        const QByteArray bytes = block.bytes();
        Song song;
        QCOMPARE(song.load(bytes.constData(), quint64(bytes.size())), 0);
        QCOMPARE(song.trackCount(), count);
        for (int i = 0; i < count; ++i)
            song.track(quint16(i))->setChannel(0);
        QByteArray out;
        File file;
        file.openBuffer(&out);
        // writeSong returns -1 once the count no longer fits the header's 16-bit track field.
        QCOMPARE(writeSong(song, file), count <= 0xFFFF ? 0 : -1);
        if (count <= 0xFFFF) {
            // Offset 10 is the track count field: 4 tag bytes, 4 length bytes, 2 format bytes.
            QCOMPARE(qFromBigEndian<quint16>(out.constData() + 10), quint16(count));
        }
    }
}

// Runs every test slot with the given command-line arguments; qExec returns nonzero when any test
// fails.
int runSmfConverterTests(int argc, char **argv)
{
    TestSmfConverter test;
    return QTest::qExec(&test, argc, argv);
}

#include "SmfConverterTest.moc"
