// A page of chord symbols and lines drawn by the page drawing: diagrams with a barre, open
// and muted strings, a fret label with capo, names with glyph accidentals and a bass,
// straight and wavy glissandi, guitar bends and a slide, a barre, group marks and a pedal
// line with a change, compared with a reviewed picture.
#include <gtest/gtest.h>
#include "SpannerFixture.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CGlissando.h"
#include "items/CGroup.h"
#include "items/CPedal.h"
#include "support/TestDocumentHost.h"
#include "score/TInsertRecord.h"
#include "items/CGuitarFrame.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"

namespace
{
class ChordsLinesPage : public SpannerFixture
{
protected:
    CGuitarFrame* Frame (int bar, int clock, int root, int bass, int type, std::initializer_list<int> fromHighest)
    {
        auto* f = static_cast<CGuitarFrame*> (Bar (bar)->CreateItem (GUITARFRAME_OBJ, clock, true));
        f->IBarItem (0, clock, 0);
        f->SetDefaults();
        f->SetSlot (score->GetBar (bar)->ClockToSlot (clock, true));
        f->root = (uint8_t) root;
        f->bass = (uint8_t) bass;
        f->type = (uint8_t) type;
        f->alwaysShow = 1;
        int i = 0;
        for (int v : fromHighest)
            f->fretPos[i++] = (int8_t) v;
        return f;
    }
    CGlissando* Gliss (int bar, int from, int to, bool wavy)
    {
        CNote* a = Notes (bar)[(size_t) from];
        CNote* b = Notes (bar)[(size_t) to];
        a->GetHead (0)->Set (CHead::kGlissOut, true);
        b->GetHead (0)->Set (CHead::kGlissIn, true);
        // the notes' records may move when the glissando is added: take what is needed first
        const int clock = a->m_clock, slot = a->m_slot, endSlot = b->m_slot;
        const int sPos = a->GetHead (0)->sPos, endSPos = b->GetHead (0)->sPos, pitch = a->GetHead (0)->pitch;
        auto* g = static_cast<CGlissando*> (Bar (bar)->CreateItem (GLISSANDO_OBJ, clock, true));
        g->IBarItem (0, clock, slot);
        g->SetEnd (0, endSlot, bar);
        g->SetSPos (sPos);
        g->SetEndSPos (endSPos);
        g->SetPitch (pitch);
        g->m_lineThickness = 12;
        g->m_hasText = 1;
        g->SetWavy (wavy ? 1 : 0);
        return g;
    }
    // A bend of `type` from note `from` of `bar` to note `to` (the same note for types 0 and 1).
    CBend* Bend (int bar, int type, int from, int to, int amount)
    {
        CNote* a = Notes (bar)[(size_t) from];
        const int clock = a->m_clock, slot = a->m_slot, sPos = a->GetHead (0)->sPos;
        const int endSlot = Notes (bar)[(size_t) to]->m_slot, endSPos = Notes (bar)[(size_t) to]->GetHead (0)->sPos;
        auto* b = static_cast<CBend*> (Bar (bar)->CreateItem (BEND_OBJ, clock, true));
        m_host.tool.toolExtra = type;
        TInsertRecord rec;
        rec.clock = clock;
        rec.slot = slot;
        rec.sPos = sPos;
        rec.trkBar = Bar (bar);
        b = b->IBarItemAt (rec);
        m_host.tool.toolExtra = 0;
        if (type > 1)
            b->SetEnd (0, endSlot, bar);
        b->SetEndSPos (endSPos);
        b->m_amount = (int8_t) amount;
        return b;
    }
    void Lines (int bar)
    {
        const std::vector<CNote*> n = Notes (bar);
        const int s0 = n[0]->m_slot, s1 = n[1]->m_slot, s2 = n[2]->m_slot, s3 = n[3]->m_slot;
        // a half barre on the fifth fret over the bar
        auto* barre = static_cast<CBarre*> (Bar (bar)->CreateItem (BARRE_OBJ, 0, true));
        TInsertRecord rec;
        rec.slot = s0;
        rec.sPos = 10;
        barre->IBarItemAt (rec);
        barre->SetEnd (0, s3 + 40, bar);
        barre->SetFret (5);
        barre->SetPrefixStyle (2);
        barre->SetLineType (1);
        // parentheses around the second note, a vertical bracket before the first, a
        // horizontal bracket under the last two
        auto group = [&] (int kind, int slot, int endSlot, int sPos, int endSPos, bool above) {
            auto* g = static_cast<CGroup*> (Bar (bar)->CreateItem (GROUP_OBJ, 0, true));
            TInsertRecord r;
            r.slot = slot;
            g->IBarItemAt (r);
            g->m_type = (uint8_t) kind;
            g->m_amount = 24;
            g->SetAbove (above);
            g->SetEnd (0, endSlot, bar);
            g->SetSPos (sPos);
            g->SetEndSPos (endSPos);
            return g;
        };
        CGroup* paren = group (0, s1, s1, 0, 0, true);
        paren->m_startHOffset = -90;
        paren->m_endHOffset = 110;
        CGroup* vertical = group (2, s0, s0, 6, -4, false);
        vertical->m_startHOffset = vertical->m_endHOffset = -50;
        group (3, s2, s3, -9, -9, false);
    }
    void PedalLine (int bar)
    {
        const std::vector<CNote*> n = Notes (bar);
        const int s0 = n[0]->m_slot, s2 = n[2]->m_slot, s3 = n[3]->m_slot;
        auto* p = static_cast<CPedal*> (Bar (bar)->CreateItem (PEDAL_OBJ, 0, true));
        p->m_type = 2;
        TInsertRecord rec;
        rec.slot = s0;
        rec.trkBar = Bar (bar);
        p = p->IBarItemAt (rec);
        p = static_cast<CPedal*> (Bar (bar)->ResizeItem (p, CBend::kPointSize));
        p->m_numMidPoints = 1;
        p->SetBendPoint (0, TBendPoint { 0, 0, (int16_t) (s2 - s0), 0, 0, 0 });
        p->SetEnd (0, s3 + 60, bar);
        p->SetSPos (-13);
        p->SetEndSPos (-13);
        p->m_endVOffset = 0;
    }

    CTestDocumentHost m_host; // the palettes' tool; the score's chord options shown
};
} // namespace

TEST_F (ChordsLinesPage, MatchesReviewedPicture)
{
    UseFirstStartFonts(); // the system has the track name's column, as in the program
    const std::vector<TSpanNote> quarters { { 0, 3, -2 }, { 480, 3, 0 }, { 960, 3, -1 }, { 1440, 3, 1 } };
    Build ({ { { 0, 2, -4 }, { 960, 2, 3 } }, { { 0, 2, 2 }, { 960, 2, -3 } }, { { 0, 1, 0 } }, quarters, quarters, quarters },
           3, 100);
    CScore* s = score.get();
    m_host.shown = s;
    for (int i = 0; i < 4; ++i)
        s->Lines()[0].GetStaff (0)->m_chordVOffsets[i] = (int16_t) (-900 - 500 * i);

    // C major in open position; D minor seven over A at the fifth fret with a barre;
    // F sharp minor seven flat five; A flat over C under a capo on 2, sounding B flat over D
    Frame (0, 0, 0, 0, 0, { 0, 1, 0, 2, 3, -1 });
    CGuitarFrame* barre = Frame (0, 960, 2, 9, 0, { 1, 2, 1, 3, 1, -1 });
    barre->SetUseInternalText (true);
    barre->SetText ("Dm7/A");
    barre->startFret = 4;
    for (int i = 0; i < 5; ++i)
        barre->barre[i] = 1;
    CGuitarFrame* fsharp = Frame (1, 0, 6, 6, 0, { 2, 2, 2, 2, 4, 2 });
    fsharp->SetUseInternalText (true);
    fsharp->SetText ("F#m7 b5");
    CGuitarFrame* capo = Frame (1, 960, 8, 0, 0, { -1, 1, 1, 1, 3, -1 });
    capo->enharmonic = 1;
    capo->capo = 2;
    capo->flags = 1;
    capo->SetText ("Ab/C");
    Gliss (0, 0, 1, false);
    Gliss (1, 0, 1, true);
    // a full bend straight up, a half-step bend and release, and a slide
    Bend (3, 0, 0, 0, 4);
    Bend (3, 3, 1, 2, 0)->GetBendPoint (0)->amount = 2;
    Bend (3, CBend::kSlide, 2, 3, 0);
    Lines (4);
    PedalLine (5);

    gFlags[kFlagPageImage] = 1;
    const juce::Image page = DrawScorePage (*s);
    const juce::Image crop = CropSystems (page, s->GetBar (0)->GetLine(), s->GetBar (3)->GetLine(), 130, 90);
    const auto output = OutputFile ("chords-lines.png");
    ASSERT_TRUE (CImageArtist::SavePng (crop, output));
    ExpectMatchesReference (crop, output, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/chords-lines.png"), 48, 40);
}
