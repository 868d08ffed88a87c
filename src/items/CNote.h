#pragma once
#include "items/CRawNote.h"
#include "app/CStdArray.h"

struct TFontStorage;

#pragma pack(push, 2)

// The notated note or chord (status 144): a raw-note record drawn as engraving. Adds no
// stored field; arranges its heads around the stem (seconds, accidental columns, dots) and
// gives the positions where marks and spanners attach. Message thread.
class CNote : public CRawNote
{
public:
    explicit CNote (TNoInit t) : CRawNote (t) {}

    // ---- CScoreItem / CBarItem
    int GetEndBar() const override;
    int GetEndBar (const TItemPlace&) const override { return GetEndBar(); } // a trill's, in any mode
    void SetScalePct (int pct) override;
    bool IsEditable() const override { return GetNumMarks() > 0; }
    bool CanMove() const override { return false; }
    bool CanDragFree() const override { return true; }
    int GetPartStaff (int part) const override;
    void SetSPos (int sPos) override { SetPartSPos (0, sPos); }
    void SetPartSPos (int part, int sPos) override;
    // Sorts the heads from the stem's base to its end and sets columns, dots and accidental
    // offsets.
    void RedoHeads() override;

    // Resets the stored stem length (it fitted the old chord), deletes the ties, glissandi and
    // slides of the head (and, for the last head, the slurs and bends at the note; tuplets
    // left without notes), marks its beams for rebuilding, then removes the head. trkBar holds
    // the note; items found in earlier bars are deleted there.
    using CRawNote::DeletePart;
    void DeletePart (CTrkBar* trkBar, int part) override;
    // The head's tie, glissandi, slides and barres move with it; for head 0 also the beam's
    // end and the slur and bend ends at the note. Tuplets are marked for rebuilding.
    void MovePart (CTrkBar* trkBar, int part, int delta, int sPosForTieSearch = -1) override;
    // The ties, glissandi and slides of every head and the note's unselected lyrics in trkBar
    // (when it holds the note) follow the note to slot; a head bit whose partner is missing is
    // cleared.
    void ChangeSlot (CTrkBar* trkBar, int slot) override;

    // ---- CRawHead
    void CycleDots() override;
    // Unchanged with 7 marks; a trill without a speed gets the note value's.
    CRawHead* AddMark (CTrkBar& trkBar, const TMark* mark) override;
    // Hundredths of a staff space beyond the note on one side.
    int GetOuterPos (const CStaff* staff, int trackType, bool bAbove, bool bAtHead = false) override;
    // req: Option puts the mark above the note, Shift below it.
    int InitMark (const CTrack* track, TMark* mark, int type, int index, bool bByStem = false,
                  const TEditRequest& req = {}) override;

    // Initialises a note just created in a buffer (status 144), for the chain's track and
    // track bar.
    void IBarItemAt (const TRecordChain& chain, const TInsertRecord& rec);
    // Fonts of the glyph and symbol marks through an old document's font table; fingerings
    // take the track-name font of score (the note's) at 12 points.
    void ApplyFontMap (const CStdArray<TFontStorage>& table, const CScore* score);
    // ---- spanners at the note (CNoteSpanners.cpp; trkBar holds the note)
    // True when a tie leaving the head at sPos curves above; trkBar holds the note (null: the
    // voices around are not asked), stemDir is the voice's stem setting (0 automatic, 1 up,
    // 2 down).
    bool GetTieDir (CTrkBar* trkBar, int sPos, int stemDir);
    // Re-derives side, height and offsets of the ties leaving the heads; without bRecalc only
    // selected ties, keeping their side.
    void AlignTies (CTrkBar& trkBar, bool bRecalc);

    // The attach position moved outside the note's marks (with bGraceOnly only a grace
    // note's marks count), the marks measured in `at` (the note's measure, staff and artist).
    int GetMarkAttachSPos (const TItemPlace& at, bool bAbove, bool bGraceOnly);
    // Deletes the tie leaving head `part` and clears its tieOut.
    void DeleteTieOut (CTrkBar& trkBar, int part);
    // Rebuilds the heads' tieOut bits from the ties of trkBar at the note's slot (one head
    // per tie) and aligns them; true when a tie was found.
    bool RelinkTiesOut (CTrkBar& trkBar);

    // Beams, slurs, bends and hairpins ending or starting here, tuplets, the heads' ties,
    // glissandi and slides (a missing partner clears an unselected head's bit), then the
    // lyrics, dynamics and pedals at the note's slot.
    void GetAttachedItems (CTrkBar* trkBar, TAttachedItems* list, int part) override;

    // Staff position where a slur, bend or tuplet attaches on one side, on staff (null: none)
    // of a track of trackType (CTrack::m_trackType); on the stem side of a beamed note in
    // trkBar (null: none looked for) the beam's line at the note's slot.
    int GetAttachSPos (const CStaff* staff, int trackType, bool bAbove, bool bAtHead, CTrkBar* trkBar, int* pVOffset = nullptr);

    // ---- CScoreItem drawing and hit areas (in the records handed)
    void Draw (const TDrawContext& dc) override;
    // Heads, marks and, for a half note or shorter, the stem-end handle (hit kind -2).
    bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit) override;
    // One head's box, the stem-end handle (-2) or the whole note with marks and dots (ALL_PARTS).
    TRect GetExtraRect (const TItemPlace& at, int part) override;
    // The box of a head's accidental.
    TRect GetHeadRect (const TItemPlace& at, int part) override;

    // ---- drawing (dc's staff and artist, the current track; x is the screen x of the note's slot)
    // Heads, ledger lines, accidentals, dots, stem, grace slash, flags and marks. Changes
    // nothing in the note.
    void DrawAt (const TDrawContext& dc, float x);
    // Stem x, start y and end y on `staff` of `track` (may be null) on `page` on screen, for a head
    // headWidth wide (a layout pass measures it itself: the artist's last drawn width is
    // whatever page was drawn last).
    void GetStemLine (const CPage* page, const CScore* score, const CStaff& staff, const CTrack* track, float x, float headWidth, float* pX,
                      int* pStartY, int* pEndY);
    // Screen y on `staff` of `track` (may be null) where the stem starts: the note's position
    // moved by the head shape's attachment.
    int GetStemAttachY (const CPage* page, const CScore* score, const CStaff& staff, const CTrack* track);
    // Music-font glyph of a head.
    int GetHeadGlyph (const CHead* h) const;
    // Staff position a head is drawn at (slash heads of a rhythmic note: `staff`'s slash line).
    int GetHeadSPos (const CStaff* staff, const CHead* h) const;
    int GetMarkStaff (const TMark* mark) const override;

private:
    void DeleteSpannersOf (CTrkBar* tb, int part);
    void MoveSpannersOf (CTrkBar* tb, int part, int delta, int sPosForTieSearch);
    // The staff position of the beam over this note on the side asked, when the note is beamed
    // in trkBar and the beam lies on the staff of the note's head on that side; pVOffset (may
    // be null) takes the vertical offset of a beam end the note stands at.
    bool GetBeamSPos (CTrkBar* trkBar, bool bAbove, int* pPos, int* pVOffset);
    // A filled slash head on a tablature track that is not a tablature note: drawn larger.
    bool IsWideTabSlash (const CTrack* track) const;
    void DrawHead (const TDrawContext& dc, float x, int part, float W, float S);
    void DrawStem (const TDrawContext& dc, float x, float W, float S);
    void DrawFlags (const TDrawContext& dc, float x, float W, float S);
    void DrawDots (const TDrawContext& dc, float x, const CHead* h, float w, float W, float S, int anchor);
    // Parentheses round the heads marked for them: a small pair round a lone head, one tall
    // pair round each run of adjacent marked heads.
    void DrawHeadParens (const TDrawContext& dc, float x, float W, float S);
    void DrawAccidental (const TDrawContext& dc, float x, int y, const CHead* h);
    void SetHeadColour (const TDrawContext& dc, const CHead* h);
};

#pragma pack(pop)

static_assert (sizeof (CNote) == 44);
