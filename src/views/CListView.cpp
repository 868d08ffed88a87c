/*
 * Turns the cursor's track bar into rows of positioned texts and lines, then draws them. BuildRows
 * reads the active score and fills a TListDrawing without touching a Graphics, and
 * ListDrawing::Draw, which the header uses too, puts it on screen. Nothing is kept between paints,
 * so the rows follow the score only when the view is repainted. Text colour marks selection, by
 * item or by single note head.
 */
#include "views/CListView.h"
#include "app/TPreferences.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/Flags.h"
#include "drawing/CArtist.h"
#include "items/CHead.h"
#include "items/CLyric.h"
#include "items/COttava.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "platform/FontAliases.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "score/TRecordChain.h"
#include "commands/CurrentRecords.h"

namespace
{
// Pixel distances: the first baseline, the step between the heads of one chord and the step from
// one item to the next.
constexpr int kListFirstBaseline = 11, kListHeadStep = 12, kListRowStep = 14;

// Palette 10 when no palette is loaded (tests before the theme).
const juce::Colour kListLightGrey { 0xFFCDCDCDu };
} // namespace

// Exact match, first one added; null when there is none. The pointer goes into `texts`, so it is
// good only until that vector changes or dies.
const TListText* TListDrawing::Find (const juce::String& text) const
{
    for (const auto& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

std::vector<const TListText*> TListDrawing::OnRow (int y) const
{
    std::vector<const TListText*> row;
    for (const auto& t : texts)
        if (t.y == y)
            row.push_back (&t);
    return row;
}

juce::Font ListDrawing::Font()
{
    static const juce::String family = ResolveFontAlias ("Arial");
    return juce::Font (family, 10.0f, juce::Font::bold);
}

juce::Colour ListDrawing::Colour (int index)
{
    if (index == 1)
        return juce::Colours::red;
    if (index == 10)
        return kListLightGrey;
    return juce::Colours::black;
}

void ListDrawing::Draw (juce::Graphics& g, const TListDrawing& d)
{
    for (const auto& l : d.lines)
    {
        g.setColour (Colour (l.colour));
        // The half pixel centres a one-pixel horizontal line on its pixel row, so it is not
        // smeared over two.
        g.drawLine ((float) l.x1, (float) l.y1 + 0.5f, (float) l.x2, (float) l.y2 + 0.5f, 1.0f);
    }
    const juce::Font font = Font();
    g.setFont (font);
    for (const auto& t : d.texts)
    {
        g.setColour (Colour (t.colour));
        const int w = font.getStringWidth (t.text);
        // x is the text's right end, middle or left end by alignment: a text 30 wide at 208 starts
        // at 178, 193 or 208.
        const int x = t.align == TListText::kRight ? t.x - w : t.align == TListText::kCentre ? t.x - w / 2 : t.x;
        g.drawSingleLineText (t.text, x, t.y);
    }
}

CListView::CListView() { setWantsKeyboardFocus (false); }

// beatLength must not be 0, which BuildRows ensures. Clock 1000 with beats of 480 is beat 1000 /
// 480 + 1 = 3 with 40 left over, shown as "003:040".
juce::String CListView::BeatClockText (int clock, int beatLength)
{
    const int beat = clock / beatLength + 1, inBeat = clock % beatLength;
    const auto three = [] (int v) {
        // The sign is dropped and only the last three digits stay: -10 shows as 010 and 1234 as
        // 234.
        v = std::abs (v);
        return juce::String::charToString ((juce::juce_wchar) ('0' + v / 100 % 10))
               + juce::String::charToString ((juce::juce_wchar) ('0' + v / 10 % 10))
               + juce::String::charToString ((juce::juce_wchar) ('0' + v % 10));
    };
    return three (beat) + ":" + three (inBeat);
}

TListDrawing CListView::BuildRows (int height)
{
    TListDrawing d;
    CScore* score = gActiveScore;
    if (score == nullptr)
        return d;
    const TScoreCursor& cursor = score->GetCursor();
    CBar* bar = score->GetBar (cursor.m_bar);
    CTrkBar* trkBar = score->GetTrkBar (cursor.m_track, cursor.m_bar);
    if (bar == nullptr || trkBar == nullptr)
        return d;
    // a meter with no bottom number gives no beat length: one clock per beat then
    const int bottom = bar->m_meter.botNum;
    // A bottom number of 4 gives 480 clocks and 8 gives 240; the cut-time flag halves the result.
    int beat = bottom > 0 ? 1920 / bottom : 1;
    if ((bar->m_meter.flags & TMeter::kCutTime) != 0)
        beat /= 2;
    // A bottom number above 1920 divides down to 0, and halving 1 does too; BeatClockText would
    // then divide by zero.
    beat = std::max (1, beat);

    int colour = 0;
    // `colour` is captured by reference, so each text takes the value it has at the moment of the
    // call.
    const auto text = [&d, &colour] (const juce::String& s, int x, int y, TListText::Align a) {
        d.texts.push_back ({ s, x, y, a, colour });
    };
    const auto number = [&text] (int n, int x, int y, TListText::Align a) { text (juce::String (n), x, y, a); };
    const bool shift = gFlags[kFlagShift] != 0;

    int y = kListFirstBaseline;
    const TItemPlace place = PlaceOf (ChainOf (*trkBar), nullptr);
    // GetNextItem advances `item` in the loop condition, so `continue` moves on to the next item
    // without using up a row.
    for (CScoreItem* item = nullptr; trkBar->GetNextItem (item, 0);)
    {
        // A row reaches 12 above its baseline, so one that is partly visible is still built: at
        // height 100 the row at 109 is added and the one at 123 ends the loop. The test runs once
        // per item, so a chord may run past the bottom.
        if (y - kListHeadStep > height)
            break; // below the bottom edge
        auto* it = static_cast<CBarItem*> (item);
        if (it->IsDeleted() || ! score->IsActiveVoice (it->GetVoice()))
            continue;
        const int kind = it->GetStatus();
        // Items in this range of kinds are listed only while the shift flag is set.
        const bool data = kind >= AFTERTOUCH_OBJ && kind <= 175;
        if (data && ! shift)
            continue;
        colour = it->IsSelected() ? 1 : 0;
        const int clock = it->GetClock();
        const bool note = kind == RAWNOTE_OBJ || kind == NOTE_OBJ;
        if (note)
        {
            auto* n = static_cast<CRawNote*> (it);
            // In a note the heads carry the selection colour, not the item.
            colour = 0;
            for (int i = 0; i < n->GetNumParts(); ++i, y += kListHeadStep)
            {
                const CHead* h = n->GetHead (i);
                colour = h->IsSelected() ? 1 : 0;
                text (BeatClockText (clock, beat), 122, y, TListText::kCentre);
                number (h->offsetTime, 174, y, TListText::kRight);
                number (clock, 208, y, TListText::kRight);
                number (h->sPos, 390, y, TListText::kRight);
                text (gPitchUtil.GetPitchText (h->pitch, 0, 0, gPrefs.m_middleC) + "(" + juce::String (h->pitch) + ")", 406, y, TListText::kLeft);
                number (h->onVelocity, 458, y, TListText::kRight);
                number (h->offVelocity, 488, y, TListText::kRight);
                number (h->clocks, 602, y, TListText::kRight);
            }
            // The loop has stepped past the last head; going back puts the shared columns on its
            // row, in its colour. Three heads from 11 take 11, 23 and 35, y returns from 47 to 35,
            // and the next item starts at 49.
            y -= kListHeadStep;
        }
        else
        {
            text (BeatClockText (clock, beat), 122, y, TListText::kCentre);
            number (it->GetOffsetClock(), 174, y, TListText::kRight);
            number (clock, 208, y, TListText::kRight);
            switch (kind)
            {
                // The kinds differ only in what they put in the columns from the end slot
                // rightwards; kinds without a case here show just the common columns, unless they
                // are data.
                case BEAM_OBJ:
                case SLUR_OBJ:
                case TUPLET_OBJ:
                    number (it->GetEndSlot(), 368, y, TListText::kRight);
                    number (it->GetSPos (place), 390, y, TListText::kRight);
                    break;
                case HAIRPIN_OBJ: number (it->GetEndSlot(), 368, y, TListText::kLeft); break;
                case TIE_OBJ:
                    number (it->GetEndSlot(), 368, y, TListText::kRight);
                    number (it->GetSPos (place), 390, y, TListText::kRight);
                    number (it->GetHOffset(), 406, y, TListText::kLeft);
                    number (it->GetEndHOffset(), 458, y, TListText::kLeft);
                    break;
                case BEND_OBJ:
                case BARRE_OBJ:
                case GROUP_OBJ:
                case REST_OBJ: number (it->GetSPos (place), 390, y, TListText::kRight); break;
                case CLEF_OBJ:
                case KEYSIG_OBJ: number (it->GetValue(), 406, y, TListText::kLeft); break;
                case DYNAMIC_OBJ: number (it->GetValue(), 406, y, TListText::kLeft); break;
                case EXPRESSION_OBJ:
                    if (it->GetSubType() != 0)
                        text ("Expression", 406, y, TListText::kLeft);
                    break;
                case LYRIC_OBJ:
                {
                    auto* lyric = static_cast<CLyric*> (it);
                    number (lyric->m_verse, 406, y, TListText::kLeft);
                    text (lyric->GetText(), 602, y, TListText::kLeft);
                    break;
                }
                case OTTAVA_OBJ: number (static_cast<COttava*> (it)->m_pitchOffset, 406, y, TListText::kLeft); break;
                case TEMPO_OBJ: number (it->GetValue(), 602, y, TListText::kRight); break;
                default:
                    if (data)
                    {
                        if (kind == CONTROLLER_OBJ)
                        {
                            const int ctrl = it->GetCtrlNum();
                            // The controller number ends at 426 and its name starts at 429, so the
                            // colons line up.
                            text (juce::String (ctrl) + ":", 426, y, TListText::kRight);
                            text (juce::MidiMessage::getControllerName (ctrl), 429, y, TListText::kLeft);
                        }
                        number (it->GetValue(), 602, y, TListText::kRight);
                    }
                    break;
            }
        }
        // Common columns, written once per item; for a chord that is beside its last head.
        text (it->GetXMLName(), 3, y, TListText::kLeft);
        number (data ? 0 : it->GetSlot(), 336, y, TListText::kRight);
        number (it->GetVoice(), 290, y, TListText::kCentre);
        number (it->GetStaff(), 258, y, TListText::kCentre);
        d.lines.push_back ({ 0, y + 2, 1000, y + 2, 10 });
        y += kListRowStep;
    }
    // y is already the next baseline, so y - 12 is the last separator: after a last row at 35, y
    // is 49 and the lines end at 37.
    for (int x : kColumnLines)
        d.lines.push_back ({ x, 0, x, y - kListHeadStep, 10 });
    return d;
}

void CListView::paint (juce::Graphics& g) { ListDrawing::Draw (g, BuildRows (getHeight())); }
