#pragma once
#include <vector>
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"
#include "score/TEnclosure.h"

struct TFontStorage;
class CArtist;
class CBar;
class CPage;

#pragma pack(push, 2)

// One font run of a styled text: from character startPosition on (code points, not bytes).
struct TTextStyle
{
    int16_t startPosition;
    TFontInfo font;
};
static_assert (sizeof (TTextStyle) == 8);

// One stored line of a styled text; sizes in page units.
struct TTextBreak
{
    int16_t position; // character where the line begins
    int16_t width;
    int16_t height;
    int16_t ascent;   // baseline below the line top
};
static_assert (sizeof (TTextBreak) == 8);

#pragma pack(pop)

// A laid-out run (drawing units); made by CText::Layout, used by drawing.
struct TTextRun
{
    int top = 0, x = 0, baseline = 0, width = 0, height = 0;
    int font = 0, size = 0, style = 0, descent = 0, lineIndex = 0;
    juce::String text;
};

#pragma pack(push, 2)

// A free text (status 29; page texts are CPageText, status 12): measure, system, rehearsal
// and page texts. 80 fixed bytes, then the UTF-8 text padded to dataLength (even), then one
// font record (single-font text) or a style block (int16 numStyles, styles, int16 numBreaks,
// breaks). The record length always equals CalcLength. Message thread.
class CText : public CBarItem
{
public:
    static constexpr int kFixedLength = 80;
    static constexpr int kMaxRuns = 256;
    enum : int { kMeasureText = 0, kSystemText = 1, kRehearsalText = 2, kPageText = 3 };

    // Status 29, the fixed part cleared, length 80 (no text yet).
    CText();
    explicit CText (TNoInit t) : CBarItem (t) {}

    // ---- text storage
    uint8_t* GetTextPtr() { return Bytes() + kFixedLength; }
    const uint8_t* GetTextPtr() const { return Bytes() + kFixedLength; }
    juce::String GetText() const;
    // Font record of a single-font text (text + dataLength).
    TFontInfo* GetTextFont() { return reinterpret_cast<TFontInfo*> (GetTextPtr() + m_dataLength); }
    const TFontInfo* GetTextFontC() const { return reinterpret_cast<const TFontInfo*> (GetTextPtr() + m_dataLength); }
    // Style block of a styled text (text + dataLength).
    uint8_t* GetStyles() { return GetTextPtr() + m_dataLength; }
    const uint8_t* GetStyles() const { return GetTextPtr() + m_dataLength; }
    int GetNumStyles() const;
    int GetNumBreaks() const;
    TTextStyle GetStyle (int i) const;
    TTextBreak GetBreak (int i) const;
    // On a record holding only its fixed part: writes the text, sets dataLength and grows the
    // length by it. The caller has room for it (and for the font or style block after it).
    void SetText (const juce::String& s);
    // The same copy and dataLength without changing the record length.
    void SetTextData (const char* utf8);
    // Grows the length by 6 and stores the font (single-font text).
    void AddFont (const TFontInfo& font);
    // Single-font texts only.
    void SetTextFont (const TFontInfo* font);
    // Appends a style block after the text: runs and breaks as given (at most 256 each).
    void AddStyles (const std::vector<TTextStyle>& styles, const std::vector<TTextBreak>& breaks);
    // Single font: the font (size kept when asked); styled: every run takes face and style.
    void ReplaceFont (TFontInfo font, bool bKeepSize);
    // UTF-8 bytes + terminator, rounded up to even.
    static int DataLengthFor (int utf8Bytes) { return (utf8Bytes + 2) & ~1; }

    // Shown text of a single-font text in measure `bar` of `score`: rehearsal sequence labels
    // and the appended measure number (the measure's index + 1 without a score).
    juce::String GetDisplayText (CScore* score, int bar) const;
    // The label of a numbered rehearsal mark (sequenceType 0-3 letters, 4 and up numbers).
    static juce::String SequenceLabel (int type, int index);
    void GetOffsets (int* h, int* v) const;
    // Old files: every stored font through the file's font table; before version 1280 shrunk
    // to 70 % and line breaks made smaller.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    // The header fields as for every item; the length stays (the text and its font or style
    // block are kept), never below the fixed part.
    void IBarItem (int voice, int clock, int slot) override;
    bool IsRehearsal() const override { return m_type == kRehearsalText; }
    bool IsSystemText() const override { return m_type == kSystemText; }
    bool IsPageAnchored() const override { return m_type == kPageText; }
    bool IsOnTrackStaff() const override;
    bool IsEditable() const override { return true; }
    bool IsSelectable() const override { return true; }
    // The text dialog on the page that shows the text.
    void Edit (const THitInfo& hit) override;
    int CalcLength() const override;
    int GetSubType() const override { return m_type; }
    void SetSubType (int v) override { m_type = (int16_t) v; }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    int GetPageNumber() const override { return m_pageNumber; }
    void SetPageNumber (int v) override { m_pageNumber = (int16_t) v; }
    void ClearRepel() override { m_repelHOffset = m_repelVOffset = 0; }
    void Repel (int dx, int dy) override;
    // Older files: the stored body (flags, offsets, enclosure, text and font data) rebuilt
    // into today's layout. Counts and lengths are checked against the body: a bad body leaves
    // a deleted record of length 0.
    void ReadOldBody (CChunkFile& file) override;
    void WriteXML (juce::XmlElement& e) const override;
    // Reads the text first, counts runs and breaks, then sizes the record and fills it: the
    // stored dataLength never places anything. More than 256 runs or breaks, or an empty
    // non-rehearsal text, leaves a deleted record; a record that would not fit the reader's
    // scratch space throws TError 10.
    void ReadXML (const juce::XmlElement& e) override;
    // Linked parts: keep the main offsets; the alteration's values 0-1 (when given) are added.
    void ApplyPartAlter (const CItemAltered* alt) override;
    void UpdateLinkedItem (const TItemPlace& at) override;

    // ---- layout and drawing (CTextDraw.cpp)
    // Top-left of the block in view pixels: a page text on `page`, else in `bar` on `staff`
    // ({0, 0} without them).
    TPoint GetOrigin (const CPage* page, CBar* bar, const CStaff* staff);
    // Lays the text out into positioned runs; stores boxWidth and boxHeight (page units) and
    // returns the block's rectangle. A text with no run gives an empty rectangle (its box is
    // left as it was: drawing never changes what is saved beyond the layout box).
    // Fonts are measured in `artist`.
    TRect Layout (CArtist& artist, const CPage* page, CBar* bar, const CStaff* staff, std::vector<TTextRun>& runs,
                  int* pWidth, int* pHeight);
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // Inside: kind -32767 (move); near a corner: 1 top-left, 3 bottom-right, 0 bottom-left,
    // 2 top-right (resize). Hidden texts only while selected.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // Page texts move hOffset; others a running delta applied while dragged. With the Option
    // key dy moves the enclosure's vertical offset, else vOffset.
    void DragBy (int dx, int dy, bool option);
    // Ends a drag: a linked part keeps the delta in hOffset.
    void EndDrag();
    // The page view's drag: the steps above; in a main score a text off the page lands in
    // the measure it was dropped in, in a linked part its offsets go to the main score.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // Page texts stay; track texts take the default drop; a system or rehearsal text moves
    // to the measure under a (with Option onto a lower track's staff, as a track text).
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;

    uint8_t m_showEnclosure;
    uint8_t m_opaque;
    uint8_t m_noStyles;       // 1: a font record follows the text; 0: a style block
    uint8_t m_inConductor;    // system or rehearsal text held in the measure's list
    uint8_t m_chordStyle;     // bit 0: runs drawn as chord text (older files only)
    uint8_t m_appendBarNumber;
    int16_t m_align;          // 0 left, 1 centre, 2 right
    int16_t m_type;           // k*Text
    int16_t m_location;       // pages of a page text (CPageText::IsOnPage)
    int16_t m_pageAlign;      // 0 left margin, 1 centred, 2 right margin
    int16_t m_hOffset;        // page units
    int16_t m_vOffset;        // page texts: page units; others 1/100 space below the middle line
    int16_t m_boxWidth;       // page units, written by layout
    int16_t m_boxHeight;      // 0: not laid out
    int16_t m_repelHOffset;
    int16_t m_repelVOffset;
    int16_t m_pageNumber;
    int16_t m_dataLength;     // bytes of the text area (even)
    int16_t m_sequenceStart;  // -1 unnumbered, 0 continue, n restart at the n-th value
    int16_t m_sequenceIndex;  // set by the score's rehearsal numbering
    int8_t m_sequenceType;
    uint8_t m_pad55;
    int32_t m_baseLine;
    TEnclosure m_enclosure;
    int16_t m_mainHOffset;
    int16_t m_mainVOffset;
    int32_t m_lineSpacing;    // percent
};

// A text on pages rather than in a measure (status 12): one page, every page, odd or even
// pages, or a page and every later one.
class CPageText : public CText
{
public:
    CPageText();
    explicit CPageText (TNoInit t) : CText (t) {}

    // Page index i >= 0 by location; for a negative i, whether pageNumber is i.
    bool IsOnPage (int pageIndex) const override;
    bool IsBarAttached() const override { return false; }
    bool IsPageAttached() const override { return true; }
};

#pragma pack(pop)

KS_PIN_OFFSET (CText, m_showEnclosure, 20)
KS_PIN_OFFSET (CText, m_appendBarNumber, 25)
KS_PIN_OFFSET (CText, m_align, 26)
KS_PIN_OFFSET (CText, m_pageNumber, 46)
KS_PIN_OFFSET (CText, m_dataLength, 48)
KS_PIN_OFFSET (CText, m_sequenceStart, 50)
KS_PIN_OFFSET (CText, m_sequenceType, 54)
KS_PIN_OFFSET (CText, m_baseLine, 56)
KS_PIN_OFFSET (CText, m_enclosure, 60)
KS_PIN_OFFSET (CText, m_mainHOffset, 72)
KS_PIN_OFFSET (CText, m_lineSpacing, 76)
static_assert (sizeof (CText) == CText::kFixedLength);
static_assert (sizeof (CPageText) == CText::kFixedLength);
