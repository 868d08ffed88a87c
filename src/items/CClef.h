#pragma once
#include "score/CBarItem.h"

class CArtist;
class CBar;
class CPage;
class CStaff;
class CTrkBar;

#pragma pack(push, 2)

// A clef change in a track bar (status 18, 24 bytes). It sounds nothing: the notes after it
// are read in its clef. Message thread.
class CClef : public CBarItem
{
public:
    static constexpr int kLength = 24;

    CClef();
    explicit CClef (TNoInit t) : CBarItem (t) {}

    // Only while the page view's cursor mode is the scale tool.
    bool IsSelectable() const override;
    bool CanDragFree() const override { return false; }
    bool CanMove() const override { return false; }
    int GetHOffset() const override { return m_hOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    int GetSPos (const TItemPlace&) const override { return m_scalePos; }
    void SetSPos (int v) override { m_scalePos = (int8_t) v; }
    int GetValue() const override { return m_index; }
    void SetValue (int v) override { m_index = (uint8_t) v; }
    void SetVoice (int) override { CBarItem::SetVoice (0); }
    void ConvertOld() override;
    // "index", "scalePos", "hOffset", always written; read with default 0.
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    // The clef's glyph at its place, in the selection colour when selected (not on paper).
    void Draw (const TDrawContext& dc) override;
    // The glyph's box (view pixels): it ends at the clef's slot and stands on its staff row's
    // reference line, at the staff's music size scaled by the record's scale.
    TRect GetRect (const TItemPlace& at) override;
    // The same in `bar` on `staff` of `page`, measured with `artist`'s music font.
    TRect GetRect (CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff);
    // Marks the clef deleted; the notes after it are read again in the clef then in force.
    // Outside an edit the notes are read again as the screen measures, with no mode held.
    void Delete (CTrkBar* trkBar) override;
    void Delete (const TLayoutContext& lc, CTrkBar* trkBar) override;
    // Dragging: sideways the clef follows the pointer and moves to the measure and slot of the
    // drop; up and down a C clef moves its reference line (two positions a step).
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // A fresh clef of this kind at the drop point, this one (held in `from`) deleted; the notes
    // between read in the clefs then in force. Returns the new clef and sets `to` to the track
    // bar that holds it; null when no track bar lies under the point. Throws TError (out of
    // memory) when the clef cannot be inserted. The score's running task saves every track bar
    // the move touches, to the end of the score.
    CClef* DropMoved (const TLayoutContext& lc, CTrkBar& from, TPoint drop, CTrkBar*& to);
    // A C clef (held in `trkBar`) whose reference line moved takes the matching kind; the
    // notes it governs follow.
    void DropShifted (const TLayoutContext& lc, CTrkBar& trkBar);
    // The measures the clef (held in `trkBar`) governs: its own to the one of the next clef of
    // its staff and voice, or the score's last.
    void GetBarSpan (CTrkBar& trkBar, int* first, int* last);

    // Picks the C clef whose reference line is at scalePos (-4 .. 4 in steps of two).
    void SetCClefFromSPos();
    // A C clef (kinds 2-6) moves its reference line.
    static bool IsCClef (int kind) { return kind >= 2 && kind <= 6; }
    // The even staff-position change a vertical drag of `delta` positions makes; 0 when the
    // drag leaves the -4..4 range.
    static int DragShift (int delta);

    uint8_t m_index;   // clef kind 0-13
    int8_t m_scalePos; // half spaces of the reference line from the middle line, up positive
    int16_t m_hOffset; // page units

private:
    struct TGlyphPlace
    {
        int glyph = 0, width = 0, x = 0, y = 0; // x, y: view pixels of the glyph's origin
    };
    // The glyph and where it stands in `bar` on `staff` of `page`, in the staff's music font at
    // the clef's scale (selected into `artist`; the caller pushes and pops the font state).
    TGlyphPlace GetGlyphPlace (CArtist& artist, const CPage* page, CBar& bar, const CStaff& staff);
};

#pragma pack(pop)

KS_PIN_OFFSET (CClef, m_index, 20)
KS_PIN_OFFSET (CClef, m_scalePos, 21)
KS_PIN_OFFSET (CClef, m_hOffset, 22)
static_assert (sizeof (CClef) == CClef::kLength);
