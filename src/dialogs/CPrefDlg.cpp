/*
 * Edits the global preferences in place, so that changes such as the theme show while the dialog
 * is open. CreateControls takes a copy of gPrefs before building four tab pages, and the handlers
 * then write to gPrefs as the user works. Cancel and Escape put the copy back; Done refreshes the
 * windows and is the one path that writes the preferences file. The check boxes are driven by
 * tables whose row order must match the box arrays, because both creation and clicks go by index.
 */
#include "dialogs/CPrefDlg.h"
#include "app/CommandIds.h"
#include "app/PrefsFile.h"
#include "app/AppGlobals.h"
#include "audio/CDevices.h"
#include "controls/CTabbedComponent.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "controls/ControlDrawing.h"
#include "dialogs/CColorPicker.h"
#include "drawing/CArtist.h"
#include "panels/CToolPanel.h"
#include "platform/CModalSeam.h"
#include "platform/FolderChooser.h"
#include "views/CMIDIkeyboard.h"
#include "views/CMainView.h"
#include "views/CMainWindow.h"
#include "views/CTransport.h"

// The page to open with next time, set by both Done and Cancel. It is kept outside gPrefs, so
// restoring the preferences on Cancel does not undo it.
int gLastPrefTab = 0;

namespace
{
using Flag = uint8_t TPreferences::*;

// One row serves a check box in both directions: addCheck reads the flag through the member
// pointer to set the box, and setFrom writes through the same pointer on a click. Adding a flag
// therefore takes a row here and a larger count in the class, with no new handler code.
struct TCheck
{
    const char* text;
    Flag field;
    int width; // 0: fitted from 270
};

// The General page's two columns, left column first.
const TCheck kGeneralChecks[CPrefDlg::kGeneralChecks] = {
    { "Drag notes chromatically", &TPreferences::m_bDragChromatic, 0 },
    { "Skip tied notes in lyrics", &TPreferences::m_bSkipTiedNotes, 0 },
    { "Add double bar for key changes", &TPreferences::m_bDoubleBar, 0 },
    { "Advance cursor when entering notes", &TPreferences::m_bAdvanceCursor, 0 },
    { "Advance cursor after paste", &TPreferences::m_bAdvanceAfterPaste, 0 },
    { "Don't draw rehearsal mark enclosures", &TPreferences::m_bNoRehearsalBox, 0 },
    { "Show all controller and key switch names", &TPreferences::m_bShowAllPopupNames, 0 },
    { "Save palette positions with score", &TPreferences::m_bPalettesWithScore, 0 },
    { "Draw slurs while inserting", &TPreferences::m_bManualSlurs, 0 },
    { "Leave inserted symbol selected", &TPreferences::m_bLeaveHilighted, 0 },
    { "Show Undo/Redo buttons", &TPreferences::m_bShowUndoBtns, 0 },
    { "Show large symbol palettes", &TPreferences::m_bLargeTools, 0 },
    { "Use full screen during playback", &TPreferences::m_bPlayInFullScreen, 0 },
    { "Open graphic data with linear view", &TPreferences::m_bLinearHasData, 0 },
    { "Fit imported files entirely in view", &TPreferences::m_bFitImportedScores, 0 },
    { "Enter note directly in Step Input", &TPreferences::m_bStepEnterTypedPitch, 270 },
    { "Place plugin windows on top", &TPreferences::m_bPluginsOnTop, 270 },
    { "Show guitar frames on new scores", &TPreferences::m_bShowGuitarFrames, 350 },
};

// Row 2, the sync box, is also addressed by its index in CreateControls, where it gets a colon and
// the device button beside it. A row inserted above it would move both to the wrong box.
const TCheck kPlaybackChecks[CPrefDlg::kPlaybackChecks] = {
    { "Play notes while inserting", &TPreferences::m_bDragNote, 0 },
    { "Play entire chord while dragging notes", &TPreferences::m_bDragChord, 0 },
    { "Send sync on", &TPreferences::m_bSendSync, 0 },
    { "Send Local off at startup", &TPreferences::m_bLocalOff, 270 },
    { "Send Local on at exit", &TPreferences::m_bLocalOn, 270 },
};

// Rows 0 and 4 are addressed by index in CreateControls: the split pitch field stands right of row
// 0, and the two percentage fields take their left edge from row 4. Keep their places when adding
// rows.
const TCheck kRecordChecks[CPrefDlg::kRecordChecks] = {
    { "Split point is", &TPreferences::m_bSplitEnabled, 0 },
    { "Auto transcribe", &TPreferences::m_bAutoTranscribe, 270 },
    { "One voice per staff", &TPreferences::m_bOneVoice, 270 },
    { "Tuplets", &TPreferences::m_bRecTuplets, 270 },
    { "Add stacatto on notes shorter than", &TPreferences::m_bRecStaccato, 0 },
    { "Add tenuto on notes longer than", &TPreferences::m_bRecTenuto, 0 },
};

// The index is the value stored in m_noteNameType.
const char* const kNoteTypes[] = { "Standard", "B=H", "Solfege" };

// The index is the position in m_recordFilter and in kEventControllers below, so the three must
// keep the same order. Row 6 reads "Mod Wheel (1)", with its controller number added.
const char* const kEventKinds[kNumRecordFilters] = {
    "Notes", "Program Changes", "Pitch Bends", "Channel Pressure", "After Touch", "Old DX 7 After Touch",
    "Mod Wheel", "Breath Controller", "Foot Controller", "Portamento Time", "Volume", "Pan", "Sustain Pedal",
    "Portamento Pedal",
};
// The controller number shown after a kind's name; 0 for none.
const int kEventControllers[kNumRecordFilters] = { 0, 0, 0, 0, 0, 0, 1, 2, 4, 5, 7, 10, 64, 65 };

juce::String NoteTypeName (int type)
{
    // A stored value outside 0 to 2 gives an empty text instead of reading past the table.
    return type >= 0 && type < 3 ? TRANS (kNoteTypes[type]) : juce::String();
}

void RepaintMainWindow()
{
    if (gMainWindow != nullptr)
        gMainWindow->repaint();
}
} // namespace

void CPrefDlg::CTabPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::silver.withAlpha (0.1f));
}

// Draws the eight voice swatches in two rows of four and notes where each one landed for SwatchAt.
// Voice 6 is i = 5, so it goes in column 1 of the second row, at (70, 100).
void CPrefDlg::CColorPane::paint (juce::Graphics& g)
{
    for (int i = 0; i < 8; ++i)
    {
        const int x = 70 * (i % 4), y = i < 4 ? 0 : 100;
        g.setColour (juce::Colours::white);
        const juce::String text = TRANS ("Voice") + " " + juce::String (i + 1);
        const juce::Font font = g.getCurrentFont();
        // Centres the name under the swatch: half of its 60 pixels is 30, less half the text
        // width.
        g.drawSingleLineText (text, x + 30 - font.getStringWidth (text) / 2, y + 76);
        DrawButtonBackground (g, x, y, 60, 60, true, false, false, false, true, false, false, false);
        // The index comes from stored preferences, so it is clamped before it selects a palette
        // entry.
        g.setColour (gPalette[ClampColourIndex (gPrefs.m_voiceColors[i])]);
        g.fillRect (x + 4, y + 4, 52, 52);
        m_swatches[(size_t) i] = { x, y, 60, 60 };
    }
}

// Finds the swatch under a point, or -1 in the gaps. Until the first paint the rectangles are
// empty and nothing can be hit.
int CPrefDlg::CColorPane::SwatchAt (juce::Point<int> p) const
{
    for (int i = 0; i < 8; ++i)
        if (! m_swatches[(size_t) i].isEmpty() && m_swatches[(size_t) i].contains (p))
            return i;
    return -1;
}

void CPrefDlg::CColorPane::mouseUp (const juce::MouseEvent& e)
{
    const int i = SwatchAt (e.getPosition());
    if (i < 0)
        return;
    const auto& r = m_swatches[(size_t) i];
    CColorPicker picker (gPrefs.m_voiceColors[i], false);
    picker.setSize (340, 220);
    // The picker points at a spot 10 pixels below the middle of the swatch. RunAt wants screen
    // coordinates, hence the conversion.
    const int result = picker.RunAt (TRANS ("Set Color"), localPointToGlobal (juce::Point<int> (r.getCentreX(), r.getBottom() + 10)));
    if (result > 0)
    {
        // A positive result is the colour index plus one, which leaves 0 and negative results free
        // to mean no choice: 13 stores colour 12.
        gPrefs.m_voiceColors[i] = (uint8_t) (result - 1);
        repaint();
    }
}

CPrefDlg::CPrefDlg() : CDialog ({}) {}

CPrefDlg::~CPrefDlg()
{
    // Matches the addListener in CreateColorsTab. Removing a listener that was never added does
    // nothing, so a dialog whose controls were not built can be destroyed too.
    m_opacity.removeListener (this);
    // the pages are ours: the tabs must not delete them
    if (m_tabs != nullptr)
        m_tabs->clearTabs();
}

int CPrefDlg::CurrentTab() const
{
    // Before the tabs exist the remembered page stands in for the current one.
    return m_tabs != nullptr ? m_tabs->getCurrentTabIndex() : gLastPrefTab;
}

void CPrefDlg::CreateControls()
{
    SetDialogSize (720, 400);
    CDialog::CreateControls();
    // Taken before any control is built, because building can already change gPrefs: the sync
    // device name is refreshed below. Cancel must be able to bring back the state from before
    // that.
    m_savedPrefs = gPrefs;
    const juce::Font font = CTheme::UIFont (15.0f);

    // Page index, tab index and position in these two arrays are the same number; CreateColorsTab
    // relies on page 3 being Colors.
    static const int kPageHeights[4] = { 360, 130, 320, 340 };
    static const char* const kPageNames[4] = { "General", "Playback", "Record", "Colors" };
    m_tabs = std::make_unique<CTabbedComponent> (0, 1);
    m_tabs->setColour (juce::TabbedComponent::backgroundColourId, juce::Colours::transparentWhite);
    m_tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colours::silver.withAlpha (0.5f));
    for (int i = 0; i < 4; ++i)
    {
        m_pages[i].setSize (600, kPageHeights[i]);
        m_tabs->AddPage (TRANS (kPageNames[i]), juce::Colours::grey, &m_pages[i]);
    }
    AddChildAt (m_tabs.get(), 16, 10, 600, 430);
    for (int i = 0; i < 4; ++i)
        m_tabs->setTabBackgroundColour (i, juce::Colours::transparentWhite);

    // Builds one check box from its table row and shows the current flag. The state is set without
    // notification, so filling the page does not look like a click. The measuring font is passed
    // only for rows without a fixed width.
    const auto addCheck = [&] (CPane& page, CCheckBox& box, const TCheck& c, int x, int y) {
        const juce::String text = TRANS (c.text);
        page.AddButton (&box, this, { x, y, c.width > 0 ? c.width : 270, 16 }, false, text, c.width > 0 ? nullptr : &font);
        box.setToggleState (gPrefs.*c.field != 0, juce::dontSendNotification);
    };

    // General
    CPane& general = m_pages[0];
    general.AddLabel (&m_musicFolderLabel, { 16, 16, 200, 19 }, true, TRANS ("Default document folder"), 1);
    general.AddEditBox (&m_musicFolder, this, { 16, 36, 500, 19 }, true);
    m_musicFolder.setText (gPrefs.m_musicFolder, juce::dontSendNotification);
    general.AddButton (&m_musicBrowse, this, { 524, 34, 60, 25 }, true, TRANS ("Browse"));
    general.AddLabel (&m_middleCLabel, { 16, 76, 50, 19 }, true, TRANS ("Middle C is") + ":", 1, &font);
    static const char* const kOctaves[3] = { "C3", "C4", "C5" };
    // The index is the stored m_middleC: 0 names middle C as C3, 1 as C4, 2 as C5.
    for (int i = 0; i < 3; ++i)
    {
        general.AddButton (&m_middleC[i], this, { m_middleCLabel.getRight() + 8 + 50 * i, 78, 50, 16 }, false, kOctaves[i]);
        m_middleC[i].setToggleState (gPrefs.m_middleC == i, juce::dontSendNotification);
    }
    general.AddLabel (&m_noteTypeLabel, { 270, 76, 100, 19 }, true, TRANS ("Note Type") + ":", 1, &font);
    general.AddButton (&m_noteType, this, { m_noteTypeLabel.getRight() + 4, 76, 100, 20 }, false, NoteTypeName (gPrefs.m_noteNameType));
    // Two interface languages get 50 more pixels for the left column before the right one starts.
    const int rightX = gUILanguage == 1 || gUILanguage == 8 ? 400 : 350;
    for (int i = 0; i < kGeneralChecks; ++i)
        addCheck (general, m_generalChecks[i], ::kGeneralChecks[i], i < 9 ? 16 : rightX, 106 + 20 * (i % 9));
    // Kept out of the table because the minutes field is placed against its right edge;
    // buttonClicked handles it separately for the same reason.
    addCheck (general, m_autoSave, { "Auto save score every", &TPreferences::m_bAutoSaveScores, 0 }, 16, 296);
    general.AddNumeric (&m_autoSaveMinutes, this, { m_autoSave.getRight() + 2, 296, 30, 19 }, true, false);
    m_autoSaveMinutes.SetRangeAndValue (gPrefs.m_autoSaveMinutes, 1, 60);
    general.AddLabel (&m_minutesLabel, { m_autoSaveMinutes.getRight() + 4, 296, 100, 19 }, true, TRANS ("minute(s)"), 1);
    general.AddEditBox (&m_autoSaveFolder, this, { 16, 326, 500, 19 }, true);
    m_autoSaveFolder.setText (gPrefs.m_autoSaveFolder, juce::dontSendNotification);
    general.AddButton (&m_autoSaveBrowse, this, { 524, 324, 60, 25 }, true, TRANS ("Browse"));

    // Playback
    CPane& playback = m_pages[1];
    for (int i = 0; i < kPlaybackChecks; ++i)
        addCheck (playback, m_playbackChecks[i], ::kPlaybackChecks[i], 16, 16 + 20 * i);
    // The colon makes the text longer than the one the box was built for, so the width is measured
    // again, with 20 pixels added for the box. This must come before the device button, which is
    // placed from the box's right edge.
    m_playbackChecks[2].setButtonText (TRANS ("Send sync on") + ":");
    m_playbackChecks[2].setSize (font.getStringWidth (m_playbackChecks[2].getButtonText()) + 20, 16);
    juce::String sync = TRANS ("None");
    // -1 means no sync device. Otherwise the stored name is renewed from the index, so the button
    // and gPrefs show the name the device list gives now.
    if (gPrefs.m_syncDeviceIndex != -1)
    {
        sync = gDevices.GetDeviceName (gPrefs.m_syncDeviceIndex, false);
        gPrefs.m_syncDevice = sync;
    }
    playback.AddButton (&m_syncDevice, this, { m_playbackChecks[2].getRight() + 4, 56, 270, 20 }, false, sync);

    // Record
    CPane& record = m_pages[2];
    const int recordY[kRecordChecks] = { 16, 36, 56, 76, 96, 116 };
    // The first two checks stand at the margin; the others are indented by 20 pixels below "Auto
    // transcribe".
    for (int i = 0; i < kRecordChecks; ++i)
        addCheck (record, m_recordChecks[i], ::kRecordChecks[i], i < 2 ? 16 : 36, recordY[i]);
    record.AddNumeric (&m_splitPitch, this, { m_recordChecks[0].getRight() + 2, 16, 40, 19 }, true, false);
    m_splitPitch.SetPitchMode (true);
    // The limits are the full range of MIDI note numbers.
    m_splitPitch.SetRangeAndValue (gPrefs.m_splitPitch, 0, 127);
    // Both percentage fields start at the right edge of the staccato check, so they line up
    // whatever the width of the tenuto text.
    const int percentX = m_recordChecks[4].getRight() + 2;
    record.AddNumeric (&m_staccatoValue, this, { percentX, 96, 30, 19 }, true, false);
    m_staccatoValue.SetRangeAndValue (gPrefs.m_recStaccatoValue, 1, 100);
    record.AddLabel (&m_staccatoPercent, { m_staccatoValue.getRight() + 4, 96, 50, 19 }, true, "%", 1);
    record.AddNumeric (&m_tenutoValue, this, { percentX, 116, 30, 19 }, true, false);
    m_tenutoValue.SetRangeAndValue (gPrefs.m_recTenutoValue, 1, 100);
    record.AddLabel (&m_tenutoPercent, { m_tenutoValue.getRight() + 4, 116, 50, 19 }, true, "%", 1);
    record.AddLabel (&m_recordLabel, { 16, 146, 80, 19 }, true, TRANS ("Record"), 1, &font);
    static const char* const kFilterTexts[3] = { "All", "Only", "All Except" };
    int x = m_recordLabel.getRight() + 20;
    for (int i = 0; i < 3; ++i)
    {
        record.AddButton (&m_filterRadios[i], this, { x, 148, 270, 16 }, false, TRANS (kFilterTexts[i]), &font);
        m_filterRadios[i].setToggleState (gPrefs.m_filterType == i, juce::dontSendNotification);
        // Each radio button starts 10 pixels after the previous one ends, so the row adapts to the
        // length of the translated texts.
        x = m_filterRadios[i].getRight() + 10;
    }
    for (int k = 0; k < kNumRecordFilters; ++k)
    {
        juce::String text = TRANS (kEventKinds[k]);
        // A 0 in the controller table means the kind is not a controller and gets no number.
        if (kEventControllers[k] > 0)
            text << " (" << kEventControllers[k] << ")";
        // Two columns of seven: kind 9 goes in the right column, row 2, at (236, 206).
        record.AddButton (&m_eventKinds[k], this, { k < 7 ? 36 : 236, 166 + 20 * (k % 7), 190, 16 }, false, text);
        m_eventKinds[k].setToggleState (gPrefs.m_recordFilter[k] != 0, juce::dontSendNotification);
    }

    CreateColorsTab();

    // JUCE ignores a request for the tab that is already current, and adding the first page may
    // have made it so. Deselecting first makes the next call a real change, so the wanted page is
    // brought up even when it is page 0.
    m_tabs->setCurrentTabIndex (-1, true);
    m_tabs->setCurrentTabIndex (juce::jlimit (0, 3, gLastPrefTab), true);
}

// Fills the fourth page. CreateControls calls it after the tabs are made and before a page is
// selected.
void CPrefDlg::CreateColorsTab()
{
    const juce::Font font = CTheme::UIFont (15.0f);
    CPane& colors = m_pages[3];
    colors.AddGroupBox (&m_themeBox, { 10, 16, 290, 90 }, true, TRANS ("Theme"));
    static const char* const kThemes[2] = { "Dark Grey", "Slate Grey" };
    for (int j = 0; j < 2; ++j)
    {
        colors.AddButton (&m_themeRadios[j], this, { 20, 36 + 20 * j, 270, 16 }, false, TRANS (kThemes[j]), &font);
        m_themeRadios[j].setToggleState (gPrefs.m_themeIndex == j, juce::dontSendNotification);
    }
    colors.AddLabel (&m_opacityLabel, { 130, 30, 130, 20 }, true, TRANS ("Dialog Opacity"), 0);
    colors.AddChildAt (&m_opacity, 130, 46, 130, 20);
    m_opacity.setSliderStyle (juce::Slider::LinearHorizontal);
    m_opacity.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    m_opacity.setRange (0.1, 1.0, 0.1);
    // Set without notification and before the listener is added, so opening the dialog does not
    // trigger an opacity change.
    m_opacity.setValue (gPrefs.m_dialogOpacity, juce::dontSendNotification);
    m_opacity.addListener (this);
    colors.AddButton (&m_showBorder, this, { 20, 82, 120, 16 }, false, TRANS ("Show side borders"), &font);
    m_showBorder.setToggleState (gPrefs.m_bShowBorder != 0, juce::dontSendNotification);
    colors.AddGroupBox (&m_voiceBox, { 10, 112, 290, 220 }, true, TRANS ("Voice Colors"));
    colors.AddChildAt (&m_colorPane, 20, 142, 320, 300);
}

// Undoes the session. The whole structure is restored at once, so a new preference is covered
// without extra code here; only what was applied elsewhere, such as the theme, has to be applied
// again from the restored values.
void CPrefDlg::Cancel()
{
    gLastPrefTab = CurrentTab();
    gPrefs = m_savedPrefs;
    ApplyTheme (gPrefs);
    RepaintMainWindow();
    EndDialog (0);
}

bool CPrefDlg::keyPressed (const juce::KeyPress& key)
{
    // Escape undoes the live edits as Cancel does: leaving them would keep changes the user
    // backed out of
    if (key == juce::KeyPress::escapeKey)
    {
        Cancel();
        return true;
    }
    return CDialog::keyPressed (key);
}

void CPrefDlg::buttonClicked (juce::Button* button)
{
    // Read for whichever button was clicked, but meaningful only for the check boxes handled
    // further down.
    const bool on = button->getToggleState();
    // The values are already in gPrefs, so Done only makes the rest of the program follow them.
    // Each window is tested because it may not exist, and calling resized makes it lay itself out
    // again with the new settings.
    if (button == &m_doneBtn)
    {
        if (gMainView != nullptr)
            gMainView->resized();
        if (gToolPanel != nullptr)
            gToolPanel->resized();
        if (gTransport != nullptr)
            gTransport->resized();
        RepaintMainWindow();
        if (gKeyboardWindow != nullptr)
            gKeyboardWindow->SetMiddleCOctave (gPrefs.m_middleC);
        gLastPrefTab = CurrentTab();
        WritePrefsFile();
        EndDialog (1);
        return;
    }
    if (button == &m_cancelBtn)
    {
        Cancel();
        return;
    }
    if (button == &m_musicBrowse || button == &m_autoSaveBrowse)
    {
        const bool music = button == &m_musicBrowse;
        // A reference to the chosen path, so one branch serves both Browse buttons and the
        // assignment below lands in the right preference.
        juce::String& path = music ? gPrefs.m_musicFolder : gPrefs.m_autoSaveFolder;
        const juce::File start = path.isNotEmpty() ? juce::File (path)
                                                   : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        const juce::File chosen = ChooseFolder (TRANS (music ? "Choose Folder" : "Choose Auto Save Folder"), start);
        // An empty File means no folder was chosen, and the old path stays.
        if (chosen != juce::File())
        {
            path = chosen.getFullPathName();
            (music ? m_musicFolder : m_autoSaveFolder).setText (path, juce::dontSendNotification);
        }
        return;
    }
    if (button == &m_noteType)
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // Menu ids start at 1 because JUCE returns 0 when a menu is dismissed. Type 2 has id 3,
        // and one is taken off again on storing.
        for (int i = 0; i < 3; ++i)
            menu.addItem (i + 1, TRANS (kNoteTypes[i]), true, gPrefs.m_noteNameType == i);
        const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (button));
        if (chosen >= 1 && chosen <= 3)
        {
            gPrefs.m_noteNameType = chosen - 1;
            m_noteType.setButtonText (NoteTypeName (chosen - 1));
        }
        return;
    }
    if (button == &m_syncDevice)
    {
        // ChooseDevice works on a local copy of the index, so gPrefs stays untouched when it
        // returns false.
        int id = gPrefs.m_syncDeviceIndex;
        if (! gDevices.ChooseDevice (button, &id, 0, true))
            return;
        // In this menu the id stands for "None": the index becomes -1 and the name is emptied,
        // matching the test made when the page is built.
        if (id == kCmdAllVoices)
        {
            gPrefs.m_syncDeviceIndex = -1;
            gPrefs.m_syncDevice = {};
            m_syncDevice.setButtonText (TRANS ("None"));
        }
        else
        {
            gPrefs.m_syncDeviceIndex = id;
            gPrefs.m_syncDevice = gDevices.GetDeviceName (id, false);
            m_syncDevice.setButtonText (gPrefs.m_syncDevice);
        }
        return;
    }
    // Looks the button up in one group of boxes and stores its flag through the row with the same
    // index. True tells the caller that the click is dealt with.
    const auto setFrom = [&] (CCheckBox* boxes, const TCheck* table, int n) {
        for (int i = 0; i < n; ++i)
            if (button == &boxes[i])
            {
                gPrefs.*table[i].field = on ? 1 : 0;
                return true;
            }
        return false;
    };
    // The || stops at the first table that knows the button, so at most one flag changes per
    // click.
    if (setFrom (m_generalChecks, ::kGeneralChecks, kGeneralChecks) || setFrom (m_playbackChecks, ::kPlaybackChecks, kPlaybackChecks)
        || setFrom (m_recordChecks, ::kRecordChecks, kRecordChecks))
        return;
    if (button == &m_autoSave)
    {
        gPrefs.m_bAutoSaveScores = on ? 1 : 0;
        return;
    }

    // From here on the tests don't return: a click on a radio button runs through the remaining
    // ones and ends in the filter update below.
    for (int i = 0; i < 3; ++i)
        if (button == &m_middleC[i])
        {
            gPrefs.m_middleC = i;
            // The group is kept exclusive by hand: the clicked button is switched on and the
            // others off, without notification so that no further clicks arise.
            for (int j = 0; j < 3; ++j)
                m_middleC[j].setToggleState (j == i, juce::dontSendNotification);
        }
    for (int j = 0; j < 2; ++j)
        if (button == &m_themeRadios[j])
        {
            gPrefs.m_themeIndex = j;
            for (int k = 0; k < 2; ++k)
                m_themeRadios[k].setToggleState (k == j, juce::dontSendNotification);
            // Applied at once as a preview; Cancel applies the saved theme again.
            ApplyTheme (gPrefs);
            RepaintMainWindow();
            repaint();
        }
    if (button == &m_showBorder)
        gPrefs.m_bShowBorder = on ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (button == &m_filterRadios[i])
            gPrefs.m_filterType = i;
    // Redrawn from the preference rather than from the click, so one radio button stays on even if
    // the user clicks the one already chosen.
    for (int i = 0; i < 3; ++i)
        m_filterRadios[i].setToggleState (gPrefs.m_filterType == i, juce::dontSendNotification);
    // All kinds are copied instead of finding the clicked one. The boxes were loaded from the same
    // array, so those not clicked write back what they already stood for, as 0 or 1.
    for (int k = 0; k < kNumRecordFilters; ++k)
        gPrefs.m_recordFilter[k] = m_eventKinds[k].getToggleState() ? 1 : 0;
}

// Takes typed values into gPrefs as soon as a field reports a change. The texts set by the Browse
// buttons are sent without notification and do not come through here, which is why that branch
// stores the path itself. Folder names lose blanks at both ends.
void CPrefDlg::labelTextChanged (juce::Label* label)
{
    // a typed folder counts as a chosen one
    if (label == &m_musicFolder)
        gPrefs.m_musicFolder = m_musicFolder.getText().trim();
    else if (label == &m_autoSaveFolder)
        gPrefs.m_autoSaveFolder = m_autoSaveFolder.getText().trim();
    else if (label == &m_autoSaveMinutes)
        gPrefs.m_autoSaveMinutes = m_autoSaveMinutes.GetValue();
    else if (label == &m_splitPitch)
        gPrefs.m_splitPitch = m_splitPitch.Clamp (m_splitPitch.GetValue());
    else if (label == &m_staccatoValue)
        gPrefs.m_recStaccatoValue = m_staccatoValue.GetValue();
    else if (label == &m_tenutoValue)
        gPrefs.m_recTenutoValue = m_tenutoValue.GetValue();
}

void CPrefDlg::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &m_opacity)
        return;
    // The new opacity goes to the theme while the slider moves, and the two repaints make it
    // visible at once.
    CTheme::SetDialogOpacity ((float) m_opacity.getValue());
    repaint();
    RepaintMainWindow();
}

// Controls must be created before the run, since that also takes the copy Cancel restores. The
// result is not needed: by the time RunModal returns, the handlers have either saved the changes
// or undone them.
void RunPrefDlg()
{
    CPrefDlg dlg;
    dlg.CreateControls();
    dlg.RunModal (TRANS ("Preferences"));
}
