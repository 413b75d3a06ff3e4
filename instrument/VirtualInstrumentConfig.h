#pragma once

#include "instrument/ChaosSchedule.h"

#include <QString>
#include <QtGlobal>

// How the virtual instrument presents itself and which faults it stages; read from the
// "instrument.conf" of its content folder (key=value lines, every key optional).
struct VirtualInstrumentConfig
{
    QString name = QStringLiteral("VESPERA");
    int ports = 1;
    quint32 firmware = 0x01020000; // 1.2.0.0, most significant byte first
    quint8 protocolMajor = 1;
    quint8 protocolMinor = 3;
    bool busy = false;
    bool mute = false;           // answers nothing at all
    int delayMs = 0;             // before each answer message
    int packetSize = 64;         // bytes per delivered packet
    qint64 rate = 1000000;       // bytes per second; 0 sends as fast as it can
    int corruptChecksum = 0;     // the Nth answer bulk dump gets a wrong checksum
    int dropMessage = 0;         // the Nth answer message is lost, and the port reports a loss
    int loseMessage = 0;         // the Nth answer message is lost without a trace
    qint64 unplugAfterBytes = 0; // disappears once it has sent this many bytes
    bool openFails = false;
    quint8 writeResult = 0;    // data byte 0 of the write acknowledgement
    int changeWrittenByte = 0; // keeps the Nth data byte of a written performance changed (0: off)
    int songBlockBytes = 256;  // payload bytes per song data block before packing
    int demoSongs = 0;  // "demo-songs=N": N generated songs (manyDemoSongs) unless songs.tsv lists others
    bool chaos = false; // seeded faults (ChaosSchedule), from "chaos=SEED"
    quint32 chaosSeed = 0;
    double chaosRate = ChaosSchedule::kDefaultRate; // the share of answer messages struck

    // Applies "key=value" lines; blank lines and lines starting with '#' are skipped.
    // False with *error naming the first line that could not be used.
    bool parse(const QByteArray &text, QString *error);
};
