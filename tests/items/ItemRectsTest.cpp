// Item rectangles and hit tests are measured in the records they are handed, whatever measure
// the current records name meanwhile.
#include <gtest/gtest.h>
#include "MarkItemsFixture.h"
#include "app/Flags.h"
#include "items/CDynamic.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "score/THitResult.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
class ItemRects : public MarkItemsFixture
{
};

bool Holds (const TRect& r, TPoint p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }
bool Same (const TRect& a, const TRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
} // namespace

TEST_F (ItemRects, MeasuredInTheirPlaceWhateverTheCurrentMeasure)
{
    BuildBars (4); // bars 0 and 1 on the first system, 2 and 3 on the second
    ASSERT_NE (score->GetBar (0)->GetLine(), score->GetBar (3)->GetLine());
    CDynamic d;
    d.IBarItem (0, 480, Notes (0)[1]->m_slot);
    d.SetKind (6);
    Insert (0, d);
    CTie* tie = TieHeads (0, 2, 0, 3);
    // the tie's record may move the bar's items: find the dynamic after it
    const auto dynamics = Items<CDynamic> (0, DYNAMIC_OBJ);
    ASSERT_EQ (dynamics.size(), 1u);
    CDynamic* dynamic = dynamics[0];
    CNote* note = Notes (0)[1];
    struct Case
    {
        const char* name;
        CScoreItem* item;
    } cases[] = { { "note", note }, { "dynamic", dynamic }, { "tie", tie } };
    CRecordingArtist artist (2000, 2000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeasureWith (0, artist);
        const TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
        const TRect own = c.item->GetRect (at);
        ASSERT_GT (own.w, 0);
        ASSERT_GT (own.h, 0);
        const TPoint mid { own.x + own.w / 2, own.y + own.h / 2 };
        // the current records now name a measure of the other system
        EXPECT_TRUE (Same (c.item->GetRect (at), own));
        TRect band { own.x - 2, own.y - 2, own.w + 4, own.h + 4 };
        EXPECT_TRUE (c.item->IntersectsRect (at, band));
        TPoint corners[4];
        ASSERT_GE (c.item->GetCorners (at, corners), 3);
        EXPECT_TRUE (Holds (band, corners[0]));
        if (c.item != tie) // a tie is hit on its curve only
        {
            THitInfo hit {};
            EXPECT_TRUE (c.item->PtInItem (at, mid, hit));
        }
        // and the place of the other measure finds it elsewhere
        const TItemPlace there = PlaceOf (ChainOf (*Bar (3)), &artist);
        EXPECT_FALSE (Same (c.item->GetRect (there), own));
    }
}

// "Edit MIDI data on score" comes with the place: a note is measured and hit by its played
// bars then, as its raw form is, with the program's flag left off.
TEST_F (ItemRects, ANoteTakesTheEditMidiModeFromItsPlace)
{
    BuildBars (1);
    CRecordingArtist artist (2000, 2000);
    MeasureWith (0, artist);
    ASSERT_EQ (gFlags[kFlagEditMidiData], 0);
    CNote* note = Notes (0)[1];
    TItemPlace at = PlaceOf (ChainOf (*Bar (0)), &artist);
    const TRect written = note->GetExtraRect (at, 0);
    at.editMidi = true;
    const TRect played = note->GetExtraRect (at, 0);
    EXPECT_TRUE (Same (played, note->CRawNote::GetExtraRect (at, 0)));
    ASSERT_FALSE (Same (played, written));
    // a point in the played bar right of the head hits only in that mode
    const TPoint p { played.x + played.w - 2, played.y + played.h / 2 };
    ASSERT_FALSE (Holds (written, p));
    THitInfo hit {};
    EXPECT_TRUE (note->PtInItem (at, p, hit));
    at.editMidi = false;
    EXPECT_FALSE (note->PtInItem (at, p, hit));
}
