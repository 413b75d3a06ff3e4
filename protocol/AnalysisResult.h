#pragma once

// The analyser's answer for one system exclusive message. The communication manager uses the same
// numbers as result codes of its notifications and as keys of its awaited answers.
enum AnalysisResult : int {
    kAnalysisChecksumError = 3,
    kAnalysisFormatError = 5,
    kAnalysisFirmwareVersion = 6,
    kAnalysisPerformanceHeader = 7,
    kAnalysisPerformanceFooter = 8,
    kAnalysisPerformanceBlock = 9,
    kAnalysisWriteAcknowledge = 10,
    kAnalysisSongList = 11,
    kAnalysisSongDataBlock = 12,
    kAnalysisSongData = 13,
    kAnalysisStatus = 14,
    kAnalysisIgnored = 15,
    // A performance whose footer came without its name block, or that held a block address twice;
    // a song list or song whose blocks did not come one after the other.
    kAnalysisIncompleteTransfer = 16,
    // A block of a song list that more blocks follow.
    kAnalysisSongListBlock = 17,
};
