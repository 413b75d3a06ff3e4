#pragma once

#include "protocol/AnalysisResult.h"
#include "protocol/InstrumentProtocol.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>

// Checks each system exclusive message from the instrument, recognises what it answers and assembles
// the multi-message transfers (a performance, a song's data) into buffers. Used from one thread at a
// time; the communication manager serialises access.
class ModelMidiDataAnalyzer
{
public:
    static constexpr quint8 kNoSong = 0xFF;

    // `message` is one whole system exclusive message, 0xF0 through 0xF7.
    AnalysisResult analyse(const quint8 *message, int length);
    // Drops the transfers in progress; buffers and result keep their contents.
    void reset();

    // Whether the bytes are one whole performance the instrument may be given: nothing but
    // bulk dumps of this instrument, each checked as an incoming one is (well formed, checksum
    // right), a header first, a footer last, performance data blocks between, and no more
    // than kMaxPerformanceBytes in all.
    static bool isSendablePerformance(const quint8 *bytes, int length);

    // Set by the communication manager before every message.
    bool requestPending() const { return m_requestPending; }
    void setRequestPending(bool pending) { m_requestPending = pending; }
    bool firmwareVersionExpected() const { return m_firmwareVersionExpected; }
    void setFirmwareVersionExpected(bool expected) { m_firmwareVersionExpected = expected; }
    quint8 requestedSongNumber() const { return m_requestedSongNumber; }
    void setRequestedSongNumber(quint8 songNumber) { m_requestedSongNumber = songNumber; }

    bool performanceInProgress() const { return m_performanceInProgress; }
    bool songDataInProgress() const { return m_songDataInProgress; }
    // Every accepted performance message, header through footer, one Latin-1 character per byte,
    // with the program's device number (PerformanceBulkPreparation::kDeviceNumber).
    QString performanceText() const
    {
        return QString::fromLatin1(m_performanceBytes.constData(), m_performanceBytes.size());
    }
    int performanceSize() const { return m_performanceBytes.size(); }
    const QString &performanceName() const { return m_performanceName; }
    // Local time the footer arrived, "yyyy-MM-dd hh:mm".
    const QString &acquisitionDate() const { return m_acquisitionDate; }
    // Value of the latest answer: int (status, song number) or quint64 (firmware version).
    const QVariant &result() const { return m_result; }
    const QByteArray &songListData() const { return m_songListData; }
    const QByteArray &songData() const { return m_songData; }
    // The latest song's bulk dumps, each exactly as received.
    const QByteArray &songBulk() const { return m_songBulk; }

private:
    AnalysisResult analyseBulkDump(const quint8 *message, int length);
    AnalysisResult analyseSongBlock(const quint8 *data, int dataLength);
    AnalysisResult analyseSongListBlock(const quint8 *data, int dataLength);
    // False, ending the performance, when it would grow past kMaxPerformanceBytes.
    bool appendToPerformance(const quint8 *message, int length);

    bool m_performanceInProgress = false;
    bool m_songDataInProgress = false;
    QByteArray m_songBulk;
    // Bytes, not text: a performance arrives in many small messages, and the buffer keeps its
    // room from one performance to the next.
    QByteArray m_performanceBytes;
    QString m_performanceName;
    // The data block addresses of the performance in progress.
    QSet<quint32> m_performanceAddresses;
    QString m_acquisitionDate;
    QVariant m_result;
    QByteArray m_songListData;
    QByteArray m_songData;
    quint8 m_requestedSongNumber = kNoSong;
    bool m_requestPending = false;
    bool m_firmwareVersionExpected = false;
    // Index of the song block that must come next; any other one fails the song.
    int m_nextSongBlock = 0;
    bool m_songListInProgress = false;
    int m_nextSongListBlock = 0;
};
