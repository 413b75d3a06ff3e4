#pragma once

// The result codes the model's parameters and its last file result carry. Their low 16 bits
// select the message the views show (ModelParameters::resultMessage); 0x10000 marks failures
// that also set the link to not ready.
enum ResultCode : int {
    // kCommunicationResult
    kResultSuccess = 0,
    kResultSongMissing = 1,
    // A performance refused before sending: its bulk is damaged.
    kResultPerformanceDamaged = 3,
    kResultSongUnusable = 4,
    kResultFailed = 0x10002,
    // kStatusMessageResult
    kStatusNormal = 6,
    kStatusBusy = 7,
    kStatusUnsupported = 8,
    kStatusNoAnswer = 0x10009,
    kStatusPortFailed = 0x1000A,
    // The model's last library file result
    kFileNoMessage = 12,
    kFileNewerVersion = 15,
    kFileUnknownVersion = 16,
    kFileLoadFailed = 0x1000D,
};
