#include <gtest/gtest.h>
#include <vector>
#include <memory>
#include <algorithm>
#include "NoteFixture.h"
#include "items/CBeam.h"
#include "AddTie.h"
#include "score/ConstructItem.h"
#include "app/TError.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CStaff.h"
#include "app/TEngraverSettings.h"
#include "score/ScoreGlobals.h"

namespace
{
std::vector<uint8_t> ItemBytes (CTrkBar& tb)
{
    CScoreItem* p = nullptr;
    if (! tb.GetNextItem (p, 0))
        return {};
    return std::vector<uint8_t> (p->Bytes() + 8, p->Bytes() + p->GetLength());
}

std::unique_ptr<juce::XmlElement> WriteBar (CTrkBar& tb)
{
    auto e = std::make_unique<juce::XmlElement> ("TrkBar");
    tb.WriteXML (*e);
    return e;
}
} // namespace

TEST (CNote, ChordWithAccidentalsMarksAndTieRoundTripsByteForByte)
{
    TNoteBar bar;
    CNote* n = bar.Note ({ -2, 1, 3 }, true, 3, 0);
    n->SetNumDots (1);
    for (int i = 0; i < 3; ++i)
    {
        CHead* h = n->GetHead (i);
        h->pitch = (uint8_t) (64 + i * 3);
        h->onVelocity = 90;
        h->offVelocity = 64;
        h->clocks = 720;
        h->SetAccidental (i + 1);
        h->Set (CHead::kShowAcc, true);
    }
    n->GetHead (1)->Set (CHead::kTieOut, true);
    n->GetHead (2)->offsetTime = -12;
    n->RedoHeads();
    CRawHead* item = n;
    TMark m {};
    item->InitMark (nullptr, &m, 16, 0);
    item = item->AddMark (bar.tb, &m);
    item->InitMark (nullptr, &m, 0, 0);
    item = item->AddMark (bar.tb, &m);
    ASSERT_EQ (item->GetNumMarks(), 2);
    const auto before = ItemBytes (bar.tb);

    auto xml = WriteBar (bar.tb);
    CTrkBar back;
    back.Init (nullptr, 0, 0);
    back.ReadXML (*xml);
    EXPECT_EQ (ItemBytes (back), before);
    EXPECT_EQ (ItemBytes (back).size() + 8, 28u + 48 + 40 + 54);
}

TEST (CNote, RawNoteWithoutPartsReadsAsDeleted)
{
    alignas (8) uint8_t mem[kMaxXmlRecordSize] = {};
    juce::XmlElement e ("RawNote");
    e.setAttribute ("status", RAWNOTE_OBJ);
    e.setAttribute ("index", 3);
    auto* rec = static_cast<CRawNote*> (ConstructItem (RAWNOTE_OBJ, mem));
    rec->ReadXML (e);
    EXPECT_TRUE (rec->IsDeleted());
    e.createNewChildElement ("Parts");
    rec->ReadXML (e);
    EXPECT_TRUE (rec->IsDeleted());
}

TEST (CNote, ReaderRejectsOrRepairsBadCounts)
{
    alignas (8) uint8_t mem[kMaxXmlRecordSize] = {};
    auto* rec = static_cast<CNote*> (ConstructItem (NOTE_OBJ, mem));

    juce::XmlElement many ("Note");
    many.setAttribute ("index", 3);
    auto* parts = many.createNewChildElement ("Parts");
    for (int i = 0; i < 300; ++i)
        parts->createNewChildElement ("Head")->setAttribute ("sPos", i % 9);
    EXPECT_ANY_THROW (rec->ReadXML (many));

    juce::XmlElement marks ("Note");
    marks.setAttribute ("index", 3);
    marks.createNewChildElement ("Parts")->createNewChildElement ("Head");
    auto* list = marks.createNewChildElement ("Marks");
    for (int i = 0; i < 8; ++i)
        list->createNewChildElement ("Mark")->setAttribute ("type", 16 + i);
    EXPECT_ANY_THROW (rec->ReadXML (marks));

    // Values that index tables come back in range; a bad note value drops the note.
    juce::XmlElement odd ("Note");
    odd.setAttribute ("index", 15);
    auto* h = odd.createNewChildElement ("Parts")->createNewChildElement ("Head");
    h->setAttribute ("headType", 63);
    h->setAttribute ("accidental", 7);
    h->setAttribute ("staff", 6);
    h->setAttribute ("pitch", 400);
    h->setAttribute ("divisi", 3);
    h->setAttribute ("channel", 9);
    rec->ReadXML (odd);
    EXPECT_TRUE (rec->IsDeleted());
    EXPECT_LE (rec->GetNoteIndex(), 8);
    EXPECT_EQ (rec->GetHead (0)->GetHeadType(), 0);
    EXPECT_EQ (rec->GetHead (0)->GetAccidental(), 0);
    EXPECT_EQ (rec->GetHead (0)->GetStaff(), 0);
    EXPECT_EQ (rec->GetHead (0)->pitch, 127);
    EXPECT_EQ (rec->GetHead (0)->channel, 3);
    EXPECT_EQ (rec->GetLength(), rec->CalcLength());
}

TEST (CNote, ObsoleteMarkIsDroppedAndTheNextTakesItsSlot)
{
    alignas (8) uint8_t mem[kMaxXmlRecordSize] = {};
    auto* rec = static_cast<CNote*> (ConstructItem (NOTE_OBJ, mem));
    juce::XmlElement e ("Note");
    e.setAttribute ("index", 3);
    e.createNewChildElement ("Parts")->createNewChildElement ("Head");
    auto* list = e.createNewChildElement ("Marks");
    list->createNewChildElement ("Mark")->setAttribute ("type", 16);
    auto* old = list->createNewChildElement ("Mark");
    old->setAttribute ("type", 240);
    old->setAttribute ("symbol", 0x41);
    list->createNewChildElement ("Arpeggio")->setAttribute ("type", 31);
    rec->ReadXML (e);
    ASSERT_EQ (rec->GetNumMarks(), 2);
    EXPECT_EQ (rec->GetMark (0)->type, 16);
    EXPECT_EQ (rec->GetMark (1)->type, 31);
    EXPECT_EQ (rec->GetLength(), 44 + 40 + 44);
}

TEST (CNote, StemDirectionRules)
{
    TNoteBar bar;
    struct Case { std::vector<int> pos; int dir; int track; bool up; };
    const Case cases[] = { { { 0 }, 0, 0, false }, { { -1 }, 0, 0, true }, { { -6, 4 }, 0, 0, true },
                           { { -4, 4 }, 0, 0, false }, { { 0 }, 0, 3, true }, { { 5 }, 1, 0, true }, { { -5 }, 2, 0, false } };
    for (const auto& c : cases)
    {
        CNote* n = c.pos.size() == 1 ? bar.Note ({ c.pos[0] }, true) : bar.Note ({ c.pos[0], c.pos[1] }, true);
        n->SetStemDirection (c.dir, c.track);
        EXPECT_EQ (n->StemIsUp(), c.up) << c.pos[0] << " dir " << c.dir;
    }
    CNote* grace = bar.Note ({ 4 }, false);
    grace->SetValueFlag (CRawHead::kGrace, true);
    grace->SetStemDirection (2, 0);
    EXPECT_TRUE (grace->StemIsUp());
    CNote* slash = bar.Note ({ 4 }, false);
    slash->SetValueFlag (CRawHead::kRhythmic, true);
    slash->SetStemDirection (1, 0);
    EXPECT_FALSE (slash->StemIsUp());
}

TEST (CNote, StemLength)
{
    TNoteBar bar;
    const int one = CTrack::kOneStaff;
    EXPECT_EQ (bar.Note ({ 0 }, false, 6)->GetStemHeight (nullptr, one, false), 17);
    EXPECT_EQ (bar.Note ({ -12 }, true, 3)->GetStemHeight (nullptr, one, false), 24);
    EXPECT_EQ (bar.Note ({ 0 }, true, 1)->GetStemHeight (nullptr, one, false), 0);
    CNote* n = bar.Note ({ -3 }, true, 3);
    n->SetStemHeight (-3);
    EXPECT_EQ (n->GetStemHeight (nullptr, one, true), -3);
    EXPECT_EQ (n->GetStemHeight (nullptr, one, false), 14 - 3);
}

TEST (CNote, ChordAcrossTwoStavesStemSpansTheirGap)
{
    TNoteBar bar;
    const int two = CTrack::kTwoStaves;
    CStaff staff;
    staff.Init (2000, 1, TEngraverSettings {});
    staff.SetDistance (0, 1250); // 12.5 spaces between the middle lines: 12 whole ones
    // the lower head on the lower staff, the stem end on the upper one
    CNote* n = bar.Note ({ -4, 0 }, true, 3);
    ASSERT_EQ (n->GetNumParts(), 2);
    ASSERT_EQ (n->GetHead (0)->sPos, -4);
    const int plain = n->GetStemHeight (&staff, two, false);
    EXPECT_EQ (plain, 2 * (0 - -4) + 14);
    n->GetHead (0)->SetStaff (1);
    EXPECT_EQ (n->GetStemHeight (&staff, two, false), plain + 4 * 12);
    // the stored adjustment still adds on top
    n->SetStemHeight (-2);
    EXPECT_EQ (n->GetStemHeight (&staff, two, false), plain + 4 * 12 - 2);
    // a hidden last head on the other staff: the gap is measured to the last visible head
    CNote* hid = bar.Note ({ -4, 0, 2 }, true, 3);
    ASSERT_EQ (hid->GetNumParts(), 3);
    hid->GetHead (2)->Set (CHead::kHidden, true);
    hid->GetHead (0)->SetStaff (1);
    EXPECT_EQ (hid->GetStemHeight (&staff, two, false), 2 * (0 - -4) + 14 + 4 * 12);
    hid->GetHead (1)->SetStaff (1);
    EXPECT_EQ (hid->GetStemHeight (&staff, two, false), 2 * (0 - -4) + 14);
}

TEST (CNote, SecondsShiftHeadsAndDots)
{
    TNoteBar bar;
    CNote* up = bar.Note ({ 0, 1 }, true);
    EXPECT_EQ (up->GetHead (0)->sPos, 0);
    EXPECT_EQ (up->GetHead (1)->GetHOffset(), 1);
    EXPECT_EQ (up->GetHead (0)->GetHOffset(), 0);
    EXPECT_TRUE (up->HasValueFlag (CRawHead::kShiftDotsRight));

    CNote* down = bar.Note ({ 0, 1 }, false);
    EXPECT_EQ (down->GetHead (0)->sPos, 1);
    EXPECT_EQ (down->GetHead (1)->GetHOffset(), -1);
    EXPECT_EQ (down->GetHead (1)->GetDotVOffset(), -1);

    CNote* cluster = bar.Note ({ 0, 1, 2 }, false);
    EXPECT_EQ (cluster->GetHead (0)->GetHOffset(), 0);
    EXPECT_EQ (cluster->GetHead (1)->GetHOffset(), -1);
    EXPECT_EQ (cluster->GetHead (2)->GetHOffset(), 0);

    CNote* single = bar.Note ({ 2 }, true);
    EXPECT_EQ (single->GetHead (0)->GetDotVOffset(), 1);
    EXPECT_EQ (bar.Note ({ 3 }, true)->GetHead (0)->GetDotVOffset(), 0);
}

namespace
{
// Accidental offsets, top head first, of a chord with the given (position, accidental) heads.
std::vector<int> AccOffsets (TNoteBar& bar, std::vector<std::pair<int, int>> heads, bool up = true, int index = 3,
                             int courtesyPos = 99)
{
    CNote* n = bar.Note ({ 0 }, up, index);
    n = static_cast<CNote*> (bar.tb.ResizeItem (n, 16 * ((int) heads.size() - 1)));
    n->m_numParts = (uint8_t) heads.size();
    for (size_t i = 0; i < heads.size(); ++i)
    {
        CHead* h = n->GetHead ((int) i);
        std::memset ((void*) h, 0, sizeof (CHead));
        h->sPos = (int8_t) heads[i].first;
        h->SetAccidental (heads[i].second);
        h->Set (CHead::kShowAcc, heads[i].second != 0);
        h->Set (CHead::kCourtesy, heads[i].first == courtesyPos);
    }
    n->RedoHeads();
    std::vector<int> out;
    for (int i = n->m_numParts - 1; i >= 0; --i)
        out.push_back (n->GetHead (up ? i : n->m_numParts - 1 - i)->accOffset);
    return out;
}
} // namespace

TEST (CNote, AccidentalColumns)
{
    TNoteBar bar;
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 6, 1 } }), (std::vector<int> { 0, 0 }));
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 5, 1 } }), (std::vector<int> { 0, 24 }));
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 5, 3 } }), (std::vector<int> { 0, 0 }));
    // Three are placed top, bottom, then middle.
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 2, 1 }, { 4, 1 } }), (std::vector<int> { 0, 48, 24 }));
    std::vector<std::pair<int, int>> nine;
    for (int pos : { 0, 1, 2, 3, 4, 5, 0, 1, 2 })
        nine.push_back ({ pos, 1 });
    const auto offs = AccOffsets (bar, nine);
    EXPECT_EQ (*std::max_element (offs.begin(), offs.end()), 192);
    // Whole notes keep columns further out; a courtesy sign is 3 further.
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 5, 1 } }, true, 1), (std::vector<int> { 0, 32 }));
    EXPECT_EQ (AccOffsets (bar, { { 0, 1 }, { 5, 1 } }, true, 3, 5), (std::vector<int> { 3, 48 }));
}

// On its stem's side a beamed note attaches one step beyond its beam's line: at an end, the
// end's position moved by its offset; between the ends, on the straight line. On the heads'
// side, or with no track bar to look in, it attaches as an unbeamed note does.
TEST (CNote, ABeamedNoteAttachesAtItsBeamOnTheStemSide)
{
    TNoteBar bar;
    const int one = CTrack::kOneStaff;
    for (int i = 0; i < 3; ++i)
        bar.Note ({ 0 }, true, 4, 240 * i);
    auto* beam = static_cast<CBeam*> (bar.tb.CreateItem (BEAM_OBJ, 0));
    beam->IBarItem (0, 0, 0);
    beam->SetSlot (0);
    beam->SetEnd (0, 400, 0);
    beam->GetSegment (0)->SetLevel (1);
    beam->m_startSPos = 8;
    beam->m_endSPos = 16;
    beam->GetSegment (0)->endVOffset = -150; // two steps higher
    std::vector<CNote*> notes;
    for (CScoreItem* p = nullptr; bar.tb.GetNextItem (p, NOTE_OBJ);)
        notes.push_back (static_cast<CNote*> (p));
    ASSERT_EQ (notes.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        notes[(size_t) i]->m_slot = (int16_t) (200 * i);
        notes[(size_t) i]->SetBeamed (true);
    }
    ASSERT_EQ (bar.tb.FindBeam (notes[1]), beam);
    const int want[3] = { 9, 14, 19 }; // 8, the line's 13 at the middle, 16 + 2, each one above
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        CNote* n = notes[(size_t) i];
        EXPECT_EQ (n->GetAttachSPos (nullptr, one, true, false, &bar.tb), want[i]);
        EXPECT_EQ (n->GetAttachSPos (nullptr, one, true, false, nullptr), 7);
        EXPECT_EQ (n->GetAttachSPos (nullptr, one, false, false, &bar.tb), -1);
    }
    // marks beyond the beam on its side take its line in page units: 400 at the start, 950
    // (800 raised by 150) at the end, the straight line between
    beam->GetSegment (0)->Set (TBeamSegment::kLeftUp, true);
    const int outer[3] = { 400, 675, 950 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (notes[(size_t) i]->GetOuterPos (nullptr, one, &bar.tb, true), outer[i]) << i;
    EXPECT_EQ (notes[1]->GetOuterPos (nullptr, one, nullptr, true), 50 * 7);
    EXPECT_EQ (notes[1]->GetOuterPos (nullptr, one, &bar.tb, false), -50);
}

TEST (CNote, AttachAndOuterPositions)
{
    TNoteBar bar;
    const int one = CTrack::kOneStaff;
    CNote* q = bar.Note ({ 0 }, true);
    EXPECT_EQ (q->GetStemHeight (nullptr, one, false), 14);
    EXPECT_EQ (q->GetAttachSPos (nullptr, one, true, false, &bar.tb), 7);
    EXPECT_EQ (q->GetAttachSPos (nullptr, one, false, false, &bar.tb), -1);
    CNote* whole = bar.Note ({ -2, 3 }, false, 1);
    EXPECT_EQ (whole->GetAttachSPos (nullptr, one, true, false, &bar.tb), 4);
    EXPECT_EQ (whole->GetAttachSPos (nullptr, one, false, false, &bar.tb), -3);
    EXPECT_EQ (whole->GetOuterPos (nullptr, one, &bar.tb, true), 50 * (3 + 2));
}

TEST (CNote, MarksAndDots)
{
    TNoteBar bar;
    CNote* n = bar.Note ({ 0 }, true, 3);
    for (int clocks : { 720, 840, 900, 480 })
    {
        n->CycleDots();
        EXPECT_EQ (n->GetHead (0)->clocks, clocks);
    }
    CRawHead* t = bar.Note ({ 0 }, true, 6);
    TMark m {};
    m.Init (0, 0, {});
    t = t->AddMark (bar.tb, &m);
    EXPECT_EQ (t->GetMark (0)->trill.clocks, 30);
}

// A note's new mark takes its side from the stem rule of the note's track as given, not from
// the track another edit left current.
TEST (CNote, NewMarkTakesItsSideFromTheTrackGiven)
{
    TNoteBar bar;
    CNote* n = bar.Note ({ 0 }, true);
    CScore score;
    CTrack up, down;
    up.Reset (&score);
    down.Reset (&score);
    up.SetStemDir (0, 1);
    down.SetStemDir (0, 2);
    // a staccato on each track, each made twice
    TMark upAlone {}, downAlone {}, onUp {}, onDown {};
    n->InitMark (&up, &upAlone, 25, 0);
    n->InitMark (&down, &downAlone, 25, 0);
    n->InitMark (&up, &onUp, 25, 0);
    n->InitMark (&down, &onDown, 25, 0);
    ASSERT_NE (upAlone.IsFlipped(), downAlone.IsFlipped());
    EXPECT_EQ (onUp.IsFlipped(), upAlone.IsFlipped());
    EXPECT_EQ (onDown.IsFlipped(), downAlone.IsFlipped());
}

// A trill put on a note trills at the rate its note value suggests ("1/16" for a quarter or
// longer, faster for shorter notes), not at "Don't Trill".
TEST (CNote, NewTrillPlaysAtTheRateOfItsNote)
{
    struct TCase { int index, style, clocks; };
    const TCase cases[] = { { 2, 0x20, 60 }, { 3, 0x20, 60 }, { 4, 0x30, 30 }, { 5, 0x40, 15 } };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE (c.index);
        TNoteBar bar;
        CRawHead* item = bar.Note ({ 0 }, true, c.index);
        alignas (8) uint8_t room[TMark::kMaxLength] {};
        auto* m = reinterpret_cast<TMark*> (room);
        item->InitMark (nullptr, m, 0, 0);
        EXPECT_EQ (m->trill.style, c.style);
        EXPECT_EQ (m->trill.clocks, c.clocks);
    }
}

// Two quarter notes of one head at sPos in bar, the first tied to the second; the records do
// not move once it is made.
namespace
{
struct TTiedPair
{
    std::vector<CNote*> notes;
    CTie* tie = nullptr;

    TTiedPair (TNoteBar& bar, int sPos, bool stemUp, bool above)
    {
        bar.Note ({ sPos }, stemUp);
        bar.Note ({ sPos }, stemUp, 3, 480)->m_slot = 256;
        for (CScoreItem* p = nullptr; bar.tb.GetNextItem (p, NOTE_OBJ);)
            notes.push_back (static_cast<CNote*> (p));
        if (notes.size() != 2u)
            return;
        AddTie (&bar.tb, notes[0], 0, 0, notes[1], above);
        notes.clear();
        for (CScoreItem* p = nullptr; bar.tb.GetNextItem (p, 0);)
            if (p->m_status == TIE_OBJ)
                tie = static_cast<CTie*> (p);
            else
                notes.push_back (static_cast<CNote*> (p));
    }
};
} // namespace

// A head moved or deleted takes its tie along in the track bar it is handed, while another
// track bar is current.
TEST (CNote, HeadsTakeTheirTieAlongInTheTrackBarHandedIn)
{
    TNoteBar bar;
    TTiedPair pair (bar, 0, true, true);
    std::vector<CNote*>& notes = pair.notes;
    CTie* tie = pair.tie;
    ASSERT_NE (tie, nullptr);
    ASSERT_EQ (notes.size(), 2u);
    const int end = tie->m_endSPos;

    notes[0]->MovePart (&bar.tb, 0, 2);
    EXPECT_EQ (notes[0]->GetHead (0)->sPos, 2);
    EXPECT_EQ (tie->m_startSPos, 2);
    EXPECT_EQ (tie->m_endSPos, end + 2);

    notes[0]->DeletePart (&bar.tb, 0);
    EXPECT_TRUE (notes[0]->IsDeleted());
    EXPECT_TRUE (tie->IsDeleted());
}

// When a note's stem turns, the tie leaving it turns to the side the tie rule now gives; asked
// without fixing ties nothing turns; a tie-out bit without its tie is dropped.
TEST (CNote, ATieTurnsWithItsNotesStem)
{
    TNoteBar bar;
    TTiedPair pair (bar, 4, false, true); // the tie above, away from the down stem
    std::vector<CNote*>& notes = pair.notes;
    CTie* tie = pair.tie;
    ASSERT_NE (tie, nullptr);
    ASSERT_EQ (notes.size(), 2u);
    ASSERT_TRUE (tie->IsAbove());
    // below the middle line the automatic stem turns up
    notes[0]->MovePart (&bar.tb, 0, -8);
    notes[0]->SetStemDir (ChainOf (bar.tb), 3, false);
    ASSERT_TRUE (notes[0]->StemIsUp());
    EXPECT_TRUE (tie->IsAbove());
    notes[0]->SetStemDir (ChainOf (bar.tb), 3, true);
    EXPECT_FALSE (tie->IsAbove());
    EXPECT_TRUE (notes[0]->GetHead (0)->Has (CHead::kTieOut));

    notes[1]->GetHead (0)->Set (CHead::kTieOut, true); // no tie leaves it
    notes[1]->SetStemDir (ChainOf (bar.tb), 3, true);
    EXPECT_FALSE (notes[1]->GetHead (0)->Has (CHead::kTieOut));
}

TEST (CNote, DeletingHeads)
{
    TNoteBar bar;
    CNote* single = bar.Note ({ 0 }, true);
    single->DeletePart (&bar.tb, 0);
    EXPECT_TRUE (single->IsDeleted());
    EXPECT_EQ (single->m_numParts, 1);

    CNote* triad = bar.Note ({ -2, 0, 2 }, true);
    const int len = triad->GetLength();
    triad->DeletePart (&bar.tb, 1);
    EXPECT_FALSE (triad->IsDeleted());
    EXPECT_EQ (triad->m_numParts, 2);
    EXPECT_EQ (triad->GetLength(), len);
    EXPECT_EQ (triad->CalcLength(), len - 16);
}

TEST (CNote, HeadTypes)
{
    TNoteBar bar;
    CNote* n = bar.Note ({ 0 }, true);
    n->SetHeadType (0, 1, 0);
    EXPECT_TRUE (n->GetHead (0)->IsHidden());
    EXPECT_EQ (n->GetHead (0)->GetHeadType(), 0);
    n->SetHeadType (0, 35, 4);
    EXPECT_TRUE (n->IsTablature());
    CNote* c = bar.Note ({ -2, 2 }, true);
    c->SetHeadType (1, 2, 0);
    EXPECT_TRUE (c->IsRhythmic());
    EXPECT_FALSE (c->StemIsUp());
}
