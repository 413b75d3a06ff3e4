// Incoming-stream throughput: our parser plus analyser against ALSA's byte-stream encoder on the
// same performance stream, cut into 64-byte USB packets with clock bytes mixed in.

#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"
#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"

#include <alsa/asoundlib.h>
#include <benchmark/benchmark.h>

#include <QByteArrayList>
#include <QRandomGenerator>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kPacketSize = 64;
// One clock byte after about this many stream bytes.
constexpr int kClockEvery = 700;

// A performance of at most maxBytes (clock bytes aside): header, data blocks of 100 to 300
// bytes (the first is the name block), footer. *dumps is the number of bulk dumps in it.
QByteArray performanceStream(int maxBytes, int *dumps)
{
    QRandomGenerator generator(1234);
    const QByteArray footer = InstrumentMessages::bulkDump(kPerformanceFooterAddress, {});
    QByteArray stream = InstrumentMessages::bulkDump(kPerformanceHeaderAddress, {});
    *dumps = 2;
    for (int i = 0;; ++i) {
        const int size = 100 + int(generator.bounded(201));
        if (stream.size() + size + footer.size() > maxBytes)
            break;
        QByteArray data(size - InstrumentMessages::kBulkDumpOverhead, 0);
        for (char &c : data)
            c = char(generator.bounded(128));
        const InstrumentAddress address =
            i == 0 ? kPerformanceNameAddress
                   : InstrumentAddress{quint8(0x31 + i % 0x2E), quint8(i & 0x7F), 0};
        stream += InstrumentMessages::bulkDump(address, data);
        ++*dumps;
    }
    stream += footer;

    QByteArray withClocks;
    withClocks.reserve(stream.size() + stream.size() / kClockEvery + 1);
    for (int at = 0; at < stream.size(); at += kClockEvery)
        withClocks += stream.mid(at, kClockEvery) + char(0xF8);
    return withClocks;
}

QByteArrayList packets(const QByteArray &stream)
{
    QByteArrayList list;
    for (int at = 0; at < stream.size(); at += kPacketSize)
        list << stream.mid(at, kPacketSize);
    return list;
}

const unsigned char *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

void ParserAndAnalyser(benchmark::State &state)
{
    int dumps = 0;
    const QByteArray stream = performanceStream(int(state.range(0)), &dumps);
    const QByteArrayList input = packets(stream);
    ModelMidiParser parser;
    ModelMidiDataAnalyzer analyzer;
    analyzer.setRequestPending(true);
    std::vector<MidiMessageRecord> records;
    std::int64_t messages = 0;
    for (auto _ : state) {
        for (const QByteArray &packet : input) {
            records.clear();
            parser.parse(bytesOf(packet), packet.size(), records);
            for (const MidiMessageRecord &record : records) {
                if (record.status != 0xF0)
                    continue;
                const AnalysisResult result = analyzer.analyse(record.bytes.data(), int(record.bytes.size()));
                if (result != kAnalysisPerformanceBlock && result != kAnalysisPerformanceHeader &&
                    result != kAnalysisPerformanceFooter) {
                    state.SkipWithError("stream not taken as a performance");
                    return;
                }
                ++messages;
            }
        }
        benchmark::DoNotOptimize(analyzer.performanceSize());
    }
    if (analyzer.performanceSize() + stream.count(char(0xF8)) != stream.size())
        state.SkipWithError("performance text incomplete");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
    state.SetItemsProcessed(messages);
    state.counters["stream_bytes"] = double(stream.size());
    state.counters["dumps"] = double(dumps);
}

void AlsaEncoder(benchmark::State &state)
{
    int dumps = 0;
    const QByteArray stream = performanceStream(int(state.range(0)), &dumps);
    const QByteArrayList input = packets(stream);
    snd_midi_event_t *encoder = nullptr;
    // Room for the largest bulk dump, so every message comes out whole as ours do.
    if (snd_midi_event_new(InstrumentMessages::kMaxByteCount + 9, &encoder) < 0) {
        state.SkipWithError("snd_midi_event_new failed");
        return;
    }
    snd_seq_event_t event;
    std::int64_t messages = 0;
    for (auto _ : state) {
        for (const QByteArray &packet : input) {
            const unsigned char *p = bytesOf(packet);
            long left = packet.size();
            while (left > 0) {
                const long used = snd_midi_event_encode(encoder, p, left, &event);
                if (used <= 0)
                    break;
                p += used;
                left -= used;
                if (event.type == SND_SEQ_EVENT_SYSEX)
                    ++messages;
            }
        }
        benchmark::DoNotOptimize(messages);
    }
    snd_midi_event_free(encoder);
    if (messages != std::int64_t(state.iterations()) * dumps)
        state.SkipWithError("ALSA did not see every message whole");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
    state.SetItemsProcessed(messages);
    state.counters["stream_bytes"] = double(stream.size());
}

// One 200-byte data block analysed after `collected` bytes of the performance already arrived.
// A performance may not grow past kMaxPerformanceBytes, so the analyser starts again (untimed)
// from `collected` whenever the next block would not fit.
void AnalyserBlockAfter(benchmark::State &state)
{
    const QByteArray header = InstrumentMessages::bulkDump(kPerformanceHeaderAddress, {});
    // Every block at an address of its own, as a performance has them: one that comes twice
    // fails the performance.
    const int blockSize = 200;
    QByteArrayList blocks;
    for (int i = 0; i <= kMaxPerformanceBytes / blockSize; ++i)
        blocks << InstrumentMessages::bulkDump(
            {quint8(0x40 + i / 0x4000), quint8(i / 0x80 % 0x80), quint8(i % 0x80)},
            QByteArray(blockSize - InstrumentMessages::kBulkDumpOverhead, 5));
    const int collected = int(state.range(0));
    ModelMidiDataAnalyzer analyzer;
    int next = 0;
    const auto fill = [&] {
        analyzer.reset();
        analyzer.setRequestPending(true);
        analyzer.analyse(bytesOf(header), header.size());
        next = 0;
        while (analyzer.performanceSize() < collected) {
            const QByteArray &block = blocks.at(next++);
            analyzer.analyse(bytesOf(block), block.size());
        }
    };
    fill();
    if (analyzer.performanceSize() + blockSize > kMaxPerformanceBytes) {
        state.SkipWithError("no room for a block after that many bytes");
        return;
    }
    for (auto _ : state) {
        if (analyzer.performanceSize() + blockSize > kMaxPerformanceBytes) {
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        const QByteArray &block = blocks.at(next++);
        if (analyzer.analyse(bytesOf(block), block.size()) != kAnalysisPerformanceBlock) {
            state.SkipWithError("block not taken");
            return;
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

} // namespace

// 40 kB is one performance of the instrument's own; the largest a performance may be lets the
// analyser's text grow eight times larger, which must not slow it per message.
BENCHMARK(ParserAndAnalyser)->Arg(40 << 10)->Arg(kMaxPerformanceBytes);
BENCHMARK(AlsaEncoder)->Arg(40 << 10)->Arg(kMaxPerformanceBytes);
// The same message after 40 kB and after 300 kB, close to the bound: the cost per message stays put.
BENCHMARK(AnalyserBlockAfter)->Arg(40 << 10)->Arg(300 << 10);

BENCHMARK_MAIN();
