// Converting a large song held in memory: 16 tracks of 20,000 events each, mostly notes with
// overlapping gate times so the note-off merge has work to do.
//
// Speed: items_per_second counts the events of the instrument's streams; smf_events/s counts
// the events written (a note becomes a Note On and a Note Off).
// Memory: operator new and delete are counted, so peak_heap is the most the conversion held at
// once, and event_lists what the loaded song's event lists take; peak_ratio is the quotient.
// The maximum resident set size before and after one conversion is reported as well.
#include "songsmf/File.h"
#include "songsmf/Song.h"
#include "songsmf/SongSmfConverter.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <sys/resource.h>

namespace {

// Bytes held right now through the replaced operator new, counted by malloc_usable_size so the
// allocator's rounding is included; heapPeak is the highest value since it was last set, and
// BM_Memory sets it back to heapInUse before a conversion.
size_t heapInUse = 0;
size_t heapPeak = 0;

// A zero-byte request still asks malloc for one byte, so new never returns null and a failure
// throws bad_alloc instead.
void *countedAlloc(size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    heapInUse += malloc_usable_size(p);
    if (heapInUse > heapPeak)
        heapPeak = heapInUse;
    return p;
}

// Subtracts the same usable size the allocation added, so heapInUse returns to its earlier value;
// null is ignored as delete requires.
void countedFree(void *p)
{
    if (!p)
        return;
    heapInUse -= malloc_usable_size(p);
    std::free(p);
}

// 16 × 20,000 gives 320,000 stream events; each track's first event is its name.
constexpr int kTracks = 16;
constexpr int kEventsPerTrack = 20000;

// Writes a MIDI variable-length quantity: 7-bit groups, most significant first, every group but
// the last with the top bit set. Groups are gathered low first and written in reverse; 200 gives
// groups 0x48, 0x01 and writes 0x81 0x48. Zero still writes one 0 byte because of the do-while,
// and five groups cover any 32-bit value.
void appendVariableLength(QByteArray &out, quint32 value)
{
    char groups[5];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value);
    while (count > 1)
        out += char(groups[--count] | 0x80);
    out += groups[0];
}

// Chunk layout: the first four characters of tag, the payload length as 32-bit big-endian (10
// bytes gives 00 00 00 0A), then the payload.
void appendChunk(QByteArray &out, const char *tag, const QByteArray &payload)
{
    const quint32 n = quint32(payload.size());
    out += QByteArray(tag, 4);
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    out += payload;
}

// block holds the song's bytes as the converter reads them; the two counts are kept while the
// events are generated, for the rate counters.
struct BigSong
{
    QByteArray block;
    qint64 streamEvents = 0;
    qint64 smfEvents = 0;
};

// Builds a header chunk, a TRKa and a PHRa chunk per track, one more TRKa, then every track's CTrk
// event chunk in track order; the fixed seed makes every run produce the same bytes.
BigSong makeBigSong()
{
    BigSong song;
    quint32 seed = 12345;
    auto next = [&seed](quint32 range) {
        // A linear congruential step; the low bits are dropped because they repeat with short
        // periods, and the result lies in 0 to range − 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };

    QByteArray &block = song.block;
    appendChunk(block, "PHhd", QByteArray::fromHex("0001000201e0") + "Benchmark");
    QByteArray tracks;
    for (int t = 0; t < kTracks; ++t) {
        const QByteArray name = "Track " + QByteArray::number(t);
        appendChunk(block, "TRKa", QByteArray::fromHex("000000") + char(t));
        QByteArray phrase = QByteArray::fromHex("00000000") + QByteArray(3, '\0') + char(name.size()) + name;
        appendChunk(block, "PHRa", phrase);

        QByteArray events = QByteArray::fromHex("00ff03") + char(name.size()) + name;
        song.streamEvents += 1;
        song.smfEvents += 2; // the name and the End of Track
        for (int e = 1; e < kEventsPerTrack; ++e) {
            // One delta in four is zero, so events pile up on the same tick; the others are 0 to
            // 119 ticks.
            appendVariableLength(events, next(4) == 0 ? 0 : next(120));
            const quint32 kind = next(10);
            // Kinds 0 to 6, about 70%: a 0x91 note with key 36 to 83, a byte of 1 to 126, a byte
            // of 0 to 127 and a gate of 1 to 1920 ticks, far longer than the deltas.
            if (kind < 7) {
                events += char(0x91);
                events += char(36 + next(48));
                events += char(1 + next(126));
                events += char(next(128));
                appendVariableLength(events, 1 + next(1920)); // overlapping notes
                song.smfEvents += 2;
            } else if (kind < 9) {
                events += char(0xB0);
                events += char(next(120));
                events += char(next(128));
                song.smfEvents += 1;
            } else {
                events += char(0xE0);
                events += char(next(128));
                events += char(next(128));
                song.smfEvents += 1;
            }
            song.streamEvents += 1;
        }
        appendChunk(tracks, "CTrk", events);
    }
    appendChunk(block, "TRKa", QByteArray::fromHex("00000000"));
    block += tracks;
    return song;
}

// Built once on the first call and shared, so main and every benchmark read the same block and
// building it stays out of the timings.
const BigSong &bigSong()
{
    static const BigSong song = makeBigSong();
    return song;
}

// ru_maxrss is the process's peak so far, in KiB on Linux, so it never falls; a difference shows
// only how far a step pushed past the earlier peak.
long maxResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ConvertToFile(benchmark::State &state)
{
    const BigSong &song = bigSong();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mid"));
    for (auto _ : state) {
        if (SongSmfConverter::convert(song.block.constData(), song.block.size(), path) != 0)
            state.SkipWithError("conversion failed");
    }
    state.SetItemsProcessed(state.iterations() * song.streamEvents);
    // Flagged iteration-invariant rate, the count is multiplied by the iterations and divided by
    // the elapsed time.
    state.counters["smf_events/s"] =
        benchmark::Counter(double(song.smfEvents), benchmark::Counter::kIsIterationInvariantRate);
    // The size of the file the last iteration wrote.
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_ConvertToFile)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State &state)
{
    const BigSong &song = bigSong();
    for (auto _ : state) {
        SongSmfConverter::Song loaded;
        benchmark::DoNotOptimize(loaded.load(song.block.constData(), quint64(song.block.size())));
    }
    state.SetItemsProcessed(state.iterations() * song.streamEvents);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// eventLists is the heap the loaded Song still holds when load returns, read before its destructor
// runs; peak is the most the conversion held above the same base. For example, 15 MiB of lists and
// a 30 MiB peak give peak_ratio 2.
void BM_Memory(benchmark::State &state)
{
    const BigSong &song = bigSong();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mid"));
    double eventLists = 0, peak = 0;
    for (auto _ : state) {
        const size_t base = heapInUse;
        {
            SongSmfConverter::Song loaded;
            loaded.load(song.block.constData(), quint64(song.block.size()));
            eventLists = double(heapInUse - base);
        }
        // Restarts the peak from the current level so that only the conversion's allocations can
        // raise it.
        heapPeak = heapInUse;
        SongSmfConverter::convert(song.block.constData(), song.block.size(), path);
        peak = double(heapPeak - base);
    }
    state.counters["block_MiB"] = double(song.block.size()) / (1 << 20);
    state.counters["event_lists_MiB"] = eventLists / (1 << 20);
    state.counters["peak_heap_MiB"] = peak / (1 << 20);
    state.counters["peak_ratio"] = peak / eventLists;
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Every global new and delete in the process, Qt's included, goes through the counters.
void *operator new(size_t size)
{
    return countedAlloc(size);
}
void *operator new[](size_t size)
{
    return countedAlloc(size);
}
void operator delete(void *p) noexcept
{
    countedFree(p);
}
void operator delete[](void *p) noexcept
{
    countedFree(p);
}
void operator delete(void *p, size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void *p, size_t) noexcept
{
    countedFree(p);
}

// Runs before benchmark::Initialize, in a fresh process; bigSong() is called first so the block's
// memory is already in the "before" figure.
int main(int argc, char **argv)
{
    // Resident set size: one conversion in a fresh process, after the song block was made.
    {
        const BigSong &song = bigSong();
        QTemporaryDir dir;
        const long before = maxResidentKiB();
        SongSmfConverter::convert(song.block.constData(), song.block.size(),
                                  dir.filePath(QStringLiteral("rss.mid")));
        const long after = maxResidentKiB();
        std::printf("song: %d tracks, %lld stream events, %lld SMF events, block %.2f MiB\n", kTracks,
                    static_cast<long long>(song.streamEvents), static_cast<long long>(song.smfEvents),
                    double(song.block.size()) / (1 << 20));
        std::printf("max resident set: %.1f MiB before one conversion, %.1f MiB after (+%.1f MiB)\n",
                    before / 1024.0, after / 1024.0, (after - before) / 1024.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
