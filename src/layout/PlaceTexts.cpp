#include "layout/PlaceTexts.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>
#include "app/AppGlobals.h"
#include "drawing/MeasureGraphics.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CRawHead.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "items/TextItemDraw.h"
#include "layout/CSkyline.h"
#include "layout/PlaceEndings.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

int PrintedStrWidth (CArtist& artist, const CScore* score, TFontInfo f, const juce::String& text)
{
    if (TextItemDraw::Jazz (score) && gGrooveTextFont.index >= 0)
    {
        f.index = gGrooveTextFont.index;
        f.size = (int16_t) (f.size + 1);
    }
    artist.PushFont();
    artist.SetFont (f.index, f.style, score != nullptr ? score->ScaleToScreenF ((float) f.size) : (float) f.size);
    const int width = artist.GetStrWidth (text);
    artist.PopFont();
    return width;
}

TFontInfo WordsFont (const CExpression& x)
{
    TFontInfo f = x.m_font;
    if (f.size == 0)
        f.size = 12;
    return f;
}

int WordsWidthAsPrinted (CArtist& artist, const CScore* score, CText& words)
{
    if (words.m_noStyles == 0)
        return 0;
    const TFontInfo f = *words.GetTextFontC();
    artist.PushFont();
    artist.SetFont (f.index, f.style, score != nullptr ? score->ScaleToScreenF ((float) f.size) : (float) f.size);
    const int width = artist.GetStrWidth (words.GetText());
    artist.PopFont();
    return width;
}

TRect PrintedBox (CArtist& artist, const CScore* score, CScoreItem& o, const TItemPlace& place)
{
    TRect r = o.GetRect (place);
    if (r.w <= 0 || r.h <= 0)
        return r;
    if (o.IsExpression())
    {
        const auto& x = static_cast<const CExpression&> (o);
        r.w = std::max (r.w, PrintedStrWidth (artist, score, WordsFont (x), x.GetText()));
    }
    else if (o.IsText())
        r.w = std::max (r.w, WordsWidthAsPrinted (artist, score, static_cast<CText&> (o)));
    else if (o.IsTempo())
    {
        // its words push the metronome after them as far
        auto& t = static_cast<CTempo&> (o);
        const TRect words = t.GetExtraRect (place, 0);
        if (words.w > 0)
            r.w += std::max (0, PrintedStrWidth (artist, score, t.m_font, t.GetText()) - words.w);
    }
    return r;
}

CText* TempoWordsOf (CBar& bar, const CTempo& t)
{
    for (CScoreItem* it = nullptr; bar.GetNextItem (it, TEXT_OBJ);)
    {
        auto* x = static_cast<CText*> (it);
        if (x->IsSystemText() && x->GetClock() == t.GetClock() && x->m_slot == t.m_slot && x->m_hOffset == t.m_hOffset
            && x->m_vOffset == t.m_vOffset)
            return x;
    }
    return nullptr;
}

// a namespace of its own: the layout's sources are built together
namespace placetexts
{
constexpr int kMaxSubStaves = 4;

bool Shown (const CScoreItem& o) { return o.IsLive() && ! static_cast<const CBarItem&> (o).IsHidden(); }

bool PrintsWords (const CBarItem& o) { return o.IsExpression() && static_cast<const CExpression&> (o).Has (CExpression::kPrintText); }

// Words, or a hairpin written as words, shown: the words step places them.
bool IsPlacedWords (const CBarItem& o)
{
    return (PrintsWords (o) || (o.IsHairpin() && static_cast<const CHairpin&> (o).UsesText())) && Shown (o);
}

int Bottom (const TRect& r) { return r.y + r.h; }

// Whether text has letters reaching over the small letters' height: capitals, figures, b d f h
// k l t and any letter past plain ASCII (accents).
bool HasTallLetters (const juce::String& text)
{
    for (const juce::juce_wchar c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c > 0x7f || juce::String ("bdfhklt").containsChar (c))
            return true;
    return false;
}

TRect Padded (TRect r, int pad) { return { r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad }; }

bool Meets (const TRect& a, const TRect& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The lines of sub-staff sub, `pad` pixels more on either side, across the page.
TRect LinesOf (const CStaff& staff, const CPage* page, int sub, int pad)
{
    const int a = staff.GetTopLineY (page, sub), b = staff.GetBottomLineY (page, sub);
    return { -1000000, std::min (a, b) - pad, 2000000, std::abs (b - a) + 2 * pad };
}

// What the text steps work in, kept from system to system so that they allocate only while a
// system holds more than any before it.
struct TWords
{
    CBarItem* item;
    CTrkBar* trkBar;
    int x = 0;       // where it starts
    int out = 0;     // how far out from its staff's lines it starts: the nearest first
    bool up = false; // on the side over the staff
    int width = 0;   // as wide as it prints
    int frame = 0;   // how far an enclosure drawn round it reaches out of its box
    TRect box {};    // where it starts
};

struct TScratch
{
    // what the steps keep clear of but do not place: staff texts, symbols, syllables, system
    // texts, bar numbers and signs as they stand; chord frames apart, which a tempo mark without
    // words of its own rises over as it is drawn
    CSkyline fixedAbove[kMaxSubStaves], fixedBelow[kMaxSubStaves], chordsAbove[kMaxSubStaves];
    // the same but for the syllables, frames included, as boxes: words keep clear of those they
    // meet, not of all out to the furthest (the lyric lines are placed round the words later)
    std::vector<TRect> fixedBoxes[kMaxSubStaves];
    std::vector<TWords> words;
};

TScratch& Scratch()
{
    static TScratch s; // message thread
    return s;
}

// Moves item's placement offset so that its box (as box() measures it) moves by at least dx, dy
// pixels: the offsets are whole units, horizontal page units and vertical hundredths of the
// space, which round to pixels, so the move is measured and made good.
template <class F>
void MoveBy (CScore& score, const CStaff& staff, int sub, CBarItem& item, const CLine& line, int dx, int dy, F&& box)
{
    if (dx == 0 && dy == 0)
        return;
    const TRect from = box();
    const CPlacedOffsets::TOffset was = score.m_placed.Of (item);
    const float perX = std::max (0.01f, (float) staff.UnitsToScreen (&score, 1000, 0) / 1000.0f);
    // as the offsets are turned into pixels where the system stands
    const float perY = std::max (0.01f, (float) (staff.OffsetToY (line.GetPage(), 1000, sub) - staff.OffsetToY (line.GetPage(), 0, sub)) / 1000.0f);
    const auto units = [] (int px, float per) { return px == 0 ? 0 : (int) std::ceil ((float) std::abs (px) / per) * (px < 0 ? -1 : 1); };
    int ux = units (dx, perX), uy = units (dy, perY);
    for (int k = 0; k < 4; ++k)
    {
        score.m_placed.Set (item, line.m_number, { was.dx + ux, was.dy + uy });
        const TRect r = box();
        const bool shortX = std::abs (r.x - from.x) < std::abs (dx), shortY = std::abs (r.y - from.y) < std::abs (dy);
        if (! shortX && ! shortY)
            break;
        ux += shortX ? (dx < 0 ? -1 : 1) : 0;
        uy += shortY ? (dy < 0 ? -1 : 1) : 0;
    }
}

// How far (pixels, 0 or more) r moves out on its side to stand `gap` clear of the outlines.
int ClearanceOf (const TRect& r, int gap, std::initializer_list<const CSkyline*> skies)
{
    int need = 0;
    for (const CSkyline* sky : skies)
        need = std::max (need, sky->Clearance (r, gap));
    return need;
}

// Calls f (measure number, measure, chain, place) for each measure of the system that prints on
// track t's staff, its items measured there.
template <class F>
void ForEachMeasure (CScore& score, const CLine& line, int t, const TLayoutContext& lc, F&& f)
{
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        CBar* bar = score.GetBar (b);
        CTrkBar* tb = score.GetTrkBar (t, b);
        const TRecordChain where = tb != nullptr ? ChainOf (*tb) : TRecordChain {};
        if (bar != nullptr && where.staff != nullptr && where.bar != nullptr)
            f (b, bar, where, PlaceOf (where, lc));
    }
}

// Outlines what staff t (and over the first shown staff its measures) holds in the system that
// the steps keep clear of as it stands.
void OutlineFixed (TScratch& s, CScore& score, const CLine& line, int t, int numSubs, bool first, const TLayoutContext& lc)
{
    for (int k = 0; k < numSubs; ++k)
    {
        s.fixedAbove[k].Clear (CSkyline::Side::kAbove);
        s.fixedBelow[k].Clear (CSkyline::Side::kBelow);
        s.chordsAbove[k].Clear (CSkyline::Side::kAbove);
        s.fixedBoxes[k].clear();
    }
    const auto add = [&] (int sub, const TRect& r, bool chord, bool syllable = false) {
        const int k = std::clamp (sub, 0, numSubs - 1);
        if (! syllable && r.w > 0 && r.h > 0)
            s.fixedBoxes[k].push_back (r);
        if (chord)
        {
            s.chordsAbove[k].Add (r);
            return;
        }
        s.fixedAbove[k].Add (r);
        s.fixedBelow[k].Add (r);
    };
    ForEachMeasure (score, line, t, lc, [&] (int b, CBar* bar, const TRecordChain&, const TItemPlace& place) {
        for (CScoreItem* it = nullptr; score.GetTrkBar (t, b)->GetNextItem (it, 0);)
        {
            auto* o = static_cast<CBarItem*> (it);
            if (! Shown (*o))
                continue;
            if (o->IsGuitarFrame())
                add (o->GetStaff(), o->GetRect (place), true);
            else if (o->IsLyric() || o->IsSymbol() || o->IsText())
                add (o->GetStaff(), PrintedBox (*place.artist, &score, *o, place), false, o->IsLyric());
        }
        if (! first)
            return;
        // the measure's own marks over the system that no step places
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        {
            if (! Shown (*it) || it->IsRehearsal())
                continue;
            if (it->IsBarNumber())
                add (0, it->GetRect (place), false);
            else if (it->IsText() && ! it->IsPageText())
            {
                bool tempoWords = false;
                for (CScoreItem* m = nullptr; ! tempoWords && bar->GetNextItem (m, TEMPO_OBJ);)
                    tempoWords = TempoWordsOf (*bar, *static_cast<CTempo*> (m)) == it;
                if (! tempoWords)
                    add (0, PrintedBox (*place.artist, &score, *it, place), false);
            }
        }
    });
}

// Words stand clear of the staff's lines, of what the staff prints and of the words before them,
// on the side of the staff they stand: the nearest to the staff first, each moves straight out
// as far as it must. Words running past the system's end stand back to end at it. Words of a staff of
// several set on another one's lines or past them (a file's staves stand further apart) come back
// to the room next to their own lines, which the staff spacing widens for them; while the staves
// are not spaced after the placement, words do not go into the part's other staves: they stay.
void PlaceWords (TScratch& s, CScore& score, CLine& line, CStaff& staff, int numSubs, CSkyline* above, CSkyline* below, const TLayoutContext& lc)
{
    const CPage* page = line.GetPage();
    const auto subOf = [numSubs] (const CBarItem& o) { return std::clamp (o.GetStaff(), 0, numSubs - 1); };
    const auto padOf = [&] (int sub) { return std::max (1, staff.UnitsToScreen (&score, 25, sub)); };
    // where each starts: back from the system's end, back from another staff's lines; and how
    // far from its own lines it then stands
    for (TWords& w : s.words)
    {
        CBarItem& o = *w.item;
        const TItemPlace place = PlaceOf (ChainOf (*w.trkBar), lc);
        const int sub = subOf (o), pad = padOf (sub);
        TRect r = PrintedBox (*place.artist, &score, o, place);
        // the width does not change as it moves: measured once
        w.width = r.w;
        // an enclosure keeps clear with its words
        w.frame = o.IsExpression() && static_cast<const CExpression&> (o).Has (CExpression::kShowEnclosure) && r.h > 0 ? std::max (1, r.h / 5) : 0;
        r = Padded (r, w.frame);
        const auto printed = [&] {
            TRect b = o.GetRect (place);
            b.w = std::max (b.w, w.width);
            return Padded (b, w.frame);
        };
        if (o.IsExpression() && static_cast<const CExpression&> (o).GetLineType() == 0)
        {
            const int dx = std::max (staff.GetRight (page) - (r.x + r.w), staff.GetLeft (page) - r.x);
            if (dx < 0 && r.w > 0)
                MoveBy (score, staff, sub, o, line, dx, 0, printed);
            r = printed();
        }
        const TRect band = LinesOf (staff, page, sub, 0);
        const int centre = r.y + r.h / 2, middle = band.y + band.h / 2;
        w.up = centre < middle;
        const bool inOther = (sub > 0 && r.y < Bottom (LinesOf (staff, page, sub - 1, pad)))
                             || (sub + 1 < numSubs && Bottom (r) > LinesOf (staff, page, sub + 1, pad).y);
        if (numSubs > 1 && inOther && r.h > 0)
        {
            MoveBy (score, staff, sub, o, line, 0, (w.up ? band.y - 2 * pad - r.h : Bottom (band) + 2 * pad) - r.y, printed);
            r = printed();
        }
        w.out = w.up ? band.y - Bottom (r) : r.y - Bottom (band);
        w.x = r.x;
        w.box = r;
    }
    // an outline holds no gaps: words further out placed first would push nearer ones over them
    std::stable_sort (s.words.begin(), s.words.end(), [] (const TWords& a, const TWords& b) { return a.out < b.out || (a.out == b.out && a.x < b.x); });
    for (const TWords& w : s.words)
    {
        CBarItem& o = *w.item;
        const TItemPlace place = PlaceOf (ChainOf (*w.trkBar), lc);
        const int sub = subOf (o), pad = padOf (sub);
        const float space = std::max (1.0f, staff.GetSpaceSize (&score, sub));
        const auto printed = [&] {
            TRect b = o.GetRect (place);
            b.w = std::max (b.w, w.width);
            return Padded (b, w.frame);
        };
        TRect r = w.box;
        if (r.w <= 0 || r.h <= 0)
            continue;
        const TRect band = LinesOf (staff, page, sub, 0);
        const bool up = w.up;
        // the box holds the font's ascent and descent: words that reach a third of it into the
        // lines stand on them, less is the room over and under their letters; but under the
        // staff tall letters reach nearly to the box's top, and a sixth is room
        const int into = up ? Bottom (r) - band.y : Bottom (band) - r.y;
        const bool tall = ! up && o.IsExpression() && HasTallLetters (static_cast<const CExpression&> (o).GetText());
        int need = into > (tall ? r.h / 6 : r.h / 3) ? into + pad : 0;
        need = std::max (need, (up ? above : below)[sub].Clearance (r, pad));
        // then past each text, sign or chord frame it meets where it stands
        for (int k = 0; k < 16; ++k)
        {
            const TRect at { r.x, r.y + (up ? -need : need), r.w, r.h };
            const auto met = std::find_if (s.fixedBoxes[sub].begin(), s.fixedBoxes[sub].end(), [&] (const TRect& f) { return Meets (Padded (at, pad), f); });
            if (met == s.fixedBoxes[sub].end())
                break;
            need = std::max (need + 1, up ? r.y + r.h + pad - met->y : met->y + met->h + pad - r.y);
        }
        bool stays = need <= 0 || (float) need > 24 * space;
        if (! stays && ! lc.autoSpace)
        {
            const TRect moved { r.x, r.y + (up ? -need : need), r.w, r.h };
            for (int k = 0; k < numSubs && ! stays; ++k)
                stays = k != sub && Meets (moved, LinesOf (staff, page, k, 0));
        }
        if (! stays)
        {
            MoveBy (score, staff, sub, o, line, 0, up ? -need : need, printed);
            r = printed();
        }
        above[sub].Add (r);
        below[sub].Add (r);
    }
}

// Tempo marks stand over the first shown staff, a space over its top line (a space and a half
// over the clef at a system's start) and half a space over the notes, the marks placed before
// them and the signs and texts standing there; words a mark holds as a text of their own stand
// on its baseline with its metronome after them, and keep clear of chord frames too (the mark
// alone rises over those as it is drawn).
void PlaceTempoMarks (TScratch& s, CScore& score, CLine& line, CStaff& staff, int t, CSkyline* above, CSkyline* below, const TLayoutContext& lc)
{
    const CPage* page = line.GetPage();
    const int top = LinesOf (staff, page, 0, 0).y;
    const int pad = std::max (1, staff.UnitsToScreen (&score, 50, 0));
    const int left = line.GetLeft();
    // the box of a metronome mark ends at its baseline, under which its note's head reaches half
    // a space
    const int gap = pad + (int) std::ceil (std::max (1.0f, staff.GetSpaceSize (&score, 0)) / 2.0f);
    // the outline holds the notes' heads: the tips of the stems standing up over them count too
    // (a beam's stems end under the beam, which it holds)
    ForEachMeasure (score, line, t, lc, [&] (int, CBar*, const TRecordChain& where, const TItemPlace& place) {
        for (CScoreItem* it = nullptr; where.trkBar->GetNextItem (it, NOTE_OBJ);)
            if (const auto* note = static_cast<const CRawHead*> (it); Shown (*it) && note->GetPartStaff (0) == 0 && note->StemIsUp()
                                                                   && note->GetNoteIndex() >= 2 && ! note->HasBeam())
                above[0].Add (it->GetExtraRect (place, -2));
    });
    ForEachMeasure (score, line, t, lc, [&] (int b, CBar* bar, const TRecordChain& where, const TItemPlace& place) {
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEMPO_OBJ);)
        {
            auto* mark = static_cast<CTempo*> (it);
            CText* words = TempoWordsOf (*bar, *mark);
            const bool shown = ! mark->IsHidden();
            if (! mark->IsLive() || (! shown && words == nullptr))
                continue;
            const int printedWidth = words != nullptr ? WordsWidthAsPrinted (*place.artist, &score, *words) : 0;
            const auto wordsBox = [&] {
                TRect w = words->GetRect (place);
                w.w = std::max (w.w, printedWidth);
                return w;
            };
            if (words != nullptr)
            {
                place.artist->PushFont();
                TextItemDraw::SelectFont (*place.artist, &score, *words->GetTextFontC());
                TFontMetrics fm {};
                place.artist->GetFontMetrics (fm);
                place.artist->PopFont();
                const int baseline = mark->Anchor (place).y;
                MoveBy (score, staff, 0, *words, line, 0, baseline - (words->GetRect (place).y + (int) fm.ascent), wordsBox);
                if (shown)
                {
                    const TRect w = wordsBox();
                    MoveBy (score, staff, 0, *mark, line, w.x + w.w + 2 * pad - mark->GetRect (place).x, 0,
                            [&] { return TRect { mark->Anchor (place).x, mark->Anchor (place).y, 1, 1 }; });
                }
            }
            const auto box = [&] {
                TRect r = shown ? mark->GetRect (place) : TRect {};
                if (words != nullptr)
                {
                    const TRect w = wordsBox();
                    if (r.w <= 0 || r.h <= 0)
                        return w;
                    const int l = std::min (r.x, w.x), tp = std::min (r.y, w.y);
                    r = { l, tp, std::max (r.x + r.w, w.x + w.w) - l, std::max (r.y + r.h, w.y + w.h) - tp };
                }
                return r;
            };
            // the mark and its words move together
            const auto shift = [&] (int dx, int dy) {
                if (shown)
                    MoveBy (score, staff, 0, *mark, line, dx, dy, [&] { return TRect { mark->Anchor (place).x, mark->Anchor (place).y, 1, 1 }; });
                if (words != nullptr)
                    MoveBy (score, staff, 0, *words, line, dx, dy, wordsBox);
            };
            TRect r = box();
            if (r.w <= 0 || r.h <= 0)
                continue;
            // not out in the margin before the system
            if (r.x < left)
                shift (left - r.x, 0);
            for (int k = 0; k < 8; ++k)
            {
                r = box();
                const bool overClef = b == line.m_firstBar && r.x < where.bar->SlotToX (0, &staff);
                int need = std::max (0, r.y + r.h - (top - (overClef ? 3 : 2) * pad));
                // over the signs and texts that stand there too (a segno risen over a chord symbol)
                need = std::max (need, words != nullptr ? ClearanceOf (r, gap, { &above[0], &s.fixedAbove[0], &s.chordsAbove[0] })
                                                        : ClearanceOf (r, gap, { &above[0], &s.fixedAbove[0] }));
                // and the metronome no longer rises over chord frames alone
                if (need == 0 && words != nullptr && shown)
                {
                    TPoint at, end;
                    mark->GetEndPoints (place, at, end);
                    if (at.y != mark->Anchor (place).y)
                        need = pad;
                }
                if (need == 0)
                    break;
                shift (0, -need);
            }
            r = box();
            above[0].Add (r);
            below[0].Add (r);
        }
    });
}

// Moves a mark of the first shown staff (its box as box() measures it) straight out on its side
// (up: over the staff) to stand `fromLines` clear of the staff's lines and `pad` clear of the
// outlines given for that side, then adds it to the staff's outlines. A mark with no box stays.
template <class F>
void StandClear (CScore& score, CLine& line, CStaff& staff, CBarItem& item, bool up, int fromLines, int pad,
                 std::initializer_list<const CSkyline*> over, std::initializer_list<const CSkyline*> under, CSkyline* above,
                 CSkyline* below, F&& box)
{
    const TRect band = LinesOf (staff, line.GetPage(), 0, 0);
    TRect r = box();
    if (r.w <= 0 || r.h <= 0)
        return;
    const int lines = up ? std::max (0, Bottom (r) - (band.y - fromLines)) : std::max (0, band.y + band.h + fromLines - r.y);
    const int need = std::max (lines, ClearanceOf (r, pad, up ? over : under));
    if (need > 0)
    {
        MoveBy (score, staff, 0, item, line, 0, up ? -need : need, box);
        r = box();
    }
    above[0].Add (r);
    below[0].Add (r);
}

// A navigation mark (segno, coda, To Coda, D.S., D.C., Fine) stands on the side of the first
// shown staff its height puts it, half a space clear of the lines and of what the staff holds
// there: the notes and the dynamics and pedal lines placed. An ending over it rises over it; the
// staff's texts stack over it later (they keep that move: standing clear of them as well, a mark
// would lift an ending they then move over again, at every layout). The marks are measured
// against the outline before any of them: two marks keep clear of each other by their entered
// heights (a D.S. ending at the barline where the coda begins), not by whichever is placed first.
void PlaceJumpers (CScore& score, CLine& line, CStaff& staff, int t, CSkyline* above, CSkyline* below, const TLayoutContext& lc)
{
    const int pad = std::max (1, staff.UnitsToScreen (&score, 50, 0));
    std::optional<CSkyline> over, under;
    ForEachMeasure (score, line, t, lc, [&] (int, CBar* bar, const TRecordChain&, const TItemPlace& place) {
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEXTJUMPER_OBJ);)
        {
            if (! Shown (*it))
                continue;
            if (! over.has_value())
            {
                over = above[0];
                under = below[0];
            }
            auto* j = static_cast<CTextJumper*> (it);
            // its baseline over the middle line or under it
            StandClear (score, line, staff, *j, j->m_textVOffset > -200, pad, pad, { &*over }, { &*under }, above, below,
                        [&] { return j->GetRect (place); });
        }
    });
}

// A rehearsal mark stands outermost on the side of the first shown staff the file puts it: over
// the staff above its tempo marks, words and signs, under it below them, a space clear of the
// lines (chord symbols rise over it). Its box is framed: the frame's margin is kept clear as well.
void PlaceRehearsalMarks (TScratch& s, CScore& score, CLine& line, CStaff& staff, int t, CSkyline* above, CSkyline* below, const TLayoutContext& lc)
{
    const int pad = std::max (1, staff.UnitsToScreen (&score, 50, 0));
    ForEachMeasure (score, line, t, lc, [&] (int, CBar* bar, const TRecordChain&, const TItemPlace& place) {
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, TEXT_OBJ);)
        {
            if (! it->IsRehearsal() || ! Shown (*it))
                continue;
            auto* m = static_cast<CText*> (it);
            StandClear (score, line, staff, *m, m->m_vOffset < 200, 2 * pad, pad, { &above[0], &s.fixedAbove[0] }, { &below[0], &s.fixedBelow[0] },
                        above, below, [&] { return Padded (PrintedBox (*place.artist, &score, *m, place), pad); });
        }
    });
}
} // namespace placetexts

bool HoldsPlacedTexts (CScore& score, const CLine& line, int t, bool maybeWords)
{
    const bool first = t == std::max (0, line.GetFirstVisibleStaff());
    if (! first && ! maybeWords)
        return false;
    for (int b = line.m_firstBar; b < line.m_firstBar + line.m_numBars; ++b)
    {
        if (CTrkBar* tb = maybeWords ? score.GetTrkBar (t, b) : nullptr)
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                if ((it->IsExpression() || it->IsHairpin()) && placetexts::IsPlacedWords (*static_cast<CBarItem*> (it)))
                    return true;
        if (CBar* bar = first ? score.GetBar (b) : nullptr)
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                if ((it->IsTempo() || it->IsRehearsal() || it->GetStatus() == TEXTJUMPER_OBJ) && it->IsLive())
                    return true;
    }
    return false;
}

void PlaceTexts (CScore& score, CLine& line, CStaff& staff, int t, int numSubs, CSkyline* above, CSkyline* below,
                 const std::vector<std::pair<CBarItem*, TRect>>& placedWords, const TLayoutContext& lc)
{
    placetexts::TScratch& s = placetexts::Scratch();
    numSubs = std::clamp (numSubs, 1, placetexts::kMaxSubStaves);
    const bool first = t == std::max (0, line.GetFirstVisibleStaff());
    placetexts::OutlineFixed (s, score, line, t, numSubs, first, lc);
    if (first)
        placetexts::PlaceJumpers (score, line, staff, t, above, below, lc);
    s.words.clear();
    placetexts::ForEachMeasure (score, line, t, lc, [&] (int, CBar*, const TRecordChain& where, const TItemPlace&) {
        for (CScoreItem* it = nullptr; where.trkBar->GetNextItem (it, 0);)
        {
            auto* o = static_cast<CBarItem*> (it);
            // words a dynamic set beside it were placed with it
            if (! (o->IsExpression() || o->IsHairpin()) || ! placetexts::IsPlacedWords (*o)
                || std::any_of (placedWords.begin(), placedWords.end(), [o] (const auto& w) { return w.first == o; }))
                continue;
            score.m_placed.Set (*o, line.m_number, {});
            s.words.push_back ({ o, where.trkBar });
        }
    });
    placetexts::PlaceWords (s, score, line, staff, numSubs, above, below, lc);
    if (! first)
        return;
    // the endings stand over the marks and words of their measures, the tempo and rehearsal
    // marks over the endings
    OutlineEndings (score, line, above[0], lc);
    // the tempo marks outermost but for the rehearsal marks: the words stand under them
    placetexts::PlaceTempoMarks (s, score, line, staff, t, above, below, lc);
    placetexts::PlaceRehearsalMarks (s, score, line, staff, t, above, below, lc);
}

void SetWordsBesideDynamic (CScore& score, CLine& line, const CStaff& staff, int numSubs, CTrkBar& tb, const TItemPlace& place,
                            const CDynamic& d, const TRect& at, std::vector<std::pair<CBarItem*, TRect>>& words)
{
    using namespace placetexts;
    const int sub = std::clamp (d.GetStaff(), 0, std::max (1, numSubs) - 1);
    const TRect band = LinesOf (staff, line.GetPage(), sub, 0);
    const int middle = band.y + band.h / 2;
    const bool up = at.y + at.h / 2 < middle;
    // a word's space apart
    const int pad = std::max (1, staff.UnitsToScreen (&score, 50, sub));
    const size_t first = words.size();
    for (CScoreItem* it = nullptr; tb.GetNextItem (it, EXPRESSION_OBJ);)
    {
        auto* o = static_cast<CBarItem*> (it);
        if (! IsPlacedWords (*o) || o->GetStaff() != d.GetStaff() || o->GetClock() != d.GetClock()
            || std::any_of (words.begin(), words.end(), [o] (const auto& w) { return w.first == o; }))
            continue;
        score.m_placed.Set (*o, line.m_number, {});
        const TRect r = PrintedBox (*place.artist, &score, *o, place);
        if (r.w > 0 && r.h > 0 && (r.y + r.h / 2 < middle) == up)
            words.emplace_back (o, r);
    }
    // before it when they end before its middle, else after it; the nearest first on either side
    const auto before = [&at] (const TRect& r) { return r.x + r.w <= at.x + at.w / 2; };
    std::stable_sort (words.begin() + (std::ptrdiff_t) first, words.end(), [&] (const auto& a, const auto& b) {
        const bool ab = before (a.second), bb = before (b.second);
        if (ab != bb)
            return bb;
        return ab ? a.second.x + a.second.w > b.second.x + b.second.w : a.second.x < b.second.x;
    });
    int after = at.x + at.w + pad, ahead = at.x - pad;
    // on its baseline
    const int level = place.bar != nullptr && place.staff != nullptr ? d.GetAnchor (*place.bar, *place.staff).y : at.y + at.h;
    for (size_t k = first; k < words.size(); ++k)
    {
        auto& [o, r] = words[k];
        const int width = r.w;
        const auto printed = [&, o = o] {
            TRect b = o->GetRect (place);
            b.w = std::max (b.w, width);
            return b;
        };
        const bool b = before (r);
        const int dx = b ? std::min (0, ahead - (r.x + r.w)) : std::max (0, after - r.x);
        TPoint start, end;
        o->GetEndPoints (place, start, end);
        MoveBy (score, staff, sub, *o, line, dx, level - start.y, printed);
        r = printed();
        (b ? ahead : after) = b ? r.x - pad : r.x + r.w + pad;
    }
}
