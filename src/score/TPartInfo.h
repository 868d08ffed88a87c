#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "libraries/TNoteSpacing.h"
#include "score/TPrintSettings.h"

class CScore;

// Placement of one title-page text in a part: offsets added to the main score's, allPages
// and the line fonts replacing the main score's.
struct TPartTitlePos
{
    uint8_t allPages = 0;
    int32_t x = 0;
    int32_t y = 0;
    TFontInfo fonts[4] {};
};

// Placement of a header, footer or the instrument-name text in a part.
struct TPartTextPos
{
    int32_t x = 0;
    int32_t y = 0;
    TFontInfo font {};
};

// One track of a part: which main-score track (by unique id) and how its voices are taken.
struct TPartTrack
{
    int32_t splitVoices = 0;   // 0 every voice, v (1-8) only voice v
    int32_t unisonType[10] {}; // flag n - 1: single notes stay while unison type n is in force
    int32_t divisiType = 0;    // 0 none, 1-3 which chord heads the part keeps
    int32_t diviSelection[8] {};
    int32_t trackId = 255;     // CTrack::m_uniqueId; 255 in unused entries
};

// One linked part of a main score: its tracks and its own layout settings. Copied by value.
// m_pScore is a handle to the built part score, which the main score owns (CScore::
// m_pPartScore); copies outside the live list have it cleared. Not stored in documents.
struct TPartInfo
{
    static constexpr int kMaxTracks = 8;

    char m_name[64] {};
    char m_trackNames[kMaxTracks][64] {};
    CScore* m_pScore = nullptr; // not owned
    TPartTitlePos m_titleItems[4];
    TPartTextPos m_headerItems[4];  // headers 0, 1, footers 0, 1
    TPartTextPos m_instrumentItems[2];
    uint8_t m_leftEdge = 1;
    int32_t m_showClefs = 1;
    int32_t m_showKeySigs = 1;
    uint8_t m_trackChords = 0;
    int32_t m_chordTrack = -1;
    int32_t m_staffSize = 24;
    uint8_t m_multiRests = 1, m_showMRRange = 0, m_showMRBelow = 0;
    int32_t m_minMulti = 3, m_maxMulti = 99;
    uint8_t m_barsPerSystem = 0, m_barsEvenly = 0;
    int32_t m_minBarsPerSystem = 2, m_maxBarsPerSystem = 4;
    uint8_t m_systemsPerPage = 0;
    int32_t m_minSystemsPerPage = 2, m_maxSystemsPerPage = 9;
    int32_t m_paperWidth = 10200, m_paperHeight = 13200; // page units
    int32_t m_topMargin = 600, m_bottomMargin = 600, m_leftMargin = 600, m_rightMargin = 600;
    int32_t m_marginType = 0;
    int32_t m_scoreSize = 80;    // print scale, percent
    int32_t m_viewPct = 100;
    int32_t m_textureIndex = 4;
    uint8_t m_landScape = 0;
    TPrintSettings m_printer;
    TNoteSpacing m_noteSpacing {};
    TEngraverSettings m_engraver {};
    int32_t m_fontType = 0;
    int32_t m_numTracks = 0;
    TPartTrack m_tracks[kMaxTracks];

    // A new part definition: the defaults above, the given engraver settings (its score's) and
    // the standard note spacing.
    static TPartInfo MakeNew (const TEngraverSettings& engraver);
    // Fills one "part" element.
    static void WriteXml (const TPartInfo& part, juce::XmlElement& e);
    // Reads one "part" element into a record holding the new-record defaults.
    static void ReadXml (TPartInfo& part, const juce::XmlElement& e);
};

// Item kinds of CScore::SetPartAlteration beyond the item statuses.
enum : int { PARTALTER_TITLE = 225, PARTALTER_HEADER = 226, PARTALTER_INSTNAME = 227 };

// Where an altered item lives: main-score track (negative: none), measure, voice, alteration id.
inline int64_t MakeAlterLocation (int track, int bar, int voice, int alterId)
{
    return (int64_t) (uint16_t) track | ((int64_t) (uint16_t) bar << 16) | ((int64_t) (uint16_t) voice << 32)
           | ((int64_t) (uint16_t) alterId << 48);
}
inline int AlterLocationTrack (int64_t loc) { return (int16_t) (loc & 0xffff); }
inline int AlterLocationBar (int64_t loc) { return (int16_t) ((loc >> 16) & 0xffff); }
inline int AlterLocationVoice (int64_t loc) { return (int16_t) ((loc >> 32) & 0xffff); }
inline int AlterLocationId (int64_t loc) { return (int16_t) ((loc >> 48) & 0xffff); }
