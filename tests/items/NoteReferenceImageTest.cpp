// A measure of notes, chords, dots, flags, marks and rests drawn through the image artist with
// the installed fonts, compared with a reviewed reference picture.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "NoteFixture.h"
#include "drawing/CImageArtist.h"
#include "support/DrawingFixture.h"
#include "support/ReferenceImage.h"
#include "../score/ScoreFixture.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"

namespace
{
// InitMark fills the zeroed mark before the optional flip, because the flip inverts whatever
// direction InitMark chose instead of setting a fixed one. Use the returned address afterwards,
// since adding a mark may move the item's record.
CRawHead* WithMark (CTrkBar& tb, CRawHead* item, int type, bool flip = false)
{
    TMark m {};
    item->InitMark (nullptr, &m, type, 0);
    if (flip)
        m.SetFlag (TMark::kFlip, ! m.IsFlipped());
    return item->AddMark (tb, &m);
}

// Codes go to heads by index, so there must be no more codes than the chord has heads. Code 0
// turns the head's accidental display off; the closing RedoHeads runs once all heads have their
// codes.
void SetAccidentals (CNote* n, std::initializer_list<int> codes)
{
    int i = 0;
    for (int code : codes)
    {
        CHead* h = n->GetHead (i++);
        h->SetAccidental (code);
        h->Set (CHead::kShowAcc, code != 0);
    }
    n->RedoHeads();
}
} // namespace

class NoteReferenceImage : public DrawingFixture
{
protected:
};

TEST_F (NoteReferenceImage, MeasureMatchesReviewedPicture)
{
    auto score = MakeScore (1, 1);
    // Zoom and staff position come first, since the staff space, middle line and font size below
    // are computed from them.
    score->m_zoomPct = 200;
    CStaff* staff = score->Lines()[0].GetStaff (0);
    const CPage* page = score->Lines()[0].GetPage();
    staff->m_yPos = 100;
    TNoteBar bar;

    CImageArtist artist (700, 230);
    artist.SetColorIndex (0);
    const float space = staff->GetSpaceSize (score.get(), 0);
    const int middle = staff->GetStaffY (page, 0);
    artist.DrawStaffLines (0x7C0, 10.0f, (float) middle, 680.0f, space, 1.0f);
    artist.UseMusicFont (-1, staff->GetMusicFontSize (score.get(), 0));
    artist.DrawClef (0, 0, 16.0f, (float) staff->SPosToY (page, -2, 0, 0));

    // Built first, drawn after: building may move earlier records.
    bar.Note ({ -6 }, true, 3, 0);                                         // ledger lines below
    // The returned pointer is good only until the next Note or Rest call, so accidentals and dots
    // are applied to the chord straight away.
    CNote* chord = bar.Note ({ -4, -1, 1 }, true, 2, 480);                 // half chord
    SetAccidentals (chord, { 1, 2, 3 });
    chord->SetNumDots (1);
    chord->RedoHeads();
    bar.Note ({ 5 }, false, 4, 960);                                       // eighth, stem down
    bar.Note ({ -2 }, true, 5, 1080);                                      // 16th
    bar.Note ({ 0, 1 }, true, 6, 1200);                                    // 32nd second
    bar.Rest (3, 0, 1260);
    bar.Rest (4, 0, 1500);
    CNote* whole = bar.Note ({ -3, 2 }, false, 1, 1600);
    SetAccidentals (whole, { 2, 1 });
    bar.Rest (2, 0, 1800)->SetNumDots (1);

    // Marks, found again by clock.
    auto at = [&bar] (int clock) {
        // Starting from null walks the bar from its first item. A clock without an item gives
        // null, which WithMark would dereference, so each clock used below must match one built
        // above.
        CScoreItem* p = nullptr;
        while (bar.tb.GetNextItem (p, 0))
            if (p->GetClock() == clock)
                return static_cast<CRawHead*> (p);
        return (CRawHead*) nullptr;
    };
    // Each mark looks its item up afresh, because the previous AddMark may have shifted the
    // records.
    WithMark (bar.tb, at (0), 25);
    WithMark (bar.tb, at (960), 16);
    WithMark (bar.tb, at (1080), 26);
    WithMark (bar.tb, at (1600), 39);
    WithMark (bar.tb, at (1500), 39);

    // Items are spaced evenly in bar order and their clocks don't affect x: the nine items stand
    // at 70, 132 and so on up to 566, left of the barline at 690.
    float x = 70.0f;
    for (CScoreItem* p = nullptr; bar.tb.GetNextItem (p, 0); x += 62.0f)
    {
        if (p->IsNote())
            static_cast<CNote*> (p)->DrawAt (bar.DrawContext (artist, *score), x);
        else if (p->IsRest())
            static_cast<CRest*> (p)->DrawAt (bar.DrawContext (artist, *score), x);
    }
    artist.DrawBarline (0, 2, 690.0f, (float) staff->GetTopLineY (page, 0), (float) staff->GetBottomLineY (page, 0), 1.0f);

    const auto output = OutputFile ("items-notes-measure.png");
    // The picture is written before the comparison, so a mismatch leaves a file to look at.
    ASSERT_TRUE (artist.SavePng (output));
    const juce::File referenceFile = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/notes-measure.png");
    ExpectMatchesReference (artist.GetImage(), output, referenceFile, 48, 20);
}
