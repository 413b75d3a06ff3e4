// Readying a stored performance for sending: any bytes, any target, any data protocol version.
// Refused bytes stay untouched; accepted ones change only where a value or an address belongs.
//
// Input: [version selector] [address mid] [address low] [model selector] then the performance bytes.

#include "FuzzInput.h"

#include "protocol/InstrumentProtocol.h"
#include "protocol/PerformanceBulkPreparation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool boundaryChecksumHolds(const std::uint8_t *m)
{
    return ((m[7] + m[8] + m[9] + m[10] + m[11]) & 0x7F) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t selector = input.byte();
    const quint32 versions[] = {0, 0x01020000, 0x01030000, 0x7F7F7F7F};
    const quint32 version = versions[selector & 3];
    const std::uint8_t mid = input.byte();
    const std::uint8_t low = input.byte();
    const std::uint8_t modelSelector = input.byte();
    const std::uint8_t modelId = (modelSelector & 0x80) ? modelSelector : kModelId;
    std::size_t length = 0;
    const std::uint8_t *original = input.take(size, length);

    std::vector<std::uint8_t> bytes(original, original + length);
    const int result =
        PerformanceBulkPreparation::prepare(bytes.data(), int(length), modelId, version, mid, low);
    if (result != PerformanceBulkPreparation::kPrepared) {
        check(std::equal(bytes.begin(), bytes.end(), original));
        return 0;
    }

    check(length >= 26 && !((mid | low) & 0x80));
    const std::uint8_t *footer = bytes.data() + length - 13;
    check(bytes[9] == mid && bytes[10] == low && footer[9] == mid && footer[10] == low);
    check(boundaryChecksumHolds(bytes.data()) && boundaryChecksumHolds(footer));
    for (std::size_t i = 0; i < length; ++i) {
        if (bytes[i] == original[i])
            continue;
        const bool inBoundary = (i >= 9 && i <= 11) || (i >= length - 4 && i <= length - 2);
        // Every bulk dump goes out with device number 0, the byte after the maker's id.
        const bool deviceNumber = i >= 2 && bytes[i - 2] == 0xF0 && bytes[i] == 0;
        // Framing bytes never change; what is written is 7-bit; a byte that was not 7-bit can only be
        // a checksum made anew (right before the closing F7). Newer data only changes in its addresses.
        check(original[i] != 0xF0 && original[i] != 0xF7 && bytes[i] < 0x80);
        check(original[i] < 0x80 || (i + 1 < length && original[i + 1] == 0xF7));
        check(inBoundary || deviceNumber || version < PerformanceBulkPreparation::kRenumberedBelowVersion);
    }
    return 0;
}
