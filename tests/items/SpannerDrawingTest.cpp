// Ties, slurs and tuplet brackets drawn on a laid-out page across a system break, compared
// with the reviewed picture.
#include <gtest/gtest.h>
#include "SpannerFixture.h"
#include "items/CHairpin.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/CItemBuffer.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"

namespace
{
// Adds spanners to a score that Build has already laid out. Note indexes count from 0 in clock
// order within a bar, and endBar counts from the starting bar, so 0 ends in the same bar and 1 in
// the next.
class SpannerDrawing : public SpannerFixture
{
protected:
    void Tie (int bar, int from, int endBar, int to)
    {
        // TieHeads creates a record in the bar, which can move the notes already there. The note
        // is therefore looked up again for AlignTies instead of being kept from before.
        TieHeads (bar, from, endBar, to);
        Notes (bar)[(size_t) from]->AlignTies (*Bar (bar), true);
    }
    void Slur (int bar, int from, int endBar, int to, bool above)
    {
        CNote* a = Notes (bar)[(size_t) from];
        CNote* b = Notes (bar + endBar)[(size_t) to];
        a->SetEndSlur (true);
        b->SetStartSlur (true);
        // Clock and slots are copied out before CreateItem, because adding the slur can move the
        // records that a and b point to.
        const int clock = a->m_clock, slot = a->m_slot, endSlot = b->m_slot;
        auto* s = static_cast<CSlur*> (Bar (bar)->CreateItem (SLUR_OBJ, clock, true));
        s->IBarItem (0, clock, slot);
        s->SetEnd (endBar, endSlot, bar);
        s->SetAbove (above);
        s->m_ctrlX0 = 256;
        s->m_ctrlX1 = 768;
        s->FitToNotes (PlaceIn (bar), true, true);
    }
    void Tuplet (int bar, int from, int to, int top, int bot)
    {
        auto notes = Notes (bar);
        // Both ends are included: from 0 and to 2 gives notes 0, 1 and 2.
        std::vector<CBarItem*> items (notes.begin() + from, notes.begin() + to + 1);
        // Works on a copy, so the ratio set here does not stay behind in the global tuplet
        // settings.
        TTupletInfo info = gTupletInfo;
        info.tupletTop = top;
        info.tupletBot = bot;
        const TRecordChain chain = ChainOf (*Bar (bar));
        // FillTupletInfo has to run before CreateItem: it supplies the clock the bracket is
        // created at, and it reads the note pointers while they still hold.
        FillTupletInfo (chain.staff, TrackTypeOf (chain), Bar (bar), items.data(), (int) items.size(), info);
        auto* t = static_cast<CTuplet*> (Bar (bar)->CreateItem (TUPLET_OBJ, info.clock, true));
        t->FillIn (info);
        t->FitToNotes (PlaceIn (bar), 0);
    }
};
} // namespace

TEST_F (SpannerDrawing, TiesSlursAndBracketsAcrossASystemBreakMatchReviewedPicture)
{
    UseFirstStartFonts(); // the system has the track name's column, as in the program
    // Three triplet notes share the clocks of two plain ones: index 4 steps by 160, three to 480,
    // and index 3 steps by 320 in bar 2, three to 960. Two measures a system put bars 0 and 1 on
    // the first system and 2 and 3 on the second.
    Build ({ { { 0, 4, -3, 1, 0, false, 3, 2 }, { 160, 4, -2, 1, 0, false, 3, 2 }, { 320, 4, -1, 1, 0, false, 3, 2 },
               { 480, 3, 2 }, { 960, 2, 0 } },
             { { 0, 3, -2 }, { 480, 3, -2 }, { 960, 2, -3 } },
             { { 0, 2, -3 }, { 960, 3, 2, 0, 0, false, 3, 2 }, { 1280, 3, 3, 0, 0, false, 3, 2 },
               { 1600, 3, 4, 0, 0, false, 3, 2 } },
             { { 0, 1, 0 } } },
           2, 100);
    CScore* s = score.get();
    // The crossing tie and slur below start in bar 1 and end in bar 2. Without a break between
    // those bars the picture would not show a split spanner.
    ASSERT_NE (s->GetBar (1)->GetLine(), s->GetBar (2)->GetLine());
    Tuplet (0, 0, 2, 3, 2);
    Slur (0, 3, 0, 4, true);
    Tie (1, 0, 0, 1);
    // Crosses the break: from the last note of bar 1 to the first note of bar 2.
    Tie (1, 2, 1, 0);
    Slur (1, 0, 1, 1, true);
    Tuplet (2, 1, 3, 3, 2);

    gFlags[kFlagPageImage] = 1;
    const juce::Image page = DrawScorePage (*s);
    CLine* l0 = s->GetBar (0)->GetLine();
    CLine* l1 = s->GetBar (2)->GetLine();
    const juce::Image crop = CropSystems (page, l0, l1, 60, 50);
    const auto output = OutputFile ("items-spanners-systems.png");
    // Saved before the comparison, so the picture is on disk to look at when the comparison fails.
    ASSERT_TRUE (CImageArtist::SavePng (crop, output));
    ExpectMatchesReference (crop, output, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/spanners-systems.png"), 48, 40);
}

// Drawing reads the records and stores nothing: not the tie bits or end slot of a tie arriving
// from before its bar, not a slur's or hairpin's end clipped to the score, not a default tie
// thickness.
TEST_F (SpannerDrawing, DrawingAPageStoresNothing)
{
    Build ({ { { 0, 3, -2 }, { 480, 3, -1 }, { 960, 4, 0, 0, 0, false, 3, 2 }, { 1120, 4, 1, 0, 0, false, 3, 2 },
               { 1280, 4, 2, 0, 0, false, 3, 2 }, { 1440, 3, 2 } },
             { { 0, 3, -2 }, { 480, 3, -2 }, { 960, 2, -3 } },
             { { 0, 2, 1 }, { 960, 2, 1 } } },
           2, 100);
    CScore* s = score.get();
    Tie (0, 0, 0, 1);
    Tie (0, 5, 1, 0);
    Slur (1, 0, 0, 2, true);
    Tuplet (0, 2, 4, 3, 2);
    AddArrivingTie (2); // bar 2's first head has no tieIn
    // a slur reaching past the last measure
    {
        auto* past = static_cast<CSlur*> (Bar (2)->CreateItem (SLUR_OBJ, 960, true));
        past->IBarItem (0, 960, Notes (2)[1]->m_slot);
        // The end bar counts from the slur's own bar, so 4 from bar 2 means bar 6 in a score whose
        // last bar is 2.
        past->SetEnd (4, 500, 2);
        past->SetAbove (true);
        past->m_ctrlX0 = 256;
        past->m_ctrlX1 = 768;
    }
    // a hairpin reaching past the last measure
    {
        CHairpin hp;
        hp.IBarItem (0, 0, Notes (1)[0]->m_slot);
        hp.m_endBar = 5;
        hp.m_endSlot = 400;
        Bar (1)->InsertItem (&hp, false);
    }
    // Zero makes a default thickness written during drawing visible in the last check.
    s->m_engraver.tieThickness = 0;
    // Joins the raw item bytes of the track's bars, so a change to a field that no check names is
    // found too.
    auto bytes = [s] {
        std::vector<uint8_t> out;
        for (int b = 0; b < s->GetNumBars(); ++b)
        {
            const CItemBuffer* items = s->GetTrkBar (0, b)->GetItems();
            const auto* p = static_cast<const uint8_t*> (items->getData());
            out.insert (out.end(), p, p + items->getSize());
        }
        return out;
    };
    // Taken after the last insertion and just before drawing, so a difference can only come from
    // the drawing.
    const std::vector<uint8_t> before = bytes();
    gFlags[kFlagPageImage] = 1;
    DrawScorePage (*s);
    EXPECT_TRUE (bytes() == before);
    EXPECT_EQ (s->m_engraver.tieThickness, 0);
}
