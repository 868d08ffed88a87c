/*
 * Builds the score settings pages and carries their clicks into the active score. The constructor
 * lays out the Style and Background pages before the tabs take them by pointer; Refresh copies the
 * score's state into the controls and drops or restores the Font Map tab. Clicks on the Style and
 * Time Code pages arrive at this one listener, which hands them on by the page shown: Style is
 * handled here, Time Code by its own view. Refresh and StyleClicked start from gActiveScore and do
 * nothing without it.
 */
#include "panels/layout/CScorePanel.h"
#include "commands/ProgramLayoutContext.h"
#include "app/AppGlobals.h"
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/CLayoutPanel.h"
#include "drawing/PaintPaper.h"
#include "score/CScore.h"
#include "dialogs/CChangeFontsDlg.h"
#include "panels/layout/CChangeFontsTask.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"

namespace
{
// The Display boxes in their order, and the setting each shows.
enum EDisplay
{
    // These values index kDisplayTexts, kDisplayY and m_displayBoxes, so a new box must take the
    // same place in both tables, with kNumDisplayBoxes raised and a case added to DisplaySetting.
    // The wider gap between kCenterSingle at y 218 and kFilledRests at y 255 leaves room for the
    // line at y 243.
    kDoubleBar, kSeparations, kSeparationsRight, kBooklet, kVoiceColors, kCenterSingle, kFilledRests,
    kRightJustifyNames, kGroupNames, kLoweredAccidentals, kWingedRepeats, kPrintCueNotes
};
const char* const kDisplayTexts[CScorePanel::kNumDisplayBoxes] = {
    "Double bar at end", "System separations on left", "System separations on right", "Horizontal pages as booklet",
    "Symbols in color", "Center single notes in measures", "Empty measures with whole rests",
    "Right justify track names", "Show group names", "Lowered accidentals in track names", "Draw repeats with wings",
    "Print cue notes on master score"
};
const int kDisplayY[CScorePanel::kNumDisplayBoxes] = { 118, 138, 158, 178, 198, 218, 255, 275, 295, 315, 335, 355 };

// Gives the address of the flag inside the score, so that Refresh reads and StyleClicked writes
// through one mapping. The pointer lasts no longer than the score, and an unknown index gives
// null, which both callers test.
bool* DisplaySetting (CScore& s, int box)
{
    switch (box)
    {
        case kDoubleBar: return &s.m_bDoubleBarAtEnd;
        case kSeparations: return &s.m_bSeparations;
        case kSeparationsRight: return &s.m_separationsRight;
        case kBooklet: return &s.m_bShowAsBooklet;
        case kVoiceColors: return &s.m_bShowVoiceColors;
        case kCenterSingle: return &s.m_bCenterSingleNotes;
        case kFilledRests: return &s.m_bFilledRests;
        case kRightJustifyNames: return &s.m_bRightJustifyTrackNames;
        case kGroupNames: return &s.m_bShowGroupNames;
        case kLoweredAccidentals: return &s.m_bLoweredAccidentals;
        case kWingedRepeats: return &s.m_bWingedRepeats;
        case kPrintCueNotes: return &s.m_bPrintCueNotes;
        default: return nullptr;
    }
}
} // namespace

CScorePanel::CScorePanel()
{
    setName ("Score");
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    BuildStylePage();
    BuildBackgroundPage();
    // each page shows whole: the tabs take the height of the page shown
    m_pageTabs = std::make_unique<CTabbedComponent> (0, 1);
    m_pageTabs->setComponentID ("In Panel");
    AddChildAt (m_pageTabs.get(), 8, 6, 284, 540);
    const juce::Colour grey = juce::Colours::grey;
    m_pageTabs->AddPage (TRANS ("Style"), grey, &m_stylePage);
    m_pageTabs->AddPage (TRANS ("Font Map"), grey, &m_fontMapView);
    m_pageTabs->AddPage (TRANS ("Time Code"), grey, &m_timeCodeView);
    m_pageTabs->AddPage (TRANS ("Background"), grey, &m_backgroundPage);
}

CScorePanel::~CScorePanel()
{
    // The tabs refer to pages that are members here, so they go first, and the look-and-feel is
    // detached before the base class is destroyed.
    m_pageTabs.reset();
    setLookAndFeel (nullptr);
    ReleasePaperTexture();
}

void CScorePanel::BuildStylePage()
{
    auto& p = m_stylePage;
    p.setName ("Style");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 392);
    p.AddGroupBox (&m_fontGroup, { 8, 10, 268, 82 }, false, TRANS ("Music Font"));
    const bool groove = gGrooveMusicFont.index >= 0;
    const bool bravura = gBravuraFont.index >= 0;
    // Without the second font the third moves up into its place: c is 30 and its button sits at y
    // 50, against c 50 and y 70 otherwise. The Settings button follows, at y 20 or 40.
    const int c = groove ? 50 : 30;
    p.AddButton (&m_fontBtns[0], this, { 16, 30, 130, 16 }, false, "Ferunel");
    p.AddButton (&m_fontBtns[1], this, { 16, 50, 130, 16 }, false, "Ferunel Groove");
    p.AddButton (&m_fontBtns[2], this, { 16, c + 20, 130, 16 }, false, "Bravura");
    m_fontBtns[0].setToggleState (true, juce::dontSendNotification);
    m_fontBtns[1].setVisible (groove);
    m_fontBtns[2].setVisible (bravura);
    p.AddButton (&m_settingsBtn, this, { 156, c - 10, 100, 21 }, false, TRANS ("Settings") + "...");
    p.AddGroupBox (&m_displayGroup, { 8, 98, 268, 282 }, false, TRANS ("Display"));
    for (int i = 0; i < kNumDisplayBoxes; ++i)
    {
        const int w = i == kDoubleBar || i == kVoiceColors ? (i == kDoubleBar ? 140 : 130) : (i == kCenterSingle ? 230 : 250);
        p.AddButton (&m_displayBoxes[i], this, { 16, kDisplayY[i], w, 16 }, false, TRANS (kDisplayTexts[i]));
    }
    p.AddChildAt (&m_line, 16, 243, 252, 1);
}

void CScorePanel::BuildBackgroundPage()
{
    auto& p = m_backgroundPage;
    p.setName ("Background");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 424);
    p.AddGroupBox (&m_backgroundGroup, { 8, 10, 268, 400 }, false, TRANS ("Background"));
    for (int i = 0; i < 17; ++i)
    {
        m_paperSwatches[i].m_paperIndex = i;
        // Four swatches stand in a row: index 16 is column 0 of row 4, at x 18 and y 334, and ends
        // at 406, inside the group box that ends at 410.
        p.AddChildAt (&m_paperSwatches[i], 18 + 64 * (i % 4), 30 + 76 * (i / 4), 60, 72);
    }
}

bool CScorePanel::IsTimeCodePageShown() const
{
    return m_pageTabs != nullptr && m_pageTabs->getCurrentContentComponent() == &m_timeCodeView;
}

void CScorePanel::Refresh()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // States are set without notification, so that loading a score does not come back through
    // buttonClicked as an edit.
    for (int t = 0; t < 3; ++t)
        m_fontBtns[t].setToggleState (s->m_fontType == t, juce::dontSendNotification);
    m_fontMapView.LoadFromScore();
    m_timeCodeView.Refresh();
    const bool part = s->GetMainScore() != nullptr && s->GetMainScore() != s;
    for (int i = 0; i < kNumDisplayBoxes; ++i)
        if (bool* setting = DisplaySetting (*s, i))
            m_displayBoxes[i].setToggleState (*setting && ! (i == kPrintCueNotes && part), juce::dontSendNotification);
    const int wanted = part ? 3 : 4;
    if (m_pageTabs->getNumTabs() != wanted)
    {
        // The index is saved before clearTabs loses it and then limited to the new count. With
        // Background open on a main score, index 3 becomes min(3, 2) = 2, which is again
        // Background among a part's three tabs.
        const int remembered = m_pageTabs->getCurrentTabIndex();
        m_pageTabs->clearTabs();
        const juce::Colour grey = juce::Colours::grey;
        m_pageTabs->AddPage (TRANS ("Style"), grey, &m_stylePage);
        if (! part)
            m_pageTabs->AddPage (TRANS ("Font Map"), grey, &m_fontMapView);
        m_pageTabs->AddPage (TRANS ("Time Code"), grey, &m_timeCodeView);
        m_pageTabs->AddPage (TRANS ("Background"), grey, &m_backgroundPage);
        m_pageTabs->setCurrentTabIndex (std::min (remembered, wanted - 1), true);
        m_pageTabs->FitToPage();
    }
    m_backgroundPage.repaint();
}

void CScorePanel::buttonClicked (juce::Button* button)
{
    juce::Component* shown = m_pageTabs->getCurrentContentComponent();
    if (shown == &m_stylePage)
        StyleClicked (button);
    else if (shown == &m_timeCodeView)
        m_timeCodeView.OnButton (button);
}

void CScorePanel::labelTextChanged (juce::Label* label)
{
    if (gActiveScore != nullptr && m_pageTabs->getCurrentContentComponent() == &m_timeCodeView)
        m_timeCodeView.OnEdit (label);
}

void CScorePanel::StyleClicked (juce::Button* button)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    if (button == &m_settingsBtn)
    {
        if (gMainScore != nullptr && RunChangeFontsDlg (gMainScore->m_fontType) && gLayoutPanel != nullptr)
            gLayoutPanel->Refresh();
        return;
    }
    for (int t = 0; t < 3; ++t)
        if (button == &m_fontBtns[t])
        {
            for (int k = 0; k < 3; ++k)
                m_fontBtns[k].setToggleState (k == t, juce::dontSendNotification);
            // For a part the choice is also kept in the main score's entry for its current part,
            // so the main score is marked modified. Otherwise a task records the change; it is
            // begun before SetFontType so that it meets the score unchanged, and is deleted here
            // if Begin returns false.
            CScore* main = s->GetMainScore();
            if (main != nullptr && main != s)
            {
                if (TPartInfo* p = main->GetPart (main->m_curPart))
                    p->m_fontType = t;
                main->m_bModified = true;
            }
            else
            {
                auto* task = new CChangeFontsTask();
                if (task->Begin (s, TRANS ("Change Fonts")))
                    s->AddTask (task);
                else
                    delete task;
            }
            s->SetFontType (t, gArtist);
            s->RecalcNameOffsets (ProgramLayoutContext (s), true);
            gDocManager.Repaint (false);
            if (gLayoutPanel != nullptr)
                gLayoutPanel->Refresh();
            break;
        }
    for (int i = 0; i < kNumDisplayBoxes; ++i)
        if (button == &m_displayBoxes[i])
            if (bool* setting = DisplaySetting (*s, i))
            {
                *setting = m_displayBoxes[i].getToggleState();
                s->m_bModified = true;
                s->m_bAutoSaveDirty = true;
                // These two boxes affect how track names are placed, so the offsets are
                // recalculated before the repaint below.
                if (i == kRightJustifyNames || i == kGroupNames)
                    s->RecalcNameOffsets (ProgramLayoutContext (s), true);
                if (i == kBooklet && gMainView != nullptr)
                    gMainView->SetZoom (-1);
            }
    if (gScoreView != nullptr)
        gScoreView->repaint();
}

void CScorePanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    OnWheel (wheel.deltaX, wheel.deltaY);
}

void CScorePanel::OnWheel (float dx, float dy)
{
    // The move must be rightward and more than twice the vertical one: a dx of 0.3 passes with a
    // dy of 0.1 but not with 0.2. triggerClick posts the click, so it is handled after this event
    // returns.
    if (dx > 0 && dx > 2 * dy && gLayoutBtn != nullptr)
        gLayoutBtn->triggerClick();
}
