/*
 * Turns the stored pointer position into score records, then into staff geometry, and draws the
 * preview from that through gArtist. The head, accidental, dots and tuplet number share one x and
 * y, and the music font must be set before any glyph width is measured, because the spacing is
 * built from those widths. Painting also writes to m_record: the record pointers, the even
 * tablature position and, for percussion notes, the pitch.
 */
#include "views/CCursorComponent.h"
#include "views/TArtistScope.h"
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "drawing/SymbolTables.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "views/PageViewGlobals.h"
#include "commands/CurrentRecords.h"

namespace
{
constexpr int kBlackHead = 0xE0A4;
constexpr int kParenLeft = 0xE26A, kParenRight = 0xE26B;
constexpr int kFlat = 0xE260, kDoubleFlat = 0xE264;
constexpr int kGraceSlash = 0xE564;
const juce::Colour kPreviewGrey (0xff808080);

bool NoteTool() { return gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kNotesPalette; }

} // namespace

CCursorComponent::CCursorComponent() = default;

CCursorComponent::~CCursorComponent() { setTooltip ({}); }

void CCursorComponent::paint (juce::Graphics& g)
{
    CScore* s = gActiveScore;
    // A drag leaves the component visible but blank, whereas losing the note tool or entering step
    // input, tested next, hides it.
    if (gFlags[kFlagDragging] != 0 || s == nullptr || s->IsEmpty())
        return;
    if (! NoteTool() || gFlags[kFlagStepInput] != 0)
    {
        setVisible (false);
        return;
    }
    // Only the indices in the record are relied on; the pointers are looked up again at each
    // paint, so one left from an earlier score state is not followed.
    TScoreCursor& r = m_record;
    r.m_pTrack = s->GetTrack (r.m_track);
    r.m_pLine = s->GetLine (r.m_line);
    r.m_pStaff = r.m_pLine != nullptr ? r.m_pLine->GetStaff (r.m_track) : nullptr;
    r.m_pBar = s->GetBar (r.m_bar);
    r.m_pTrkBar = s->GetTrkBar (r.m_track, r.m_bar);
    CTrack* track = r.m_pTrack;
    CStaff* staff = r.m_pStaff;
    if (track == nullptr || r.m_pBar == nullptr || r.m_pLine == nullptr || staff == nullptr)
        return;
    // the staff's geometry is that of its page
    CPage* page = r.m_pLine->GetPage();

    const int row = r.m_staffRow;
    const float size = (float) Trunc (staff->GetMusicFontSize (s, row));
    TArtistScope scope (g);
    gArtist->UseMusicFont (0, size);
    gArtist->SetColour (kPreviewGrey.withAlpha (0.75f));
    if (gInsertController != -1)
        return;

    const bool tablature = track->m_trackType == CTrack::kTablature;
    if (tablature && (r.m_sPos & 1) != 0)
        r.m_sPos -= 1; // odd positions move down a step: 3 to 2, -3 to -4

    const int x = getWidth() / 2;
    // Maps pane y to local y, since the component's middle stands on the pointer: with height 200
    // and pointer y 500, top is -400, so a staff line at pane y 510 is drawn at 110.
    const int top = getHeight() / 2 - m_pointerY;
    const int y = staff->SPosToY (page, r.m_sPos, row, 0) + top;
    const int mid = staff->GetStaffY (page, row) + top;
    const float sp = staff->GetSpaceSize (s, row);
    // This width serves the ledger lines only. The two reductions multiply, so a grace note on row
    // 3 gets 0.5625 of the full head.
    float headWidth = (float) gArtist->GetGlyphWidth (kBlackHead);
    if (row >= 3)
        headWidth *= 0.75f;
    if (gToolState.m_bGrace)
        headWidth *= 0.75f;

    // One tool value covers both kinds: 0 to 8 are notes, 9 to 17 are rests once 9 is taken off.
    // Other values draw neither, but the accidental, dots and tuplet number still follow.
    if (gToolState.m_noteValue >= 0 && gToolState.m_noteValue <= 8)
    {
        int drumHead = 0;
        if (track->m_trackType == CTrack::kPercussion)
        {
            int voice = track->GetDrumVoiceAt (r.m_sPos);
            // A position with no drum voice of its own takes the voice in the record, so pitch and
            // head can still be found.
            if (voice == -1)
                voice = r.m_voice;
            int clef = 0, key = 0;
            s->GetClefAndKeyAt (r.m_track, row, r.m_bar, &clef, &key);
            r.m_value60 = track->SPosToPitch (r.m_sPos, voice, clef, key);
            drumHead = track->GetHeadForPitch (r.m_value60, voice, 0);
        }
        // A grace note switches to a smaller font inside the call; the pop brings back the full
        // size for the accidental and dots.
        gArtist->PushFont();
        DrawNotePreview (x, y, gToolState.m_noteValue, drumHead, gToolState.m_bGrace, r.m_sPos < 0);
        gArtist->PopFont();
    }
    else if (gToolState.m_noteValue >= 9 && gToolState.m_noteValue <= 17)
        gArtist->DrawRest (y, gToolState.m_noteValue - 9, (float) x);

    if (juce::isPositiveAndBelow (gToolState.m_accidental, kNumAccidentalGlyphs) && gToolState.m_accidental != 0)
    {
        const int a = gAccidentalGlyphs[gToolState.m_accidental];
        const int wa = gArtist->GetGlyphWidth (a);
        if (! gToolState.m_bCautionAcci)
            gArtist->DrawGlyph (a, (float) (x - wa), (float) y);
        else
        {
            const int wp = gArtist->GetGlyphWidth (kParenLeft);
            // Leaves half a parenthesis width before the head. With x 100, accidental 10 and
            // parenthesis 4 wide, left is 80, the accidental starts at 84 and the closing
            // parenthesis at 94, ending at 98.
            const int left = Trunc ((float) x - ((float) wa + 2.5f * (float) wp));
            const int shift = (a == kFlat || a == kDoubleFlat) ? std::max (1, Trunc (staff->UnitsToScreen16 (s, row, 1.0f))) : 0;
            gArtist->DrawGlyph (kParenLeft, (float) left, (float) y);
            gArtist->DrawGlyph (a, (float) (left + wp + shift), (float) y);
            gArtist->DrawGlyph (kParenRight, (float) (left + wp + wa), (float) y);
        }
    }

    // d0 runs on from dot to dot and then places the tuplet number. With x 100 and a space of 8,
    // two dots fall at 112 and 116 and the number at 120.
    int d0 = Trunc ((float) x + sp);
    for (int i = 0; i < gToolState.m_dots; ++i)
    {
        d0 = Trunc ((float) d0 + sp / 2.0f);
        gArtist->DrawDot (Trunc ((float) y - sp / 2.0f), (float) d0);
    }
    if (gToolState.m_tupletTop != 0)
    {
        gArtist->SetFont (gDefaultTextFont.index, 0, size / 2.0f);
        gArtist->TextLeft (juce::String (gToolState.m_tupletTop), (float) Trunc ((float) d0 + sp / 2.0f), (float) y);
    }
    if (! tablature)
        gArtist->DrawLedgerLines (mid, r.m_sPos, (int) headWidth, (float) x, sp, s->ScaleToScreenF (0.75f));
}

void DrawNotePreview (int x, int y, int value, int drumHead, bool grace, bool stemUp)
{
    if (grace)
    {
        const TFontSpec font = gArtist->GetFontSpec();
        gArtist->UseMusicFont (font.style, font.size * 0.7f);
        stemUp = true;
        // Grace notes come in two forms only: 3 and below become 3, without a flag, and everything
        // above becomes 4, with one flag.
        value = value <= 3 ? 3 : 4;
    }
    const int m = gArtist->GetGlyphWidth (kBlackHead);
    const int f = 2 * m / 3;
    int glyph = value == 0 ? 0xE1D0 : value == 1 ? 0xE1D2 : value == 2 ? 0xE0A3 : kBlackHead;
    if (drumHead != 0)
    {
        // A drum head without a glyph falls back to the black head, and a grace note overrides
        // either choice below.
        const int drum = GetNoteheadGlyph (drumHead, false, stemUp);
        glyph = drum != 0 ? drum : kBlackHead;
    }
    if (grace)
        glyph = kBlackHead;
    const bool groove = gActiveScore != nullptr && gActiveScore->m_fontType == 1;
    const float t = gActiveScore != nullptr ? gActiveScore->ScaleToScreenF (groove ? 1.25f : 0.5f) : 0.5f;

    const float stemX = stemUp ? (float) (x + m) : (float) x;
    gArtist->DrawGlyphAt (y, glyph, stemUp ? 2 : 1, stemX, 0.0f);
    if (value <= 1)
        return;

    int from = y;
    // These heads start the stem a little towards its tip: with a head 12 wide, 3 pixels from the
    // centre.
    if (drumHead == 3 || drumHead == 4 || drumHead >= 8)
        from += stemUp ? -(m / 3 - 1) : m / 3 - 1;
    // The stem is three head widths long, plus f for each value above 5. With m 12 and f 8, value
    // 5 gives 36 pixels and value 8 gives 60.
    const int k = value < 6 ? 0 : (value - 5) * f;
    gArtist->DrawStem (from, stemUp ? y - 3 * m - k : y + 3 * m + k, stemUp, stemX, t);

    if (grace)
    {
        gArtist->DrawGlyph (kGraceSlash, (float) x + (value == 3 ? 0.2f : 0.3f) * (float) m, (float) (y - m));
        if (value == 3)
            return;
    }
    if (value < 4)
        return;
    const float dir = stemUp ? -1.0f : 1.0f;
    // 4.5 f is about 3 m, the tip of an unlengthened stem. Values 4 and 5 need one glyph there;
    // from 6 on, each further flag steps out by f, so the last one meets the lengthened tip.
    int fy = Trunc ((float) y + dir * 4.5f * (float) f);
    const int first = value == 4 ? (stemUp ? 0xE240 : 0xE241) : (stemUp ? 0xE242 : 0xE243);
    gArtist->DrawGlyphAligned (fy, first, stemUp, stemX, gArtist->m_stemWidth);
    for (int extra = 6; extra <= value; ++extra)
    {
        fy += stemUp ? -f : f;
        gArtist->DrawGlyphAligned (fy, stemUp ? 0xE250 : 0xE251, stemUp, stemX, gArtist->m_stemWidth);
    }
}
