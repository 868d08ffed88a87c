#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/TItemSV.h"

class CBar;
class CLine;
class CPage;
class CStaff;
class CTrack;
class CTrkBar;
class CScoreItem;
class CPagePane;

// The score's current position with its cached records and view toggles; also the result of
// a page hit test and the position snapshot of an edit task. Copied whole.
struct TScoreCursor
{
    uint8_t m_bShowHandles;
    uint8_t m_bScrollMode;
    uint8_t m_bShowChordRows;
    uint8_t m_bShowLyricLines;
    uint8_t m_bShowSlashChords;
    uint8_t m_bShowDynamicRows;
    uint8_t m_bShowTimeCodeRow;
    uint8_t m_bAllVoices;
    TPoint m_point;
    int32_t m_voice;
    int32_t m_page;
    int32_t m_track;
    int32_t m_line;
    int32_t m_bar;
    int32_t m_beat;
    int32_t m_slot;
    double m_clock;
    int32_t m_value60; // read outside the score; 60 by default
    int32_t m_sPos;
    int32_t m_hOffset;
    int32_t m_vOffset;
    TPoint m_pagePos;
    int32_t m_staffRow;
    TItemSV m_itemSV;
    int32_t m_velocity;
    int32_t m_velocity2;
    int32_t m_stemDir;
    TRect m_rect;
    CBar* m_pBar;
    CLine* m_pLine;
    CPage* m_pPage;
    CStaff* m_pStaff;
    CTrack* m_pTrack;
    CTrkBar* m_pTrkBar;
    CScoreItem* m_pItem;
    CPagePane* m_pPagePane;
    // Of a drag's hit cursor: the drag holds the item's start, so the cursor follows the item
    // rather than the pointer.
    uint8_t m_bFollowItem;
};
