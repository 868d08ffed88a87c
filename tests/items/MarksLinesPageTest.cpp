// Dynamics, hairpins, an ottava, endings, navigation marks, harp pedals, shapes and a picture
// drawn on a laid-out page across a system break, compared with the reviewed picture.
#include <gtest/gtest.h>
#include "MarkItemsFixture.h"
#include "drawing/CArtist.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CGrCurve.h"
#include "items/CGrLine.h"
#include "items/CGrRect.h"
#include "items/CGraphicImage.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/COttava.h"
#include "items/CTextJumper.h"
#include "score/PageDrawState.h"
#include "score/TScoreFontSet.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "score/TLayoutContext.h"

namespace
{
// Places marks and lines on a laid-out page and compares the drawn result with a stored picture.
// The helpers build an item locally, anchor it to the clock and slot of an existing note, and pass
// it on to the score, so the bars have to be built before a helper is called. The test then adds
// the remaining kinds of item by hand, links the jumpers once they are all in their bars, and only
// then draws, crops and compares.
class MarksLinesPage : public MarkItemsFixture
{
protected:
    void Dynamic (int bar, int note, int kind, bool parens)
    {
        CNote* n = Notes (bar)[(size_t) note];
        CDynamic d;
        d.IBarItem (0, n->m_clock, n->m_slot);
        d.SetKind (kind);
        d.SetEnclosureType (parens ? 1 : 0);
        d.SetStemDownPlacement (true);
        Insert (bar, d);
    }
    // The end bar is counted from the starting bar, while both note indices count from zero within
    // their own bar. With bar 1, endBar 1 and endNote 1, the end slot is read from the second note
    // of bar 2.
    void Hairpin (int bar, int note, int endBar, int endNote, int type, bool both, int startGlyph, int endGlyph)
    {
        CNote* n = Notes (bar)[(size_t) note];
        CHairpin h;
        h.IBarItem (0, n->m_clock, n->m_slot);
        h.SetSubType (type);
        h.m_isBoth = both ? 1 : 0;
        h.m_topVOffset = h.m_botVOffset = 50;
        h.m_endBar = (int16_t) endBar;
        h.m_endSlot = Notes (bar + endBar)[(size_t) endNote]->m_slot;
        h.m_font = gDefaultTextFont;
        h.m_dynamicType[0] = (int16_t) startGlyph;
        h.m_dynamicType[2] = (int16_t) endGlyph;
        h.SetDefaultVelocities();
        Insert (bar, h);
    }
    // Adds the item to the bar itself instead of going through Insert; the navigation marks and
    // endings take this way.
    template <typename T>
    void Measure (int bar, const T& item)
    {
        score->GetBar (bar)->AddItem (&item);
    }
};
} // namespace

TEST_F (MarksLinesPage, MarksAndLinesAcrossASystemBreakMatchReviewedPicture)
{
    UseFirstStartFonts(); // the system has the track name's column, as in the program
    BuildBars (4, 2);
    score->m_zoomPct = 100;
    CScore* s = score.get();
    // Bars 1 and 2 have to be on different systems. Otherwise the two-sided hairpin and the
    // ottava, which both run from bar 1 into bar 2, would cross no break, and the picture would
    // show another case.
    ASSERT_NE (s->GetBar (1)->GetLine(), s->GetBar (2)->GetLine());

    Dynamic (0, 0, 3, false);                 // p
    Hairpin (0, 1, 0, 3, 0, false, 0, 0);     // crescendo to the fourth note
    Dynamic (1, 0, 6, true);                  // (f)
    Hairpin (1, 1, 1, 1, 1, true, 0, 0);      // two-sided across the break
    CHairpin text;
    text.IBarItem (0, 480, Notes (3)[1]->m_slot);
    text.SetSubType (1);
    text.m_font = gDefaultTextFont;
    text.SetText ("dim.");
    text.m_hasDash = 1;
    text.m_endSlot = Notes (3)[3]->m_slot;
    Insert (3, text);

    COttava ottava;
    ottava.IBarItem (0, 960, Notes (1)[2]->m_slot);
    ottava.m_vOffset = -900;
    ottava.ResetLineOffsets (-900);
    // Relative to the bar of insertion: 1 + 1 gives bar 2, the bar whose third note supplies the
    // end slot.
    ottava.m_endBar = 1;
    ottava.m_endSlot = Notes (2)[2]->m_slot;
    ottava.m_pitchOffset = 12;
    ottava.Set (COttava::kShowVA, true);
    ottava.Set (COttava::kShowBrackets, true);
    ottava.Set (COttava::kDashed, true);
    Insert (1, ottava);

    // The endings below get no font of their own here, unlike the navigation marks, so the score's
    // endings font is fixed before they are initialised.
    s->m_fontSets[0].fonts[TScoreFontSet::kEndings] = TFontInfo { gDefaultTextFont.index, 11, 1, 0 };
    CTextJumper segno;
    segno.IBarItem (0, 0, 0);
    segno.InitJumper (CJumper::kSegno, LayoutContextOf (s, &gScreenArtist, {}));
    segno.m_font = TFontInfo { gDefaultTextFont.index, 12, 2, 0 };
    segno.m_charFont.size = 24;
    Measure (0, segno);
    // The copy keeps the anchor at the start of the measure. Font and symbol size are assigned
    // again after InitJumper, so they hold whatever that call writes.
    CTextJumper toCoda = segno;
    toCoda.InitJumper (CJumper::kToCoda, LayoutContextOf (s, &gScreenArtist, {}));
    toCoda.m_font = segno.m_font;
    toCoda.m_charFont.size = 24;
    toCoda.m_textVOffset = 600;
    Measure (0, toCoda);
    CTextJumper coda = segno;
    coda.InitJumper (CJumper::kCoda, LayoutContextOf (s, &gScreenArtist, {}));
    coda.m_font = segno.m_font;
    coda.m_charFont.size = 24;
    Measure (3, coda);
    CEnding first;
    first.IBarItem (0, 0, 0);
    first.InitJumper (CJumper::kFirstEnding, LayoutContextOf (s, &gScreenArtist, {}));
    first.m_targetBar = 2;
    first.m_endHOffset = -48;
    first.m_vOffset = 800;
    first.m_lineVOffsets[1] = 400;
    Measure (1, first);
    // Only the kind is switched, without a new InitJumper, so the offsets -48 and 800 carry over
    // from the first ending.
    CEnding final = first;
    final.m_kind = CJumper::kFinalEnding;
    final.m_targetBar = 1;
    final.m_endHeight = 0;
    final.m_lineVOffsets[1] = 0;
    final.SetText ("2.");
    Measure (3, final);
    s->LinkJumpers();

    CHarpPed harp;
    harp.IBarItem (0, 0, Notes (2)[0]->m_slot);
    harp.m_vOffset = 900;
    harp.m_data[0] = -1;
    harp.m_data[4] = 1;
    Insert (2, harp);
    // Copies the pedal settings, so the same harp data is drawn in two types.
    CHarpPed letters = harp;
    letters.IBarItem (0, 960, Notes (2)[2]->m_slot);
    letters.m_type = 1;
    Insert (2, letters);

    // Start and end share one slot, so the offsets alone set the size: 260 - (-60) = 320 wide and
    // 200 high.
    CGrRect rect;
    rect.IBarItem (0, 0, Notes (3)[0]->m_slot);
    rect.m_startHOffset = -60;
    rect.m_startVOffset = -450;
    rect.m_endSlot = Notes (3)[0]->m_slot;
    rect.m_endHOffset = 260;
    rect.m_endVOffset = -250;
    rect.m_penWidth = 16;
    Insert (3, rect);
    CGrLine arrow;
    arrow.IBarItem (0, 0, Notes (2)[1]->m_slot);
    arrow.m_startVOffset = arrow.m_endVOffset = -500;
    arrow.m_endSlot = Notes (2)[3]->m_slot;
    arrow.m_penWidth = 16;
    arrow.Set (CGraphic::kArrowEnd, true);
    Insert (2, arrow);
    CGrCurve curve;
    curve.IBarItem (0, 0, Notes (0)[2]->m_slot);
    curve.m_startVOffset = curve.m_endVOffset = -500;
    curve.m_endSlot = Notes (0)[3]->m_slot;
    curve.SetMidPoint (0, 256, -250);
    curve.SetMidPoint (1, 768, -250);
    curve.m_penWidth = 16;
    Insert (0, curve);

    juce::Image img (juce::Image::RGB, 16, 16, true);
    // Squares of 4 by 4 pixels: (5, 0) gives 1 + 0, odd, so dark blue; (5, 5) gives 2, even, so
    // gold.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixelAt (x, y, ((x / 4 + y / 4) % 2) != 0 ? juce::Colours::darkblue : juce::Colours::gold);
    s->m_images.push_back (TScoreImage { img, 5 });
    CGraphicImage picture;
    picture.IBarItem (0, 960, Notes (3)[2]->m_slot);
    picture.m_width = 40;
    picture.m_height = 40;
    picture.m_vOffset = -1500;
    picture.m_borderWidth = 16;
    // Must equal the number stored with the image in m_images, as the item holds no pixels itself.
    picture.m_uniqueID = 5;
    Insert (3, picture);

    gFlags[kFlagPageImage] = 1;
    const juce::Image page = DrawScorePage (*s);
    // Bars 0 and 2 stand on the two systems, so the crop takes in both sides of the break.
    CLine* l0 = s->GetBar (0)->GetLine();
    CLine* l1 = s->GetBar (2)->GetLine();
    const juce::Image crop = CropSystems (page, l0, l1, 80, 80);
    const auto output = OutputFile ("items-marks-lines.png");
    // Saved before the comparison, so the drawn picture is on disk even when the match fails.
    ASSERT_TRUE (CImageArtist::SavePng (crop, output));
    ExpectMatchesReference (crop, output, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("items/marks-lines.png"), 48, 40);
}
