// The context menu of one notation item: built apart from showing it, so that what it
// offers can be checked without a person.
#include <algorithm>
#include <memory>
#include "commands/CDocManager.h"
#include "controls/CEncPane.h"
#include "platform/CModalSeam.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"

namespace
{
bool HasEnclosure (const CScoreItem* item) { return item->IsText() || item->IsExpression(); }
} // namespace

juce::PopupMenu CDocManager::BuildItemMenu (TScoreCursor& cursor, juce::OwnedArray<CEncPane>& panes)
{
    juce::PopupMenu menu;
    CScoreItem* item = cursor.m_pItem;
    CScore* score = gActiveScore;
    if (item == nullptr || score == nullptr)
        return menu;

    menu.addItem (9600, TRANS ("Flip Direction"));
    menu.addItem (8544, TRANS ("Make Symbol Visible"));
    menu.addItem (8545, TRANS ("Make Symbol Invisible"));
    menu.addItem (8546, TRANS ("Set Symbol Color") + "...");
    menu.addItem (8562, TRANS ("Set Symbol Playback Time") + "...");
    menu.addItem (8548, TRANS ("Set Symbol Properties") + "...");

    juce::PopupMenu voices;
    const int voice = item->IsBarAttached() ? static_cast<const CBarItem*> (item)->GetVoice() : -1;
    for (int v = 0; v < 8; ++v)
        voices.addItem (9680 + v, TRANS ("Voice") + " " + juce::String (v + 1), true, v == voice);
    menu.addSubMenu (TRANS ("Set To Voice"), voices);

    if (item->IsNote() || item->IsRawNote())
    {
        // the channel a selected note stores is ticked once notes keep one (the note work)
        juce::PopupMenu channels;
        channels.addItem (9696, TRANS ("Default"));
        for (int c = 0; c < 16; ++c)
            channels.addItem (9697 + c, TRANS ("Channel") + " " + juce::String (c + 1));
        menu.addSubMenu (TRANS ("Set Playback Channel"), channels);
    }

    menu.addSeparator();
    if (item->IsGuitarFrame())
    {
        menu.addItem (9601, TRANS ("Make Enharmonic"));
        menu.addItem (9605, TRANS ("Make Bass Enharmonic"));
    }

    menu.addSeparator();
    if (HasEnclosure (item))
    {
        juce::PopupMenu types;
        types.addItem (1000, TRANS ("None"));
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
        for (int j = 0; j < 12; ++j)
            widths.addItem (2000 + j, juce::String (1.0 + 0.25 * j) + " " + TRANS ("point"));
        menu.addSubMenu (TRANS ("Set enclosure thickness"), widths);
    }

    const int n = score->GetNumTracks();
    const int t = cursor.m_track;
    const bool mainScore = score->GetMainScore() == nullptr || score->GetMainScore() == score;
    if (mainScore && n > 1)
    {
        if (t > 0)
        {
            menu.addItem (1, TRANS ("Duplicate on staff above"));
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
    // the drum-pitch submenu of percussion tracks comes with the tracks' drum maps
    return menu;
}

void CDocManager::HandleItemMenuResult (TScoreCursor& cursor, int result)
{
    CScoreItem* item = cursor.m_pItem;
    if (result <= 0 || item == nullptr || gActiveScore == nullptr)
        return;
    if (result == 8548)
    {
        item->Edit();
        return;
    }
    if (result >= 3000 && result <= 3128)
    {
        DoCommand (13623, result - 3000);
        return;
    }
    if (result == 8544 || result == 8545 || result == 8546 || result == 8562 || result == 9600 || result == 9601
        || result == 9605 || (result >= 9680 && result <= 9688) || (result >= 9696 && result <= 9712))
    {
        DoCommand (result, -1);
        return;
    }
    if (result >= 1 && result <= 4)
    {
        DuplicateItem (cursor, result);
        return;
    }
    // Edit Enclosure (ids 100 and above) sets the enclosure through the text items' own
    // accessors (the text item work)
}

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
            static_cast<CBarItem*> (copy)->UpdateChannel();
    }
    Repaint (false);
}

void CDocManager::ShowItemMenu (TScoreCursor& cursor)
{
    juce::OwnedArray<CEncPane> panes;
    const juce::PopupMenu menu = BuildItemMenu (cursor, panes);
    HandleItemMenuResult (cursor, CModalSeam::PopupMenu (menu));
}
