#pragma once

// The result codes the model's parameters and its last file result carry. Their low 16 bits
// select the message the views show (ModelParameters::resultMessage); kLinkFailureBit marks
// failures that also set the link to not ready.
enum ResultCode : int {
    kLinkFailureBit = 0x10000,

    // kCommunicationResult
    kResultSuccess = 0,
    kResultSongMissing = 1,
    // A transfer that failed (no answer, a damaged or refused answer, the port gone), as the
    // communication manager reports it before the link's bit is added.
    kResultTransferFailed = 2,
    // A performance refused before sending: its bulk is damaged.
    kResultPerformanceDamaged = 3,
    kResultSongUnusable = 4,
    kResultFailed = kLinkFailureBit | kResultTransferFailed,
    // kStatusMessageResult
    kStatusNormal = 6,
    kStatusBusy = 7,
    kStatusUnsupported = 8,
    kStatusNoAnswer = kLinkFailureBit | 9,
    kStatusPortFailed = kLinkFailureBit | 10,
    // The model's last library file result
    kFileNoMessage = 12,
    kFileNewerVersion = 15,
    kFileUnknownVersion = 16,
    kFileLoadFailed = kLinkFailureBit | 13,
};

// How the views read a result code.
namespace ResultCodes {

// The part that selects the message.
constexpr int messageIndex(int code)
{
    return code & 0xFFFF;
}

// A failure of the link's kind (bit 0x10000 or above): the window's editor shows those of a
// transfer itself, and a library file's outcome of that kind is the file page's to show.
constexpr bool isLinkFailure(int code)
{
    return (code & ~0xFFFF) != 0;
}

// Whether the code names something to tell the user: a link failure always, otherwise all but
// success (0), a normal status (6) and a quiet file result (12).
constexpr bool hasMessage(int code)
{
    const int index = messageIndex(code);
    return isLinkFailure(code) ||
           (index != kResultSuccess && index != kStatusNormal && index != kFileNoMessage);
}

} // namespace ResultCodes
