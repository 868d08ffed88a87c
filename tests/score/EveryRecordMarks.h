/*
 * Marks and shapes are built as local objects, given their fields and then passed by address to a
 * track bar's InsertItem, so a field has to be set before that call. Jumpers and endings go into
 * the measures' own lists through AddItem instead, and are linked once they are all in. The page
 * picture belongs to no measure and goes to the score's page items. The shapes need the id of an
 * image, which the caller supplies.
 */
#pragma once
#include "items/CDynamic.h"
#include "drawing/CArtist.h"
#include "items/CEnding.h"
#include "items/CGrCurve.h"
#include "items/CGrLine.h"
#include "items/CGrOval.h"
#include "items/CGrRect.h"
#include "items/CGrRndRect.h"
#include "items/CGrWedge.h"
#include "items/CGraphicImage.h"
#include "items/CHairpin.h"
#include "items/CHarpPed.h"
#include "items/COttava.h"
#include "items/CTextJumper.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"

// Marks of the every-record document, in the second track: dynamics (one in parentheses, one
// a controller dynamic moved in a part), a crescendo with glyphs, a two-sided and a text
// hairpin, an 8vb and a 15ma reaching into the next measure.
inline void AddEveryMark (CScore* s)
{
    CTrkBar& tb = s->Tracks()[1].m_trkBars[0];
    CDynamic f;
    f.IBarItem (0, 0, 10);
    f.SetKind (6);
    f.m_value = 100;
    f.SetEnclosureType (1);
    f.SetStemDownPlacement (true);
    tb.InsertItem (&f, false);
    CDynamic sfz;
    sfz.IBarItem (1, 960, 512);
    sfz.SetKind (12);
    sfz.SetPlayType (1);
    sfz.SetCtrlNum (11);
    sfz.m_value = 90;
    sfz.m_vOffset = 80;
    sfz.SetOpaque (true);
    sfz.m_childOffset[0] = 24;
    tb.InsertItem (&sfz, false);

    CHairpin cresc;
    cresc.IBarItem (0, 0, 40);
    cresc.m_topVOffset = cresc.m_botVOffset = 50;
    cresc.m_endSlot = 480;
    cresc.m_font = gDefaultTextFont;
    cresc.SetDefaultVelocities();
    cresc.m_dynamicType[0] = 4;  // p
    cresc.m_dynamicType[2] = 7;  // f
    tb.InsertItem (&cresc, false);
    // Starts as a copy of the crescendo, with its font, its offsets of 50 and its dynamics 4 and
    // 7, so only the differences are written below.
    CHairpin both = cresc;
    both.IBarItem (0, 480, 300);
    both.m_isBoth = 1;
    // Called again after m_isBoth is set, so the velocities are chosen for a two-sided hairpin and
    // not carried over from the crescendo.
    both.SetDefaultVelocities();
    both.m_dynamicType[1] = 6;   // mf
    both.m_endBar = 1;
    both.m_endSlot = 200;
    both.m_childOffsets[4] = 30;
    tb.InsertItem (&both, false);
    CHairpin text = cresc;
    text.IBarItem (0, 1440, 760);
    text.SetSubType (1);
    text.SetDefaultVelocities();
    text.SetText ("dim.");
    // The copy brought along the crescendo's dynamics 4 and 7; zeroing both leaves the text
    // without them.
    text.m_dynamicType[0] = text.m_dynamicType[2] = 0;
    text.m_endBar = 1;
    text.m_endSlot = 700;
    tb.InsertItem (&text, false);

    COttava low;
    low.IBarItem (0, 0, 20);
    low.SetSubType (1);
    low.m_vOffset = 700;
    // Gets the same 700 as m_vOffset; a change to one needs the same change to the other, as with
    // the -800 of the second ottava.
    low.ResetLineOffsets (700);
    // In semitones: -12 is one octave down for the 8vb, and the 24 further on is two octaves up
    // for the 15ma.
    low.m_pitchOffset = -12;
    low.m_endBar = 1;
    low.m_endSlot = 512;
    low.m_endClock = 960;
    low.Set (COttava::kShowVA, true);
    low.Set (COttava::kShowBrackets, true);
    tb.InsertItem (&low, false);
    COttava high;
    high.IBarItem (0, 960, 512);
    high.SetSubType (2);
    high.m_vOffset = -800;
    high.ResetLineOffsets (-800);
    // Written after ResetLineOffsets, so the reset can't overwrite it.
    high.m_lineXOffsets[1] = 30;
    high.m_pitchOffset = 24;
    high.m_endBar = 1;
    high.m_endSlot = 900;
    high.m_endClock = 1680;
    high.Set (COttava::kShowBrackets, true);
    high.Set (COttava::kDashed, true);
    high.Set (COttava::kCourtesy, true);
    tb.InsertItem (&high, false);
}

// Every jump kind in the measures' own lists: segno, coda, a first ending with its end repeat
// in the first measure; the To Coda, D.S. and D.C. marks, Fine and the final ending in the second.
inline void AddEveryJumper (CScore* s)
{
    auto mark = [s] (int bar, int kind) {
        CTextJumper j;
        j.IBarItem (0, 0, 0);
        j.InitJumper (kind, LayoutContextOf (s, &gScreenArtist, {}));
        // Both fonts follow InitJumper, so they replace whatever fonts it may choose for the kind.
        j.m_font = TFontInfo { 0, 12, 1, 0 };
        j.m_charFont = TFontInfo { 0, 20, 0, 0 };
        if (kind == CJumper::kCoda)
            j.m_codaVOffset = 40;
        s->Bars()[bar].AddItem (&j);
    };
    mark (0, CJumper::kSegno);
    mark (0, CJumper::kCoda);
    // Counts through the kinds, so it relies on kToCoda to kFine having consecutive values; a kind
    // added between them would land in the second measure too.
    for (int kind = CJumper::kToCoda; kind <= CJumper::kFine; ++kind)
        mark (1, kind);
    CEnding first;
    first.IBarItem (0, 0, 0);
    first.InitJumper (CJumper::kFirstEnding, LayoutContextOf (s, &gScreenArtist, {}));
    first.m_endHOffset = -48;
    first.m_lineVOffsets[1] = 60;
    s->Bars()[0].AddItem (&first);
    // Copied from the first ending after its InitJumper, which isn't run again: the kind is
    // assigned directly, and the 60 in m_lineVOffsets[1] has to be put back to 0 by hand.
    CEnding final = first;
    final.m_kind = CJumper::kFinalEnding;
    final.m_numPasses = 2;
    final.m_endHeight = 0;
    final.m_endHOffset = -36;
    final.m_lineVOffsets[1] = 0;
    final.SetText ("2.");
    s->Bars()[1].AddItem (&final);
    s->Bars()[0].AddEndRepeat (LayoutContextOf (s, &gScreenArtist, {}));
    // Comes last, when the marks and endings of both measures are in their lists; a jumper added
    // later would miss this pass.
    s->LinkJumpers();
}

// Harp pedals of the four display types, every shape (a line and a curve with arrows, a
// flipped opaque wedge, a stretchable rounded rectangle) and a bar and a page picture of the
// score's image `imageId`, in the third track.
inline void AddEveryShape (CScore* s, int imageId)
{
    CTrkBar& tb = s->Tracks()[2].m_trkBars[1];
    for (int type = 0; type < 4; ++type)
    {
        CHarpPed h;
        h.IBarItem (0, type * 480, type * 256);
        h.m_type = (uint8_t) type;
        // Only the last display type carries a change value; types 0 to 2 keep 0.
        h.m_change = (uint8_t) (type == 3 ? 0x11 : 0);
        h.m_vOffset = -700;
        h.m_data[0] = -1;
        h.m_data[4] = 1;
        h.SetCtrlNum (0, 70);
        h.SetCtrlValue (0, 40);
        tb.InsertItem (&h, false);
    }
    // Places a shape at clock 0 and sets both its corners and a pen width of 16. It takes the base
    // class, so it serves all the shapes; anything a shape wants different, such as the line's pen
    // width of 24, has to be written after this call.
    auto span = [] (CGraphic& g, int slot, int v0, int endSlot, int v1) {
        g.IBarItem (0, 0, slot);
        g.m_startVOffset = (int16_t) v0;
        g.m_endSlot = (int16_t) endSlot;
        g.m_endVOffset = (int16_t) v1;
        g.m_penWidth = 16;
    };
    CGrRect rect;
    span (rect, 20, -900, 300, -600);
    rect.m_penStyle = 1;
    tb.InsertItem (&rect, false);
    CGrRndRect round;
    span (round, 100, 500, 600, 800);
    round.SetRadius (12);
    round.Set (CGraphic::kStretchable, true);
    // Moves the end one measure on, so the 600 given to the helper counts as a slot of that later
    // measure.
    round.m_endBar = 1;
    tb.InsertItem (&round, false);
    CGrOval oval;
    span (oval, 400, -300, 700, 300);
    oval.Set (CGraphic::kOpaque, true);
    oval.m_playback.flags = 4;
    oval.m_playback.velocityType = 1;
    oval.m_playback.velValue = 20;
    tb.InsertItem (&oval, false);
    CGrLine line;
    span (line, 50, 900, 900, 900);
    line.Set (CGraphic::kArrowStart, true);
    line.Set (CGraphic::kArrowEnd, true);
    line.m_penWidth = 24;
    tb.InsertItem (&line, false);
    CGrCurve curve;
    span (curve, 200, -500, 800, -500);
    curve.SetMidPoint (0, 256, -300);
    curve.SetMidPoint (1, 768, -300);
    curve.Set (CGraphic::kArrowEnd, true);
    curve.m_penStyle = 2;
    tb.InsertItem (&curve, false);
    CGrWedge wedge;
    span (wedge, 600, 400, 1000, 700);
    wedge.Set (CGraphic::kFlipH, true);
    wedge.Set (CGraphic::kOpaque, true);
    wedge.Set (CGraphic::kUseEndStaff, true);
    tb.InsertItem (&wedge, false);

    CGraphicImage bar;
    bar.IBarItem (0, 960, 512);
    bar.m_width = 40;
    bar.m_height = 30;
    bar.m_vOffset = -1200;
    bar.m_borderWidth = 8;
    // Ties the picture to the score's image by id, not by its place in the list. The id is
    // narrowed to 16 bits, so it has to fit in them.
    bar.m_uniqueID = (int16_t) imageId;
    tb.InsertItem (&bar, false);
    CGraphicImage page;
    page.m_pageNumber = 0;
    page.m_width = 120;
    page.m_height = 90;
    page.m_hOffset = 8000;
    page.m_vOffset = 11000;
    page.SetOpaque (true);
    page.m_uniqueID = (int16_t) imageId;
    s->PageItems().InsertItem (0, &page);
}
