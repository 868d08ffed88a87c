#pragma once
#include "controls/CComboPopupBox.h"
#include "controls/CCheckBox.h"
#include "controls/CColorListener.h"
#include "controls/CComboBox.h"
#include "controls/CFontCharBtn.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CPane.h"
#include "controls/CSectionPane.h"
#include "views/linear/CGraphicPianoKeys.h"
#include "views/linear/CNoteBox.h"

class CGraphicViewContainer;

// The graphic view's left column: the editing state every lane reads (tool, grid, quantize and
// snap, piano roll or staff, row height, tempo range) with the controls that change it, and the
// readout of the time and pitch under the mouse. One bar, gGraphicInfo. Message thread only.
class CGraphicInfo : public CPane, public CColorListener
{
public:
    explicit CGraphicInfo (CGraphicViewContainer* container);
    ~CGraphicInfo() override;

    // ---- the editing state
    int m_toolMode = 0;   // 0 select, 1 pencil, 2 eraser, 6 audition
    int m_lineShape = 0;  // "Free Form", "Straight Line", "Parabola", "Random"
    int m_dataType = 0;   // "Velocity" ... "Channel Pressure"
    int m_controller = 7;
    int m_quantizeRes = 3;
    int m_gridIndex = 3;
    bool m_bSnapToGrid = false;
    bool m_bEnableQuantize = false;
    bool m_bTriplets = false;
    bool m_bPianoRoll = false;
    int m_keyHeight = 14;
    int m_prefStaffSpace = 11;
    int m_staffSpace = 11;
    int m_tempoMax = 180;
    int m_tempoMin = 60;

    static constexpr int kWidth = 280;
    static juce::String GetGridName (int index);
    static juce::String GetDataTypeName (int type);

    // 1920 >> grid index, two thirds of it with triplets.
    int GetGridStep() const;
    // The lanes' grid step of an index: compound meters (eighth-note denominators) make the
    // three longest values dotted; triplets take two thirds.
    static int GridStepFor (int gridIndex, bool compound, bool triplets);
    // The grid step while snapping, else the quantize step (no triplet factor).
    int GetNotateStep() const;
    // The clock on the grid (snapping) or the quantize step (quantizing), else unchanged; the
    // magnitude rounds to the nearest step, an exact half step toward zero.
    int SnapClock (int clock) const;
    // The tempo range entered as "From" and "to": from rounded down and to rounded up to tens,
    // each then kept within the range the other one sets (10..to, from..300).
    static std::pair<int, int> TempoRangeOf (int from, int to);
    // The labels of the value scale beside a data lane whose top and bottom are t and b in the
    // lane stack: each label's row in the bar (the lane sits 40 pixels lower) and its text.
    static std::vector<std::pair<float, juce::String>> ValueScaleLabels (int type, int t, int b, int tempoMin, int tempoMax);

    void SetTimeText (const juce::String& text) { m_timeLabel.setText (text, juce::dontSendNotification); }
    void SetNoteText (const juce::String& text) { m_noteLabel.setText (text, juce::dontSendNotification); }
    // Follows the page view's cursor mode: eraser 2, pencil 1, anything else select.
    void SyncToolMode();
    // Type or controller -1 keeps it; refreshes what depends on them. Nothing without tracks.
    void SetDataType (int type, int controller);
    // The data type that edits an item of this type: a note its velocity, a MIDI data event the
    // controller lane; any other type leaves the data type as it is.
    void SetDataTypeForItem (int itemType);
    void FillTrackCombo();
    // The piano keys scroll with the piano roll and stand as tall as its viewport.
    void SetKeysScroll (int y);
    void SetKeysHeight (int h);
    bool IsAutoTranscribe() const { return m_autoTranscribeBox.getToggleState(); }
    void SetAutoTranscribe (bool on) { m_autoTranscribeBox.setToggleState (on, juce::dontSendNotification); }
    bool IsDiamondHeads() const { return m_diamondHeadsBox.getToggleState(); }
    // Chooses piano roll (true) or staff view, as the view tabs do.
    void ShowPianoRoll (bool on);
    // The context menu of the lanes and the track view for a track's measure: solo, mute, and
    // the data types and controllers that measure holds.
    void ShowLaneMenu (int track, int measure);
    // The note strip's copy of the tool state, its step-input settings refreshed from the
    // program's: the lanes insert notes with it.
    TToolState GetNoteToolState() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* c) override;
    void ThemeChanged() override;

    CFontCharBtn m_selectBtn, m_pencilBtn, m_eraserBtn, m_auditionBtn;
    CCheckBox m_autoTranscribeBox, m_diamondHeadsBox;
    CMenuButton m_dataTypeBtn; // the data type's name; a press offers every type
    juce::Label m_timeLabel, m_noteLabel;
    CComboBox m_trackCombo;
    CComboPopupBox m_controllerCombo; // the current voice's controllers, while the data type is Controller
    CNumeric m_tempoFromField, m_tempoToField;
    CLabel m_fromLabel, m_toLabel;
    CGraphicPianoKeys m_keys;
    CSectionPane m_notesSection; // "Notes", holding the note strip
    CNoteBox m_noteBox;
    CGraphicViewContainer* m_container;

private:
    void ApplyTempoFields();
    void SetToolButtons();
    void RepaintLanes();
    void ShowGridMenu();
    void ShowQuantizeMenu();
    void ShowShapeMenu();
    void ShowDataTypeMenu();
    // The controller list from the current track's sound for the cursor's voice.
    void FillControllerList();
};

extern CGraphicInfo* gGraphicInfo;
extern bool gDarkLanes; // the lanes paint dark grey instead of light grey
