#include "panels/CArticulationPanel.h"
#include "commands/CurrentRecords.h"
#include <cstring>
#include <memory>
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "items/CRawNote.h"
#include "items/TMark.h"
#include "score/TPlayback.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"

int ArticulationToTableIndex (int row)
{
    if (row >= 0 && row <= 23)
        return row;
    if (row == 24 || row == 25)
        return row + 16;
    if (row >= 26 && row <= 37)
        return row - 2;
    return -1;
}

int32_t gCurArticulation = 0;
TPlayback gArticulationPlayback[64] {};

CArticulationPanel::CArticulationPanel()
{
    setName ("Articulations");
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    m_section.m_title = "Edit Articulations";
    AddChildInRect (&m_section, { 8, 8, 280, 620 });
    m_section.AddChildInRect (&m_table, { 7, 20, 284, 110 });
    m_table.CreateButtons (this);
    m_pane.BuildControls (false, false, true);
    m_pane.m_tableIndex = ArticulationToTableIndex (0);
    m_pane.Load (&gArticulationPlayback[0]);
    m_pane.setTopLeftPosition (6, m_table.getY() + m_table.getHeight() + 10);
    m_section.AddChild (&m_pane);
    const juce::Font font = CTheme::UIFont (15.0f);
    const int w = font.getStringWidth (TRANS ("Apply")) + 20;
    m_section.AddButton (&m_applyBtn, this, { m_pane.getRight() - (w - 20) - 30, m_pane.getY() - 5, w, 21 }, false,
                         TRANS ("Apply"));
}

CArticulationPanel::~CArticulationPanel() { setLookAndFeel (nullptr); }

void CArticulationPanel::ShowCurrent()
{
    m_pane.m_tableIndex = ArticulationToTableIndex (gCurArticulation);
    m_pane.Load (&gArticulationPlayback[juce::jlimit (0, 63, (int) gCurArticulation)]);
    m_pane.LoadMidiLists (gDocManager.GetCurrentTrackIndex(), gDocManager.GetCurrentVoice());
}

void CArticulationPanel::Refresh()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const bool filled = ! s->IsEmpty();
    for (auto* child : getChildren())
        child->setEnabled (filled);
    if (! filled)
    {
        std::memset ((void*) gArticulationPlayback, 0, sizeof gArticulationPlayback);
        gCurArticulation = 0;
        return;
    }
    CTrack* t = s->GetTrack (gDocManager.GetCurrentTrackIndex());
    if (t == nullptr)
        return;
    for (int i = 0; i < 38; ++i)
    {
        gArticulationPlayback[i] = t->m_articulations.entries[ArticulationToTableIndex (i)];
        gArticulationPlayback[i].index = (uint8_t) ArticulationToTableIndex (i);
    }
    ShowCurrent();
    m_table.repaint();
}

void CArticulationPanel::handleCommandMessage (int cell)
{
    if (gActiveScore == nullptr || gActiveScore->IsEmpty())
        return;
    gCurArticulation = m_table.m_bJazz ? juce::jmin (cell + 26, 37) : cell;
    m_table.repaint();
    ShowCurrent();
}

int CArticulationPanel::ApplyToMarks()
{
    CScore* main = gMainScore;
    if (main == nullptr || main->IsEmpty())
        return 0;
    CTrack* track = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    if (track == nullptr)
        return 0;
    auto task = std::make_unique<CScoreTask>();
    task->Begin (main, "Add Mark");
    CSelect* selection = gActiveScore != nullptr ? gActiveScore->GetSelection() : nullptr;
    const bool selected = selection != nullptr && ! selection->IsEmpty();
    const int type = ArticulationToMarkType (gCurArticulation);
    const TPlayback& playback = gArticulationPlayback[gCurArticulation];
    int changed = 0;
    for (int b = 0; b < main->GetNumBars(); ++b)
    {
        CTrkBar* tb = main->GetTrkBar (track->m_number, b);
        for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextNoteAll (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (selected)
            {
                bool any = false;
                for (int part = 0; part < note->GetNumParts() && ! any; ++part)
                    any = note->IsPartSelected (part);
                if (! any)
                    continue;
            }
            for (int m = 0; m < note->GetNumMarks(); ++m)
            {
                TMark* mark = note->GetMark (m);
                if (mark == nullptr || mark->type != type)
                    continue;
                task->SaveTrkBar (track->m_number, b);
                // the save may have moved the buffer: find the mark again
                mark = note->GetMark (m);
                mark->playback = playback;
                ++changed;
            }
        }
    }
    if (changed > 0)
        main->AddTask (task.release());
    gDocManager.Repaint (false);
    return changed;
}

void CArticulationPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_applyBtn)
        ApplyToMarks();
}
