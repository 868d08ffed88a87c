// The new-score dialog as it stands: nothing to choose, but a user can always leave it.
#include "../commands/DocManagerFixture.h"
#include "dialogs/CNewScoreDlg.h"

TEST_F (DocManagerTest, TheNewScoreDialogCanBeLeftWithItsCancelButton)
{
    int runs = 0;
    answer = [&runs] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CNewScoreDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        ++runs;
        EXPECT_EQ (r.title, "New Score");
        // Cancel is shown inside the dialog; Done is not, as it would confirm nothing.
        EXPECT_EQ (dlg->m_cancelBtn.getParentComponent(), dlg);
        EXPECT_TRUE (dlg->m_cancelBtn.isVisible());
        EXPECT_TRUE (dlg->getLocalBounds().contains (dlg->m_cancelBtn.getBounds()));
        EXPECT_FALSE (dlg->m_doneBtn.isVisible());
        return TModalAnswer {};
    };
    EXPECT_FALSE (gDocManager.RunNewScoreDialog());
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (gDocManager.GetNumScores(), 0);
}
