// The context menu of one notation item: built apart from showing it, so that what it
// offers can be checked without a person.
#include <algorithm>
#include "drawing/CArtist.h"
#include "commands/ItemTables.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "app/CommandIds.h"
#include <memory>
#include "commands/CDocManager.h"
#include "controls/CEncPane.h"
#include "items/CExpression.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "commands/CommandHit.h"
#include "score/THitResult.h"

namespace
{
// Gates both sides of the enclosure feature: BuildItemMenu offers the submenus and EditEnclosure
// picks its targets by this test. It accepts the same two kinds for which EnclosureOf returns a
// frame, so BuildItemMenu can use that pointer unchecked. A kind added here has to be added there
// too.
bool HasEnclosure (const CScoreItem* item) { return item->IsText() || item->IsExpression(); }

// The frame of a text, page text or expression; null for other items.
TEnclosure* EnclosureOf (CScoreItem* item)
{
    if (item->IsText())
        return &static_cast<CText*> (item)->m_enclosure;
    if (item->IsExpression())
        return &static_cast<CExpression*> (item)->m_enclosure;
    return nullptr;
}

// Edit Enclosure's change r on one item: 1000 off, 100-1999 on with type r - 100, 2000 and
// above the thickness 16 + 4 (r - 2000).
void ApplyEnclosureChoice (CScoreItem* item, int r)
{
    TEnclosure* encl = EnclosureOf (item);
    if (encl == nullptr)
        return;
    // A thickness choice leaves type and visibility alone. For example 2002 stores 24, the entry
    // labelled 1.5 point, so sixteen units make one point.
    if (r >= 2000)
        encl->enclThickness = (int16_t) (16 + 4 * (r - 2000));
    else
    {
        // Choosing None clears just the show flag; the stored type stays as it was. Choice 105
        // stores type 5 and turns the frame on.
        const bool on = r != 1000;
        if (on)
            encl->enclType = (int8_t) (r - 100);
        if (item->IsText())
            static_cast<CText*> (item)->m_showEnclosure = on ? 1 : 0;
        else
            static_cast<CExpression*> (item)->Set (CExpression::kShowEnclosure, on);
    }
}

// The channel the first selected note stores: its first selected head's (0 the track's); -1
// when no note is selected.
int SelectedNoteChannel (CScore* score)
{
    CSelect* sel = score->GetSelection();
    auto* note = sel != nullptr ? static_cast<CRawNote*> (sel->GetFirstSelectedNote (true, nullptr)) : nullptr;
    if (note == nullptr)
        return -1;
    for (int p = 0; p < note->GetNumParts(); ++p)
        if (CHead* h = note->GetHead (p); h->IsSelected())
            return h->channel;
    // Falls back to the first head when the note counts as selected but none of its heads does; a
    // note without heads gives -1, which ticks nothing.
    return note->GetNumParts() > 0 ? note->GetHead (0)->channel : -1;
}
} // namespace

// The caller supplies panes because JUCE keeps only a reference to a custom item's component: the
// array must outlive the menu. Building has a side effect as well, since on a percussion track
// AddDrumPitchMenu may add the clicked note to the selection. Ids are either kCmd values or the
// literal ranges 1-4, 100-110, 1000, 2000-2011 and from 3000 on, which HandleItemMenuResult takes
// apart again, so both must change together.
juce::PopupMenu CDocManager::BuildItemMenu (TScoreCursor& cursor, juce::OwnedArray<CEncPane>& panes)
{
    juce::PopupMenu menu;
    CScoreItem* item = cursor.m_pItem;
    CScore* score = gActiveScore;
    if (item == nullptr || score == nullptr)
        return menu;

    menu.addItem (kCmdFlipDirection, TRANS ("Flip Direction"));
    menu.addItem (kCmdMakeVisible, TRANS ("Make Symbol Visible"));
    menu.addItem (kCmdMakeInvisible, TRANS ("Make Symbol Invisible"));
    menu.addItem (kCmdSetColor, TRANS ("Set Symbol Color") + "...");
    menu.addItem (kCmdSetPlaybackTime, TRANS ("Set Symbol Playback Time") + "...");
    menu.addItem (kCmdOpenInspector, TRANS ("Set Symbol Properties") + "...");

    juce::PopupMenu voices;
    // An item not attached to a bar gives -1, so no voice is ticked. Ids count voices from 0 while
    // labels count from 1.
    const int voice = item->IsBarAttached() ? static_cast<const CBarItem*> (item)->GetVoice() : -1;
    for (int v = 0; v < 8; ++v)
        voices.addItem (kCmdVoiceFirst + v, TRANS ("Voice") + " " + juce::String (v + 1), true, v == voice);
    menu.addSubMenu (TRANS ("Set To Voice"), voices);

    if (item->IsNote() || item->IsRawNote())
    {
        // The tick follows the selection, not the clicked item. Stored channels count from 1
        // because 0 means the track's own: a stored 10 ticks "Channel 10", whose id is
        // kCmdChannelFirst + 9.
        const int stored = SelectedNoteChannel (score);
        juce::PopupMenu channels;
        channels.addItem (kCmdDefaultChannel, TRANS ("Default"), true, stored == 0);
        for (int c = 0; c < 16; ++c)
            channels.addItem (kCmdChannelFirst + c, TRANS ("Channel") + " " + juce::String (c + 1), true, stored == c + 1);
        menu.addSubMenu (TRANS ("Set Playback Channel"), channels);
    }

    menu.addSeparator();
    if (item->IsGuitarFrame())
    {
        menu.addItem (kCmdEnharmonic, TRANS ("Make Enharmonic"));
        menu.addItem (kCmdBassEnharmonic, TRANS ("Make Bass Enharmonic"));
    }

    // For an item that is no guitar frame this directly follows the previous separator; JUCE drops
    // the repeat, so no empty group shows.
    menu.addSeparator();
    if (HasEnclosure (item))
    {
        juce::PopupMenu types;
        types.addItem (1000, TRANS ("None"));
        // Number 3 is left out but the others are not renumbered, so id 100 + k still turns back
        // into type k when the choice is applied.
        for (int k = 0; k <= 10; ++k)
            if (k != 3)
            {
                auto* pane = panes.add (new CEncPane (k));
                pane->setSize (60, 40);
                types.addCustomItem (100 + k, *pane, 60, 40, true);
            }
        types.addSeparator();
        menu.addSubMenu (TRANS ("Set enclosure type"), types);
        juce::PopupMenu widths;
        // The tick needs an exact match: 20 ticks 1.25 point, while a value between two steps,
        // such as 18, ticks none.
        const int thickness = EnclosureOf (item)->enclThickness;
        for (int j = 0; j < 12; ++j)
            widths.addItem (2000 + j, juce::String (1.0 + 0.25 * j) + " " + TRANS ("point"), true, thickness == 16 + 4 * j);
        menu.addSubMenu (TRANS ("Set enclosure thickness"), widths);
    }

    const int n = score->GetNumTracks();
    const int t = cursor.m_track;
    // Duplicating is offered only in a score that has no main score or is itself the main one.
    const bool mainScore = score->GetMainScore() == nullptr || score->GetMainScore() == score;
    if (mainScore && n > 1)
    {
        if (t > 0)
        {
            menu.addItem (1, TRANS ("Duplicate on staff above"));
            // With two staves "all above" would equal "the staff above", so it needs a third. With
            // three staves and t = 1 all four entries appear.
            if (n > 2)
                menu.addItem (2, TRANS ("Duplicate on all staves above"));
        }
        if (t < n - 1)
        {
            menu.addItem (3, TRANS ("Duplicate on staff below"));
            if (n > 2)
                menu.addItem (4, TRANS ("Duplicate on all staves below"));
        }
    }
    const CTrack* track = score->GetTrack (t);
    if (track != nullptr && track->m_trackType == CTrack::kPercussion)
        AddDrumPitchMenu (menu, *score, *track, cursor);
    return menu;
}

// Needs a non-null cursor item, which BuildItemMenu has already checked. The clicked note is
// selected before the heads are counted, so that its head takes part in deciding which pitch is
// ticked.
void CDocManager::AddDrumPitchMenu (juce::PopupMenu& menu, CScore& score, const CTrack& track, TScoreCursor& cursor)
{
    CScoreItem* item = cursor.m_pItem;
    CSelect* sel = score.GetSelection();
    if (sel != nullptr && item->IsNote() && ! item->HasSelection())
    {
        const int parts = item->GetNumParts();
        // The hit part is clamped to the note's heads, so part 5 on a note of three becomes 2. The
        // test for parts matters because std::clamp is undefined when its upper bound, here parts
        // - 1, falls below the lower.
        sel->AddItem (item, parts > 0 ? std::clamp ((int) PageViewHit().part, 0, parts - 1) : 0, cursor.m_pTrkBar, gArtist);
    }
    // the selected heads of the selection's notes: the one pitch is ticked when a single head is
    int heads = 0, pitch = -1;
    // Selection bounds are cut to existing tracks and bars, so a start bar of -1 begins at 0.
    // Within a track bar the walk starts from a null item, and a missing track bar ends it at
    // once.
    if (sel != nullptr && ! sel->IsEmpty())
        for (int tr = std::max (0, sel->m_start.track); tr <= std::min (sel->m_end.track, score.GetNumTracks() - 1); ++tr)
            for (int b = std::max (0, sel->m_start.bar); b <= std::min (sel->m_end.bar, score.GetNumBars() - 1); ++b)
                for (CScoreItem* it = nullptr; score.GetTrkBar (tr, b) != nullptr && score.GetTrkBar (tr, b)->GetNextNoteAll (it);)
                {
                    auto* note = static_cast<CRawNote*> (it);
                    for (int p = 0; p < note->GetNumParts(); ++p)
                        if (note->GetHead (p)->IsSelected())
                        {
                            ++heads;
                            pitch = note->GetHead (p)->pitch;
                        }
                }
    menu.addSeparator();
    juce::PopupMenu drums;
    // pitch holds the last selected head found, so it is meaningful only when exactly one was
    // counted; otherwise -1 is passed. The submenu is attached only if the track supplied entries.
    if (track.AddDrumMenuItems (cursor.m_voice, drums, 3000, heads == 1 ? pitch : -1, gPrefs.m_middleC) > 0)
        menu.addSubMenu (TRANS ("Change pitch to"), drums);
}

// Zero, which JUCE reports for a dismissed menu, does nothing. The order of the tests matters: the
// enclosure range at the end is broad, so command ids must be recognised before it.
void CDocManager::HandleItemMenuResult (TScoreCursor& cursor, int result)
{
    CScoreItem* item = cursor.m_pItem;
    if (result <= 0 || item == nullptr || gActiveScore == nullptr)
        return;
    if (result == kCmdOpenInspector)
    {
        EditItem (*item, PageViewHit());
        return;
    }
    if (result >= 3000 && result <= 3128)
    {
        // The command receives the pitch alone, not the clicked item: id 3038 passes 38.
        DoCommand (kCmdChangeDrumPitch, result - 3000);
        return;
    }
    if (result == kCmdMakeVisible || result == kCmdMakeInvisible || result == kCmdSetColor || result == kCmdSetPlaybackTime || result == kCmdFlipDirection || result == kCmdEnharmonic
        || result == kCmdBassEnharmonic || (result >= kCmdVoiceFirst && result <= kCmdAllVoicesItem) || (result >= kCmdDefaultChannel && result <= kCmdChannelLast))
    {
        DoCommand (result, -1);
        return;
    }
    if (result >= 1 && result <= 4)
    {
        DuplicateItem (cursor, result);
        return;
    }
    // Spans all three enclosure groups, types, None and thicknesses; ApplyEnclosureChoice tells
    // them apart.
    if (result >= 100 && result <= 2011)
        EditEnclosure (cursor, result);
}

void CDocManager::OpenInspector()
{
    CScore* s = gActiveScore;
    CSelect* sel = s != nullptr ? s->GetSelection() : nullptr;
    CTrkBar* trkBar = nullptr;
    CScoreItem* item = sel != nullptr ? sel->GetFirstSelectedItem (&trkBar) : nullptr;
    if (item == nullptr || trkBar == nullptr)
        return;
    // A local copy, so changing its part below leaves the page view's own hit as it was.
    THitInfo hit = PageViewHit();
    if (item->IsNote() || item->IsRest())
    {
        // a note or rest has nothing of its own to edit here but its marks
        if (static_cast<CRawHead*> (item)->GetNumMarks() == 0)
            return;
        hit.part = 3;
        gTool = 0;
    }
    // The score's cursor is pointed at the item before EditItem runs; its other fields keep their
    // values.
    TScoreCursor cursor = s->GetCursor();
    cursor.m_pItem = item;
    s->SetCursor (cursor);
    EditItem (*item, hit);
}

// Changes the clicked item together with every selected text or expression among the page items,
// bars and track bars. Each container is saved to the undo task before its first change.
void CDocManager::EditEnclosure (TScoreCursor& cursor, int result)
{
    CScore* score = gActiveScore;
    auto task = std::make_unique<CScoreTask>();
    task->Begin (score, "Edit Enclosure");
    // Bar -1 marks an item outside any measure, so there is no single track bar to save. If saving
    // fails, the task is dropped by its unique_ptr with nothing changed.
    const bool saved = cursor.m_bar == -1 ? task->SaveAll() : task->SaveTrkBars (cursor.m_track, cursor.m_bar, cursor.m_track, cursor.m_bar);
    if (! saved)
    {
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, juce::String(), TRANS ("Memory Error!"));
        return;
    }
    CSelect* sel = score->GetSelection();
    if (sel != nullptr && ! sel->IsEmpty())
        task->SetUpdateAll (true);
    // The raw pointer is kept because the loops below go on saving into the task after the score
    // has received it.
    CScoreTask* t = task.release();
    score->AddTask (t);

    CScoreItem* const clicked = cursor.m_pItem;
    const auto wanted = [clicked] (CScoreItem* it) { return HasEnclosure (it) && (it == clicked || it->IsSelected()); };
    if (score->m_pPageItems != nullptr)
    {
        bool pageSaved = false;
        // The save runs on the first wanted item and is then skipped for the rest. If it fails,
        // that item stays unchanged and the next wanted one tries again. The bar and track bar
        // loops work the same way.
        for (int i = 0; i < score->PageItems().GetCount(); ++i)
            if (CScoreItem* it = score->PageItems().GetItem (i);
                it != nullptr && ! it->IsDeleted() && wanted (it) && (pageSaved || (pageSaved = t->SavePageItems())))
                ApplyEnclosureChoice (it, result);
    }
    for (int b = 0; b < score->GetNumBars(); ++b)
    {
        CBar* bar = score->GetBar (b);
        bool barSaved = false;
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
            if (wanted (it) && (barSaved || (barSaved = t->SaveBar (b))))
                ApplyEnclosureChoice (it, result);
        for (int track = 0; track < score->GetNumTracks(); ++track)
        {
            CTrkBar* tb = score->GetTrkBar (track, b);
            bool tbSaved = false;
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, 0);)
                if (wanted (it) && (tbSaved || (tbSaved = t->SaveTrkBar (track, b))))
                    ApplyEnclosureChoice (it, result);
        }
    }
    Repaint (false);
}

// Turns the choice into a range of staves. With the item on staff 2 of five, counted from 0,
// choice 1 gives 1 to 1, 2 gives 0 to 1, 3 gives 3 to 3 and 4 gives 3 to 4.
void CDocManager::DuplicateItem (TScoreCursor& cursor, int result)
{
    CScore* score = gActiveScore;
    const int t = cursor.m_track, last = score->GetNumTracks() - 1;
    int from = t - 1, to = t - 1;
    if (result == 2)
        from = 0;
    else if (result == 3)
        from = to = t + 1;
    else if (result == 4)
        from = t + 1, to = last;
    // When no staff lies on that side the range becomes empty: choice 1 on staff 0 gives 0 to -1,
    // so neither loop runs.
    from = std::max (0, from);
    to = std::min (to, last);
    // No measure: an item outside any measure, or a score without measures.
    auto target = [score, &cursor] (int track) { return cursor.m_bar >= 0 ? score->GetTrkBar (track, cursor.m_bar) : nullptr; };
    // Every track bar is saved before any changes: when one cannot be, undo could not give the
    // edit back, so nothing is changed and the undo list stays as it was.
    auto task = std::make_unique<CScoreTask>();
    task->Begin (score, "Duplicate Expression");
    for (int track = from; track <= to; ++track)
        if (target (track) != nullptr && ! task->SaveTrkBar (track, cursor.m_bar))
        {
            CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, juce::String(), TRANS ("Memory Error!"));
            return;
        }
    score->AddTask (task.release());
    for (int track = from; track <= to; ++track)
    {
        CTrkBar* tb = target (track);
        CScoreItem* copy = tb != nullptr ? tb->InsertItem (cursor.m_pItem, false) : nullptr;
        // a copy that could not be inserted has no channel to take
        if (copy != nullptr && copy->IsBarAttached())
            static_cast<CBarItem*> (copy)->UpdateChannel (*score->GetTrack (track));
    }
    Repaint (false);
}

// Runs the whole exchange: build, show, then act on the chosen id with the same cursor. panes is
// declared before menu, so it is destroyed after it and the components stay valid while the menu
// refers to them.
void CDocManager::ShowItemMenu (TScoreCursor& cursor)
{
    juce::OwnedArray<CEncPane> panes;
    const juce::PopupMenu menu = BuildItemMenu (cursor, panes);
    HandleItemMenuResult (cursor, CModalSeam::PopupMenu (menu));
}
