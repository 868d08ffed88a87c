// Item dialogs run through the document layer on saved scores: items placed before saving,
// the cursor (and the last hit, for a measure's items) on the edited item as a double click
// leaves them, and the dialogs answered through the modal seam as a person would.
#pragma once
#include "StructureFixture.h"
#include "commands/CurrentRecords.h"
#include "score/CBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"

class ItemDialogTest : public StructureTest
{
protected:
    // A record of `type` made in a track bar of a score being built.
    static CBarItem* Place (CScore& s, int type, int track, int bar, int clock)
    {
        auto* it = static_cast<CBarItem*> (s.GetTrkBar (track, bar)->CreateItem (type, clock, true));
        it->IBarItem (0, clock, clock * 1024 / 1920);
        return it;
    }
    // The first live record of `type` in a track bar of the shown score (null when none).
    static CBarItem* Find (int type, int track, int bar)
    {
        CScoreItem* it = nullptr;
        return gActiveScore->GetTrkBar (track, bar)->GetNextItem (it, type) ? static_cast<CBarItem*> (it) : nullptr;
    }
    static CBarItem* FindInBar (int type, int bar)
    {
        CScoreItem* it = nullptr;
        return gActiveScore->GetBar (bar)->GetNextItem (it, type) ? static_cast<CBarItem*> (it) : nullptr;
    }
    // The cursor on an item, as a click on it leaves it.
    static void Point (CBarItem* item, int track, int bar)
    {
        gDocManager.SetCurrentPosition (true, track, bar, 0);
        TScoreCursor c = *gActiveScore->ValidateCurrent();
        c.m_pItem = item;
        gActiveScore->SetCursor (c);
    }
    // The hit a double click hands the command: on a measure's own item (kind 2), or on the
    // measure itself.
    void Hit (CScoreItem* item, int bar, int kind = 2)
    {
        hit = {};
        hit.kind = kind;
        hit.item = item;
        hit.bar = gActiveScore->GetBar (bar);
        gDocManager.SetCurrentPosition (true, 0, bar, 0);
    }
    // Runs command id with parameter -1 (as an item's edit sends it); every modal run is
    // answered by `script`. Returns how many modal runs there were.
    int RunScripted (int id, const std::function<TModalAnswer (const TModalRequest&)>& script, int param = -1)
    {
        int runs = 0;
        answer = [&runs, script] (const TModalRequest& r) {
            ++runs;
            return script (r);
        };
        DoCommandOnHit (id, param, hit);
        answer = nullptr;
        return runs;
    }
    // A dialog of class D filled by `fill`, then Done (or Cancel) pressed on it.
    template <class D>
    static TModalAnswer Press (const TModalRequest& r, const std::function<void (D&)>& fill, bool done = true)
    {
        auto* dlg = dynamic_cast<D*> (r.component);
        if (dlg == nullptr)
            return {};
        if (fill)
            fill (*dlg);
        dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
        return { dlg->m_endResult > 0 ? 1 : 0, {} };
    }
    static void Click (juce::Button& b, juce::Button::Listener& l)
    {
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        l.buttonClicked (&b);
    }
};
