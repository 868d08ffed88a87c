// What reading a score document does to the items it reads: expressions that belong to the
// measure move there, atonal tracks mark their key signatures, lyrics snap onto the notes
// under them (not in a preview), and a read-then-save stays byte-identical.
#include <gtest/gtest.h>
#include "DocumentFixture.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "items/CExpression.h"
#include "items/CKeySig.h"
#include "items/CLyric.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TInsertRecord.h"
#include "score/TRecordChain.h"

namespace
{
// Creates the note inside the measure's buffer and initialises it in place, unlike the two helpers
// below. The slot is assigned again after IBarItemAt so that the caller's value is the final one,
// and the heads are redone last, on the finished note.
CNote* AddNote (CTrkBar* tb, int sPos, int clock, int slot)
{
    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, clock));
    TInsertRecord rec;
    rec.clock = clock;
    rec.slot = slot;
    rec.value = 3;
    rec.sPos = sPos;
    n->IBarItemAt (ChainOf (*tb), rec);
    n->m_slot = (int16_t) slot;
    n->RedoHeads();
    return n;
}

// Builds the lyric in zeroed, aligned stack memory and hands it to InsertItem. That memory ends
// with this call, so the tests rely on the measure keeping its own copy. The 128 bytes limit how
// much an item built here can hold, so keep the text short.
void AddLyric (CTrkBar* tb, const char* text, int clock, int slot)
{
    alignas (8) uint8_t room[128] {};
    auto* l = new (room) CLyric();
    l->IBarItem (0, clock, slot);
    l->SetText (juce::String::fromUTF8 (text));
    tb->InsertItem (l, false);
}

// Builds an expression of the given type on the stack and inserts it, with a slot derived from the
// clock: clock 480 lands at slot 120.
void AddExpression (CTrkBar* tb, int type, bool allTracks, int clock)
{
    alignas (8) uint8_t room[CExpression::kFixedLength] {};
    auto* e = new (room) CExpression();
    e->IBarItem (0, clock, clock / 4);
    // The type occupies bits 4 to 7, so the old value is masked out first. Type 2 becomes 0x20; a
    // type above 15 would spill into the neighbouring flags.
    e->m_flags2 = (uint16_t) ((e->m_flags2 & ~0xf0) | (type << 4));
    e->Set (CExpression::kAllTracks, allTracks);
    tb->InsertItem (e, false);
}

// Lists the expressions of one track's measure in stored order as type and all-tracks flag. The
// walk starts from a null cursor, which GetNextItem moves on until it returns false.
std::vector<std::pair<int, bool>> Expressions (CTrkBar* tb)
{
    std::vector<std::pair<int, bool>> out;
    for (CScoreItem* p = nullptr; tb->GetNextItem (p, EXPRESSION_OBJ);)
        out.emplace_back (static_cast<CExpression*> (p)->GetType(), static_cast<CExpression*> (p)->Has (CExpression::kAllTracks));
    return out;
}

// The same list for the expressions held by the measure itself, so a test can tell on which side
// an item ended up after reading.
std::vector<std::pair<int, bool>> Expressions (CBar& bar)
{
    std::vector<std::pair<int, bool>> out;
    for (CScoreItem* p = nullptr; bar.GetNextItem (p, EXPRESSION_OBJ);)
        out.emplace_back (static_cast<CExpression*> (p)->GetType(), static_cast<CExpression*> (p)->Has (CExpression::kAllTracks));
    return out;
}

// Returns null when the measure has no lyric, so callers assert on the result before using it.
CLyric* FirstLyric (CTrkBar* tb)
{
    CScoreItem* p = nullptr;
    return tb->GetNextItem (p, LYRIC_OBJ) ? static_cast<CLyric*> (p) : nullptr;
}
} // namespace

TEST_F (DocumentTest, TempoAndAllTrackExpressionsMoveToTheirMeasure)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 2, true));
    CTrkBar* tb = s.GetTrkBar (1, 1);
    AddExpression (tb, 1, false, 0);   // a tempo change
    AddExpression (tb, 0, true, 480);  // meant for every track
    AddExpression (tb, 2, false, 960); // this track's own
    ASSERT_EQ (s.Save (File ("E.kstx").getFullPathName()), 0);

    int code = -1;
    auto r = OpenScore (File ("E.kstx"), &code);
    ASSERT_EQ (code, 0);
    // Type 1 leaves the track because it is a tempo change, and type 0 because of its all-tracks
    // flag. Only type 2 meets neither condition.
    EXPECT_EQ (Expressions (r->GetTrkBar (1, 1)), (std::vector<std::pair<int, bool>> { { 2, false } }));
    // The moved items keep their order and their flags: the tempo change arrives with its
    // all-tracks flag still false.
    EXPECT_EQ (Expressions (r->Bars()[1]), (std::vector<std::pair<int, bool>> { { 1, false }, { 0, true } }));
    // The items came from measure 1, so measure 0 has to stay empty.
    EXPECT_TRUE (Expressions (r->Bars()[0]).empty());
}

TEST_F (DocumentTest, KeySignaturesOfAtonalTracksReadAsAtonal)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 2, true));
    for (int t = 0; t < 2; ++t)
    {
        CKeySig ks;
        ks.IBarItem (0, 0, 0);
        // Both tracks get the same key signature, so any difference after reading comes from the
        // track's mark alone.
        ks.SetValue (2);
        s.GetTrkBar (t, 1)->InsertItem (&ks, false);
    }
    ASSERT_EQ (s.Save (File ("K.kstx").getFullPathName()), 0);
    // only older documents mark a track atonal
    std::unique_ptr<juce::XmlElement> root;
    // The saved document is parsed, changed and written back, since saving does not produce the
    // mark this test needs.
    KstxFile::Read (File ("K.kstx"), root);
    ASSERT_NE (root, nullptr);
    auto* tracks = root->getChildByName ("Tracks");
    ASSERT_NE (tracks, nullptr);
    // Child 1 is the second track; the first keeps its staff unmarked and serves as the control.
    auto* staff = tracks->getChildElement (1) != nullptr ? tracks->getChildElement (1)->getChildByName ("Staff") : nullptr;
    ASSERT_NE (staff, nullptr);
    staff->setAttribute ("aTonal", 1);
    WriteDocument ("K.kstx", *root);

    int code = -1;
    auto r = OpenScore (File ("K.kstx"), &code);
    ASSERT_EQ (code, 0);
    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        CTrkBar* tb = r->GetTrkBar (t, 1);
        CScoreItem* p = nullptr;
        ASSERT_TRUE (tb->GetNextItem (p, KEYSIG_OBJ));
        EXPECT_EQ (static_cast<CKeySig*> (p)->IsAtonal(), t == 1);
        EXPECT_EQ (tb->m_bAtonal != 0, t == 1);
        // Measure 0 was given no key signature, so its flag has to come from the track, not from
        // an item in the measure.
        EXPECT_EQ (r->GetTrkBar (t, 0)->m_bAtonal != 0, t == 1) << "every bar of an atonal track";
    }
}

TEST_F (DocumentTest, LyricsSnapOntoTheirNotesWhenReadButNotInAPreview)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 2, true));
    CTrkBar* tb = s.GetTrkBar (0, 0);
    AddNote (tb, 0, 0, 100);
    AddNote (tb, 0, 480, 400);
    // a little right of the second note: its box still covers the note's centre
    AddLyric (tb, "la", 480, 410);
    ASSERT_EQ (s.Save (File ("L.kstx").getFullPathName()), 0);

    auto preview = std::make_unique<CScore>();
    // The preview flag has to be set before Open, because the snapping it suppresses happens while
    // reading.
    preview->m_bPreviewOnly = true;
    const int previewCode = preview->Open (File ("L.kstx"), &gScreenArtist, {});
    ASSERT_EQ (previewCode, 0);
    ASSERT_NE (FirstLyric (preview->GetTrkBar (0, 0)), nullptr);
    EXPECT_EQ (FirstLyric (preview->GetTrkBar (0, 0))->m_slot, 410);

    int code = -1;
    auto r = OpenScore (File ("L.kstx"), &code);
    ASSERT_EQ (code, 0);
    const CLyric* lyric = FirstLyric (r->GetTrkBar (0, 0));
    ASSERT_NE (lyric, nullptr);
    // The slot moves from 410 to the note's 400, and the lost distance to the right turns up as a
    // positive horizontal offset, a whole multiple of 16.
    EXPECT_EQ (lyric->m_slot, 400);
    EXPECT_GT (lyric->GetHOffset(), 0) << "the syllable keeps its place on the page";
    EXPECT_EQ (lyric->GetHOffset() % 16, 0);

    // once snapped, reading and saving again changes nothing
    ASSERT_EQ (r->Save (File ("A.kstx").getFullPathName()), 0);
    // A was saved from a score that had already been snapped, so B shows whether a second pass
    // shifts anything further. The inflated texts are compared, which keeps the compression out of
    // the result.
    auto again = OpenScore (File ("A.kstx"), &code);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (again->Save (File ("B.kstx").getFullPathName()), 0);
    const std::string a = Inflate (File ("A.kstx")), b = Inflate (File ("B.kstx"));
    // Two failed reads would give two equal empty strings, so emptiness is ruled out first.
    ASSERT_FALSE (a.empty());
    EXPECT_EQ (a, b);
}

TEST_F (DocumentTest, ReadThenSaveKeepsTheMeasuresWhoseLyricsStayed)
{
    CScore s;
    ASSERT_TRUE (s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 1, 2, true));
    CTrkBar* tb = s.GetTrkBar (0, 0);
    AddNote (tb, 0, 0, 100);
    AddNote (tb, 0, 960, 500);
    AddLyric (tb, "la", 0, 100); // already under its note
    // stored at a clock of its own: clocking the measure again would move it onto the first note
    AddExpression (tb, 0, false, 300);
    // Lists status and clock of each item. Passing 0 instead of an item type takes in notes, lyric
    // and expression alike.
    const auto clocks = [] (CTrkBar* bar) {
        std::vector<std::pair<int, int>> out;
        for (CScoreItem* p = nullptr; bar->GetNextItem (p, 0);)
            out.emplace_back (p->GetStatus(), p->GetClock());
        return out;
    };
    // Taken before saving, so the expression's clock of 300, which belongs to neither note (0 and
    // 960), is part of what must survive.
    const auto stored = clocks (tb);
    ASSERT_EQ (s.Save (File ("X.kstx").getFullPathName()), 0);
    int code = -1;
    auto r = OpenScore (File ("X.kstx"), &code);
    ASSERT_EQ (code, 0);
    EXPECT_EQ (clocks (r->GetTrkBar (0, 0)), stored);
    ASSERT_EQ (r->Save (File ("Y.kstx").getFullPathName()), 0);
    // the measures' records come back as they were stored
    const auto trackData = [this] (const char* name) {
        const std::string text = Inflate (File (name));
        const size_t from = text.find ("<TrackData>"), to = text.find ("</TrackData>");
        EXPECT_NE (from, std::string::npos);
        // Without this guard, substr would throw when the tag is absent. The empty result is then
        // caught by the assertion on x, so two missing sections cannot pass as equal.
        return from == std::string::npos ? std::string() : text.substr (from, to - from);
    };
    const std::string x = trackData ("X.kstx");
    ASSERT_FALSE (x.empty());
    EXPECT_EQ (x, trackData ("Y.kstx"));
}
