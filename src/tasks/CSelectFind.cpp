// The selection's find and filter operations: "Find Item", "Find Next", "Note Filter" and
// "Data Filter", each with its criteria record.
#include <vector>
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "controls/CYesNoCancel.h"
#include "dialogs/CFindDataDlg.h"
#include "dialogs/CNoteFilterDlg.h"
#include "drawing/SymbolTables.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "items/TMark.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CSelect.h"
#include "tasks/CSelectFind.h"
#include "views/CMainView.h"

namespace
{
// A candidate or search result together with where it was met. The track bar is kept because
// selecting or removing an item needs it; a null item means that the search found nothing.
struct TFoundItem
{
    CBarItem* item;
    CTrkBar* trkBar;
    int track, bar;
};

bool InRange (int v, int lo, int hi) { return v >= lo && v <= hi; }

// A mark of the note drawn with an enabled filter glyph.
bool HasFilterArticulation (const CRawNote& note, const bool enabled[8])
{
    for (int i = 0; i < note.GetNumMarks(); ++i)
    {
        const TMark* m = note.GetMark (i);
        // A missing mark, or a mark type without symbol info, has no glyph to compare and is
        // passed over.
        const TSymbolInfo* info = m != nullptr ? GetSymbolInfo (m->type) : nullptr;
        if (info == nullptr)
            continue;
        // The filter flags and the glyph table share the index k. The low 16 bits of either glyph
        // of the symbol may match, and one enabled match is enough.
        for (int k = 0; k < 8; ++k)
            if (enabled[k] && ((info->glyph & 0xFFFF) == gFilterArticulations[k] || (info->otherGlyph & 0xFFFF) == gFilterArticulations[k]))
                return true;
    }
    return false;
}

// The written value and dot of the note against a filter's value (mod 7: whole 0 to 64th 6; 7-13 dotted).
bool SameNoteValue (const CRawNote& note, int value)
{
    // For example value 9 gives 9 % 7 + 1 = 3 and is above 6, so the note needs index 3 and a dot.
    // Any number of dots counts as dotted.
    return note.GetNoteIndex() == value % 7 + 1 && (note.GetNumDots() > 0) == (value > 6);
}

// Types 2 to 6 all need an expression of type 2 and differ in the playback field that must be
// nonzero. One expression can therefore meet several of them: with both bank and prgChg set it
// passes as 2 and as 3.
bool ExpressionOfType (const CExpression& e, int type)
{
    const TExprPlayback& p = e.m_playback;
    switch (type)
    {
        case 1: return e.GetType() == 1;
        case 2: return e.GetType() == 2 && p.bank != 0;
        case 3: return e.GetType() == 2 && p.prgChg != 0;
        case 4: return e.GetType() == 2 && p.ctrlNum != 0;
        case 5: return e.GetType() == 2 && p.channelNum != 0;
        case 6: return e.GetType() == 2 && p.ksPitch != 0;
        default: return false;
    }
}

// A MIDI-data or playback item passing the criteria; false for any other kind.
bool PassesData (const CBarItem& it, const TFindCriteria& c)
{
    // Each kind first needs its own switch in the criteria. A value test that is switched off lets
    // any value through, and the ranges include both ends. The status also decides which class the
    // item may be cast to, so a new case has to pair the two correctly.
    switch (it.m_status)
    {
        case CONTROLLER_OBJ:
            return c.m_bController && (! c.m_bControllerNumber || it.GetCtrlNum() == c.m_controllerNumber)
                   && (! c.m_bControllerValue || InRange (it.GetValue(), c.m_controllerValueMin, c.m_controllerValueMax));
        case PATCHCHANGE_OBJ: return c.m_bProgramChange && (! c.m_bProgramValue || it.GetValue() == c.m_program);
        case PITCHBEND_OBJ:
            return c.m_bPitchBend && (! c.m_bPitchBendValue || InRange (it.GetValue(), c.m_pitchBendMin, c.m_pitchBendMax));
        case TEMPO_OBJ: return c.m_bTempo && (! c.m_bTempoAmount || InRange (it.GetValue(), c.m_tempoMin, c.m_tempoMax));
        case HAIRPIN_OBJ:
            return c.m_bHairpin
                   && (! c.m_bHairpinAmount
                       || InRange (static_cast<const CHairpin&> (it).GetVelocity (6), c.m_hairpinMin, c.m_hairpinMax));
        case DYNAMIC_OBJ: return c.m_bDynamic && (! c.m_bDynamicAmount || InRange (it.GetValue(), c.m_dynamicMin, c.m_dynamicMax));
        case EXPRESSION_OBJ:
            return c.m_bExpression
                   && (! c.m_bExpressionType || ExpressionOfType (static_cast<const CExpression&> (it), c.m_expressionType));
        default: return false;
    }
}

// Every part of the note passes the enabled note tests of Find Item.
bool PassesNote (const CRawNote& n, const TFindCriteria& c)
{
    if (! c.m_bNote)
        return false;
    // One failing head rejects the whole chord here, whereas FilterNote drops just that head.
    for (int i = 0; i < n.GetNumParts(); ++i)
    {
        const CHead* h = n.GetHead (i);
        if (! c.HeadPasses (h->pitch, h->clocks, h->onVelocity))
            return false;
    }
    // These tests concern the note as a whole, and a test that is switched off counts as passed.
    return (! c.m_bNoteHead || SameNoteValue (n, c.m_noteValue)) && (! c.m_bArticulations || HasFilterArticulation (n, c.m_articulations));
}

// Tells whether a clock lies on the filter's position or, with multiples on, a whole number of
// steps after it within the measure. With p = 480, q = 960 and a measure of 3840 clocks, 480,
// 1440, 2400 and 3360 pass. The check q >= 1 also keeps the remainder from dividing by zero.
bool OnPosition (int clock, int barClocks, const TNoteFilter& f)
{
    const int p = SliderValueToClocks (f.m_position), q = SliderValueToClocks (f.m_multiple);
    if (clock == p)
        return true;
    return f.m_bMultiples && q >= 1 && clock > p && clock < barClocks && (clock - p) % q == 0;
}

// Applies the note filter to one note, selected whole before: failing heads or the whole note go.
void FilterNote (CSelect& sel, CRawNote& n, CTrkBar* tb, const TNoteFilter& f)
{
    // Starting from the whole note lets the loop take away single heads: a chord of three with one
    // failing head keeps the other two selected.
    sel.SelectItem (&n, CSelect::kAllParts, tb);
    for (int i = 0; i < n.GetNumParts(); ++i)
    {
        const CHead* h = n.GetHead (i);
        if (! f.HeadPasses (h->pitch, h->clocks, h->onVelocity))
            sel.RemoveItem (&n, i, tb, nullptr);
    }
    // Value, position and articulations belong to the note and not to a head, so one failed test
    // that is enabled removes all its parts.
    const bool whole = (f.m_bNoteHead && ! SameNoteValue (n, f.m_noteValue))
                       || (f.m_bPosition && ! OnPosition (n.GetClock(), tb->GetBarClocks(), f))
                       || (f.m_bArticulations && ! HasFilterArticulation (n, f.m_articulations));
    if (whole)
        sel.RemoveItem (&n, CSelect::kAllParts, tb, nullptr);
}

// The items a filter works on: the selected ones, or those of the active voices when none is.
std::vector<TFoundItem> FilterCandidates (CScore& s)
{
    // Both lists are filled in one pass, since whether anything is selected is known only at the
    // end. A single selected item is enough to make the unselected ones drop out.
    std::vector<TFoundItem> all, selected;
    for (int b = 0; b < s.GetNumBars(); ++b)
        for (int t = 0; t < s.GetNumTracks(); ++t)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            // GetNextItem advances the pointer itself, which is why the loop has no step; starting
            // from null gives the first item.
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted())
                    continue;
                // A selected item is taken whatever its voice. The tests for active voice and
                // selectability apply just to the fallback list.
                if (item->HasSelection())
                    selected.push_back ({ item, tb, t, b });
                else if (s.IsActiveVoice (item->GetVoice()) && item->IsSelectable())
                    all.push_back ({ item, tb, t, b });
            }
        }
    return selected.empty() ? all : selected;
}
// The item is of the kind of a plain filter command (8501-8515).
bool IsOfFilterKind (const CBarItem& it, int command)
{
    const int status = it.m_status;
    // The status is tested before the cast, because m_data may be read only from an item that
    // really is a CSymbol.
    const auto pedalGlyph = [&it, status] (int glyph) { return status == SYMBOL_OBJ && static_cast<const CSymbol&> (it).m_data == glyph; };
    switch (command)
    {
        case kCmdFilterNotes: return status == NOTE_OBJ;
        case kCmdFilterRests: return status == REST_OBJ;
        case kCmdFilterChords: return status == GUITARFRAME_OBJ;
        case kCmdFilterSlurs: return status == SLUR_OBJ;
        case kCmdFilterTies: return status == TIE_OBJ;
        case kCmdFilterLyrics: return status == LYRIC_OBJ;
        case kCmdFilterDynamics: return status == DYNAMIC_OBJ;
        case kCmdFilterExpressions: return status == EXPRESSION_OBJ;
        case kCmdFilterHairpins: return status == HAIRPIN_OBJ;
        // Relies on the graphic kinds having consecutive status values from GRAPHIC_OBJ to
        // GRWEDGE_OBJ.
        case kCmdFilterGraphics: return status >= GRAPHIC_OBJ && status <= GRWEDGE_OBJ;
        case kCmdFilterTuplets: return status == TUPLET_OBJ;
        case kCmdFilterSymbols: return status == SYMBOL_OBJ;
        // Pedals exist both as items of their own and as symbols with one of two glyphs. The
        // symbol forms also pass the plain symbols filter.
        case kCmdFilterAllPedals: return status == PEDAL_OBJ || pedalGlyph (0xE650) || pedalGlyph (0xE655);
        case kCmdFilterPedalOn: return pedalGlyph (0xE650);
        case kCmdFilterPedalOff: return pedalGlyph (0xE655);
        default: return false;
    }
}
// A find position: items are searched in (measure, clock, track) order.
struct TFindFrom
{
    int bar, clock, track;
    bool inclusive; // an item at the position itself counts
};

// The first item meeting the find criteria at or after `from` (after, when not inclusive).
TFoundItem SearchFrom (CScore& s, const TFindFrom& from)
{
    const TFindCriteria& crit = gFindCriteria;
    // Compares measure, then clock, then track. From measure 2, clock 480, track 1, not inclusive,
    // an item at the same clock on track 2 is reached but one on track 1 is not.
    const auto reached = [&from] (int bar, int clock, int track) {
        if (bar != from.bar)
            return bar > from.bar;
        if (clock != from.clock)
            return clock > from.clock;
        return from.inclusive ? track >= from.track : track > from.track;
    };
    TFoundItem best { nullptr, nullptr, 0, 0 };
    // The search stops after the first measure with a match, but all tracks of that measure are
    // looked at, since a later track may hold an earlier clock.
    for (int b = juce::jmax (0, from.bar); b < s.GetNumBars() && best.item == nullptr; ++b)
        for (int t = 0; t < s.GetNumTracks(); ++t)
        {
            CTrkBar* tb = s.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (! s.IsItemActive (item) || ! reached (b, item->GetClock(), t))
                    continue;
                // An item qualifies as a note through the note tests or as data through
                // PassesData, which returns false for kinds it does not list.
                if (! (item->IsNote() && PassesNote (*static_cast<CRawNote*> (it), crit)) && ! PassesData (*item, crit))
                    continue;
                // The strict comparison leaves the upper track in place on equal clocks. A match
                // at 960 on track 0 gives way to one at 480 on track 1, but not to another at 960.
                if (best.item == nullptr || item->GetClock() < best.item->GetClock())
                    best = { item, tb, t, b };
                break; // items run in clock order: the first match is this track's earliest
            }
        }
    return best;
}
} // namespace

// Narrows the selection to the items that pass a filter. A kind command runs at once, the data
// filter and the note filter ask for their criteria first, and any command that is neither data
// nor kind is handled as the note filter. False means an empty score or a dialog that was not
// accepted, with the selection left as it was.
bool CSelectFind::FilterSelection (CSelect& sel, int command)
{
    CScore* s = sel.GetScore();
    if (s == nullptr || s->IsEmpty())
        return false;
    const bool data = command == CSelect::kDataFilterCommand;
    const bool kind = command >= CSelect::kFirstKindFilter && command <= CSelect::kLastKindFilter;
    if (data)
    {
        CFindDataDlg dlg;
        if (! RunFindDataDlg (dlg, gFindCriteria, true))
            return false;
    }
    else if (! kind)
    {
        CNoteFilterDlg dlg;
        if (! RunNoteFilterDlg (dlg, gNoteFilter))
            return false;
    }
    // Must be gathered before DeselectAll, because the candidates depend on what is selected now.
    const std::vector<TFoundItem> candidates = FilterCandidates (*s);
    sel.DeselectAll (gArtist);
    for (const TFoundItem& f : candidates)
    {
        if (kind)
        {
            if (IsOfFilterKind (*f.item, command))
                sel.SelectItem (f.item, CSelect::kAllParts, f.trkBar);
        }
        else if (data)
        {
            if (PassesData (*f.item, gFindCriteria))
                sel.SelectItem (f.item, CSelect::kAllParts, f.trkBar);
        }
        else if (f.item->IsNote())
            FilterNote (sel, *static_cast<CRawNote*> (static_cast<CScoreItem*> (f.item)), f.trkBar, gNoteFilter);
    }
    // The loop selects and removes items and parts one by one, so the counts are taken once at the
    // end.
    sel.Recount();
    gDocManager.Repaint (false);
    return true;
}

// Selects the next item that meets the criteria and moves the cursor and view to it. The start is
// the cursor position, or just after the single selected item for Find Next. False means an empty
// score, a dialog not accepted, or a search given up at the end of the score.
bool CSelectFind::FindItem (CSelect& sel, int command)
{
    CScore* s = sel.GetScore();
    if (s == nullptr || s->IsEmpty())
        return false;
    const TScoreCursor& c = *s->ValidateCurrent();
    if (command == CSelect::kFindItemCommand)
    {
        CFindDataDlg dlg;
        if (! RunFindDataDlg (dlg, gFindCriteria, false))
            return false;
    }
    const int lastBar = s->GetNumBars() - 1;
    // Inclusive, so an item exactly at the cursor can be found. Find Next replaces this with a
    // position that excludes the item already selected, otherwise it would find the same one
    // again.
    TFindFrom from { (int) c.m_bar, (int) c.m_clock, (int) c.m_track, true };
    // Find Next with one item selected (the last one found, or one picked) goes on after it
    if (command == CSelect::kFindNextCommand && sel.m_numSelected == 1 && sel.m_start.bar != CSelect::kUnsetStart)
        for (int b = juce::jmax (0, (int) sel.m_start.bar); b <= juce::jmin ((int) sel.m_end.bar, lastBar); ++b)
            for (int t = 0; t < s->GetNumTracks(); ++t)
                if (CTrkBar* tb = s->GetTrkBar (t, b))
                {
                    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
                        if (! it->IsDeleted() && it->HasSelection())
                            from = { b, it->GetClock(), t, false };
                }
    // Comes after the start position is settled, since the loop above reads the selection flags.
    sel.DeselectAll (gArtist);
    TFoundItem found = SearchFrom (*s, from);
    while (found.item == nullptr)
    {
        // Sets the selection start to the last measure with its clock unset before the question,
        // so it stays there if the user declines.
        sel.m_start.bar = lastBar;
        sel.m_start.clock = CSelect::kUnsetStart;
        Beep();
        CYesNoCancel question (TRANS ("The end of the score was reached!"), TRANS ("Do you want to start at the top?"),
                               TRANS ("No"), TRANS ("Yes"), {});
        if (question.RunModal (TRANS ("Continue")) != CYesNoCancel::kYes)
            return false;
        s->SetCurrent (0, -1, 0, 0);
        s->SetCurrentSlot (0);
        sel.m_start.bar = 0;
        gDocManager.ScrollToPosition (0, 0, 0, 0);
        gDocManager.RepaintLinearViews();
        // Starts at the very top, inclusive, and so covers the part before the cursor as well.
        // With no match the loop asks again, until the answer is something other than Yes.
        found = SearchFrom (*s, { 0, 0, 0, true });
    }
    sel.AddItem (found.item, CSelect::kAllParts, found.trkBar, gArtist);
    sel.Recount();
    gDocManager.SetCurrentPosition (true, found.track, found.bar, -1);
    s->SetCurrentBar (found.bar, found.item->GetSlot());
    // The cursor is copied, given the clock of the item and stored back. A later search reads this
    // clock as its starting point when it does not start from a selected item.
    TScoreCursor moved = s->GetCursor();
    moved.m_clock = found.item->GetClock();
    s->SetCursor (moved);
    sel.m_start.bar = found.bar;
    sel.m_start.slot = found.item->GetSlot() + 1;
    gDocManager.ScrollToPosition (found.track, found.bar, moved.m_staffRow, found.item->GetSlot());
    // For data items the main view is told which type was found; the view may not exist, hence the
    // null test.
    if (found.item->IsData() && gMainView != nullptr)
        gMainView->ShowDataTypeOfItem (found.item->GetStatus());
    gDocManager.Repaint (false);
    return true;
}
