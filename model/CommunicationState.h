#pragma once

// What the link is doing, as kCommunicationState holds it.
enum CommunicationState : int {
    kCommunicationIdle = 0,
    kPerformanceReceive = 2,
    kPerformanceSend = 3,
    kSongListReceive = 4,
    kSongDataReceive = 5,
};
