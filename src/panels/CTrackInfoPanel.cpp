// The track inspector: construction, refresh, the name box and the Playback page, and the
// frame of its listener operations. The other pages' handlers are in CTrackInfoPanelPages.cpp.
#include "panels/CTrackInfoPanel.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "controls/CColorListenerList.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "dialogs/CFontDlg.h"
#include "panels/CInfoPanel.h"
#include "panels/CTrackInfoTask.h"
#include "libraries/TabTunings.h"
#include "platform/CModalSeam.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TScoreFontSet.h"
#include "audio/TrackPresets.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"

// Set at the start of the constructor, before the pages exist, so code that reaches controls
// through it during that time must expect missing ones.
CTrackInfoPanel* gTrackInfoPanel = nullptr;

namespace
{
const juce::Colour kTabColour = juce::Colours::grey;
const juce::Colour kTabBackground = juce::Colours::steelblue.withAlpha (0.5f);

// The font type is limited to the three sets, so a value out of range still picks a valid one: 5
// gives set 2 and -1 gives set 0.
TScoreFontSet& FontSetOf (CScore& s) { return s.m_fontSets[juce::jlimit (0, 2, (int) s.m_fontType)]; }

// The main score is marked changed by the inspector's direct writes (closing offers to save).
void MarkMainModified()
{
    if (CScore* main = gMainScore)
    {
        main->m_bModified = true;
        main->m_bAutoSaveDirty = true;
    }
}
} // namespace

// The companion is the track directly after the given one in the same score, and only if that is a
// tablature track. The result is null for a null track, a track without a score, a tablature track
// itself and the last track.
CTrack* TablatureCompanion (CTrack* track)
{
    if (track == nullptr || track->m_pScore == nullptr || track->m_trackType == CTrack::kTablature)
        return nullptr;
    CScore* s = track->m_pScore;
    const int next = track->m_number + 1;
    if (next >= s->GetNumTracks())
        return nullptr;
    CTrack* t = s->GetTrack (next);
    return t->m_trackType == CTrack::kTablature ? t : nullptr;
}

void CTrackInfoPanel::SetPageBox (CTPGroupBox& box, int kind, int width, int height)
{
    box.m_boxKind = kind;
    box.m_titleBarHeight = 0;
    box.setSize (width, height);
}

// The name box has to be built before the tabs, because their position comes from its bottom edge:
// 8 + 184 + 4 puts them at y 196. The pages are built before they are added as tabs.
CTrackInfoPanel::CTrackInfoPanel()
{
    setName ("Track");
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    gTrackInfoPanel = this;
    m_curDrumPart = 0;
    BuildNameBox();
    BuildPlaybackPage();
    BuildSettingsPage();
    BuildShowPage();
    BuildDrumPage();
    BuildTuningPage();

    m_tabs = std::make_unique<CTabbedComponent> (0, 0);
    addAndMakeVisible (m_tabs.get());
    m_tabs->setBounds (8, m_nameBox.getBottom() + 4, 284, 410);
    m_tabs->setComponentID ("In Panel");
    m_tabs->AddPage (TRANS ("Playback"), kTabColour, &m_playbackPage);
    m_tabs->AddPage (TRANS ("Settings"), kTabColour, &m_settingsPage);
    m_tabs->AddPage (TRANS ("Show"), kTabColour, &m_showPage);
    m_tabs->AddPage (TRANS ("Drum Map"), kTabColour, &m_drumPage);
    m_tabs->AddPage (TRANS ("Tuning"), kTabColour, &m_tuningPage);
    for (int i = 0; i < 5; ++i)
        m_tabs->setTabBackgroundColour (i, kTabBackground);
}

// Takes apart what still refers to members of the panel. JUCE wants no component to keep a look
// and feel that is being destroyed, the listener list holds pointers to two members, and the tab
// component goes while the pages it shows still exist.
CTrackInfoPanel::~CTrackInfoPanel()
{
    m_voicePort.setLookAndFeel (nullptr);
    m_drumStaffView.setLookAndFeel (nullptr);
    CColorListenerList::Get().RemoveColorListener (&m_drumStaff);
    CColorListenerList::Get().RemoveColorListener (&m_drumPanel);
    m_tabs.reset();
    setLookAndFeel (nullptr);
    if (gTrackInfoPanel == this)
        gTrackInfoPanel = nullptr;
}

void CTrackInfoPanel::BuildNameBox()
{
    m_nameBox.m_boxKind = 0;
    m_nameBox.m_title = "Name";
    m_nameBox.m_titleBarHeight = 22;
    AddChildInRect (&m_nameBox, { 8, 8, 284, 184 });
    m_nameBox.AddEditBox (&m_nameEdit, this, { 126, 30, 150, 20 }, false);
    m_nameBox.AddEditBox (&m_abbrEdit, this, { 126, 54, 150, 20 }, false);
    m_nameBox.AddEditBox (&m_groupEdit, this, { 126, 78, 150, 20 }, false);
    m_nameEdit.setName ("name");
    m_abbrEdit.setName ("abbreviation");
    m_groupEdit.setName ("group");
    // The order has to match CTPGroupBox::Caption: 0 name, 1 abbreviation, 2 group. The box does
    // not own the fields.
    m_nameBox.m_fields[0] = &m_nameEdit;
    m_nameBox.m_fields[1] = &m_abbrEdit;
    m_nameBox.m_fields[2] = &m_groupEdit;
    m_nameBox.AddGroupBox (&m_displayGroup, { 8, 110, 268, 70 }, false, TRANS ("Display"));
    m_nameBox.AddButton (&m_showNameBox, this, { 16, 130, 150, 16 }, false, TRANS ("Show name"));
    m_nameBox.AddButton (&m_showAbbrBox, this, { 16, 152, 150, 16 }, false, TRANS ("Show abbreviation"));
    m_nameBox.AddButton (&m_nameFontBtn, this, { 196, 129, 70, 20 }, false, TRANS ("Font") + "...");
    m_nameBox.AddLabel (&m_colorLabel, { 138, 156, 100, 19 }, false, TRANS ("Color") + ":", 2);
    m_colorSwatch.m_pTarget = this;
    m_colorSwatch.m_colour = 0;
    m_nameBox.AddChildInRect (&m_colorSwatch, { 242, 152, 24, 24 });
}

void CTrackInfoPanel::BuildPlaybackPage()
{
    SetPageBox (m_playbackPage, 1, 284, 270);
    m_pluginBtn.Create (&m_playbackPage, this, 9737, false);
    m_pluginBtn.m_colourOff = juce::Colours::white;
    m_pluginBtn.m_colourOn = juce::Colours::white;
    m_pluginBtn.setBounds (16, 36, 22, 22);
    m_playbackPage.AddButton (&m_deviceBtn, this, { 46, 34, 220, 28 }, false, {});
    const juce::Font font = CTheme::UIFont (15.0f);
    // The width is measured from the translated caption, so the voice count field placed after the
    // box moves along with the language.
    const int w = font.getStringWidth (TRANS ("Show Voices")) + 20;
    m_playbackPage.AddButton (&m_showVoicesBox, this, { 16, 70, w, 16 }, false, TRANS ("Show Voices"));
    m_showVoicesBox.setToggleState (true, juce::dontSendNotification);
    m_playbackPage.AddNumeric (&m_numVoicesNum, this, { m_showVoicesBox.getRight() + 4, 70, 32, 19 }, false, false);
    m_numVoicesNum.SetRangeAndValue (1, 1, 8);
    // Starts with one row, matching the initial voice count of 1; LayoutPlaybackPage sets the
    // height for other counts.
    m_voicePanel.setSize (m_voicePanelWidth, CVoicePanel::kRowHeight * 1 + CVoicePanel::kHeaderHeight);
    m_voicePort.setViewedComponent (&m_voicePanel, false);
    m_voicePort.setScrollBarThickness (12);
    m_voicePort.setLookAndFeel (&m_scrollLF);
    // The extra 12 pixels are the scroll bar's thickness, so the horizontal bar does not cover the
    // last voice row.
    m_playbackPage.AddChildInRect (&m_voicePort, { 16, 92, 252, m_voicePanel.getHeight() + 12 });
    m_playbackPage.AddGroupBox (&m_outputGroup, { 8, m_deviceBtn.getY() - 18, 268, 100 }, false, TRANS ("Output Device"));
    LayoutPlaybackPage();
}

// Fits the voice list and the frame around it to the voice count and the Show Voices box. It reads
// both from the controls, not from the track, so the count field has to be set before the call.
void CTrackInfoPanel::LayoutPlaybackPage()
{
    auto group = m_outputGroup.getBounds();
    if (m_showVoicesBox.getToggleState())
    {
        m_voicePort.setVisible (true);
        const int h = CVoicePanel::kRowHeight * m_numVoicesNum.GetValue() + CVoicePanel::kHeaderHeight;
        m_voicePanel.setSize (m_voicePanelWidth, h);
        // The scroll position is taken before the port is resized and put back afterwards, so a
        // new voice count does not move the list sideways.
        const auto at = m_voicePort.getViewPosition();
        m_voicePort.setSize (m_voicePort.getWidth(), h + 12);
        m_voicePort.setViewPosition (at);
        group.setBottom (m_voicePort.getBottom() + 7);
    }
    else
    {
        m_voicePort.setVisible (false);
        group.setBottom (m_showVoicesBox.getBottom() + 8);
    }
    m_outputGroup.setBounds (group);
}

// Copies the current track's values into the controls. Toggles and name fields are set without
// notification, since otherwise buttonClicked and labelTextChanged would take the refresh for an
// edit by the user.
void CTrackInfoPanel::Refresh()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const bool filled = ! s->IsEmpty();
    m_nameBox.setEnabled (filled);
    m_tabs->setEnabled (filled);
    if (! filled)
    {
        // An empty score has no track to show, so the disabled panel goes back to the first tab
        // and the controls keep their old contents.
        m_tabs->setCurrentTabIndex (0, true);
        repaint();
        return;
    }
    UpdateTypePage();
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    // The position in this array is the track type, so its order must follow the type numbers;
    // buttonClicked passes the same 0 to 4 to SetStaffStyle.
    CRadioBtn* styles[5] = { &m_normalBtn, &m_pianoBtn, &m_organBtn, &m_percBtn, &m_tabBtn };
    for (int i = 0; i < 5; ++i)
        styles[i]->setToggleState (t->m_trackType == i, juce::dontSendNotification);
    m_transparentTabBox.setToggleState ((t->m_staffFlags & CTrack::kTransparentTab) != 0, juce::dontSendNotification);
    m_tabRhythmsBox.setToggleState ((t->m_staffFlags & CTrack::kTabRhythms) != 0, juce::dontSendNotification);
    m_showTuningBox.setToggleState ((t->m_staffFlags & CTrack::kShowTuning) != 0, juce::dontSendNotification);
    m_startClefBtn.setEnabled (t->m_trackType == CTrack::kOneStaff || t->m_trackType == CTrack::kPercussion);
    m_transClefBtn.setEnabled (t->m_trackType == CTrack::kOneStaff);
    m_numVoicesNum.SetValue (t->m_numVoices);

    // The first voice's device stands for the whole track here. The plug-in button is enabled for
    // device ids from 2000 up.
    const int device = t->m_voices[0].deviceId;
    m_deviceBtn.SetTexts (gDevices.GetDeviceName (device, false), gDevices.GetLibraryName (device, t->GetLibraryIndex (-1)));
    m_pluginBtn.setEnabled (device > 1999);

    TScoreFontSet& fonts = FontSetOf (*s);
    TFontInfo nameFont = fonts.fonts[TScoreFontSet::kTrackName], abbrFont = fonts.fonts[TScoreFontSet::kTrackAbbr];
    // The fields use the score's name fonts but always at size 12, so a large name font in the
    // score does not outgrow the edit boxes.
    nameFont.size = abbrFont.size = 12;
    m_nameEdit.setFont (CTheme::FontFor (MakeFont (gFontNames, nameFont), t->GetName (false)));
    m_groupEdit.setFont (CTheme::FontFor (MakeFont (gFontNames, nameFont), t->GetShortName (false)));
    m_abbrEdit.setFont (CTheme::FontFor (MakeFont (gFontNames, abbrFont), t->GetAbbr (false)));
    m_nameEdit.setText (t->GetName (false), juce::dontSendNotification);
    m_abbrEdit.setText (t->GetAbbr (false), juce::dontSendNotification);
    m_groupEdit.setText (t->GetShortName (false), juce::dontSendNotification);
    m_showNameBox.setToggleState ((t->m_flags & CTrack::kShowName) != 0, juce::dontSendNotification);
    m_showAbbrBox.setToggleState ((t->m_flags & CTrack::kShowAbbr) != 0, juce::dontSendNotification);

    m_lowNum.SetValue (t->m_rangeLow);
    m_highNum.SetValue (t->m_rangeHigh);
    m_partTransNum.SetValue (t->m_transposeSteps);
    m_playTransNum.SetValue (t->GetVoicePitch (0));
    for (int i = 0; i < 12; ++i)
        m_showBoxes[i]->setToggleState (t->GetStaffOption (i), juce::dontSendNotification);
    m_pointSizeNum.SetValue (t->m_staffSize);
    const bool tab = t->m_trackType == CTrack::kTablature;
    // Tracks other than tablature get a 0 here, and the field and its label are hidden for them.
    m_tabSizeNum.SetValue (tab ? t->m_tablatureSize : 0);
    m_tabSizeNum.setVisible (tab);
    m_tabSizeLabel.setVisible (tab);

    // Comes after the voice count field has been set, because the layout takes the number of rows
    // from it.
    LayoutPlaybackPage();
    repaint();
    m_colorSwatch.m_colour = t->GetColor();
    m_colorSwatch.repaint();
}

void CTrackInfoPanel::RepaintVoices (int track)
{
    if (track == gDocManager.GetCurrentTrackIndex())
        m_voicePanel.repaint();
}

// The main score's track at the current index. It can be a different object from GetCurrentTrack,
// which is why edits in this panel are often written to both.
CTrack* CTrackInfoPanel::EditedTrack()
{
    return gActiveScore != nullptr ? gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex()) : nullptr;
}

void CTrackInfoPanel::RepaintScore()
{
    if (gScoreView != nullptr)
        gScoreView->repaint();
}

void CTrackInfoPanel::mouseDown (const juce::MouseEvent& e)
{
    SaveModifierKeys (e.mods);
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    if (e.mods.isPopupMenu())
    {
        // The index is taken once for the whole menu. Next is disabled on the last track and
        // Previous on the first, so index + 1 and index - 1 name existing tracks.
        const int index = gDocManager.GetCurrentTrackIndex();
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        menu.addItem (1, TRANS ("Hide Panel"));
        menu.addItem (2, TRANS ("Next Track"), index < s->GetNumTracks() - 1);
        menu.addItem (3, TRANS ("Previous Track"), index > 0);
        const int r = CModalSeam::PopupMenu (menu);
        if (r == 3)
            gDocManager.SetCurrentPosition (false, index - 1, -1, -1);
        else if (r == 2)
            gDocManager.SetCurrentPosition (false, index + 1, -1, -1);
        else if (r == 1 && gMainView != nullptr)
            gMainView->ShowPanel (CMainView::kInspector, false);
        if (r == 2 || r == 3)
            if (gInfoPanel != nullptr)
                gInfoPanel->Refresh();
    }
    // X11 reports no Control key: a middle click stands for the Control-click
    else if (e.mods.isMiddleButtonDown())
        ShowTrackPresetMenu();
}

void CTrackInfoPanel::handleCommandMessage (int id)
{
    if (id != CPickColor::kColorChangedMsg)
        return;
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    // no undo step: written to the shown and the main score's track
    for (CTrack* t : { gDocManager.GetCurrentTrack(), EditedTrack() })
        if (t != nullptr)
            t->SetColor (m_colorSwatch.m_colour);
    MarkMainModified();
    gDocManager.RepaintLinearViews();
}

// Handles the buttons of the name box and the tab pages. The device, plug-in and Show Voices
// branches return on their own; the others run on to the end, where the staff preview is repainted
// and the score recalculated.
void CTrackInfoPanel::buttonClicked (juce::Button* b)
{
    // Stores the modifier keys as they were when the button was pressed, before kFlagCommand is
    // read below.
    if (auto* cb = dynamic_cast<CButton*> (b))
        SaveModifierKeys (cb->m_mouseDownMods);
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const bool command = gFlags[kFlagCommand] != 0;
    CTrack* edited = EditedTrack();
    if (edited == nullptr)
        return;
    const int index = gDocManager.GetCurrentTrackIndex();

    if (b == &m_deviceBtn)
    {
        const auto at = m_deviceBtn.localPointToGlobal (juce::Point<int>());
        if (gDocManager.ChooseTrackInstrument (index, -1, &at))
        {
            m_deviceBtn.repaint();
            if (gMainView != nullptr)
                gMainView->RepaintTrackListAndMixer();
            // When another score than the main one is shown, the main score's parts panel is
            // updated instead of the info panel.
            if (gActiveScore == gMainScore)
            {
                if (gInfoPanel != nullptr)
                    gInfoPanel->Refresh();
            }
            else
                gMainScore->UpdatePartsPanel (ProgramLayoutContext (gMainScore));
        }
        return;
    }
    if (b == &m_pluginBtn)
    {
        CTrackDevice::ShowInstrumentWindow (*edited);
        return;
    }
    if (b == &m_showVoicesBox)
    {
        LayoutPlaybackPage();
        return;
    }
    if (b == &m_nameFontBtn)
    {
        TFontInfo f = FontSetOf (*s).fonts[TScoreFontSet::kTrackName];
        if (ChooseFont (f))
        {
            // Pushed only once the font dialog is confirmed, so cancelling leaves no task behind,
            // and before the font changes.
            CTrackInfoTask::Push();
            FontSetOf (*s).fonts[TScoreFontSet::kTrackName] = f;
            s->RecalcNameOffsets (ProgramLayoutContext (s), true);
            // The main score keeps its own font sets and name offsets, so it needs the same font
            // and its own recalculation when it is not the score shown.
            if (gMainScore != nullptr && gMainScore != s)
            {
                FontSetOf (*gMainScore).fonts[TScoreFontSet::kTrackName] = f;
                gMainScore->RecalcNameOffsets (ProgramLayoutContext (gMainScore), true);
            }
        }
        m_nameFontBtn.setToggleState (false, juce::dontSendNotification);
    }
    else if (b == &m_showNameBox || b == &m_showAbbrBox)
    {
        const bool on = b->getToggleState();
        const uint16_t bit = b == &m_showNameBox ? CTrack::kShowName : CTrack::kShowAbbr;
        CTrackInfoTask::Push();
        // Only the current track changes, or every track of the score with the Command flag.
        // Setting or clearing the bit gives the same result when repeated, so it does not matter
        // if both pointers lead to the same track.
        for (int i = 0; i < s->GetNumTracks(); ++i)
            if (i == index || command)
                for (CTrack* t : { s->GetTrack (i), s->GetMainTrack (i) })
                    if (t != nullptr)
                        t->m_flags = (uint16_t) (on ? (t->m_flags | bit) : (t->m_flags & ~bit));
        s->RecalcNameOffsets (ProgramLayoutContext (s), true);
        if (gMainScore != nullptr && gMainScore != s)
            gMainScore->RecalcNameOffsets (ProgramLayoutContext (gMainScore), true);
    }
    else if (b == &m_normalBtn || b == &m_pianoBtn || b == &m_organBtn || b == &m_percBtn || b == &m_tabBtn)
        SetStaffStyle (b == &m_normalBtn ? 0 : b == &m_pianoBtn ? 1 : b == &m_organBtn ? 2 : b == &m_percBtn ? 3 : 4);
    else if (b == &m_startClefBtn || b == &m_transClefBtn)
        ClefClicked (b == &m_transClefBtn);
    else if (b == &m_stemPanel)
    {
        // The panel is one button with several targets, so the position of the mouse press decides
        // what was meant. Its toggle state is cleared because it carries no meaning here.
        StemClicked ({ m_stemPanel.m_mouseDownPos[0], m_stemPanel.m_mouseDownPos[1] });
        m_stemPanel.setToggleState (false, juce::dontSendNotification);
    }
    else if (b == &m_drumPanel)
    {
        DrumPanelClicked ({ m_drumPanel.m_mouseDownPos[0], m_drumPanel.m_mouseDownPos[1] });
        m_drumPanel.setToggleState (false, juce::dontSendNotification);
    }
    else if (b == &m_transparentTabBox || b == &m_tabRhythmsBox || b == &m_showTuningBox)
    {
        const uint16_t bit = b == &m_transparentTabBox ? CTrack::kTransparentTab
                           : b == &m_tabRhythmsBox     ? CTrack::kTabRhythms
                                                       : CTrack::kShowTuning;
        const bool on = b->getToggleState();
        for (CTrack* t : { gDocManager.GetCurrentTrack(), edited })
            t->m_staffFlags = (uint16_t) (on ? (t->m_staffFlags | bit) : (t->m_staffFlags & ~bit));
        // This branch pushes no task, so the main score has to be marked as modified explicitly.
        MarkMainModified();
        RepaintScore();
    }
    else if (b == &m_tabFontBtn)
    {
        TFontInfo f = edited->GetTabFont();
        if (ChooseFont (f))
        {
            for (CTrack* t : { gDocManager.GetCurrentTrack(), edited })
                t->m_tabFont = f;
            MarkMainModified();
        }
        RepaintScore();
    }
    else
        for (int i = 0; i < 12; ++i)
            if (b == m_showBoxes[i])
                ShowFlagAllTracks (i, b->getToggleState(), command);

    // The preview reads the Show page's boxes directly, so it has to be redrawn after a click on
    // one of them.
    m_staffBox.repaint();
    if (gActiveScore != nullptr)
    {
        gActiveScore->Recalc (ProgramLayoutContext (gActiveScore));
        RepaintScore();
    }
}

void CTrackInfoPanel::editorShown (juce::Label*, juce::TextEditor&)
{
    // A new edit starts with nothing committed. Otherwise entering the same name as in the
    // previous edit would be dropped as a repeat by labelTextChanged.
    m_bNameCommitted = false;
    m_committedName.clear();
}

void CTrackInfoPanel::editorHidden (juce::Label* l, juce::TextEditor& editor)
{
    // A JUCE label reports a change only if its text differs, so an editor closed with the same
    // text is passed on from here. Differing text is left to the label's own report, and the
    // committed flag prevents a second one.
    if ((l == &m_nameEdit || l == &m_abbrEdit || l == &m_groupEdit) && ! m_bNameCommitted && editor.getText() == l->getText())
        labelTextChanged (l);
}

// Takes the name fields first, then checks that the text is a number, and then handles each
// numeric field. What is not recognised here goes to TuningFieldChanged at the end.
void CTrackInfoPanel::labelTextChanged (juce::Label* l)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const int index = gDocManager.GetCurrentTrackIndex();
    const juce::String text = l->getText();
    if (l == &m_nameEdit || l == &m_abbrEdit || l == &m_groupEdit)
    {
        // the field reports one edit once, however its editor closes
        if (m_bNameCommitted && text == m_committedName)
            return;
        // Recorded before the edit is carried out, so a further report of the same text while it
        // runs is already ignored.
        m_bNameCommitted = true;
        m_committedName = text;
        CTrackInfoTask::Push();
        if (l == &m_groupEdit)
            gDocManager.SetTrackShortName (index, text);
        else
            gDocManager.SetTrackName (index, text, l == &m_nameEdit);
        if (gMainView != nullptr)
            gMainView->RepaintTrackListAndMixer();
        RepaintScore();
        return;
    }
    if (text.trim().isEmpty())
        return;
    // a field that reads no number changes nothing (pitch fields also take note names)
    if (auto* field = dynamic_cast<CNumeric*> (l); field != nullptr && ! field->m_bPitchMode
        && ! text.trim().trimCharactersAtStart ("-+").containsOnly ("0123456789"))
    {
        // Puts the track's value back into the field. Text such as 12a ends up here, while -5 and
        // +7 pass the test because leading signs are cut off first.
        Refresh();
        return;
    }
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    if (l == &m_numVoicesNum)
    {
        CTrackInfoTask::Push();
        const int n = m_numVoicesNum.GetValue();
        t->SetNumVoices (n);
        // A tablature track directly below follows the voice count, in the shown score and again
        // in the main score, so the pair keeps the same number.
        if (CTrack* companion = TablatureCompanion (t))
            companion->SetNumVoices (n);
        if (CTrack* main = EditedTrack(); main != nullptr && main != t)
        {
            main->SetNumVoices (n);
            if (CTrack* companion = TablatureCompanion (main))
                companion->SetNumVoices (n);
        }
        // Reads the count back from the track, so the field and the layout below follow what the
        // track holds, not what was typed.
        m_numVoicesNum.SetValue (t->m_numVoices);
        LayoutPlaybackPage();
        return;
    }
    if (l == &m_pointSizeNum)
    {
        const int v = m_pointSizeNum.GetValue();
        // Leaving the field without a new size starts no edit and saves the page formatting below.
        if (v == t->m_staffSize)
            return;
        BeginTrackEdit (true, -1);
        t->SetStaffSize (v, true);
        // In the main score the Command flag extends the size to every track. With another score
        // shown, only the matching main track gets it.
        if (s == gMainScore)
        {
            for (int i = 0; i < s->GetNumTracks(); ++i)
                if (i == index || gFlags[kFlagCommand] != 0)
                    s->GetTrack (i)->SetStaffSize (v, true);
        }
        else if (CTrack* main = EditedTrack())
            main->SetStaffSize (v, true);
        // The spacing of every line is reset before the pages are formatted, since the formatting
        // has to work with the new staff size.
        for (int i = 0; i < s->GetLineCount(); ++i)
            if (CLine* line = s->GetLine (i))
                line->ResetStaffSpacing (-1);
        s->FormatPages (ProgramLayoutContext (s), true, false, nullptr);
        RepaintScore();
        return;
    }
    if (l == &m_lowNum || l == &m_highNum || l == &m_partTransNum || l == &m_playTransNum)
    {
        // a score shown transposed rewrites the track's notes for a new transposition
        BeginTrackEdit (l == &m_partTransNum, -1);
        auto* field = static_cast<CNumeric*> (l);
        const int v = field->GetValue();
        // The two range fields are limited to the MIDI notes 0 to 127, so 130 is stored as 127.
        // The two transpositions are passed on as entered.
        if (l == &m_lowNum)
            gDocManager.SetTrackRangeLow (index, juce::jlimit (0, 127, v));
        else if (l == &m_highNum)
            gDocManager.SetTrackRangeHigh (index, juce::jlimit (0, 127, v));
        else if (l == &m_partTransNum)
            gDocManager.SetTrackTransposeSteps (index, v);
        else
            gDocManager.SetTrackPitch (index, v);
        MarkMainModified();
        if (gMainView != nullptr)
            gMainView->RepaintTrackListAndMixer();
        RepaintScore();
        return;
    }
    // The cast gives null for a label that is not a numeric field, so TuningFieldChanged has to
    // cope with null.
    TuningFieldChanged (dynamic_cast<CNumeric*> (l));
}
