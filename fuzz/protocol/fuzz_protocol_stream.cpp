// The incoming side: arbitrary bytes cut into packets of arbitrary sizes go through the stream
// parser, and every system exclusive message it yields through the analyser. Input bytes also steer
// the analyser's outside state so that every rule can be reached.
//
// Input: [flags] [song number] then packets, each [control] [control & 0x3F bytes]. Control bits 7..6:
//   00 parse the packet
//   01 flip "request pending", then parse
//   10 hand the packet to the analyser as one message, unparsed
//   11 reset the analyser, take the packet's first byte as the requested song number, flip
//      "firmware version expected", then parse the rest

#include "FuzzInput.h"

#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"

#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRecord(const MidiMessageRecord &record)
{
    const std::vector<quint8> &bytes = record.bytes;
    if (record.kind == MidiMessageRecord::kStrayEndOfExclusive) {
        check(record.status == 0 && bytes.size() == 1 && bytes[0] == 0xF7);
        return;
    }
    check(record.kind == MidiMessageRecord::kComplete && (record.status & 0x80));
    if (record.status == 0xF0) {
        check(bytes.size() >= 2 && bytes.front() == 0xF0 && bytes.back() == 0xF7);
        for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
            check(bytes[i] < 0x80);
    } else if (record.status >= 0xF6) {
        check(bytes.empty());
    } else {
        check(bytes.size() == 1 || bytes.size() == 2);
        for (const quint8 b : bytes)
            check(b < 0x80);
    }
}

void analyse(ModelMidiDataAnalyzer &analyzer, const quint8 *message, int length, std::size_t &fed)
{
    const int before = analyzer.performanceSize();
    const AnalysisResult result = analyzer.analyse(message, length);
    check(result == kAnalysisChecksumError ||
          (result >= kAnalysisFormatError && result <= kAnalysisSongListBlock));
    const int grown = analyzer.performanceSize() - before;
    switch (result) {
    case kAnalysisPerformanceBlock:
    case kAnalysisPerformanceFooter:
        check(grown == length);
        break;
    case kAnalysisPerformanceHeader:
        check(analyzer.performanceSize() == length);
        break;
    default:
        check(grown == 0);
    }
    fed += std::size_t(length);
    // Decoding never makes more than it was given.
    check(std::size_t(analyzer.songData().size()) <= fed &&
          std::size_t(analyzer.songListData().size()) <= fed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    ModelMidiParser parser;
    ModelMidiDataAnalyzer analyzer;
    const std::uint8_t flags = input.byte();
    analyzer.setRequestPending(flags & 1);
    analyzer.setFirmwareVersionExpected(flags & 2);
    analyzer.setRequestedSongNumber(input.byte());

    std::vector<MidiMessageRecord> records;
    std::size_t fed = 0;
    while (!input.atEnd()) {
        const std::uint8_t control = input.byte();
        std::size_t length = 0;
        const std::uint8_t *packet = input.take(control & 0x3F, length);
        switch (control >> 6) {
        case 1:
            analyzer.setRequestPending(!analyzer.requestPending());
            break;
        case 2:
            analyse(analyzer, packet, int(length), fed);
            continue;
        case 3:
            analyzer.reset();
            check(!analyzer.performanceInProgress() && !analyzer.songDataInProgress());
            analyzer.setRequestedSongNumber(length ? packet[0] : ModelMidiDataAnalyzer::kNoSong);
            analyzer.setFirmwareVersionExpected(!analyzer.firmwareVersionExpected());
            if (length) {
                ++packet;
                --length;
            }
            break;
        default:
            break;
        }
        records.clear();
        parser.parse(packet, int(length), records);
        for (const MidiMessageRecord &record : records) {
            checkRecord(record);
            if (record.status == 0xF0)
                analyse(analyzer, record.bytes.data(), int(record.bytes.size()), fed);
        }
    }
    return 0;
}
