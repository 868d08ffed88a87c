#pragma once
#include <juce_core/juce_core.h>
#include "app/CStdArray.h"
#include "app/TFontInfo.h"
#include "score/CBarItem.h"

class CItemArray;
class CTrkBar;
struct TFontStorage;

#pragma pack(push, 2)

// One sung syllable under a note (status 24): 44 fixed bytes, then the UTF-8 syllable (at
// most 31 bytes and the terminator) padded to dataLength. Carries its hyphens, extender,
// verse number and elisions ("^"). Message thread.
class CLyric : public CBarItem
{
public:
    static constexpr int kFixedLength = 44;
    static constexpr int kMaxText = 32; // bytes with the terminator
    static constexpr int kNumVerses = 8;
    enum : uint8_t { kIsDash = 1, kHasUnderline = 2, kCrossesBar = 4, kFromOldLine = 8, kShowVerse = 16, kTieOut = 32 };

    // Status 24, length 44, no text.
    CLyric();
    explicit CLyric (TNoInit t) : CBarItem (t) {}

    uint8_t* GetTextPtr() { return Bytes() + kFixedLength; }
    const uint8_t* GetTextPtr() const { return Bytes() + kFixedLength; }
    juce::String GetText() const;
    // At most 31 bytes of whole characters and the terminator; dataLength and the record
    // length follow. The caller has room for 44 + 32 bytes.
    void SetText (const juce::String& s);
    bool Has (uint8_t bit) const { return (m_flags2 & bit) != 0; }
    void Set (uint8_t bit, bool b) { m_flags2 = (uint8_t) (b ? (m_flags2 | bit) : (m_flags2 & ~bit)); }
    // Verse 0-7 (the stored value clamped).
    int GetVerse() const { return std::clamp<int> (m_verse, 0, kNumVerses - 1); }
    // Old files: shrunk to 70 %, then through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    // Main score: kind 1 moves the hyphens, kind 0 the syllable (horizontally when the lock is
    // horizontal); a linked part moves childOffset instead (kind 0 only).
    void DragBy (int hitKind, bool horizontal, int dx, int dy, bool linkedPart);
    // The page's mouse drag keeps to the direction its first movement takes.
    void BeginDrag (TDragInfo& drag) override;
    void DragBy (TDragInfo& drag) override;
    // A linked part keeps its own offsets; in the main score every syllable is then anchored
    // to the note it stands under.
    void EndDrag (TDragInfo& drag) override;
    // Sideways to the neighbouring distinct slot, up and down by a visible step of the line.
    void NudgeBy (const TItemPlace& at, int dx, int dy) override;
    void SetTextFont (const TFontInfo& font) { m_font = font; }
    // Older files: fills the syllable from lyric line `endBar` of `lines`, whose syllable
    // index the older record keeps in dataLength. Underscores after an extended syllable
    // count into numNotes; a syllable starting with "_", a lone "-" after a hyphenated one
    // or a missing line or syllable leaves the item deleted; a syllable followed by a lone
    // "-" gets isDash. Resizes the record in `tb` and returns its new address.
    CLyric* TakeOldSyllable (CTrkBar& tb, CItemArray& lines);

    // ---- drawing (CLyricDraw.cpp), on the current measure, staff and track bar
    // Draws the syllable, verse number, elision arcs, hyphens and extender. Read-only: the
    // extender's reach (crossesBar, endBar) is computed by GetExtenderReach.
    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // The syllable: kind 0; the first hyphen: kind 1.
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // How far the extender reaches from track bar `tb` (the lyric's own): the measure of its
    // last note relative to its own (0 in its own measure) and whether it crosses a barline.
    int GetExtenderReach (CTrkBar* tb, bool* crossesBar) const;
    // Stores that reach in endBar and crossesBar (the recalculation pass does this, so
    // drawing never writes the record).
    void UpdateExtender (CTrkBar* tb);

    int CalcLength() const override { return kFixedLength + std::max<int> (0, m_dataLength); }
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    int GetEndBar() const override { return m_endBar; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool CanDragFree() const override { return false; }
    bool CanMove() const override { return false; }
    void CopyLinkedData (const CBarItem* other) override;
    // Older files: byte order, coordinates, the font, and Latin-1 syllables made UTF-8.
    void ConvertOld() override;
    void WriteXML (juce::XmlElement& e) const override;
    // The syllable is copied as SetText copies it; the verse is clamped to 0-7.
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_flags2;      // k* bits
    uint8_t m_numNotes;    // notes the extender runs across
    int16_t m_hOffset;     // page units
    int16_t m_vOffset;     // 1/100 space, added to the verse's line
    int16_t m_dashOffset;  // page units
    int16_t m_endBar;      // measures the extender reaches beyond its own
    int16_t m_dataLength;  // bytes of the syllable area (even)
    int16_t m_verse;       // 0-7
    TFontInfo m_font;      // size 0: the score's lyric font
    int16_t m_childOffset[2]; // linked part score offsets
};

#pragma pack(pop)

KS_PIN_OFFSET (CLyric, m_flags2, 20)
KS_PIN_OFFSET (CLyric, m_endBar, 28)
KS_PIN_OFFSET (CLyric, m_dataLength, 30)
KS_PIN_OFFSET (CLyric, m_verse, 32)
KS_PIN_OFFSET (CLyric, m_font, 34)
KS_PIN_OFFSET (CLyric, m_childOffset, 40)
static_assert (sizeof (CLyric) == CLyric::kFixedLength);
