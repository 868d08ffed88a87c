// A page of chord symbols and lines drawn by the page drawing: diagrams with a barre, open
// and muted strings, a fret label with capo, names with glyph accidentals and a bass, and
// straight and wavy glissandi, compared with a reviewed picture.
#include <gtest/gtest.h>
#include "SpannerFixture.h"
#include "items/CGlissando.h"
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
};
} // namespace

TEST_F (ChordsLinesPage, MatchesReviewedPicture)
{
    Build ({ { { 0, 2, -4 }, { 960, 2, 3 } }, { { 0, 2, 2 }, { 960, 2, -3 } }, { { 0, 1, 0 } } }, 3, 100);
    CScore* s = score.get();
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

    gFlags[kFlagPageImage] = 1;
    const juce::Image page = DrawScorePage (*s);
    CLine* line = s->GetBar (0)->GetLine();
    const juce::Image crop = CropSystems (page, line, line, 130, 40);
    const auto output = OutputFile ("chords-lines.png");
    ASSERT_TRUE (CImageArtist::SavePng (crop, output));
    ExpectMatchesReference (crop, output, juce::File (KESTRUNE_FIXTURES_DIR "/items/chords-lines.png"), 48, 40);
}
