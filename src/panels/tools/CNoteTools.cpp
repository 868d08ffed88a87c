/*
 * Keeps the Notes palette in step with the settings of the next note in gToolState. SelectCell
 * changes the settings, UpdateCells publishes the choice as gTool and gToolExtra and switches to
 * the pencil, and UpdateMarkedCells rebuilds the marks and syncs gNoteBox. ApplyToSelection runs
 * the same path to change existing notes, then puts the saved state back. Extra buttons below the
 * cells open the input settings, the articulation menu and step input, which remembers the cursor
 * mode it replaced.
 */
#include "panels/tools/CNoteTools.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "views/linear/CNoteBox.h"
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "controls/ComboFillers.h"
#include "dialogs/CTupletDlg.h"
#include "drawing/SymbolTables.h"
#include "items/CPitchUtil.h"
#include "items/CTuplet.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CDrawMarkPane.h"
#include "panels/tools/CInputPane.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"

namespace
{
constexpr int kStepInputCommand = kCmdEnableStepInput;
// Vertical glyph offsets of the articulation button for codes 16-31.
constexpr int kArticulationGlyphOffsets[16] = { 4, 5, 5, 5, 9, 5, -6, -8, 4, 1, 1, 6, 5, 5, 6, 4 };

// The letters set only the pitch unless the General preference says otherwise: the tip says so.
juce::String StepInputTip (bool on)
{
    return TRANS (on ? "Disable Step Input" : "Enable Step Input") + GetCommandKeyText (kStepInputCommand) + "\n"
           + (gPrefs.m_bStepEnterTypedPitch != 0 ? TRANS ("A letter A to G enters its note")
                                                 : TRANS ("A letter A to G sets the pitch, Return enters the note (\"Enter note directly in Step Input\" in Preferences enters it at once)"));
}

bool IsAccidentalValue (int v) { return v >= CNoteTools::kFirstAccidental && v <= CNoteTools::kLastAccidental; }
} // namespace

void CNoteTools::AddControls()
{
    // The quick box leaves the flag alone, so building one doesn't end step input that is on.
    if (! m_bQuick)
        gFlags[kFlagStepInput] = 0;
    if (! m_bStandalone && ! m_bQuick)
    {
        m_articulationBtn.Create (this, this, 0xE4A0, false);
        m_articulationBtn.m_fontHeight = 24;
        m_articulationBtn.m_glyphOffset = 4;
        m_articulationBtn.setTooltip (TRANS ("Enable Articulation"));
        // A click must not flip the button by itself: buttonClicked decides between menu and
        // toggle, then sets the state from m_bArticulationMode.
        m_articulationBtn.setClickingTogglesState (false);
    }
    MakeSettingsButton (this, this, m_settingsBtn);
    MakeStepButton (this, this, m_stepBtn);
    for (CFontCharBtn* b : { (CFontCharBtn*) &m_articulationBtn, &m_settingsBtn, &m_stepBtn })
        b->setWantsKeyboardFocus (false);
    // The value -1 lies outside the note values 0 to 17, so pressing this cell picks no note.
    SetCellValue (33, -1);
}

void CNoteTools::MakeStepButton (juce::Component* parent, juce::Button::Listener* listener, CFontCharBtn& b)
{
    b.Create (parent, listener, 0x2615, false);
    b.m_fontHeight = 14;
    b.setConnectedEdges (juce::Button::ConnectedOnRight);
    // The button takes its look from the flag, so one made while step input is on starts lit.
    ShowStepState (b, gFlags[kFlagStepInput] != 0);
    b.setWantsKeyboardFocus (false);
}

void CNoteTools::MakeSettingsButton (juce::Component* parent, juce::Button::Listener* listener, CFontCharBtn& b)
{
    b.Create (parent, listener, 0x2609, false);
    b.m_fontHeight = 14;
    b.setTooltip (TRANS ("Show Settings"));
    b.setConnectedEdges (juce::Button::ConnectedOnLeft);
    b.setWantsKeyboardFocus (false);
}

void CNoteTools::ShowStepState (CFontCharBtn& b, bool on)
{
    b.setTooltip (StepInputTip (on));
    b.setToggleState (on, juce::dontSendNotification);
    b.repaint();
}

void CNoteTools::RunInputSettings (CFontCharBtn& beside)
{
    // The pane is local and lives only until RunBeside returns. Nothing is read from it
    // afterwards, because it stores its changes as they are made.
    CInputPane pane;
    pane.RunBeside (&beside, TRANS ("Input Settings"));
}

juce::Rectangle<int> CNoteTools::ResizeBox()
{
    const auto r = CToolBox::ResizeBox();
    // The buttons share the strip below the cell rows, centred in one cell height. In a box 200
    // wide the articulation button starts at 132, step at 156 and settings at 177, which overlaps
    // step by one pixel so the pair looks joined.
    const int top = m_rows * m_cellSize, y = top + (m_cellSize - 22) / 2;
    m_stepBtn.setBounds (getWidth() - 44, y, 22, 22);
    m_settingsBtn.setBounds (getWidth() - 23, y, 22, 22);
    m_articulationBtn.setBounds (getWidth() - 68, y, 22, 22);
    // The condition matches the one in AddControls under which this button is created.
    m_articulationBtn.setVisible (! m_bStandalone && ! m_bQuick);
    m_stepBtn.setVisible (! m_bQuick);
    m_settingsBtn.setVisible (! m_bQuick);
    return r;
}

void CNoteTools::RepaintPageAtMouse()
{
    if (gScoreView != nullptr)
        gScoreView->repaint();
}

// Clears the marks and the cautionary flag but leaves m_accidental alone. SelectCell relies on
// that, since it still compares the old accidental after this call.
void CNoteTools::ClearAccidentals()
{
    gToolState.m_bCautionAcci = 0;
    for (int i = 0; i < m_count; ++i)
        if (IsAccidentalValue (m_values[i]))
            m_on[i] = false;
    // An extra value of 14 stands for a pending accidental. Without it the value falls back to 13
    // for note values above 8 and to 0 for the others. The shared gToolExtra follows only while
    // the Notes palette is the current one.
    if (m_extra == 14)
    {
        m_extra = gToolState.m_noteValue > 8 ? 13 : 0;
        if (gToolSet == kNotesPalette)
            gToolExtra = m_extra;
    }
    repaint();
}

void CNoteTools::SelectCell (int cell)
{
    auto& ts = gToolState;
    const int value = GetValue (cell);
    if (gToolPanel != nullptr)
        gToolPanel->SetActiveBox (kNotesPalette, -1);
    // When value - 22 equals the accidental in force, as 24 does for accidental 2, the press just
    // switches it off and returns; dots, tuplet and note value stay as they were.
    if (ts.m_accidental != 0)
    {
        ClearAccidentals();
        if (ts.m_accidental == value - 22)
        {
            ts.m_accidental = 0;
            m_extra = gToolExtra = ts.m_noteValue > 8 ? 13 : 0;
            repaint();
            RepaintPageAtMouse();
            return;
        }
    }
    // An accidental lasts until the next press: it is dropped here whatever the cell, and the
    // accidental branch below sets a new one.
    ClearAccidentals();
    ts.m_accidental = 0;
    m_extra = 0;
    gToolExtra = 0;
    switch (value)
    {
        case 18:
        case 19:
        case 20:
            // Values 18 to 20 mean one to three dots, so 19 gives 2, and pressing it again gives
            // 0.
            ts.m_dots = ts.m_dots == value - 17 ? 0 : value - 17;
            ts.m_bGrace = 0;
            break;
        case kTupletCell:
            ts.m_dots = 0;
            // A double press asks for the ratio first. If the dialog isn't confirmed, the toggle
            // below still runs on the tuplet state as it stands.
            if (gClickCount == 2)
            {
                const auto r = GetCellBounds (cell);
                const juce::Point<int> at = localPointToGlobal (juce::Point<int> (r.getCentreX(), r.getBottom()));
                if (RunAddTupletDlg (nullptr, &at, nullptr))
                    ts.m_tupletTop = ts.m_tupletBottom = 0; // the toggle below turns the new ratio on
            }
            if (ts.m_tupletTop != 0)
                ts.m_tupletTop = ts.m_tupletBottom = 0;
            else
            {
                ts.m_tupletTop = gTupletInfo.tupletTop;
                ts.m_tupletBottom = gTupletInfo.tupletBot;
            }
            break;
        case kGraceCell: ts.m_bGrace = ts.m_bGrace != 0 ? 0 : 1; break;
        case kSlashCell: ts.m_noteHead = ts.m_noteHead == 3 ? 0 : 3; break;
        case kRhythmicCell: ts.m_noteHead = ts.m_noteHead == 2 ? 0 : 2; break;
        default:
            if (IsAccidentalValue (value))
            {
                if (gTool >= 9 && gTool <= 17)
                    break; // a rest takes no accidental
                // The accidental cells form two runs of five, plain then cautionary. The remainder
                // makes both runs give 1 to 5, so offsets 2 and 7 both give 3, and values above 27
                // set the cautionary flag.
                ts.m_accidental = (value - kFirstAccidental) % 5 + 1;
                ts.m_bCautionAcci = value > 27 ? 1 : 0;
                m_on[cell] = true;
                m_extra = 14;
            }
            else if (value >= 0 && value <= 17)
            {
                // A new note value resets grace, dots and tuplet, so these have to be chosen after
                // it.
                m_selected = value;
                ts.m_bGrace = 0;
                ts.m_dots = ts.m_tupletTop = ts.m_tupletBottom = 0;
                if (value != ts.m_noteValue)
                {
                    if (juce::isPositiveAndBelow (ts.m_noteValue, m_count))
                        m_on[ts.m_noteValue] = false;
                    ts.m_noteValue = value;
                }
                m_extra = value <= 8 ? 0 : 13;
            }
            break;
    }
    // Dots and a tuplet exclude each other. The tuplet case has already cleared the dots, so a
    // count left here means that the dots win.
    if (ts.m_dots != 0)
        ts.m_tupletTop = ts.m_tupletBottom = 0;
    UpdateCells();
    RepaintPageAtMouse();
}

// Marks are rebuilt from nothing, using m_selected for the note value and gToolState for the rest,
// so a mark set by hand elsewhere doesn't outlive this call unless the state backs it.
void CNoteTools::UpdateMarkedCells()
{
    const auto& ts = gToolState;
    for (int i = 0; i < m_count; ++i)
        m_on[i] = false;
    if (juce::isPositiveAndBelow (m_selected, 18))
        m_on[m_selected] = true;
    m_on[18] = ts.m_dots == 1;
    m_on[19] = ts.m_dots == 2;
    m_on[20] = ts.m_dots == 3;
    m_on[kGraceCell] = ts.m_bGrace != 0;
    m_on[kTupletCell] = ts.m_tupletTop != 0;
    m_on[kSlashCell] = ts.m_noteHead == 3;
    m_on[kRhythmicCell] = ts.m_noteHead == 2;
    // The cautionary run lies five cells further on: accidental 2 marks kFirstAccidental + 1, or
    // kFirstAccidental + 6 when cautionary.
    if (ts.m_accidental >= 1 && ts.m_accidental <= 5)
        m_on[kFirstAccidental + ts.m_accidental - 1 + (ts.m_bCautionAcci != 0 ? 5 : 0)] = true;
    repaint();
    if (gNoteBox != nullptr)
        gNoteBox->SyncToolState();
}

// Finds the cell by its value, because gTool receives the cell index. When no cell holds
// m_selected, nothing is published and the marks stay as they are.
void CNoteTools::UpdateCells()
{
    int index = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_values[i] == m_selected)
        {
            index = i;
            break;
        }
    if (index < 0)
        return;
    gTool = index;
    if (gTransport != nullptr && ! m_bStandalone)
        gTransport->SetCursorMode (kPencil, -1);
    UpdateMarkedCells();
    // A pending accidental takes precedence with 14; otherwise cells past 8 give 13, so cell 10
    // gives 13 and cell 4 gives 0.
    m_extra = gToolState.m_accidental != 0 ? 14 : index > 8 ? 13 : 0;
    gToolExtra = m_extra;
}

void CNoteTools::ApplyToSelection (int cell)
{
    // A full copy is taken because SelectCell rewrites the settings of the next note, which a
    // change to existing notes must not disturb.
    const TToolState saved = gToolState;
    // With an accidental still pending, SelectCell could take this press for a second one and
    // switch it off instead of setting it.
    gToolState.m_accidental = 0;
    SelectCell (cell);
    SelectTool (kNotesPalette);
    // The commands run only if the calls above really left the pencil and the Notes palette in
    // force; the state is restored either way.
    if (gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kNotesPalette)
    {
        if (gToolState.m_accidental > 0)
        {
            gDocManager.DoCommand (kCmdChangeAccidental, gToolState.m_accidental);
            ClearAccidentals();
        }
        else if (cell == kSlashCell)
            gDocManager.DoCommand (kCmdSlashHeadsNoStem, -1);
        else if (cell == kRhythmicCell)
            gDocManager.DoCommand (kCmdSlashHeadsWithStem, -1);
    }
    gToolState = saved;
    if (gToolPanel != nullptr)
        gToolPanel->SetActiveBox (gToolSet, -1);
    if (gTransport != nullptr)
        gTransport->SetCursorMode (saved.gCursorMode, -1);
    gToolState = saved; // the cursor mode's change touches the insertion kind
    // The box's own fields aren't covered by restoring gToolState, so they are set from the
    // restored values before the marks are rebuilt.
    m_extra = gToolExtra;
    m_selected = saved.m_noteValue;
    UpdateMarkedCells();
}

void CNoteTools::paint (juce::Graphics& g)
{
    // the box shows the pitch the next key takes, also before the poll saw the cursor move
    if (! m_bStandalone)
        FollowCursorStaff();
    CToolBox::paint (g);
    const int h = getHeight();
    // The pitch field is a sunken frame of 40 by 22, dark at the top and left, light at the bottom
    // and right. In a box 200 wide it starts at 77.
    const int x = m_bStandalone ? m_cellSize + 4 : (getWidth() - 40) / 2 - 3;
    const int y = h - 25;
    g.setColour (CTheme::kDarkGrey);
    g.fillRect (x, y, 40, 2);
    g.fillRect (x, y, 2, 22);
    g.setColour (juce::Colour (0xFFE0E0E0u));
    g.fillRect (x, y + 20, 40, 2);
    g.fillRect (x + 38, y, 2, 22);
    // Without a score or a bar at the cursor the key stays 0, and the pitch is still written.
    int key = 0;
    if (CScore* s = gActiveScore)
    {
        const TScoreCursor& c = s->GetCursor();
        if (c.m_pTrkBar != nullptr)
            c.m_pTrkBar->FindClefAndKey (c.m_slot, c.m_staffRow, nullptr, &key, nullptr);
    }
    g.setColour (CTheme::Colour (15));
    g.setFont (CTheme::UIFont (14.0f, juce::Font::bold));
    g.drawSingleLineText (gPitchUtil.GetPitchText (gToolState.m_stepPitch, key, 0, gPrefs.m_middleC), x + 20, h - 10,
                          juce::Justification::horizontallyCentred);
    if (! m_bStandalone && gToolState.m_tupletTop != 0)
        g.drawSingleLineText (TRANS ("Tuplet") + " " + juce::String (gToolState.m_tupletTop) + ":"
                                  + juce::String (gToolState.m_tupletBottom),
                              10, h - 10);
}

void CNoteTools::buttonClicked (juce::Button* b)
{
    gCurMidiQueue->Reset();
    if (b == &m_settingsBtn)
        RunInputSettings (m_settingsBtn);
    else if (b == &m_stepBtn)
        ToggleStepInput();
    else if (b == &m_articulationBtn)
    {
        // A press held for more than 89 ms opens the menu, and a shorter one toggles the mode. A
        // press time of 0 counts as short. While no articulation is chosen (-1), a short press
        // leaves the mode off.
        const auto held = juce::Time::getMillisecondCounter() - m_articulationBtn.m_pressTime;
        if (m_articulationBtn.m_pressTime != 0 && held > 89)
            ShowArticulationMenu();
        else if (gToolState.m_bArticulationMode != 0 || gToolState.m_articulation == -1)
            gToolState.m_bArticulationMode = 0;
        else
        {
            gToolState.m_bArticulationMode = 1;
            SetArticulationGlyph (gToolState.m_articulation);
        }
        m_articulationBtn.setToggleState (gToolState.m_bArticulationMode != 0, juce::dontSendNotification);
        m_articulationBtn.repaint();
    }
    // The focus goes back to the main view after any of the buttons, so typed keys reach it again.
    if (gMainView != nullptr && gMainView->isShowing())
        gMainView->grabKeyboardFocus();
}

void CNoteTools::SetArticulationGlyph (int code)
{
    // An unknown code keeps the previous glyph, though the offset below is still set.
    if (const TSymbolInfo* info = GetSymbolInfo (code))
        m_articulationBtn.m_glyph = info->glyph;
    // Codes 16 to 31 index the table from 0, so code 20 reads entry 4, which is 9.
    m_articulationBtn.m_glyphOffset = code >= 16 && code <= 31 ? kArticulationGlyphOffsets[code - 16]
                                      : code == 52               ? 4
                                      : code == 36               ? 2
                                                                 : 0;
}

void CNoteTools::ShowArticulationMenu()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    const auto& rows = GetToolTips (kArticulationsPalette);
    juce::OwnedArray<CDrawMarkPane> panes; // deleted when the menu has closed
    // The loop stops at 18 entries or at the end of the table, whichever comes first.
    for (int i = 0; i < 18 && i < (int) rows.size(); ++i)
    {
        auto* pane = panes.add (new CDrawMarkPane (i));
        pane->setTitle (TRANS (rows[(size_t) i].name));
        pane->m_bHover = rows[(size_t) i].code == gToolState.m_articulation;
        // The symbol code serves as the item id, so the menu's result is the articulation itself.
        // Codes must be positive, since 0 or less is read below as no choice.
        menu.addCustomItem (rows[(size_t) i].code, *pane, 32, 32, true);
    }
    const auto corner = m_articulationBtn.getScreenBounds().getBottomLeft();
    const int code = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetScreenArea ({ corner.x, corner.y, 1, 1 }));
    if (code <= 0)
        return;
    // Choosing the articulation already in force turns the mode off but keeps the code, so a short
    // press can bring it back.
    if (code == gToolState.m_articulation && gToolState.m_bArticulationMode != 0)
        gToolState.m_bArticulationMode = 0;
    else
    {
        gToolState.m_bArticulationMode = 1;
        gToolState.m_articulation = code;
        SetArticulationGlyph (code);
    }
}

void CNoteTools::ToggleArticulationMode()
{
    gToolState.m_bArticulationMode = gToolState.m_bArticulationMode != 0 ? 0 : 1;
    m_articulationBtn.setToggleState (gToolState.m_bArticulationMode != 0, juce::dontSendNotification);
    m_articulationBtn.repaint();
}

void CNoteTools::ToggleStepInput()
{
    const bool on = gFlags[kFlagStepInput] == 0;
    gFlags[kFlagStepInput] = on ? 1 : 0;
    gCurMidiQueue->Reset();
    if (on)
    {
        if (gToolPanel != nullptr)
            gToolPanel->startTimer (CToolPanel::kStepPollMs);
        // The mode must be saved before the switch below; afterwards it would read as the pencil,
        // and there would be nothing to return to.
        m_modeBeforeStep = gCursorMode;
        if (gTransport != nullptr)
            gTransport->SetCursorMode (kPencil, -1);
    }
    else if (m_modeBeforeStep >= 0 && m_modeBeforeStep != kPencil && gCursorMode == kPencil)
    {
        // the pencil was step input's; a tool chosen meanwhile stays
        if (gTransport != nullptr)
            gTransport->SetCursorMode (m_modeBeforeStep, -1);
        else
            gCursorMode = m_modeBeforeStep;
    }
    // Forgetting the mode keeps a later switch-off from returning to an outdated one.
    if (! on)
        m_modeBeforeStep = -1;
    ShowStepState (m_stepBtn, on);
    // The note box has a step button of its own, which has to show the same state.
    if (gNoteBox != nullptr)
        ShowStepState (gNoteBox->GetStepButton(), on);
}
