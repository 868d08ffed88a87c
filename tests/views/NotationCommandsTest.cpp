// The notation dialogs reached from the program's commands: File > Extract Parts on a score
// with three linked parts, Find Item and Find Next (Ctrl+G) through the key mappings.
#include "CommandFixture.h"
#include "TestPaths.h"
#include "dialogs/CExtractDlg.h"
#include "dialogs/CFindDataDlg.h"
#include "score/CScore.h"
#include "tasks/CSelect.h"

namespace
{
class NotationCommandsTest : public CommandTest
{
protected:
    CScore* OpenThreeParts()
    {
        const juce::File copy = File ("three-parts.kstx");
        EXPECT_TRUE (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/three-parts.kstx").copyFileTo (copy));
        EXPECT_TRUE (gDocManager.OpenScore (copy, false));
        return gActiveScore;
    }
};
} // namespace

TEST_F (NotationCommandsTest, ExtractPartsFromTheFileMenuWritesEachPart)
{
    CScore* s = OpenThreeParts();
    ASSERT_NE (s, nullptr);
    Register();
    ASSERT_TRUE (Enabled (8198));
    const juce::File out = File ("parts");
    ASSERT_TRUE (out.createDirectory().wasOk());
    juce::String example;
    answer = [&] (const TModalRequest& r) {
        if (r.kind == TModalRequest::kFileChooser)
            return TModalAnswer { 1, out };
        auto* dlg = dynamic_cast<CExtractDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        example = dlg->m_exampleLabel.getText();
        dlg->buttonClicked (&dlg->m_folderBtn);
        dlg->buttonClicked (&dlg->m_doneBtn);
        return TModalAnswer { dlg->m_endResult, {} };
    };
    EXPECT_TRUE (m_manager->invokeDirectly (8198, false));
    EXPECT_EQ (example, "Eg. Sonata-P1-Flute");
    const char* names[3] = { "Flute", "Violin", "Cello" };
    for (int i = 0; i < 3; ++i)
    {
        const juce::File f = out.getChildFile ("Sonata-P" + juce::String (i + 1) + "-" + names[i] + ".kstx");
        ASSERT_TRUE (f.existsAsFile()) << f.getFullPathName();
        CScore part;
        CScore* shown = gActiveScore;
        gActiveScore = &part;
        ASSERT_EQ (part.Open (f), 0);
        EXPECT_EQ (part.GetNumTracks(), 1);
        EXPECT_EQ (part.GetTrack (0)->GetName (true), names[i]);
        part.Release();
        gActiveScore = shown;
    }
}

TEST_F (NotationCommandsTest, CtrlGFindsTheNextMatch)
{
    CScore* s = OpenThreeParts();
    ASSERT_NE (s, nullptr);
    Register();
    const TFindCriteria kept = gFindCriteria;
    gFindCriteria = {};
    gFindCriteria.m_bNote = true;
    gDocManager.SetCurrentPosition (true, 0, 0, 0);
    const juce::KeyPress ctrlG ('g', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_EQ (m_manager->getKeyMappings()->findCommandForKeyPress (ctrlG), 8529);
    EXPECT_TRUE (m_manager->getKeyMappings()->keyPressed (ctrlG, nullptr));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_GT (s->GetSelection()->m_numSelected, 0);
    gFindCriteria = kept;
}
