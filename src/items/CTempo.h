#pragma once
#include <juce_core/juce_core.h>
#include "app/CBuffer.h"
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"

struct TFontStorage;

#pragma pack(push, 2)

// One entry of a score's tempo map (a CBuffer of them, ascending clock, one per clock). The
// score's pause list uses the same record: a pause length in quarterTempo, -1 in tempo.
struct TTempoPoint
{
    int32_t bar;
    int32_t clock;        // from the start of the score
    int32_t quarterTempo; // quarter notes per minute x 100
    int32_t tempo;        // the value as marked
};
static_assert (sizeof (TTempoPoint) == 16);

// A tempo mark (status 28, 122 bytes): optional text, metronome mark with one or two note
// values, swing figure and parentheses, and the tempo in beats per minute x 100 of its beat
// note. A real mark lives in its measure's bar-level list and drives the tempo map.
// Message thread.
class CScore;

class CTempo : public CBarItem
{
public:
    static constexpr int kLength = 122;
    enum : uint8_t { kShowText = 1, kShowMetro = 2, kHasDot = 4, kHasParen = 8 };
    enum : uint8_t { kIsReal = 1, kShowSwing = 2, kUseEndNote = 4, kEndHasDot = 8 };

    // Status 28, length 122, everything cleared.
    CTempo();
    // The defaults: value (beats per minute x 100) of note-value index `beat`, dotted or not;
    // metronome shown, real, music font 14 pt, vOffset -400, the program's text font for the
    // tempo and metronome fonts (TakeFontsOf gives a score's).
    CTempo (int value, int beat, bool dotted);
    explicit CTempo (TNoInit t) : CBarItem (t) {}

    // Quarter notes per minute x 100 of the mark (value clamped to 1000-30000).
    int GetQuarterTempo() const;
    int GetNoteHead() const { return m_flags1 >> 4; }
    bool HasDot() const { return (m_flags1 & kHasDot) != 0; }
    bool Has (uint8_t bit) const { return (m_flags1 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags1 = (uint8_t) (b ? (m_flags1 | bit) : (m_flags1 & ~bit)); }
    bool Has2 (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set2 (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    // Note-value index 0-8; larger values are stored as 8.
    void SetNoteHead (int index);
    int GetEndNoteHead() const { return m_flags2 >> 4; }
    void SetEndNoteHead (int index);
    juce::String GetText() const;
    void SetText (const juce::String& s);
    juce::String GetValueText() const;
    void SetValueText (const juce::String& s);
    // What follows "=" for showMetroType 0, 2 and 3 ("" for 1).
    juce::String GetMetroNumberText() const;
    // Replace the text or metronome font, keeping the stored size when asked.
    void SetFont (TFontInfo font, bool bKeepSize);
    void SetMetroFont (TFontInfo font, bool bKeepSize);
    // The tempo and metronome fonts of the score's current font set: a mark made for a score
    // takes that score's fonts, not those of whichever score was drawn last.
    void TakeFontsOf (const CScore& score);
    // Old files: both fonts through the file's font table; before version 1280 shrunk to 70 %.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    int GetValue() const override { return m_displayedValue; }
    // Clamped to 1000-30000.
    void SetValue (int v) override;
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsEditable() const override { return true; }
    bool IsOnTrackStaff() const override { return ! Has2 (kIsReal); }
    void ClearRepel() override { m_repelHOffset = m_repelVOffset = 0; }
    void Repel (int dx, int dy) override;
    void ConvertOld() override;
    void ConvertOld2 (int version, CScore* score) override;
    void WriteXML (juce::XmlElement& e) const override;
    void ReadXML (const juce::XmlElement& e) override;

    // ---- drawing (CTempoDraw.cpp), on the current measure and staff, view pixels
    void Draw (const TDrawContext& dc) override;
    // Kind 0 the mark, 1 its metronome mark (when the text is shown).
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // 0 the text box, 1 the metronome box, anything else both; kInk both, up to the top of the
    // metronome note's stem as drawn (the room the mark takes over the staff).
    static constexpr int kInk = 3;
    TRect GetExtraRect (const TItemPlace& at, int part) override; // as the screen shows it
    // onPaper (printing, a page picture): a hidden metronome mark, shown on the screen only,
    // takes no room.
    TRect ExtraRect (const TItemPlace& at, int part, bool onPaper);
    // kind 0 moves the mark, kind 1 the metronome mark (page units).
    void DragBy (int hitKind, int dx, int dy);
    void DragBy (TDragInfo& drag) override;
    // A linked part reports its offsets to the main score; otherwise the default drop.
    void EndDrag (TDragInfo& drag) override;
    // Where the mark's text starts on its baseline, before any rise over chord symbols: its
    // offsets and where the system placement moved it.
    TPoint Anchor (const TItemPlace& at) const;
    // The mark's anchor: the text's baseline start.
    void GetEndPoints (const TItemPlace& at, TPoint& start, TPoint& end) override;
    // A metronome-mark drag never moves the mark; a mark dropped past its measure's end
    // goes to the start of the next one (not past a system's or the score's end, nor onto a
    // multi-measure rest).
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;
    // Linked parts: keep the main offsets; the alteration's values 0-3 (when given) are added.
    void ApplyPartAlter (const CItemAltered* alt) override;
    void UpdateLinkedItem (const TItemPlace& at) override;

    uint8_t m_flags1;         // k* bits; bits 4-7 beat note-value index
    uint8_t m_musicFontSize;  // points of the note glyphs
    int16_t m_reserved;
    uint16_t m_displayedValue; // beats per minute x 100 of the beat note
    int16_t m_hOffset;        // page units, staff-scaled
    int16_t m_vOffset;        // 1/100 space below the middle line
    TFontInfo m_font;
    int16_t m_metroHOffset;   // page units between text and metronome mark
    int16_t m_metroVOffset;
    TFontInfo m_metroFont;
    char m_metroText[31];     // UTF-8, terminated
    uint8_t m_flags2;         // kIsReal .. kEndHasDot; bits 4-7 second note-value index
    char m_valueText[31];
    uint8_t m_showMetroType;  // 0 number, 1 second note, 2 valueText, 3 whole number
    int16_t m_repelHOffset;
    int16_t m_repelVOffset;
    int16_t m_mainHOffset, m_mainVOffset, m_mainMetroHOffset, m_mainMetroVOffset;
};

#pragma pack(pop)

KS_PIN_OFFSET (CTempo, m_flags1, 20)
KS_PIN_OFFSET (CTempo, m_displayedValue, 24)
KS_PIN_OFFSET (CTempo, m_font, 30)
KS_PIN_OFFSET (CTempo, m_metroHOffset, 36)
KS_PIN_OFFSET (CTempo, m_metroFont, 40)
KS_PIN_OFFSET (CTempo, m_metroText, 46)
KS_PIN_OFFSET (CTempo, m_flags2, 77)
KS_PIN_OFFSET (CTempo, m_valueText, 78)
KS_PIN_OFFSET (CTempo, m_showMetroType, 109)
KS_PIN_OFFSET (CTempo, m_repelHOffset, 110)
KS_PIN_OFFSET (CTempo, m_mainMetroVOffset, 120)
static_assert (sizeof (CTempo) == CTempo::kLength);

// Quarter notes per minute x 100 of `value` (beats per minute x 100, clamped to 1000-30000)
// for beat note-value index beatIndex (0-8), dotted or not.
int CalcQuarterTempo (int value, int beatIndex, bool bDotted);
// Puts a point into a tempo map kept in clock order: an entry at the same clock takes the
// new tempos (keeps its bar). false when the buffer cannot grow.
bool AddTempoPoint (CBuffer* map, int bar, int clock, int quarterTempo, int tempo);
