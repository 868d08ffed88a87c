#pragma once
#include <vector>
#include <cstdint>
#include "audio/TMidiDevice.h"
#include "controls/CDialog.h"
#include "dialogs/CDevicesPane.h"

// "MIDI Settings": the MIDI inputs with activity lights, the outputs with an arrow that plays
// a test note, and each output's instrument definition name. It works on copies of the
// engine's device lists; Done hands them back. Message thread.
class CMIDISettingsDlg : public CDialog
{
public:
    // The arrows beside the outputs: pressing row n plays middle C on device id n until release.
    class CPlayPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        // Press and release at y within the pane.
        void Press (int y);
        void Release();

        int32_t m_count = 0;
        int32_t m_rowHeight = 15;
        int32_t m_pressedRow = -1;
        std::vector<uint8_t> m_pressed; // one flag per row (CreateControls sizes it)
    };

    // The lights beside the inputs.
    class CActivityPane : public CPane
    {
    public:
        void paint (juce::Graphics& g) override;

        int32_t m_count = 0;
        int32_t m_rowHeight = 15;
        std::vector<uint8_t> m_lit; // one light per row (CreateControls sizes it)
        uint8_t m_anyLit = 0;
    };

    CMIDISettingsDlg();
    ~CMIDISettingsDlg() override;

    void CreateControls() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    // Every 150 ms: lights the input the hub saw activity on, or puts all lights out.
    void timerCallback() override;

    CPlayPane m_playPane;
    CActivityPane m_activityPane;
    CDevicesPane m_inputList, m_outputList, m_instrumentList;
    TMidiDeviceList m_inputs, m_outputs;
};

// Fills the dialog's lists from the engine, runs it and, on Done, stores the lists through
// the engine; true when stored.
bool RunMIDISettingsDlg (CMIDISettingsDlg& dlg);
