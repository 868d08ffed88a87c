/*
 * Turns clicks, menu picks and typed tempos into the lanes' editing state, and draws the tabs,
 * cells and value scale that show it. Changes of data type or view go through SetDataType, which
 * stores the state first and then brings the button, combos, keys and lane stack in line with it.
 * The menus are modal and return the picked id, with 0 for a dismissed menu, so state changes
 * after the menu closes. Combos and toggles are refreshed without notification, so a refresh does
 * not come back as an edit. The static functions hold the grid, tempo range and scale arithmetic.
 */
#include "controls/ComboFillers.h"
#include "dialogs/TVoiceSound.h"
#include "views/linear/CGraphicInfo.h"
#include <algorithm>
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "controls/CTheme.h"
#include "score/ScoreTypes.h"
#include "platform/CModalSeam.h"
#include "score/CData.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "score/CTrack.h"
#include "views/CGraphicViewContainer.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/PageViewGlobals.h"

// Null until a bar is constructed and again after it is destroyed, so users of this pointer must
// test it.
CGraphicInfo* gGraphicInfo = nullptr;
bool gDarkLanes = false;

juce::String CGraphicInfo::GetGridName (int index)
{
    // The order matches the shifts in GetGridStep: index 3 is "1/8", and 1920 >> 3 is 240 clocks.
    // An index outside 0 to 6 gives an empty name.
    static const char* const names[] = { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    return index >= 0 && index < 7 ? names[index] : "";
}

juce::String CGraphicInfo::GetDataTypeName (int type)
{
    // The array position is the number kept in m_dataType and built into menu ids, and other code
    // tests for 1, 2 and 4 directly, so the order must not change. The English words are also the
    // translation keys.
    static const char* const names[] = { "Velocity", "Controller", "Pitch Bend", "Prg Change", "Tempo", "After Touch", "Channel Pressure" };
    return type >= 0 && type < 7 ? TRANS (names[type]) : juce::String();
}

int CGraphicInfo::GridStepFor (int gridIndex, bool compound, bool triplets)
{
    static const int plain[] = { 1920, 960, 480, 240, 120, 60, 30 };
    // Index 2 is 480 clocks in plain meters and 720 in compound ones; with triplets these become
    // 320 and 480. From index 3 on, both tables agree.
    static const int comp[] = { 2880, 1440, 720, 240, 120, 60, 30 };
    const int i = juce::jlimit (0, 6, gridIndex);
    const int step = compound ? comp[i] : plain[i];
    return triplets ? step * 2 / 3 : step;
}

int CGraphicInfo::GetGridStep() const
{
    const int step = 1920 >> juce::jlimit (0, 6, m_gridIndex);
    return m_bTriplets ? step * 2 / 3 : step;
}

// While not snapping, the quantize resolution applies even if m_bEnableQuantize is off, unlike in
// SnapClock, which then returns the clock untouched.
int CGraphicInfo::GetNotateStep() const { return m_bSnapToGrid ? GetGridStep() : 1920 >> juce::jlimit (0, 6, m_quantizeRes); }

int CGraphicInfo::SnapClock (int clock) const
{
    int step;
    if (m_bSnapToGrid)
        step = GetGridStep();
    else if (m_bEnableQuantize)
        step = 1920 >> juce::jlimit (0, 6, m_quantizeRes);
    else
        return clock;
    // Rounding the magnitude and restoring the sign afterwards makes clocks before and after zero
    // behave alike, since integer division alone would cut both toward zero.
    const int magnitude = std::abs (clock);
    // With a step of 240 the sum adds 119: clock 120 gives 239 / 240 = 0 and stays at 0, while 121
    // reaches 240 and snaps there; -121 gives -240.
    const int snapped = (magnitude + step / 2 - 1) / step * step;
    return clock < 0 ? -snapped : snapped;
}

std::pair<int, int> CGraphicInfo::TempoRangeOf (int from, int to)
{
    // Integer division does the rounding: 63 becomes 60 and 171 becomes 180, while an exact ten
    // such as 180 stays as it is.
    const int lo = from / 10 * 10;
    const int hi = (to + 9) / 10 * 10;
    // each field is limited by the other's value before both are read back
    const int newLo = juce::jlimit (10, std::max (10, hi), lo);
    // Crossed entries come out swapped: from 200 and to 95 give lo 200 and hi 100, so newLo is cut
    // to 100 and newHi raised to 200. The inner min and max keep the limits handed to jlimit in
    // ascending order.
    const int newHi = juce::jlimit (std::min (lo, 300), 300, hi);
    return { newLo, newHi };
}

std::vector<std::pair<float, juce::String>> CGraphicInfo::ValueScaleLabels (int type, int t, int b, int tempoMin, int tempoMax)
{
    std::vector<std::pair<float, juce::String>> labels;
    // A collapsed lane has no room for labels. A positive span also makes pixelStep positive
    // below, so the rows really climb from the bottom.
    const float span = (float) (b - t);
    if (span <= 0.0f)
        return labels;
    int step = 0, first = 0;
    float pixelStep = 0.0f, limit = (float) t + 35.0f; // 5 pixels above the lane's top
    if (type == 2)
    {
        // pitch bend in units of 64 values
        const float p = span / 256.0f;
        // The full bend range is 256 units. A lane at least 256 pixels tall gets a label every 16
        // units, or 1024 values; a shorter one every 32 units, or 2048 values.
        const int units = p >= 1.0f ? 16 : 32;
        step = units * 64;
        first = -8192;
        pixelStep = p * (float) units;
        limit = (float) t + 40.0f;
    }
    else
    {
        const int range = type == 4 ? tempoMax - tempoMin : 128;
        // The tempo range may have equal ends, for instance 120 to 120, and the division below
        // would then be by zero.
        if (range <= 0)
            return labels;
        const float p = span / (float) range;
        // A lane 128 pixels tall has one pixel per velocity value, so labels come every 20 values;
        // above 1.5 pixels per value there is room for every 10.
        step = p > 1.5f ? 10 : 20;
        first = type == 4 ? tempoMin : 0;
        pixelStep = p * (float) step;
    }
    // The count is capped so that a tiny pixelStep cannot produce an endless list; normally the
    // row test ends the loop.
    for (int k = 0; k < 1000; ++k)
    {
        // For velocity with t 300 and b 428 the rows are 468, 448 and so on up to 348 for the
        // value 120; the next, 328, lies above the limit of 335 and stops the loop.
        const float row = (float) b + 40.0f - (float) k * pixelStep;
        if (row < limit)
            break;
        const int value = first + k * step;
        // The top bend step works out as 8192, one more than the largest bend value, so the label
        // shows 8191.
        labels.push_back ({ row, juce::String::formatted ("%d", type == 2 && value == 8192 ? 8191 : value) });
    }
    return labels;
}

CGraphicInfo::CGraphicInfo (CGraphicViewContainer* container) : m_keys (container), m_container (container)
{
    setName ("Graphic Info");
    m_trackCombo.addListener (this);
    addAndMakeVisible (m_trackCombo);
    m_trackCombo.setBounds (4, 46, 170, 20);
    const int glyphs[] = { 0x2600, 0x2601, 0x2602, 0x2603 };
    const char* const tips[] = { "Select", "Pencil", "Eraser", "Audition" };
    CFontCharBtn* buttons[] = { &m_selectBtn, &m_pencilBtn, &m_eraserBtn, &m_auditionBtn };
    for (int i = 0; i < 4; ++i)
    {
        // Only the pencil passes true here; it is also the button whose corner opens the shape
        // menu in buttonClicked.
        buttons[i]->Create (this, this, glyphs[i], i == 1);
        buttons[i]->setTooltip (TRANS (tips[i]));
        buttons[i]->setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 3 ? juce::Button::ConnectedOnRight : 0));
    }
    m_selectBtn.setToggleState (true, juce::dontSendNotification);
    for (auto* l : { &m_timeLabel, &m_noteLabel })
    {
        l->setJustificationType (juce::Justification::centred);
        l->setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
        // The readout lies over the bar, so mouse events must pass through it to reach the bar's
        // own mouseMove and mouseDown.
        l->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (l);
    }
    m_timeLabel.setBounds (104, 3, 71, 21);
    m_noteLabel.setBounds (104, 16, 71, 21);
    m_timeLabel.setText (juce::String::formatted ("%d:%d:%03d", 1, 1, 0), juce::dontSendNotification);
    m_noteLabel.setText ("C3", juce::dontSendNotification);
    gGraphicInfo = this;
    m_notesSection.m_title = TRANS ("Notes");
    // Only the size set here lasts: resized moves the section to y 104 and places the controls
    // below it from its bottom edge.
    m_notesSection.setBounds (4, 128, 117, 164);
    addAndMakeVisible (m_notesSection);
    m_notesSection.addAndMakeVisible (m_noteBox);
    m_noteBox.setTopLeftPosition (4, 22);
    gNoteBox = &m_noteBox;
    m_autoTranscribeBox.setButtonText (TRANS ("Auto-transcribe edits"));
    m_diamondHeadsBox.setButtonText (TRANS ("Diamond note heads"));
    for (auto* b : { &m_autoTranscribeBox, &m_diamondHeadsBox })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
    // Added hidden; SetDataType shows the keys once the piano roll is chosen.
    addChildComponent (m_keys);
    AddButton (&m_dataTypeBtn, this, { 4, 322, 170, 20 }, false, GetDataTypeName (m_dataType));
    m_dataTypeBtn.setTooltip (TRANS ("Choose data type to edit"));
    m_controllerCombo.setTooltip (TRANS ("Choose controller type to edit"));
    m_controllerCombo.addListener (this);
    addChildComponent (m_controllerCombo);
    const int y = 352;
    AddLabel (&m_fromLabel, { 8, y, 30, 19 }, false, TRANS ("From"), 1);
    AddNumeric (&m_tempoFromField, this, { m_fromLabel.getRight() + 4, y, 30, 19 }, false, false);
    AddLabel (&m_toLabel, { m_tempoFromField.getRight() + 4, y, 20, 19 }, false, TRANS ("to"), 1);
    AddNumeric (&m_tempoToField, this, { m_toLabel.getRight() + 4, y, 30, 19 }, false, false);
    // The arguments are value, lowest and highest. Each field is bounded by the other one's value,
    // so these two calls must be repeated whenever m_tempoMin or m_tempoMax changes.
    m_tempoFromField.SetRangeAndValue (m_tempoMin, 10, m_tempoMax);
    m_tempoToField.SetRangeAndValue (m_tempoMax, m_tempoMin, 300);
    for (juce::Component* c : { (juce::Component*) &m_fromLabel, (juce::Component*) &m_tempoFromField,
                                (juce::Component*) &m_toLabel, (juce::Component*) &m_tempoToField })
        c->setVisible (false);
}

CGraphicInfo::~CGraphicInfo()
{
    // The test keeps a bar that goes away late from clearing the pointer of another bar
    // constructed after it.
    if (gGraphicInfo == this)
        gGraphicInfo = nullptr;
    // m_noteBox is destroyed after this body has run, so the global pointer has to be dropped
    // here, before it dangles.
    if (gNoteBox == &m_noteBox)
        gNoteBox = nullptr;
}

void CGraphicInfo::resized()
{
    const int w = getWidth();
    // The buttons are 30 pixels wide but 29 apart, so neighbours share one pixel of border and
    // read as a single strip.
    m_selectBtn.setBounds (4, 70, 30, 30);
    m_pencilBtn.setBounds (33, 70, 30, 30);
    m_eraserBtn.setBounds (62, 70, 30, 30);
    m_auditionBtn.setBounds (91, 70, 30, 30);
    m_notesSection.setTopLeftPosition (4, 104);
    // With the section 164 pixels high at y 104 this is 268, which puts the two check boxes at 278
    // and 298, the data type button at 322 and the controller combo at 342.
    const int sectionBottom = m_notesSection.getBottom();
    m_autoTranscribeBox.setBounds (6, sectionBottom + 10, 230, 16);
    m_diamondHeadsBox.setBounds (6, sectionBottom + 30, 230, 16);
    m_dataTypeBtn.setBounds (4, sectionBottom + 54, 170, 20);
    m_controllerCombo.setBounds (4, sectionBottom + 74, 170, 20);
    // The combo covers the rows 342 to 361 and the tempo fields start at 352. They can overlap
    // because the combo shows for type 1 and the fields for type 4.
    m_controllerCombo.setVisible (m_dataType == 1);
    // This reads the container's lane stack, so the bar must not be given bounds before
    // m_graphicData has been constructed.
    m_keys.setBounds (w - 82, 41, 80, m_container->m_graphicData.GetPianoViewHeight());
}

TToolState CGraphicInfo::GetNoteToolState() const
{
    // Works on a copy, so the note strip's own settings stay untouched. The fields assigned below
    // come from gToolState; whatever is not listed keeps the strip's value.
    TToolState ts = m_noteBox.m_toolState;
    const TToolState& now = gToolState;
    ts.m_extractionKind = now.m_extractionKind;
    ts.m_bStepTranspose = now.m_bStepTranspose;
    ts.m_bStepVelocityAsPlayed = now.m_bStepVelocityAsPlayed;
    ts.m_bArticulationMode = now.m_bArticulationMode;
    ts.m_bSplitStaves = now.m_bSplitStaves;
    ts.m_articulation = now.m_articulation;
    ts.m_stepStemDir = now.m_stepStemDir;
    ts.m_stepDurationPct = now.m_stepDurationPct;
    ts.m_stepVelocity = now.m_stepVelocity;
    ts.m_chordTool = now.m_chordTool;
    ts.m_stepPitch = now.m_stepPitch;
    return ts;
}

void CGraphicInfo::SetKeysScroll (int y)
{
    m_keys.SetOffset (0, y, true);
}

void CGraphicInfo::SetKeysHeight (int h)
{
    m_keys.setBounds (getWidth() - 82, 40, 80, h);
    repaint();
}

void CGraphicInfo::SyncToolMode()
{
    // Audition, mode 6, has no counterpart in the cursor mode, so a sync ends it and returns to
    // select, pencil or eraser.
    m_toolMode = gCursorMode == kEraser ? 2 : gCursorMode == kPencil ? 1 : 0;
    SetToolButtons();
}

void CGraphicInfo::SetToolButtons()
{
    // All four toggles are derived from m_toolMode, so lighting one button always puts out the
    // others. No notification is sent, as these are not clicks.
    m_selectBtn.setToggleState (m_toolMode == 0, juce::dontSendNotification);
    m_pencilBtn.setToggleState (m_toolMode == 1, juce::dontSendNotification);
    m_eraserBtn.setToggleState (m_toolMode == 2, juce::dontSendNotification);
    m_auditionBtn.setToggleState (m_toolMode == 6, juce::dontSendNotification);
}

void CGraphicInfo::FillTrackCombo()
{
    if (gMainScore == nullptr || gActiveScore == nullptr)
        return;
    m_trackCombo.clear (juce::dontSendNotification);
    // Ids are the track index plus one because a combo box reserves id 0 for no selection;
    // comboBoxChanged subtracts the one again.
    for (int t = 0; t < gActiveScore->GetNumTracks(); ++t)
        m_trackCombo.addItem (gActiveScore->GetTrack (t)->GetName (false), t + 1);
    // A notification here would reach comboBoxChanged and move the current position in the middle
    // of a refresh.
    m_trackCombo.setSelectedId (gDocManager.GetCurrentTrackIndex() + 1, juce::dontSendNotification);
}

void CGraphicInfo::SetDataType (int type, int controller)
{
    if (gActiveScore == nullptr || gActiveScore->GetNumTracks() == 0)
        return;
    // The state must be stored before the refresh below, because the button text, resized and the
    // tempo row read m_dataType. A call with -1 twice changes nothing and serves as a plain
    // refresh.
    if (type != -1)
        m_dataType = type;
    if (controller != -1)
        m_controller = controller;
    m_dataTypeBtn.setButtonText (GetDataTypeName (m_dataType));
    FillTrackCombo();
    // Called directly because the bar's size has not changed, yet the controller combo's
    // visibility depends on the new data type.
    resized();
    CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track);
    FillControllerList();
    m_diamondHeadsBox.setVisible (track != nullptr && track->m_trackType == CTrack::kPercussion);
    m_keys.setVisible (m_bPianoRoll);
    m_keys.setBounds (getWidth() - 82, 40, 80, m_container->m_graphicData.GetPianoViewHeight());
    m_container->m_graphicData.ShowPianoRoll (m_bPianoRoll);
    const bool tempo = m_dataType == 4;
    for (juce::Component* c : { (juce::Component*) &m_fromLabel, (juce::Component*) &m_tempoFromField,
                                (juce::Component*) &m_toLabel, (juce::Component*) &m_tempoToField })
        c->setVisible (tempo);
    m_tempoFromField.SetRangeAndValue (m_tempoMin, 10, m_tempoMax);
    m_tempoToField.SetRangeAndValue (m_tempoMax, m_tempoMin, 300);
    repaint();
}

void CGraphicInfo::SetDataTypeForItem (int itemType)
{
    // The controller passed is -1 in both cases, so the last chosen controller stays. The second
    // test needs the item type constants from AFTERTOUCH_OBJ to PITCHBEND_OBJ to stay in one
    // unbroken run.
    if (itemType == NOTE_OBJ)
        SetDataType (0, -1);
    else if (itemType >= AFTERTOUCH_OBJ && itemType <= PITCHBEND_OBJ)
        SetDataType (1, -1);
}

void CGraphicInfo::ShowLaneMenu (int track, int measure)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CTrkBar* tb = score->GetTrkBar (track, measure);
    if (tb == nullptr)
        return;
    bool afterTouch = false, pressure = false, bend = false, program = false;
    std::vector<int> controllers;
    // Collects what the measure holds, so that the menu offers just the data types and controllers
    // found there. Deleted items can still be in the bar and are skipped.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        if (static_cast<CBarItem*> (it)->IsDeleted())
            continue;
        afterTouch = afterTouch || it->IsAfterTouch();
        pressure = pressure || it->IsChannelPressure();
        bend = bend || it->IsPitchBend();
        program = program || it->IsPatchChange();
        if (it->IsController())
        {
            const int c = static_cast<CData*> (it)->GetData1();
            // A measure often holds many events of one controller; each number is listed once,
            // then sorted for the menu.
            if (std::find (controllers.begin(), controllers.end(), c) == controllers.end())
                controllers.push_back (c);
        }
    }
    std::sort (controllers.begin(), controllers.end());

    const TScoreCursor& cursor = score->GetCursor();
    const CTrack* current = score->GetTrack (cursor.m_track);
    juce::PopupMenu menu;
    // The id ranges must stay apart: controller c uses c + 1, the solo and mute commands 1000 to
    // 1002, and data types 2000 plus the type. Controller 0 thus gets id 1, since 0 means
    // dismissed.
    menu.addItem (1000, TRANS ("Solo Track"), true, current != nullptr && current->IsSoloed (cursor.m_voice));
    menu.addItem (1001, TRANS ("Mute Track"), true, current != nullptr && current->IsMuted (cursor.m_voice));
    menu.addItem (1002, TRANS ("Clear Solo and Mute on all tracks"));
    menu.addSeparator();
    for (const auto& [present, type] : { std::pair { afterTouch, 5 }, { pressure, 6 }, { bend, 2 }, { program, 3 } })
        if (present)
            menu.addItem (2000 + type, GetDataTypeName (type));
    // Gives texts such as "007 - " followed by the translated standard name; a controller without
    // one keeps just the number and dash.
    const auto name = [] (int c)
    {
        const char* standard = juce::MidiMessage::getControllerName (c);
        return juce::String (c).paddedLeft ('0', 3) + " - " + (standard != nullptr ? TRANS (standard) : juce::String());
    };
    // Up to seven controllers stand directly in the menu, each with the word "Controller"; from
    // eight on they move to a submenu to keep the menu short.
    if (controllers.size() > 7)
    {
        juce::PopupMenu sub;
        for (int c : controllers)
            sub.addItem (c + 1, name (c));
        menu.addSubMenu (TRANS ("Controller"), sub);
    }
    else
    {
        // no blank between the words in the Chinese interfaces (languages 5 and 6)
        const bool chinese = gPrefs.m_language == 5 || gPrefs.m_language == 6;
        for (int c : controllers)
            menu.addItem (c + 1, TRANS ("Controller") + (chinese ? "" : " ") + name (c));
    }

    const int r = CModalSeam::PopupMenu (menu);
    // Tests the highest range first. For example, 2005 selects type 5, After Touch, and 8 selects
    // the controller lane with controller 7.
    if (r >= 2000)
        SetDataType (r - 2000, -1);
    else if (r >= 1 && r < 1000)
        SetDataType (1, r - 1);
    else if (r == 1002)
    {
        for (int t = 0; t < score->GetNumTracks(); ++t)
        {
            gDocManager.SetTrackSolo (t, -1, false, false, score);
            gDocManager.SetTrackMute (t, -1, false, false, score);
        }
    }
    else if (r == 1001 && current != nullptr)
        gDocManager.SetTrackMute (cursor.m_track, -1, ! current->IsMuted (-1), false, score);
    else if (r == 1000 && current != nullptr)
        gDocManager.SetTrackSolo (cursor.m_track, -1, ! current->IsSoloed (-1), false, score);
    if (r != 0)
        RepaintLanes();
}

void CGraphicInfo::ShowPianoRoll (bool on)
{
    // Must be set before SetDataType, which passes the flag on to the keys and the lane stack; the
    // type and controller themselves stay as they are.
    m_bPianoRoll = on;
    SetDataType (-1, -1);
    m_container->m_viewPort.UpdateZoomSlider();
    repaint();
    m_container->m_graphicData.Repaint();
}

void CGraphicInfo::RepaintLanes()
{
    m_container->m_graphicData.Repaint();
    repaint();
}

void CGraphicInfo::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Colour back = CTheme::Colour (57);
    g.fillAll (back);
    g.setGradientFill (juce::ColourGradient (back, 0.0f, 0.0f, back.darker (0.5f), 0.0f, 40.0f, false));
    g.fillRect (0, 0, w - 2, 40);
    g.setColour (juce::Colour (0xff696969));
    g.drawVerticalLine (w - 1, 0.0f, (float) h);

    // Draws one text cell, tinted when selected. The view tabs and the grid and quantize cells
    // share it, so all of them keep the same look.
    auto tab = [&g] (juce::Rectangle<int> r, const juce::String& text, bool selected)
    {
        if (selected)
        {
            g.setColour (CTheme::Colour (3).withAlpha (0.4f));
            g.fillRect (r);
        }
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xffd3d3d3));
        g.setFont (12.0f);
        g.drawText (text, r, juce::Justification::centred);
    };
    tab ({ 1, 1, 80, 19 }, TRANS ("Piano Roll"), m_bPianoRoll);
    tab ({ 1, 20, 80, 19 }, TRANS ("Staff View"), ! m_bPianoRoll);
    g.setColour (juce::Colour (0xffc0c0c0));
    g.drawRect (1, 1, 80, 38);
    g.drawHorizontalLine (20, 1.0f, 81.0f);
    tab ({ w - 82, 1, 80, 19 }, "G " + GetGridName (m_gridIndex) + (m_bTriplets ? " (3)" : ""), false);
    // The cell names snapping when it is on, since snapping takes precedence over the quantize
    // step in SnapClock; the highlight separately shows whether quantizing is enabled.
    tab ({ w - 82, 20, 80, 19 }, m_bSnapToGrid ? TRANS ("Snap to Grid") : "Q " + GetGridName (m_quantizeRes), m_bEnableQuantize);
    g.setColour (juce::Colour (0xffc0c0c0));
    g.drawRect (w - 82, 1, 80, 38);
    g.drawHorizontalLine (20, (float) (w - 82), (float) (w - 2));
    // the sunken bevel behind the readout
    const juce::Rectangle<int> bevel ((w - 71) / 2, 4, 71, 32);
    g.setColour (juce::Colours::black);
    g.fillRect (bevel.getX(), bevel.getY(), bevel.getWidth(), 2);
    g.fillRect (bevel.getX(), bevel.getY(), 2, bevel.getHeight());
    g.setColour (juce::Colours::white);
    g.fillRect (bevel.getX(), bevel.getBottom() - 2, bevel.getWidth(), 2);
    g.fillRect (bevel.getRight() - 2, bevel.getY(), 2, bevel.getHeight());
    // the value scale beside the data lane
    const auto& data = m_container->m_graphicData;
    g.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
    g.setColour (juce::Colour (0xffb0b0b0));
    // The rows are already in the bar's coordinates. The text is drawn from its baseline, so 4
    // more pixels centre it roughly on its value, and w - 4 is its right edge.
    for (const auto& [row, text] : ValueScaleLabels (m_dataType, data.GetDataTop(), data.GetDataBottom(), m_tempoMin, m_tempoMax))
        g.drawSingleLineText (text, w - 4, (int) row + 4, juce::Justification::right);
}

void CGraphicInfo::mouseMove (const juce::MouseEvent& e)
{
    if (e.x < 100 && e.y < 20)
        setTooltip (TRANS ("Use Piano Roll View"));
    else if (e.x < 100 && e.y <= 39)
        setTooltip (TRANS ("Use Staff View"));
    else
        setTooltip ({});
}

void CGraphicInfo::mouseDown (const juce::MouseEvent& e)
{
    const int w = getWidth();
    // The hit zones here and in mouseMove reach to x 100, a little past the drawn tabs. Both must
    // change together, or the tooltip will name another view than the click opens.
    if (e.x < 100 && e.y < 40)
    {
        ShowPianoRoll (e.y < 20);
        return;
    }
    if (e.x > w - 80 && e.y < 20)
    {
        ShowGridMenu();
        return;
    }
    if (e.x > w - 80 && e.y < 40)
    {
        ShowQuantizeMenu();
        return;
    }
    // Reached only outside the tabs and cells, because those return first. The flag is global, so
    // the other linear views are repainted as well.
    if (e.mods.isCommandDown())
    {
        gDarkLanes = ! gDarkLanes;
        gDocManager.RepaintLinearViews();
        RepaintLanes();
    }
}

void CGraphicInfo::ShowGridMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < 7; ++i)
        menu.addItem (i + 1, GetGridName (i), true, i == m_gridIndex);
    // Id 33 lies clear of the grid values 1 to 7. Triplets is a switch of its own, so toggling it
    // keeps the grid index.
    menu.addItem (33, TRANS ("Triplets"), true, m_bTriplets);
    // The target is a thin strip at the lower edge of the grid cell, in screen coordinates, so the
    // menu opens beneath it.
    const int r = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (juce::Rectangle<int> (getWidth() - 80, 20, 10, 1))));
    if (r == 33)
        m_bTriplets = ! m_bTriplets;
    else if (r >= 1 && r <= 7)
        m_gridIndex = r - 1;
    if (r != 0)
        RepaintLanes();
}

void CGraphicInfo::ShowQuantizeMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < 7; ++i)
        menu.addItem (i + 1, GetGridName (i), true, i == m_quantizeRes);
    // Both switches are independent of the resolution and of each other, and both may be on at
    // once.
    menu.addItem (8, TRANS ("Snap to Grid"), true, m_bSnapToGrid);
    menu.addItem (9, TRANS ("Enable Quantize"), true, m_bEnableQuantize);
    const int r = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (juce::Rectangle<int> (getWidth() - 80, 40, 10, 1))));
    if (r == 8)
        m_bSnapToGrid = ! m_bSnapToGrid;
    else if (r == 9)
        m_bEnableQuantize = ! m_bEnableQuantize;
    else if (r >= 1 && r <= 7)
        m_quantizeRes = r - 1;
    if (r != 0)
        RepaintLanes();
}

void CGraphicInfo::ShowShapeMenu()
{
    juce::PopupMenu menu;
    const char* const shapes[] = { "Free Form", "Straight Line", "Parabola", "Random" };
    for (int i = 0; i < 4; ++i)
        menu.addItem (i + 1, TRANS (shapes[i]), true, i == m_lineShape);
    const int r = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_pencilBtn));
    if (r >= 1 && r <= 4)
        m_lineShape = r - 1;
}

void CGraphicInfo::FillControllerList()
{
    if (gActiveScore == nullptr)
        return;
    // The controller names depend on the sound of the cursor's track and voice, so the list is
    // stale after either changes until this runs again.
    TVoiceSound sound;
    sound.Load (gActiveScore->GetTrack (gActiveScore->GetCursor().m_track), gActiveScore->GetCursor().m_voice);
    FillControllerCombo (&m_controllerCombo, sound.deviceId, sound.libraryIndex, sound.name,
                         reinterpret_cast<const uint8_t*> (sound.soundId), {}, gPrefs.m_bShowAllPopupNames != 0);
    if (m_controllerCombo.getNumItems() == 0)
        // no names from the sound: the standard controllers (all of them when every name is shown)
        for (int c = 0; c < 128; ++c)
        {
            // Unnamed controllers get just their number, and are left out unless all names are to
            // be shown.
            const char* standard = juce::MidiMessage::getControllerName (c);
            if (standard != nullptr || gPrefs.m_bShowAllPopupNames != 0)
                m_controllerCombo.addItem (FormatProgramNumber (c) + (standard != nullptr ? TRANS (standard) : juce::String()), c + 1);
        }
    m_controllerCombo.setSelectedId (m_controller + 1, juce::dontSendNotification);
}

void CGraphicInfo::ShowDataTypeMenu()
{
    // the current track's and voice's names, even when they changed since the type was set
    FillControllerList();
    juce::PopupMenu menu, controllers;
    const auto comboText = [this] (int c) {
        for (int i = 0; i < m_controllerCombo.getNumItems(); ++i)
            if (m_controllerCombo.getItemId (i) == c + 1)
                return m_controllerCombo.getItemText (i);
        return juce::String (c).paddedLeft ('0', 3) + " - ";
    };
    // Combo ids are the controller plus one, so adding 1000 gives c + 1001, the same id the short
    // list below uses. Entries without a positive id cannot be chosen and are skipped.
    for (int i = 0; i < m_controllerCombo.getNumItems(); ++i)
        if (const int id = m_controllerCombo.getItemId (i); id > 0)
            controllers.addItem (id + 1000, m_controllerCombo.getItemText (i));
    menu.addItem (1, GetDataTypeName (0));
    menu.addSubMenu (GetDataTypeName (1), controllers);
    for (int type = 2; type < 7; ++type)
        menu.addItem (type + 1, GetDataTypeName (type));
    menu.addSeparator();
    // A short list of controllers that saves a trip through the submenu. Controller 64 gets id
    // 1065, and 1065 - 1001 leads back to 64.
    for (int c : { 1, 2, 4, 7, 8, 10, 11, 64 })
        menu.addItem (c + 1001, comboText (c), true, m_dataType == 1 && m_controller == c);
    menu.addSeparator();
    menu.addItem (20000, TRANS ("Expressions"), true, gPrefs.m_bShowDataExpressions != 0);
    const int r = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_dataTypeBtn));
    // The button may still be lit from the press, so it is released once the menu has closed.
    m_dataTypeBtn.setToggleState (false, juce::dontSendNotification);
    // Tested from the highest id down: 20000 would also pass the controller test, and controller
    // ids would also pass the data type test.
    if (r == 20000)
    {
        gPrefs.m_bShowDataExpressions = gPrefs.m_bShowDataExpressions != 0 ? 0 : 1;
        gDocManager.RepaintLinearViews();
    }
    else if (r >= 1001)
    {
        m_controller = r - 1001;
        SetDataType (1, -1);
    }
    else if (r >= 1)
        SetDataType (r - 1, -1);
    if (r != 0)
        RepaintLanes();
}

void CGraphicInfo::buttonClicked (juce::Button* b)
{
    if (b == &m_selectBtn || b == &m_eraserBtn || b == &m_pencilBtn)
    {
        const int mode = b == &m_selectBtn ? 0 : b == &m_pencilBtn ? 1 : 2;
        if (gTransport != nullptr)
            gTransport->SetCursorMode (mode, -1);
        else
            gCursorMode = mode;
        // The mode is read back from gCursorMode instead of being taken from the click, so the
        // buttons show the mode actually in force.
        SyncToolMode();
        if (b == &m_pencilBtn)
        {
            // a press in the corner mark also offers the drawn shapes
            const auto at = m_pencilBtn.getMouseXYRelative();
            // The corner is the last 12 pixels each way: on the 30 pixel button, x and y must both
            // be above 18. The pencil is already chosen by then, even if the menu is dismissed.
            if (at.x > m_pencilBtn.getWidth() - 12 && at.y > m_pencilBtn.getHeight() - 12)
                ShowShapeMenu();
        }
    }
    else if (b == &m_auditionBtn)
    {
        // Audition is held only in this bar; gCursorMode keeps its old value, and the next
        // SyncToolMode replaces the 6.
        m_toolMode = 6;
        SetToolButtons();
    }
    else if (b == &m_diamondHeadsBox)
        RepaintLanes();
    else if (b == &m_dataTypeBtn)
        ShowDataTypeMenu();
}

// The label is ignored because an edit in either field can shift the limits of the other, so both
// are evaluated together.
void CGraphicInfo::labelTextChanged (juce::Label*) { ApplyTempoFields(); }

void CGraphicInfo::ApplyTempoFields()
{
    // Both values are read before either field is written back, since setting one field's range
    // first could alter what the other contributes.
    const auto range = TempoRangeOf (m_tempoFromField.GetValue(), m_tempoToField.GetValue());
    m_tempoMin = range.first;
    m_tempoMax = range.second;
    m_tempoFromField.SetRangeAndValue (m_tempoMin, 10, m_tempoMax);
    m_tempoToField.SetRangeAndValue (m_tempoMax, m_tempoMin, 300);
    m_container->m_graphicData.ShowPianoRoll (m_bPianoRoll);
    m_container->m_graphicData.Repaint();
}

void CGraphicInfo::comboBoxChanged (juce::ComboBox* c)
{
    // An id of 0 means nothing is selected and must not become controller -1; the track combo is
    // guarded in the same way.
    if (c == &m_controllerCombo && m_controllerCombo.getSelectedId() > 0)
    {
        m_controller = m_controllerCombo.getSelectedId() - 1;
        RepaintLanes();
    }
    if (c == &m_trackCombo && m_trackCombo.getSelectedId() > 0)
    {
        gDocManager.SetCurrentPosition (false, m_trackCombo.getSelectedId() - 1, -1, -1);
        RepaintLanes();
    }
    repaint();
}

void CGraphicInfo::ThemeChanged()
{
    for (auto* b : { &m_selectBtn, &m_pencilBtn, &m_eraserBtn, &m_auditionBtn })
    {
        // The buttons keep their own copies of the colours, so a theme change has to write them
        // again before the repaint.
        b->m_colourOff = CTheme::Colour (44);
        b->m_colourOn = CTheme::Colour (45);
        b->repaint();
    }
}
