#include "items/CTextJumper.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/TScoreDefaults.h"
#include "app/XmlHelpers.h"
#include "formats/CChunkFile.h"
#include "items/COttava.h"
#include "items/TextItemDraw.h"
#include "score/TScoreFontSet.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TRecordChain.h"
#include "score/TLayoutContext.h"

using namespace TextItemDraw;

namespace
{
// SMuFL code points, so they draw the right signs only while a music font is selected.
constexpr int kSegnoGlyph = 0xE047, kCodaGlyph = 0xE048;

// One piece of a laid-out mark: a run of text, or a glyph for a "#1"/"#2" marker.
struct TPiece
{
    int kind;           // 4 text, 5 segno, 6 coda
    juce::String text;  // the run (kind 4)
    int x, y, w, h;     // y: baseline (text) or glyph point; box from y - h to y
};

// The first view staff of `bar`'s system, where navigation marks stand; else `staff`.
CStaff* MarkStaff (const CBar* bar, CStaff* staff)
{
    // A negative index is taken as staff 0. The fallback can itself be null, so callers test the
    // result.
    if (bar != nullptr && bar->GetLine() != nullptr)
        if (CStaff* s = bar->GetLine()->GetStaff (std::max (0, bar->GetLine()->GetFirstVisibleStaff())))
            return s;
    return staff;
}

float GlyphSize (const CScore* score, const CStaff& staff, const CTextJumper& j)
{
    // A stored size of 0, as in a freshly zeroed item, counts as 1 so the font never gets a zero
    // size.
    return staff.UnitsToScreen16 (score, 0, (float) std::max<int> (1, j.m_charFont.size));
}

// The ink of a segno or coda glyph drawn at (x, y) at the mark's size: the sign reaches well
// over and under the box its hit test takes. Leaves the music font selected.
TRect GlyphInk (CArtist& artist, const CScore* score, const CStaff& staff, const CTextJumper& j, int code, int x, int y)
{
    artist.UseMusicFont (-1, GlyphSize (score, staff, j));
    const auto b = artist.GetCharInk (code, (float) x, (float) y);
    return { b.getX(), b.getY(), b.getWidth(), b.getHeight() };
}

// Lays the text out left to right from the origin (moved left for right-aligned kinds).
// Leaves the text font selected; the caller pushes and pops the font.
std::vector<TPiece> Layout (CArtist& artist, const CBar& bar, const CStaff& staff, CTextJumper& j, bool perChar)
{
    // With perChar set, each character becomes a piece of its own, which gives the hit test
    // letter-sized boxes; otherwise text stays in whole runs. An empty text gives no pieces.
    std::vector<TPiece> out;
    const juce::String text = j.GetText();
    TPoint o = j.GetTextOrigin (&bar, &staff);
    SelectFont (artist, bar.m_pScore, j.m_font);
    const int textSize = (int) staff.UnitsToScreen16 (bar.m_pScore, 0, (float) std::max<int> (1, j.m_font.size));
    // Measuring a sign needs the music font, so the text font is selected again before returning;
    // without that, the next run would be measured in the wrong font.
    auto glyphWidth = [&artist, &bar, &staff, &j] (int code) {
        artist.UseMusicFont (-1, GlyphSize (bar.m_pScore, staff, j));
        const int w = artist.GetGlyphWidth (code);
        SelectFont (artist, bar.m_pScore, j.m_font);
        return w;
    };
    if (j.IsRightAligned())
    {
        // The width taken here includes the marker characters themselves, and the sign's width
        // comes off on top. A right-aligned "To Coda #2" with zero offsets therefore ends about
        // the width of "#2" left of the measure's edge.
        o.x -= artist.GetStrWidth (text);
        const int a = text.indexOf ("#1"), b = text.indexOf ("#2");
        if (a >= 0 || b >= 0)
        {
            // When both markers occur, the one that comes first in the text supplies the width: in
            // "#2 or #1" that is the coda.
            const bool segnoFirst = a >= 0 && (b < 0 || a < b);
            o.x -= glyphWidth (segnoFirst ? kSegnoGlyph : kCodaGlyph);
        }
    }
    int x = o.x;
    juce::String run;
    // Emits the pending run at x and moves x past it. The box height is two thirds of the font
    // size in whole pixels, so a size of 20 gives 13.
    auto flush = [&] {
        if (run.isEmpty())
            return;
        const int w = artist.GetStrWidth (run);
        out.push_back ({ 4, run, x, o.y, w, textSize * 2 / 3 });
        x += w;
        run.clear();
    };
    for (int i = 0; i < text.length(); ++i)
    {
        const juce::juce_wchar c = text[i];
        // A '#' at the end of the text or before another character is ordinary text, so "#3"
        // prints as written.
        if (c == '#' && i + 1 < text.length() && (text[i + 1] == '1' || text[i + 1] == '2'))
        {
            // The pending text must go out first, since the sign's position starts from the x that
            // this advances.
            flush();
            const bool segno = text[i + 1] == '1';
            const int code = segno ? kSegnoGlyph : kCodaGlyph;
            const int w = glyphWidth (code);
            // The sign's own offsets shift the sign alone: x later advances by the plain width, so
            // text after it stays put. A positive vertical offset moves the sign down, the
            // opposite of m_textVOffset.
            const int gx = x + CScoreItem::PageToPixels16 (bar.m_pScore, segno ? j.m_segnoHOffset : j.m_codaHOffset);
            const int gy = o.y + staff.UnitsToScreen (bar.m_pScore, segno ? j.m_segnoVOffset : j.m_codaVOffset, 0);
            const float size = CScoreItem::PageToPixels (bar.m_pScore, (float) j.m_charFont.size);
            // The hit box is two thirds of the size high for a segno and five twelfths for a coda:
            // at size 24, 16 and 10 pixels.
            out.push_back ({ segno ? 5 : 6, {}, gx, gy, w, (int) (segno ? size * 2.0f / 3.0f : size * 5.0f / 12.0f) });
            x += w;
            // Steps over the marker's digit, which would otherwise be printed after the sign.
            ++i;
            continue;
        }
        run += juce::String::charToString (c);
        if (perChar)
            flush();
    }
    flush();
    return out;
}

// A rectangle meeting another.
bool Meet (const TRect& a, const TRect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }
} // namespace

CTextJumper::CTextJumper()
{
    // Clears everything after the header in one sweep, so offsets start at 0 and the text empty.
    // Fields in that range must be plain data that is valid as zero bytes.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (TEXTJUMPER_OBJ, kLength);
}

juce::String CTextJumper::DefaultText (int kind)
{
    static const char* const texts[8] = { "#1", "#2 Coda", "To Coda #2", "D.S. al Coda", "D.S. al Fine",
                                          "D.C. al Coda", "D.C. al Fine", "Fine" };
    // The table is indexed by kind, so its order must follow the kind values; a kind outside 0 to
    // 7 gives an empty string.
    return kind >= 0 && kind < 8 ? juce::String (texts[kind]) : juce::String();
}

void CTextJumper::InitJumper (int kind, const TLayoutContext& lc)
{
    // The base goes first so that the length, offsets, fonts and text set below are the ones that
    // remain.
    CJumper::InitJumper (kind, lc);
    SetLength (kLength);
    m_textHOffset = m_segnoHOffset = m_segnoVOffset = m_codaHOffset = m_codaVOffset = 0;
    m_textVOffset = (int16_t) (kind == kFine ? kVOffsetBelow : kVOffsetAbove);
    // the score's ending font, as an ending takes it; a new score's without one
    m_font = lc.score != nullptr ? ScoreFont (lc.score, TScoreFontSet::kEndings) : TScoreFontSet::MakeStandard (TScoreDefaults::Standard()).fonts[TScoreFontSet::kEndings];
    m_charFont = lc.musicFont;
    SetText (DefaultText (kind));
}

juce::String CTextJumper::GetText() const
{
    // The bounded length keeps the read inside m_text even if the buffer holds no terminator.
    return juce::String::fromUTF8 (m_text, (int) strnlen (m_text, kTextSize - 1));
}

void CTextJumper::SetText (const juce::String& s)
{
    // Zeroing the whole buffer keeps the tail of a longer earlier text out of the record.
    std::memset (m_text, 0, sizeof m_text);
    StringCopyStr (m_text, s, kTextSize);
    m_text[kTextSize - 1] = 0;
}

TPoint CTextJumper::GetTextOrigin (const CBar* bar, const CStaff* staff) const
{
    if (bar == nullptr || staff == nullptr)
        return { 0, 0 };
    // the system placement's move, down in hundredths of the space, on top of the mark's own
    const int placed = bar->m_pScore != nullptr ? bar->m_pScore->m_placed.Of (*this).dy : 0;
    // m_textVOffset counts upwards from the top line while the placement counts downwards, hence
    // both minus signs. An offset of 300 with a placement of 50 leaves 250, two and a half spaces
    // above the line.
    const int y = staff->GetTopLineY (bar->GetPage(), -1) - staff->UnitsToScreen (bar->m_pScore, m_textVOffset - placed, 0);
    const int x = (IsRightAligned() ? bar->GetRight() : bar->GetLeft()) + PageToPixels16 (bar->m_pScore, m_textHOffset);
    return { x, y };
}

void CTextJumper::Draw (const TDrawContext& dc)
{
    if (dc.artist == nullptr || dc.bar == nullptr)
        return;
    CStaff* staff = MarkStaff (dc.bar, dc.staff);
    if (staff == nullptr)
        return;
    CArtist& artist = *dc.artist;
    artist.PushFont();
    SetItemColor (dc, *this);
    for (const TPiece& p : Layout (artist, *dc.bar, *staff, *this, false))
    {
        if (p.kind == 4)
        {
            // Selected again for each run, because a sign drawn before it leaves the music font
            // active.
            SelectFont (artist, dc.score, m_font);
            artist.TextLeft (p.text, (float) p.x, (float) p.y);
        }
        else
        {
            artist.UseMusicFont (-1, GlyphSize (dc.score, *staff, *this));
            artist.DrawGlyph (p.kind == 5 ? kSegnoGlyph : kCodaGlyph, (float) p.x, (float) p.y);
        }
    }
    ResetColor (artist);
    artist.PopFont();
}

TRect CTextJumper::GetRect (const TItemPlace& at)
{
    if (at.artist == nullptr || at.bar == nullptr)
        return { 0, 0, 0, 0 };
    return GetRect (*at.artist, *at.bar, at.staff);
}

TRect CTextJumper::GetRect (CArtist& artist, const CBar& bar, CStaff* trackStaff)
{
    const CStaff* staff = MarkStaff (&bar, trackStaff);
    if (staff == nullptr)
        return { 0, 0, 0, 0 };
    artist.PushFont();
    const auto pieces = Layout (artist, bar, *staff, *this, false);
    // the letters' own ink (in the text font Layout leaves): capitals reach over the hit boxes
    int inkTop = 0, inkBottom = 0;
    // Only the vertical reach is wanted, so measuring every character at the run's start is
    // enough. The extremes are kept relative to the baseline and shared by all text pieces.
    for (const TPiece& p : pieces)
        for (int i = 0; p.kind == 4 && i < p.text.length(); ++i)
            if (const auto ink = artist.GetCharInk ((int) p.text[i], (float) p.x, (float) p.y); ! ink.isEmpty())
            {
                inkTop = std::min (inkTop, ink.getY() - p.y);
                inkBottom = std::max (inkBottom, ink.getBottom() - p.y);
            }
    artist.PopFont();
    if (pieces.empty())
        return { 0, 0, 0, 0 };
    // Starts from the first piece with no width; the loop then widens it piece by piece.
    int l = pieces[0].x, t = pieces[0].y - pieces[0].h, r = l, b = pieces[0].y;
    for (const TPiece& p : pieces)
    {
        l = std::min (l, p.x);
        // Adds only the part of the ink above the box: with a box 12 high and ink reaching 14 over
        // the baseline, min(0, -14 + 12) lifts the top by 2. Ink lower than the box changes
        // nothing.
        t = std::min (t, p.y - p.h + (p.kind == 4 ? std::min (0, inkTop + p.h) : 0));
        r = std::max (r, p.x + p.w);
        b = std::max (b, p.y + (p.kind == 4 ? inkBottom : 0));
        if (p.kind != 4)
        {
            // a sign's own ink, not its hit box
            artist.PushFont();
            const TRect ink = GlyphInk (artist, bar.m_pScore, *staff, *this, p.kind == 5 ? kSegnoGlyph : kCodaGlyph, p.x, p.y);
            artist.PopFont();
            // A sign without ink, as when the font lacks the glyph, keeps just its hit box.
            if (ink.w > 0 && ink.h > 0)
            {
                l = std::min (l, ink.x);
                t = std::min (t, ink.y);
                r = std::max (r, ink.x + ink.w);
                b = std::max (b, ink.y + ink.h);
            }
        }
    }
    return { l, t, r - l, b - t };
}

bool CTextJumper::PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit)
{
    const CStaff* staff = at.bar != nullptr ? MarkStaff (at.bar, at.staff) : nullptr;
    // A null bar leaves staff null too, so this test also covers at.bar before it is dereferenced.
    if (m_text[0] == 0 || at.artist == nullptr || staff == nullptr)
        return false;
    at.artist->PushFont();
    const auto pieces = Layout (*at.artist, *at.bar, *staff, *this, true);
    at.artist->PopFont();
    // Box edges count as inside, so a point on the border between two letters goes to the earlier
    // one. The piece's kind is handed on in the hit, and DragBy uses it to choose which offsets
    // move.
    for (const TPiece& p : pieces)
        if (pt.x >= p.x && pt.x <= p.x + p.w && pt.y >= p.y - p.h && pt.y <= p.y)
        {
            hit.kind = p.kind;
            hit.part = 2;
            return true;
        }
    return false;
}

void CTextJumper::DragBy (TDragInfo& drag) { DragBy (drag.hit.kind, drag.dx, drag.dy); }

CBarItem* CTextJumper::DragTo (TScoreCursor& a, TScoreCursor& b, const TDragInfo& drag)
{
    // a's track bar is the one the mark is held in until the base moves it.
    const TRecordChain held = a.m_pTrkBar != nullptr ? ChainOf (*a.m_pTrkBar) : TRecordChain {};
    // Taken before the base call, because that call can change the track bar and with it the edge
    // and staff the offsets count from.
    const TPoint origin = GetTextOrigin (held.bar, MarkStaff (held.bar, held.staff));
    // From here on the work is done on the returned item, not on this one.
    auto* placed = static_cast<CTextJumper*> (CBarItem::DragTo (a, b, drag));
    if (placed == nullptr || a.m_pTrkBar == nullptr)
        return placed;
    // The text stays where it was dropped: its offsets from the new measure's edge and staff.
    const TRecordChain now = ChainOf (*a.m_pTrkBar);
    const CStaff* staff = MarkStaff (now.bar, now.staff);
    if (staff == nullptr || now.bar == nullptr)
        return placed;
    const int edge = placed->IsRightAligned() ? now.bar->GetRight() : now.bar->GetLeft();
    placed->m_textHOffset = (int16_t) std::clamp (PixelsToPage16 (drag.score, origin.x - edge), -32768, 32767);
    // Positive when the text stands above the new staff's top line, matching the sign of
    // m_textVOffset.
    const int rise = staff->GetTopLineY (now.page, -1) - origin.y;
    // Scaling from 1600 units, sixteen spaces, loses less to pixel rounding than scaling from one.
    // If they cover 160 pixels, a rise of 25 gives a first value of 250.
    const int per = staff->UnitsToScreen (drag.score, 1600, 0);
    int v = per != 0 ? (int) std::lround ((double) rise * 1600.0 / per) : 0;
    // Rounding can leave the estimate a pixel off, so the two loops nudge it until it converts
    // back to the wanted rise. The step limit ends the search when the scale makes no progress, as
    // with a zero scale.
    for (int n = 0; n < 4096 && staff->UnitsToScreen (drag.score, v, 0) < rise; ++n)
        ++v;
    for (int n = 0; n < 4096 && staff->UnitsToScreen (drag.score, v, 0) > rise; ++n)
        --v;
    placed->m_textVOffset = (int16_t) std::clamp (v, -32768, 32767);
    return placed;
}

void CTextJumper::DragBy (int kind, int dx, int dy)
{
    // Stops at the 16-bit limits instead of wrapping: 32760 plus 20 gives 32767.
    auto add = [] (int16_t& f, int d) { f = (int16_t) std::clamp (f + d, -32768, 32767); };
    // A two-byte text such as "#1" is a lone sign, so dragging the sign moves the whole mark and
    // leaves the sign's own offsets alone.
    if (kind == 4 || std::strlen (m_text) == 2)
    {
        add (m_textHOffset, dx);
        // The drag counts downwards and this offset upwards, so a dy of 10 turns 200 into 190. The
        // sign offsets below count downwards and take dy as it is.
        add (m_textVOffset, -dy);
    }
    else if (kind == 5)
    {
        add (m_segnoHOffset, dx);
        add (m_segnoVOffset, dy);
    }
    else if (kind == 6)
    {
        add (m_codaHOffset, dx);
        add (m_codaVOffset, dy);
    }
}

void CTextJumper::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    for (TFontInfo* f : { &m_font, &m_charFont })
    {
        // The stored font is converted first; the shrink for files before version 1280 then works
        // on the converted font.
        ConvertStoredFont (table, *f);
        if (gFileVersion < 1280)
            ShrinkFont (*f);
    }
}

void CTextJumper::ReadOldRest (CChunkFile& file)
{
    int16_t coords[6] = {};
    // The six offsets, two fonts and text must be read in just this order, since each read
    // continues where the last one ended.
    file.ReadCoords (coords, 6);
    m_textHOffset = coords[0];
    m_textVOffset = coords[1];
    m_segnoHOffset = coords[2];
    m_segnoVOffset = coords[3];
    m_codaHOffset = coords[4];
    m_codaVOffset = coords[5];
    file.ReadFont (&m_font);
    file.ReadFont (&m_charFont);
    file.ReadPString (m_text, kTextSize);
    m_text[kTextSize - 1] = 0;
}

void CTextJumper::ConvertOld2 (int version, CScore* score)
{
    CJumper::ConvertOld2 (version, score);
    // Older files get both signs 77 units lower, as these offsets count downwards; a stored -77
    // becomes 0. The shift adds to the current value, so it must run once per loaded item.
    if (gFileVersion < 1280)
    {
        m_segnoVOffset = (int16_t) (m_segnoVOffset + 77);
        m_codaVOffset = (int16_t) (m_codaVOffset + 77);
    }
}

void CTextJumper::WriteXML (juce::XmlElement& e) const
{
    CJumper::WriteXML (e);
    // ReadXML looks these attributes up by the same names, so a rename has to be made in both.
    e.setAttribute ("textHOffset", m_textHOffset);
    e.setAttribute ("textVOffset", m_textVOffset);
    e.setAttribute ("segnoHOffset", m_segnoHOffset);
    e.setAttribute ("segnoVOffset", m_segnoVOffset);
    e.setAttribute ("codaHOffset", m_codaHOffset);
    e.setAttribute ("codaVOffset", m_codaVOffset);
    SetXmlFont (e, "font", m_font);
    SetXmlFont (e, "charFont", m_charFont);
    // Written with its markers, so "To Coda #2" comes back as text plus sign rather than as a
    // glyph.
    e.setAttribute ("text", GetText());
}

void CTextJumper::ReadXML (const juce::XmlElement& e)
{
    CJumper::ReadXML (e);
    // A missing offset reads as 0, and one beyond 16 bits is clamped rather than wrapped.
    auto i16 = [&e] (const char* name) { return (int16_t) std::clamp (e.getIntAttribute (name, 0), -32768, 32767); };
    m_textHOffset = i16 ("textHOffset");
    m_textVOffset = i16 ("textVOffset");
    m_segnoHOffset = i16 ("segnoHOffset");
    m_segnoVOffset = i16 ("segnoVOffset");
    m_codaHOffset = i16 ("codaHOffset");
    m_codaVOffset = i16 ("codaVOffset");
    GetXmlFont (e, "font", m_font);
    GetXmlFont (e, "charFont", m_charFont);
    // Without the attribute the present text is kept, unlike the offsets, which fall back to 0.
    SetText (e.getStringAttribute ("text", GetText()));
}

void CTextJumper::RiseOverChords (CBar& bar, CArtist* artist) { RiseOver (bar, artist, false); }

void CTextJumper::RiseOverChordsAndMarks (CBar& bar, CArtist* artist) { RiseOver (bar, artist, true); }

void CTextJumper::RiseOver (CBar& bar, CArtist* artist, bool marks)
{
    CScore* score = bar.m_pScore;
    CLine* line = bar.GetLine();
    // A Fine starts out below the staff, so raising it over things above the staff does not apply.
    if (score == nullptr || line == nullptr || m_kind == kFine)
        return;
    // The same staff choice as MarkStaff, so obstacles are gathered from the staff the mark stands
    // on.
    CTrkBar* tb = score->GetTrkBar (std::max (0, line->GetFirstVisibleStaff()), bar.m_number);
    if (tb == nullptr || artist == nullptr)
        return;
    // measured on the measuring graphics, as the layout measures
    juce::Graphics* const saved = artist->GetGraphics();
    artist->SetGraphics (GetMeasureGraphics());
    // Puts the caller's graphics back on every way out, including the return from inside the
    // stepping loop.
    const struct TRestore
    {
        CArtist* a;
        juce::Graphics* g;
        ~TRestore() { a->SetGraphics (g); }
    } restore { artist, saved };
    const TItemPlace at = PlaceOf (ChainOf (*tb), artist);
    std::vector<TRect> taken;
    // Chord frames enter at their plain size, without the gap that marks and lines get below.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, GUITARFRAME_OBJ);)
        if (it->IsLive() && ! static_cast<CBarItem*> (it)->IsHidden())
            if (const TRect r = static_cast<CBarItem*> (it)->GetRect (at); r.w > 0 && r.h > 0)
                taken.push_back (r);
    // the other marks of the measure and of its neighbours on the system (a To Coda at a
    // measure's end meets a segno at its start, a D.S. the next measure's coda), a quarter
    // space kept from them: marks only touching read as one
    const CStaff* staff = line->GetStaff (-32767);
    // At least one pixel, so a small zoom does not round the gap away.
    const int gap = std::max (1, staff != nullptr ? staff->UnitsToScreen (score, 25, 0) : 1);
    // With marks false neither this loop nor the next one runs, leaving the chord frames as the
    // only obstacles.
    for (int n = bar.m_number - 1; marks && n <= bar.m_number + 1; ++n)
    {
        CBar* other = score->GetBar (n);
        if (other == nullptr || other->GetLine() != line)
            continue;
        const TItemPlace otherAt = PlaceOf (*other, artist);
        for (CScoreItem* it = nullptr; other->GetNextItem (it, TEXTJUMPER_OBJ);)
            if (it != this && it->IsLive())
                if (const TRect r = static_cast<CTextJumper*> (it)->GetRect (otherAt); r.w > 0 && r.h > 0)
                    taken.push_back ({ r.x - gap, r.y - gap, r.w + 2 * gap, r.h + 2 * gap });
    }
    // and the lines over the staff that reach those measures (an 8va's dashed end)
    for (int n = line->m_firstBar; marks && n <= bar.m_number + 1; ++n)
    {
        CTrkBar* lineBar = score->GetTrkBar (tb->m_track, n);
        if (lineBar == nullptr || score->GetBar (n) == nullptr || score->GetBar (n)->GetLine() != line)
            continue;
        const TItemPlace lineAt = PlaceOf (ChainOf (*lineBar), artist);
        for (CScoreItem* it = nullptr; lineBar->GetNextItem (it, 0);)
        {
            auto* item = static_cast<CBarItem*> (it);
            // GetEndBar counts measures from the item's own. For a mark in measure 10, a line
            // starting in 6 with an end bar of 2 stops at 8 and is skipped; with 3 it reaches 9
            // and counts.
            if (! it->IsLive() || item->IsHidden() || ! item->HasEndPoint() || item->IsBeam() || it->IsTieType()
                || n + it->GetEndBar() < bar.m_number - 1)
                continue;
            // an 8va's sign stands over its line's box
            const TRect r = it->GetStatus() == OTTAVA_OBJ ? static_cast<COttava*> (item)->GetInkBox (lineAt) : item->GetRect (lineAt);
            if (r.w > 0 && r.h > 0)
                taken.push_back ({ r.x - gap, r.y - gap, r.w + 2 * gap, r.h + 2 * gap });
        }
    }
    const TItemPlace markAt = PlaceOf (bar, artist);
    // Forty steps of a quarter space allow a rise of at most ten spaces; a mark still blocked then
    // stays at that height.
    for (int step = 0; step < 40; ++step)
    {
        // Measured anew each round, since the box follows m_textVOffset.
        const TRect box = GetRect (markAt);
        // Tested before moving, so a mark already clear keeps its offset. Meet uses strict
        // comparisons: boxes that merely share an edge do not block.
        if (box.w <= 0 || std::none_of (taken.begin(), taken.end(), [&box] (const TRect& c) { return Meet (box, c); }))
            return;
        // This changes the stored offset and only ever upwards, so a later call does not bring the
        // mark down once the obstacle is gone.
        m_textVOffset = (int16_t) (m_textVOffset + 25);
    }
}

void CTextJumper::RiseAllOverChords (CBar& bar, CArtist* artist)
{
    // Considers chord frames only, so marks of the same measure are not kept apart from one
    // another here.
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, TEXTJUMPER_OBJ);)
        if (it->IsLive())
            static_cast<CTextJumper*> (it)->RiseOverChords (bar, artist);
}
