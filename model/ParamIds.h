#pragma once

#include "memapi/IMemAPI.h"

// The application model's parameters. Every part of the program refers to them by these keys.
enum ModelParamId : ParamId {
    kAutomaticSendReceive = 0,
    kConnectionState = 1,
    kCommunicationState = 2,
    kCommunicationResult = 3,
    kStatusMessageResult = 4,
    kFirmwareVersion = 5,
    kGeneralEditFlag = 6,
    kPerformanceDataEditFlag = 7,
    kGeneralEditFlagForApp = 8,
    kFileFormatVersion = 1000,
    kDeviceName = 1001,
    kProtocolVersion = 1002,
    kPerformanceName = 1003,
    kPerformanceDataAcquisitionDate = 1004,
    kPerformanceEditBufferData = 1005,
};

// kConnectionState
enum ConnectionState { kOffline = 0, kNotReady = 1, kOnline = 2 };
