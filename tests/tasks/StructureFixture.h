// Structure commands run through the document layer on saved scores: a score built and
// opened as the shown one, and a command whose dialog the test fills before pressing Done or
// Cancel (through the modal seam, as a person would).
#pragma once
#include "../commands/DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/CommandHit.h"
#include "commands/ProgramLayoutContext.h"
#include "score/THitResult.h"

class StructureTest : public DocManagerTest
{
protected:
    // A saved score of tracks x bars, edited by build before saving, opened as the shown score
    // (recalculated as the program would) with the cursor on track 0 in cursorBar.
    CScore* OpenBuilt (int tracks, int bars, int cursorBar, const std::function<void (CScore&)>& build = {})
    {
        CScore s;
        EXPECT_TRUE (s.SetupNewScore (ProgramLayoutContext (&s), tracks, bars, true));
        if (build)
            build (s);
        const juce::File f = File ("Structure" + juce::String (m_opened++) + ".kstx");
        EXPECT_EQ (s.Save (f.getFullPathName()), 0);
        EXPECT_TRUE (gDocManager.OpenScore (f, false));
        gActiveScore->Recalc (ProgramLayoutContext (gActiveScore));
        gDocManager.SetCurrentPosition (true, 0, cursorBar, 0);
        return gActiveScore;
    }

    // Runs command cmd on `hit` (as a press or an item's edit hands it); a dialog of class D
    // gets fill, then Done (or Cancel). Returns how many such dialogs ran.
    template <class D>
    int RunWith (int cmd, int param, const std::function<void (D&)>& fill, bool done = true)
    {
        int dialogs = 0;
        answer = [&dialogs, fill, done] (const TModalRequest& r) {
            auto* dlg = dynamic_cast<D*> (r.component);
            if (dlg == nullptr)
                return TModalAnswer {};
            ++dialogs;
            if (fill)
                fill (*dlg);
            dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
            return TModalAnswer { dlg->m_endResult > 0 ? 1 : 0, {} };
        };
        DoCommandOnHit (cmd, param, hit);
        answer = nullptr;
        return dialogs;
    }

    int m_opened = 0;
    THitInfo hit {}; // the hit the commands run on
};
