#pragma once
#include <cstdint>
#include "score/CArrayItem.h"

class CBar;
class CPage;
class CStaff;
class CStaffArray;
class CTrack;
class CItemAltered;

#pragma pack(push, 2)

// One system: a run of consecutive measures across all tracks. Owns one staff per track.
class CLine : public CArrayItem
{
public:
    static constexpr int kLength = 140;
    static constexpr int kMaxStaves = 128;

    CLine();
    explicit CLine (TNoInit t) : CArrayItem (t) {}
    // Copies are deep: the copy gets staves of its own.
    CLine (const CLine& other);
    ~CLine() override;
    void FreeData() override;

    void Reset (CScore* score, int numStaves);
    void Init (CScore* score, int number, int pageNumber, int numStaves);
    // Copies every field and deep-copies the staves of other.
    void Assign (const CLine& other);

    // ---- staves
    bool InsertStaff (int index, int staffType, int clef);
    void MoveStaff (int from, int to);
    void RenumberStaves();
    CStaff* GetStaff (int i) const;
    int GetFirstVisibleStaff() const;
    int GetLastVisibleStaff() const;
    int CountVisibleStaves() const;
    void ShowAllStaves();
    bool IsStaffVisible (int i) const;
    void GetStaffClefAndKey (int staff, int sub, int* pClef, int* pKey) const;
    void SetStaffPointSize (int staff, int size);
    void SetStaffSize (int staff, int size) { SetStaffPointSize (staff, size); }
    void SetStaffType (int staff, int type);
    void SetStaffLineMap (int staff, int lineMap);
    void SetStaffClef (int staff, int clef);
    void RepairStaves();
    // Bracket bookkeeping when a staff moves; the full bracket rules belong to the name column.
    void RemoveStaffFromBrackets (int staff);
    void JoinBrackets (int staff, bool movedUp);

    // ---- vertical layout
    void ResetStaffSpacing (int index);
    void LayoutStaves();
    int GetTopY() const;
    int GetBottomY() const;
    int GetStavesHeight() const;
    CStaff* FindNearestStaff (const int* pt, int* pSubStaff) const;

    // ---- links
    CTrack* GetTrack (int i) const;
    CPage* GetPage() const;
    CBar* GetFirstBar() const;
    int GetNumBars (bool bAll) const;
    void SetCurrent();
    void StoreOffsetsInPart();
    void SetOffsets (const CItemAltered* alt);

    void SetXAndWidth (int x, int width)
    {
        m_xPos = x;
        m_width = width;
    }
    void SetWidth (int width) { m_width = width; }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetHOffset (int v) override { m_hOffset = v; }
    void SetVOffset (int v) override { m_vOffset = v; }
    int GetPageNumber() const override { return m_pageNumber; }
    void SetPageNumber (int v) override { m_pageNumber = v; }
    float PageToPixels (float v) override;
    void WriteXML (juce::XmlElement& parent) const override;
    void ReadXML (const juce::XmlElement& e) override;

    int32_t m_numStaves;
    int32_t m_maxSpacing;
    int32_t m_maxFontSize;
    int32_t m_indent;
    int32_t m_meterWidth;
    int32_t m_keyWidth;
    int32_t m_maxKeyAccidentals;
    int32_t m_startGap;
    int32_t m_rightEdgeGap;
    int32_t m_firstBar;
    int32_t m_numBars;
    int32_t m_numPhysicalBars;
    int32_t m_xPos;
    int32_t m_width;
    int32_t m_pageNumber;
    int32_t m_vOffset;
    int32_t m_hOffset;
    int32_t m_endHOffset;
    int32_t m_nameOffset;
    int32_t m_clefWidth;
    int32_t m_baseY;
    int32_t m_nameColumn;
    int32_t m_repel;
    int32_t m_bracketWidth;
    uint8_t m_bOverfull;
    uint8_t m_bFirstOnPage;
    uint8_t m_bLastOnPage;
    uint8_t m_bHasClef;
    uint8_t m_bHasMeter;
    uint8_t m_bHasKey;
    uint8_t m_split;
    float m_vScale;
    CScore* m_pScore;
    CStaffArray* m_pStaves;
};

#pragma pack(pop)

static_assert (sizeof (CLine) == CLine::kLength);
KS_PIN_OFFSET (CLine, m_numStaves, 16)
KS_PIN_OFFSET (CLine, m_bOverfull, 112)
KS_PIN_OFFSET (CLine, m_vScale, 120)
KS_PIN_OFFSET (CLine, m_pStaves, 132)
