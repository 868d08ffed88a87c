// The items hanging on a note: which ones are listed and where they lie, the slurs passing
// over it, and how ties and slurs follow when a head is deleted, moved or the note changes
// its slot (each through a real task that undoes to the saved document).
#include <tuple>
#include "NoteTaskFixture.h"
#include "items/TAttachedItems.h"
#include "tasks/CDeleteTask.h"
#include "commands/CurrentRecords.h"

namespace
{
struct AttachedTest : NoteTaskTest
{
    // C4 on the last beat of bar 0 tied to C4 at the start of bar 1; a slur from the first to
    // E4 on beat 3 of bar 1, which carries a lyric.
    void Build()
    {
        NoteIn (0, 0, 1440, -6, 60);
        NoteIn (0, 1, 0, -6, 60);
        NoteIn (0, 1, 960, -4, 64);
        TieIn (0, 0, Notes (0)[0], 1, Notes (1)[0]);
        SlurIn (0, 0, Notes (0)[0], 1, Notes (1)[1]);
        const int slot = Notes (1)[1]->m_slot;
        auto* lyric = static_cast<CBarItem*> (Bar (1)->CreateItem (LYRIC_OBJ, 960));
        lyric->IBarItem (0, 960, slot);
    }
    // (status, bar holding it, part) of each entry, in order.
    static std::vector<std::tuple<int, int, int>> Entries (const TAttachedItems& list)
    {
        std::vector<std::tuple<int, int, int>> out;
        for (const TAttachedItems::TEntry& e : list.entries)
            out.emplace_back (e.item->GetStatus(), e.trkBar != nullptr ? (int) e.trkBar->m_number : -1, e.part);
        return out;
    }
    std::vector<std::tuple<int, int, int>> AttachedOf (int bar, int index, int part = ALL_PARTS)
    {
        TAttachedItems list;
        Notes (bar)[(size_t) index]->GetAttachedItems (Bar (bar), &list, part);
        return Entries (list);
    }
};
using E = std::vector<std::tuple<int, int, int>>;
} // namespace

TEST_F (AttachedTest, EachNoteListsItsSpannersWithTheBarHoldingThem)
{
    Build();
    EXPECT_EQ (AttachedOf (0, 0), (E { { SLUR_OBJ, 0, 0 }, { TIE_OBJ, 0, 0 } })) << "slur and tie leave the note";
    EXPECT_EQ (AttachedOf (1, 0), (E { { TIE_OBJ, 0, 0 } })) << "the tie arrives from bar 0";
    EXPECT_EQ (AttachedOf (1, 1), (E { { SLUR_OBJ, 0, 0 }, { LYRIC_OBJ, 1, 0 } }));
}

TEST_F (AttachedTest, AMissingPartnerClearsTheBitOfAnUnselectedHead)
{
    Build();
    for (bool selected : { false, true })
    {
        SCOPED_TRACE (selected);
        CHead* h = Notes (1)[1]->GetHead (0);
        h->Set (CHead::kGlissIn, true);
        h->Set (CHead::kTieOut, true);
        h->SetSelected (selected);
        EXPECT_TRUE (AttachedOf (1, 1, 0) == (E { { SLUR_OBJ, 0, 0 }, { LYRIC_OBJ, 1, 0 } }));
        h = Notes (1)[1]->GetHead (0);
        EXPECT_EQ (h->Has (CHead::kGlissIn), selected);
        EXPECT_EQ (h->Has (CHead::kTieOut), selected);
    }
}

TEST_F (AttachedTest, ARestListsTheTupletOverIt)
{
    RestIn (0, 480, 3);
    auto* t = static_cast<CBarItem*> (Bar (0)->CreateItem (TUPLET_OBJ, 0, true));
    t->IBarItem (0, 0, 0);
    t->SetEnd (0, 700, 0);
    CRest* r = Rests (0)[0];
    TAttachedItems list;
    r->GetAttachedItems (Bar (0), &list, ALL_PARTS);
    EXPECT_TRUE (list.entries.empty()) << "without hasTuplet the rest carries nothing";
    r->SetValueFlag (CRawHead::kTuplet, true);
    r->GetAttachedItems (Bar (0), &list, ALL_PARTS);
    EXPECT_EQ (Entries (list), (E { { TUPLET_OBJ, 0, 0 } }));
}

TEST_F (AttachedTest, SlursOverANoteAreFoundUpToSeventeenBarsBack)
{
    Make (24, 1);
    for (int b = 0; b < 24; ++b)
        NoteIn (0, b, 960, -6, 60); // slot 512
    auto slur = [&] (int bar, int slot, int endBar, int endSlot) {
        auto* s = static_cast<CBarItem*> (Bar (bar)->CreateItem (SLUR_OBJ, 0, true));
        s->IBarItem (0, 0, slot);
        s->SetEnd (endBar, endSlot, bar);
    };
    slur (0, 100, 23, 500);                 // bar 0 to the last bar
    slur (5, Notes (5)[0]->m_slot, 1, 10);  // starts at the note of bar 5
    slur (19, 100, 4, 100);                 // bar 19 to bar 23
    slur (20, 100, 2, 900);                 // bar 20 to bar 22, past its note
    struct Case
    {
        int bar;
        std::vector<int> found; // bars holding the slurs listed
    };
    const Case cases[] = {
        { 5, { 0 } },   // a slur starting at the note does not pass over it
        { 17, { 0 } },  // 17 bars back
        { 18, {} },     // 18 bars back: beyond the search
        { 19, { 19 } }, // its own bar's slur; bar 0's is not looked for any more
        { 21, { 20 } }, // the nearest bar with one ends the search: bar 19's is left out
        { 23, {} },     // every slur ends before it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.bar);
        TAttachedItems list;
        EXPECT_EQ (Bar (c.bar)->CollectSlursOver (Notes (c.bar)[0], &list), ! c.found.empty());
        std::vector<int> bars;
        for (const TAttachedItems::TEntry& e : list.entries)
            bars.push_back (e.trkBar->m_number);
        EXPECT_EQ (bars, c.found);
    }
}

TEST_F (AttachedTest, DeletingANoteDeletesItsTiesAndSlursAndUndoes)
{
    struct Case
    {
        const char* what;
        int bar, index;
        int ties, slurs; // live ones left in bar 0
    };
    const Case cases[] = {
        { "tie arriving from the bar before", 1, 0, 0, 1 },
        { "tie and slur leaving", 0, 0, 0, 0 },
        { "slur arriving", 1, 1, 1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        Make (4, 1);
        Build();
        Select (Notes (c.bar)[(size_t) c.index], 0, c.bar);
        TaskCheck::UndoRedo (*score, Task<CDeleteTask> ("Clear Items", 8467, 0));
        EXPECT_EQ ((int) Items (0, TIE_OBJ).size(), c.ties);
        EXPECT_EQ ((int) Items (0, SLUR_OBJ).size(), c.slurs);
        // the notes left keep no link to what went
        for (int b : { 0, 1 })
            for (CNote* n : Notes (b))
            {
                const bool tieBit = n->GetHead (0)->Has (CHead::kTieIn) || n->GetHead (0)->Has (CHead::kTieOut);
                EXPECT_FALSE (c.ties == 0 && tieBit);
                EXPECT_FALSE (c.slurs == 0 && (n->HasStartSlur() || n->HasEndSlur()));
            }
    }
}

TEST_F (AttachedTest, RespellingATiedNoteCarriesItsTie)
{
    // C#4 tied over the bar line becomes Db4: both heads and the tie's ends move up a step
    NoteIn (0, 0, 1440, -6, 61)->GetHead (0)->SetAccidental (1);
    NoteIn (0, 1, 0, -6, 61)->GetHead (0)->SetAccidental (1);
    TieIn (0, 0, Notes (0)[0], 1, Notes (1)[0]);
    Select (Notes (0)[0], 0, 0);
    Run (9601, "Flip Accidental");
    auto* tie = Items<CTie> (0, TIE_OBJ)[0];
    EXPECT_EQ (Notes (0)[0]->GetHead (0)->sPos, -5);
    EXPECT_EQ (Notes (1)[0]->GetHead (0)->sPos, -5);
    EXPECT_EQ (tie->m_startSPos, -5);
    EXPECT_EQ (tie->m_endSPos, -5);
    EXPECT_EQ (tie->GetPitch(), 61);
    EXPECT_TRUE (Notes (0)[0]->GetHead (0)->Has (CHead::kTieOut)) << "the tie is still found from its head";
}
