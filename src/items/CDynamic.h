#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

class CArtist;
class CBar;
class CStaff;
class CTrack;
struct TDragInfo;

// One of the sixteen dynamic kinds: its music-font glyph and the glyph's extents above and
// below the baseline in eighths of a staff space (units of 8).
struct TDynamicGlyph
{
    int code;
    int above;
    int below;
};
constexpr int kNumDynamicKinds = 16;
// Kinds playback treats apart: p is the level an fp or sfp falls back to.
constexpr int kDynamicKindP = 3, kDynamicKindFp = 14, kDynamicKindSfp = 15;
// pppp, ppp, pp, p, mp, mf, f, ff, fff, ffff, sf, fz, sfz, sffz, fp, sfp.
extern const TDynamicGlyph gDynamicGlyphs[kNumDynamicKinds];
extern const char* const gDynamicNames[kNumDynamicKinds];
// Kinds drawn with an f at their left (f, ff, fff, ffff, fz, fp): their box is widened.
bool IsFShapedDynamic (int kind);
// Old play types 0-3 of dynamics and hairpins: the play type (0 velocity, 1 controller) and
// the controller; other stored values play by controller and keep `controller`.
void MapOldPlayType (int stored, int& playType, int& controller);
// The compact body of an old dynamic or hairpin record into `body` (its first `need` bytes;
// more stored bytes are read past, fewer throw kErrCorrupted), then the common conversion.
void ReadCompactOldBody (CBarItem& item, CChunkFile& file, uint8_t* body, int need);
// A stored int16 of such a body (big-endian) and a stored coordinate in page units.
inline int16_t OldBodyShort (const uint8_t* p) { return (int16_t) (((uint16_t) p[0] << 8) | p[1]); }
int16_t OldBodyCoord (const uint8_t* p);

#pragma pack(push, 2)

// A dynamic marking (status 20, 46 bytes): a glyph on the staff's dynamics line and a playback
// event, a velocity or a controller value from its position on. Message thread.
class CDynamic : public CBarItem
{
public:
    static constexpr int kLength = 46;

    // Status 20, length 46, controller 7, everything else cleared.
    CDynamic();
    explicit CDynamic (TNoInit t) : CBarItem (t) {}

    // Where a dynamic entered over (under) the staff stands: four spaces over the staff's
    // dynamics line (on it), in hundredths of a space.
    static constexpr int EnteredVOffset (bool above) { return above ? -800 : 0; }
    // Hundredths of a space from the mark's anchor (its baseline) down to the middle of its box:
    // the side of the staff's middle line it stands on goes by that middle.
    int BoxMiddle() const;

    void SetPlayType (int v) { m_playType = (int16_t) v; }
    int GetPlayType() const { return m_playType; }
    // Kind 0-15; other values are refused.
    void SetKind (int kind);
    int GetKind() const { return m_index; }
    // 1 draws the glyph between parentheses.
    void SetEnclosureType (int v) { m_parens = (uint8_t) (v != 0 ? 1 : 0); }
    bool HasParens() const { return m_parens != 0; }
    // Set by automatic placement when the note at the slot has its stem down; while clear the
    // glyph stands half a space further right.
    void SetStemDownPlacement (bool b) { m_placement = (uint8_t) ((m_placement & ~1) | (b ? 1 : 0)); }
    // The anchor (view pixels on the page of `bar`) in `bar` on `staff`, with the part or drag offset.
    TPoint GetAnchor (CBar& bar, const CStaff& staff) const;
    // The controller (or velocity) of the track's voice: a volume controller makes this a
    // controller dynamic on it, else a velocity dynamic on controller 7.
    void UpdateChannel (const CTrack& track);
    void RemapChannels (const CTrack& track) override;

    void Draw (const TDrawContext& dc) override;
    TRect GetRect (const TItemPlace& at) override;
    // The glyph's box (view pixels) in `bar` on `staff`, measured with `artist`'s music font.
    TRect GetRect (CArtist& artist, CBar& bar, const CStaff& staff);
    int GetHOffset() const override { return m_hOffset; }
    int GetVOffset() const override { return m_vOffset; }
    void SetHOffset (int v) override { m_hOffset = (int16_t) v; }
    void SetVOffset (int v) override { m_vOffset = (int16_t) v; }
    bool IsEditable() const override { return true; }
    void SetAllVoices() override { m_flags1 |= 1; }
    bool IsAllVoices() const override { return (m_flags1 & 1) != 0; }
    int GetValue() const override { return m_value; }
    void SetValue (int v) override { m_value = (int16_t) (uint8_t) v; }
    int GetCtrlNum() const override { return m_playType == 1 ? m_ctrl : -1; }
    int GetCtrlValue() const override { return m_playType == 1 ? m_value : -1; }
    // 0-127 are stored; anything else stores 7.
    void SetCtrlNum (int v) override { m_ctrl = (int16_t) (v >= 0 && v <= 127 ? v : 7); }
    void SetCtrlValue (int v) override { m_value = (int16_t) std::clamp (v, 0, 127); }
    int GetVelocity() const override { return m_playType == 0 ? m_value : -1; }
    void ClearRepel() override { m_repelHOffset = m_repelVOffset = 0; }
    void Repel (int dx, int dy) override;
    void CopyLinkedData (const CBarItem* other) override;
    // Older binary documents store a compact body: 6 bytes before version 1024, 8 from it.
    // A body shorter than that is damage (kErrCorrupted); bytes past it are skipped.
    void ReadOldBody (CChunkFile& file) override;
    // Version 767 or less (v): the old play types; then CorrectOldKind.
    void ConvertOld2 (int version, CScore* score) override;
    // Files before 1026 release 7 lack kind 13: the kinds from there on move up by one.
    void CorrectOldKind();
    void WriteXML (juce::XmlElement& e) const override;
    // An "index" outside 0-15 drops the record (it is marked deleted).
    void ReadXML (const juce::XmlElement& e) override;

    // ---- dragging (page units) in score; one drag at a time
    void BeginDrag();
    void DragBy (CScore* score, int dx, int dy);
    void EndDrag (CScore* score);
    // The page view's drag: the steps above, and at the drop the move to the measure under it
    // (in a linked part the offsets are reported to the main score instead).
    void BeginDrag (TDragInfo& drag) override { BeginDrag(); }
    void DragBy (TDragInfo& drag) override;
    void EndDrag (TDragInfo& drag) override;
    // Lands where the dragged glyph stands: the new record is stepped until its rectangle's
    // left and top edges meet the dragged one's.
    CBarItem* DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag) override;

    bool IsOpaque() const { return (m_flags2 & 1) != 0; }
    void SetOpaque (bool b) { m_flags2 = (uint8_t) ((m_flags2 & ~1) | (b ? 1 : 0)); }

    uint8_t m_flags1;       // bit 0 allVoices
    uint8_t m_flags2;       // bit 0 opaque
    uint8_t m_placement;    // bit 0: the note at the slot has its stem down
    uint8_t m_parens;       // 1 in parentheses
    int16_t m_playType;     // 0 velocity, 1 controller
    int16_t m_index;        // kind 0-15
    int16_t m_value;        // velocity or controller value 0-127
    int16_t m_vOffset;      // 1/100 space from the staff's dynamics line
    int16_t m_hOffset;      // page units
    int16_t m_ctrl;         // controller for play type 1
    int16_t m_channelNum;   // 1-based, 0 the voice's own
    int16_t m_repelHOffset; // page units
    int16_t m_repelVOffset; // 1/100 space
    int16_t m_childOffset[2];
};

#pragma pack(pop)

KS_PIN_OFFSET (CDynamic, m_flags1, 20)
KS_PIN_OFFSET (CDynamic, m_parens, 23)
KS_PIN_OFFSET (CDynamic, m_playType, 24)
KS_PIN_OFFSET (CDynamic, m_index, 26)
KS_PIN_OFFSET (CDynamic, m_ctrl, 34)
KS_PIN_OFFSET (CDynamic, m_childOffset, 42)
static_assert (sizeof (CDynamic) == CDynamic::kLength);
