#pragma once
#include <memory>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CComboPopupBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"
#include "dialogs/TVoiceSound.h"
#include "panels/CExprRadioBtn.h"
#include "score/TPlayback.h"
#include "tasks/CScoreTask.h"

class CDragExprFrame;
class CTrack;

// The "Edit Dynamics" section: 16 velocity fields under their dynamic marks.
class CDynamicPane : public CSectionPane
{
public:
    void paint (juce::Graphics& g) override;
};

// A grey line along the top edge.
class CHLine : public CPane
{
public:
    void paint (juce::Graphics& g) override;
};

// The undo step of an expression copied from the library or to every track: undo and redo
// refresh the inspector.
class CTrackExpressionTask : public CScoreTask
{
public:
    void UndoRedo() override;
    // Begun on the main score with a snapshot of all tracks and pushed; null without one.
    static CTrackExpressionTask* Push (const juce::String& name);
};

// The "Expressions" page of the inspector: the current track's 14 playback expressions (the
// six fixed ones and eight custom slots) with the playback of the selected one, its dynamics
// velocities and volume controller. Values are stored in the track at once; replacing an
// expression from the library, "Apply" and copying to every track are undo steps.
class CExpressionPanel : public CPane
{
public:
    CExpressionPanel();
    ~CExpressionPanel() override;

    void Refresh();
    void LoadMidiLists();
    // Shows the current record; with store (after an edit) it goes into the track.
    void ShowRecord (bool store = true);
    // The current record into the track's expression items of its name; the items changed.
    int ApplyToItems (bool expressions, bool dynamics);
    void CopySettingsToAllTracks (bool expressions, bool dynamics);
    // A library choice (item id of the expression menu: 1 "Remove", n + 2 library entry n)
    // for slot i as one "Copy expression" step.
    void CopyExpression (int slot, int menuItem);

    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* c) override;

    int32_t m_curExpression = 0;
    TPlayback m_expressionPlayback[16] {};

    CSectionPane m_editSection;
    CDynamicPane m_dynamicSection;
    CGroupBox m_listFrame, m_alterGroup, m_sendGroup;
    CExprRadioBtn m_exprButtons[16];
    CHLine m_separator;
    CCheckBox m_durationBox, m_velocityBox;
    CNumeric m_duration, m_velocity, m_offset, m_ctrlValue;
    CLabel m_percentLabel, m_offsetLabel, m_clocksLabel, m_valueLabel, m_volumeLabel;
    CRadioBtn m_velKinds[3];
    CComboPopupBox m_channelList, m_bankList, m_programList, m_keySwitchList, m_controllerList, m_volumeList;
    CLabel m_listLabels[5];
    CButton m_applyBtn;
    CNumeric m_dynamics[16];
    TVoiceSound m_sound;

private:
    void BuildExpressionList();
    void BuildPlaybackControls();
    TPlayback& Record() { return m_expressionPlayback[juce::jlimit (0, 15, (int) m_curExpression)]; }
    std::unique_ptr<CDragExprFrame> m_dragFrame;
};
