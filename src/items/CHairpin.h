#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"

class CArtist;
class CBar;
class CStaff;
class CTrack;
class CTrkBar;
struct TFontStorage;

// The records a hairpin is measured in. Only the system-start test takes a null measure or staff.
using THairpinPlace = TItemPlace;

#pragma pack(push, 2)

// A crescendo or decrescendo (status 19, 132 bytes) from its slot to an end point one or more
// measures on: a wedge, a two-sided wedge (isBoth) or a text such as "cresc." with dashes, with
// optional dynamic glyphs at its start, middle and end. Playback ramps a velocity or a
// controller through seven values. The vertical reference is the staff's dynamics line.
// Message thread.
class CHairpin : public CBarItem
{
public:
    static constexpr int kLength = 132;
    static constexpr int kTextSize = 32;

    // Status 19, length 132, controller 7, everything else cleared.
    CHairpin();
    explicit CHairpin (TNoInit t) : CBarItem (t) {}

    bool IsCrescendo() const { return m_type == 0; }
    bool UsesText() const { return (m_useText & 1) != 0 && m_text[0] != 0; }
    bool IsBoth() const { return (m_isBoth & 1) != 0; }
    juce::String GetText() const;
    // At most 31 bytes (whole characters); useText follows whether the text is empty.
    void SetText (const juce::String& s);
    // Dynamic kind (0-15) of glyph 0 start, 1 middle, 2 end, or -1 for none.
    int GetGlyphKind (int which) const;

    // hasDash; 50 ... 110 for a crescendo, 110 ... 50 for a decrescendo, mirrored with isBoth.
    void SetDefaultVelocities();
    // Inner values recomputed from values[0] and values[6] (and values[3] with isBoth).
    void InterpolateValues();
    // Page offsets of the start x, the centre line (1/100 space) and the end x, with the linked
    // part's, drag and repel displacements.
    void GetOffsets (const THairpinPlace& at, int* startX, int* y, int* endX) const;
    // Screen x of the end on the current system, the end's page offset `endX` added; an end
    // past the last measure is taken at the last measure's slot 1023.
    int SpanEndX (const THairpinPlace& at, int endX) const;
    // The end measure when the hairpin stops at or before the first note or rest of a later
    // system's first measure: it then closes at the barline that ends the system before, and
    // draws nothing on the end's system. Null otherwise.
    CBar* EndAtSystemStart (const THairpinPlace& at) const;
    // The pass over at's system of a hairpin that spans systems is the end's system, where it
    // shows nothing.
    bool IsStubOfSystemStart (const THairpinPlace& at) const;
    // Moves the wedge's ends x1 and x2 (screen) off the dynamics of at's track bar's track
    // between them, on at's system, that meet the band from top to bottom.
    void ClearDynamics (const THairpinPlace& at, int* x1, int* x2, int top, int bottom) const;
    // Screen geometry on at's system. An end past the last measure is taken at the last
    // measure's slot 1023 here; the record keeps its end. A wedge keeps clear of the dynamics of
    // its staff at its two ends: it starts after one its start stands in and ends before the
    // first one after its start.
    void GetPoints (const THairpinPlace& at, int* x1, int* y, int* x2, int* top, int* bottom);
    // Start clock (the play clock in its measure), the seven clocks and values; `bar` is the
    // hairpin's measure.
    void GetValuePoints (const CBar& bar, int* startClock, int clocks[7], int values[7]) const;
    // The whole hairpin on screen by a step of slots (dx) or of distinct positions (dy), in
    // at's measure and staff.
    void NudgeBy (const TItemPlace& at, int dx, int dy) override;
    // Old files: the font through the file's font table; 70 % before version 1280.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    void UpdateChannel (const CTrack& track);

    // ---- dragging (page units, hit kind in the drag); one drag at a time
    void BeginDrag();
    // option, shift: the keys held; running: the page view's drag runs (a drawn-out end opens).
    // score: the score the drag runs in (a linked part moves the part's own offsets).
    void DragBy (CScore* score, int kind, int dx, int dy, bool option, bool shift, bool running);
    // Main score: the start and end movements are added to the offsets.
    void EndDrag (CScore* score);
    // The page view's drag: the steps above by the hit's kind; at the drop (main score) the
    // hairpin lands where it was dragged, in a linked part the offsets go to the main score.
    void BeginDrag (TDragInfo& drag) override { BeginDrag(); }
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // Start (x1) and end (x2) on the centre line, with the running drag movements.
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // An end dropped left of the start reverses the hairpin (type, values, glyphs); the centre
    // line keeps its screen height over the target staff's dynamics line.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;
    // Type toggled, values reversed, start and end glyphs exchanged.
    void Reverse();

    // ---- CScoreItem / CBarItem
    void Draw (const TDrawContext& dc) override;
    void DrawItem (const TDrawContext& dc);
    TRect GetRect (const TItemPlace& at) override;
    int GetCorners (const TItemPlace& at, TPoint out[4]) override;
    bool IsInRect (const TItemPlace& at, const TRect& r) override;
    // Hit kinds: 0 start, 100 end, -32767 the whole hairpin.
    bool HitTest (const TItemPlace& at, TPoint pt, THitInfo& hit);
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override { return HitTest (at, pt, hit); }
    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (int16_t) (v != 0 ? 1 : 0); }
    int GetHOffset() const override { return m_startHOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_startHOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    int GetEndBar() const override { return m_endBar; }
    int GetEndSlot() const override { return m_endSlot; }
    int GetEndHOffset() const override { return m_endHOffset; }
    void SetEndBar (int v) override { m_endBar = (int16_t) v; }
    void SetEndSlot (int v) override { m_endSlot = (int16_t) v; }
    void SetEndHOffset (int v) override { m_endHOffset = (int16_t) v; }
    void SetEnd (int endBar, int endSlot, int) override
    {
        m_endBar = (int16_t) endBar;
        m_endSlot = (int16_t) endSlot;
    }
    bool IsEditable() const override { return true; }
    bool HasEndPoint() const override { return true; }
    void SetAllVoices() override { m_allVoices = 1; }
    bool IsAllVoices() const override { return (m_allVoices & 1) != 0; }
    int GetCtrlNum() const override { return m_playType == 1 ? m_controller : -1; }
    // 0-127 are stored; anything else stores 7.
    void SetCtrlNum (int v) override { m_controller = (int16_t) (v >= 0 && v <= 127 ? v : 7); }
    int GetVelocity (int i) const { return m_playType == 0 && i >= 0 && i < 7 ? m_values[i] : -1; }
    void ClearRepel() override { m_repelHOffset = m_repelVOffset = 0; }
    void Repel (int dx, int dy) override;
    // Type toggled; without isBoth the values are reversed.
    void Flip (const TItemPlace& at) override;
    void CopyLinkedData (const CBarItem* other) override;
    // Older binary documents store a compact body: 20 bytes before version 1024, 78 with font,
    // text and glyphs from it. A body shorter than that is damage (kErrCorrupted); bytes past
    // it are skipped.
    void ReadOldBody (CChunkFile& file) override;
    // Version 767 or less (v): muted, default velocities, the old play types; 1023 or less:
    // four values become seven, no text or glyphs. A text hairpin without text gets the
    // program's words and font.
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_useText;      // bit 0: the text in place of a wedge
    uint8_t m_reserved;
    uint8_t m_isBoth;       // bit 0: opens and closes again
    uint8_t m_allVoices;    // bit 0
    uint8_t m_hasDash;      // bit 0: text mode continues with dashes to the end
    uint8_t m_channelNum;   // 1-based, 0 the voice's own
    int16_t m_type;         // 0 crescendo, 1 decrescendo
    int16_t m_playType;     // 0 velocity, 1 controller
    int16_t m_vOffset;      // centre line, 1/100 space from the dynamics line
    int16_t m_topVOffset;   // opening above the centre line, 1/100 space
    int16_t m_botVOffset;   // opening below
    int16_t m_endBar;       // measures from its own to the end's
    int16_t m_endSlot;
    int16_t m_startHOffset; // page units
    int16_t m_endHOffset;
    int16_t m_controller;
    int16_t m_values[7];    // at seven evenly spaced points from start to end
    TFontInfo m_font;
    char m_text[kTextSize]; // UTF-8, terminated
    int16_t m_dynamicType[3]; // 0 none, else dynamic kind + 1
    int16_t m_dynamicHOffset[3];
    int16_t m_dynamicVOffset[3];
    int16_t m_repelHOffset;
    int16_t m_repelVOffset;
    int16_t m_childOffsets[5]; // linked part: start x, centre y, end x, top, bottom
    int16_t m_reserved2;
};

#pragma pack(pop)

KS_PIN_OFFSET (CHairpin, m_type, 26)
KS_PIN_OFFSET (CHairpin, m_endBar, 36)
KS_PIN_OFFSET (CHairpin, m_controller, 44)
KS_PIN_OFFSET (CHairpin, m_values, 46)
KS_PIN_OFFSET (CHairpin, m_font, 60)
KS_PIN_OFFSET (CHairpin, m_text, 66)
KS_PIN_OFFSET (CHairpin, m_dynamicType, 98)
KS_PIN_OFFSET (CHairpin, m_repelHOffset, 116)
KS_PIN_OFFSET (CHairpin, m_childOffsets, 120)
static_assert (sizeof (CHairpin) == CHairpin::kLength);
