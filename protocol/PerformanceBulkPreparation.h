#pragma once

#include <QtGlobal>

// Readies a stored performance bulk for sending: checks it runs from a header to a footer, aims it at
// the instrument's current performance, gives its bulk dumps the program's device number and
// renumbers values of data saved under an older protocol.
namespace PerformanceBulkPreparation {

// The device number of every bulk dump of a performance the program holds, saves or sends: 0, the
// number its own requests carry. An instrument set to another number answers with that one; it is
// replaced where the performance is taken in, and again before a send for files that kept it, so
// that whatever was received can go back. The byte lies outside the checksum.
inline constexpr quint8 kDeviceNumber = 0;

// Gives the bulk dump at message (at least its first three bytes) the program's device number.
void setDeviceNumber(quint8 *message);

enum Result {
    kPrepared = 0,
    // The bytes do not start with a performance header and end with a performance footer.
    kNotAPerformance = 1,
    // The target address is not 7-bit.
    kBadTarget = 2,
};

// Data of protocols below this one numbers some values differently.
inline constexpr quint32 kRenumberedBelowVersion = 0x01030000;

// Works in place. Returns kPrepared when the bytes were accepted and rewritten; any other result
// leaves them untouched. The header and footer may carry any device number.
int prepare(quint8 *bytes, int length, quint8 modelId, quint32 dataProtocolVersion, quint8 addressMid,
            quint8 addressLow);

// The newer protocol's number for a value of the older one (values above 10000 stay).
int renumberedValue(int value);

} // namespace PerformanceBulkPreparation
