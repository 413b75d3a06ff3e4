#pragma once

#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"

#include <QByteArray>
#include <QIODevice>

// Assembles one song's data from a captured stream of the instrument's messages (a ".syx"
// file as MIDI capture tools save it) through the same parser and analyser the program
// uses on the link. Other messages in the capture are passed over, and so is a message
// longer than any the instrument sends: memory stays bounded by that, whatever the capture's
// size.
class SyxSongReader
{
public:
    enum class Outcome {
        Complete,   // the song's data arrived whole
        NotFound,   // no data for the song (or no song data at all)
        Incomplete, // the song's data started but a block was missing or damaged
        ReadError,
        Interrupted, // the user asked the tool to stop
    };

    // The longest message kept: the largest bulk dump.
    static const int kMaxMessageBytes;

    // songNumber -1: the song of the first song data dump.
    explicit SyxSongReader(int songNumber = -1);

    // Feeds bytes as they come, in pieces of any size.
    void feed(const quint8 *bytes, int count);
    // Reads the device to its end; ReadError when a read fails.
    Outcome read(QIODevice &device);
    Outcome outcome() const;

    int songNumber() const { return m_songNumber; }
    const QByteArray &songData() const { return m_songData; }

private:
    void message(const std::vector<quint8> &bytes);
    void parse(const quint8 *bytes, int count);

    ModelMidiParser m_parser;
    ModelMidiDataAnalyzer m_analyser;
    int m_songNumber;
    bool m_started = false;
    bool m_complete = false;
    bool m_inExclusive = false; // inside a system exclusive message
    bool m_skipping = false;    // dropping the rest of one that grew too long
    int m_exclusiveBytes = 0;
    QByteArray m_songData;
};
