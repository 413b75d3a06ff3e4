#pragma once

#include <QtGlobal>

// Identity and address map of the instrument's system exclusive protocol, and its USB identity.
// Everything that speaks to the instrument (or plays one) takes these values from here.

// Non-commercial manufacturer id (0x7D), so our messages never collide with a real maker's.
inline constexpr quint8 kManufacturerId = 0x7D;
inline constexpr quint8 kModelGroupId[2] = {0x01, 0x16};
inline constexpr quint8 kModelId = 0x2C;

// pid.codes' shared vendor id with one of its test product ids.
inline constexpr quint16 kUsbVendorId = 0x1209;
inline constexpr quint16 kUsbProductId = 0x0001;
// A supported-device entry as the USB link keeps it: vendor id low, product id high.
inline constexpr quint32 kSupportedDeviceId = quint32(kUsbVendorId) | (quint32(kUsbProductId) << 16);

// Sub-status byte (offset 2); the low nibble of the first two is a device number.
inline constexpr quint8 kBulkDumpStatus = 0x00;
inline constexpr quint8 kParameterChangeStatus = 0x10;
inline constexpr quint8 kDumpRequestStatus = 0x20;
inline constexpr quint8 kParameterRequestStatus = 0x30;

struct InstrumentAddress
{
    quint8 high;
    quint8 mid;
    quint8 low;

    constexpr bool operator==(const InstrumentAddress &other) const
    {
        return high == other.high && mid == other.mid && low == other.low;
    }
    constexpr bool operator!=(const InstrumentAddress &other) const { return !(*this == other); }
};

inline constexpr InstrumentAddress kPerformanceHeaderAddress{0x0E, 0x25, 0x00};
inline constexpr InstrumentAddress kPerformanceFooterAddress{0x0F, 0x25, 0x00};
inline constexpr InstrumentAddress kPerformanceNameAddress{0x30, 0x40, 0x00};
inline constexpr InstrumentAddress kStatusAddress{0x0A, 0x00, 0x00};
inline constexpr InstrumentAddress kFirmwareVersionAddress{0x0B, 0x00, 0x00};
inline constexpr InstrumentAddress kWriteResultAddress{0x0B, 0x10, 0x00};
inline constexpr InstrumentAddress kSongListAddress{0x0D, 0x00, 0x00};
// Song data lives at 0C 00 ss, ss = song number.
inline constexpr InstrumentAddress kSongDataAddress{0x0C, 0x00, 0x00};

constexpr InstrumentAddress songDataAddress(quint8 songNumber)
{
    return {kSongDataAddress.high, kSongDataAddress.mid, songNumber};
}

// Performance data blocks are every address whose high byte lies in this range.
inline constexpr quint8 kPerformanceDataFirstHigh = 0x30;
inline constexpr quint8 kPerformanceDataLastHigh = 0x5F;

// Bytes of the performance name held at the start of the name block.
inline constexpr int kPerformanceNameLength = 20;
// Data bytes of the firmware version block that form its 64-bit value.
inline constexpr int kFirmwareVersionLength = 7;

// The most a performance may hold, header to footer. It is what one send can carry (a first
// write of 65,536 bytes and an output ring of 262,144), so every performance the program
// takes in can go back; the instrument's own are a few kilobytes. More fails the transfer.
inline constexpr int kMaxPerformanceBytes = 65536 + 262144;
