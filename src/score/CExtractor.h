#pragma once
#include <cstdint>
#include "score/TPartInfo.h"

class CScore;
class CRawNote;
struct TLayoutContext;

// One part track of the extraction in progress.
struct TExtractTrack
{
    int16_t mainTrack = -1;  // main-score track index
    int16_t voiceMap[8] {};  // per main-score voice: 0 kept, -1 dropped
    int16_t divisi = 0;
    int16_t splitVoices = 0;
    int16_t showClefs = 1;
};

// Builds the part score of one part definition from a main score: its
// tracks, measures and music reduced to the chosen voices or chord heads, laid out with the
// part's own settings, with the alterations recorded earlier applied again. The one work
// record gExtractor; message thread only, not re-entrant.
class CExtractor
{
public:
    // Builds part `part` of the list of given's score (its main score when given a part); the
    // main score owns the result and the record gets its handle. False (and no part score) when
    // the part has no track of the main score or a copy failed. Widths are measured on the
    // measuring graphics, so no window is needed; the part is laid out as `given` says.
    bool ExtractPart (const TLayoutContext& given, int part);

    // ---- the steps of ExtractPart, in order
    bool CopyTracks();
    void SetupSystems();
    bool CopyMeasures (const TLayoutContext& given);
    bool CopyTrackBars (const TLayoutContext& lc, int mainTrack, int partTrack);
    // Whether head `head` of note stays in the part track being copied.
    bool KeepHead (CRawNote* note, int head) const;
    void SpreadTrackExpressions();
    bool FinishPart (const TLayoutContext& given);
    void CopyStaffDistances();
    void SetJumperOffsets();
    void PlaceEndings (const TLayoutContext& lc);
    void PlaceJumpers (const TLayoutContext& lc);
    void AlignEndings();
    void ApplyAlterations (const TLayoutContext& lc);

    // The track names a part name gives: separators line feed, "&", "," and backslash.
    // Entries of trackNames that are not empty win; with an empty last segment the tracks
    // after it keep no name (empty result).
    static void NameTracks (const juce::String& partName, const char (*trackNames)[64], int numTracks,
                            juce::StringArray& out);

    // Set while the part view's linked part score is built: its items stand where the main
    // score's offsets put them, not yet moved by the part's own.
    bool m_bBuildingLinked = false;
    bool m_multiRests = false;
    bool m_leftEdge = false;
    bool m_divisi = false;
    int m_minMulti = 0, m_maxMulti = 0;
    int m_numTracks = 0;
    int m_curTrack = 0;
    int m_voiceMode = 0;  // 8 every voice kept, 1 one voice
    int m_printPct = 100;
    int m_splitVoice = -1;
    int m_divisiType = 0;
    TExtractTrack m_trackMap[128];
    CScore* m_pMainScore = nullptr;
    CScore* m_pPartScore = nullptr;
    TPartInfo* m_pPart = nullptr;
    TPartTrack m_curEntry;
    int m_formatSystemsCalls = 0; // counted for the benchmark
};

extern CExtractor gExtractor;
// Players of the unison or divisi expression in force in the part track being copied.
extern int gUnisonCount;
