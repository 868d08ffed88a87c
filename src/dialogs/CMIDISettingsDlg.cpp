/*
 * Lists the MIDI inputs and outputs row by row, blinks a light beside an input that receives
 * something and plays a test note on an output whose arrow is held. RunMIDISettingsDlg fills the
 * device lists before CreateControls, because the rows, lights and arrows are built from them. One
 * index ties everything together: row n of a list, its light or arrow and the device number passed
 * to the engine are the same n. While the dialog runs, a timer polls the activity flag of gCurMidi
 * and turns it into lights.
 */
#include "dialogs/CMIDISettingsDlg.h"
#include "audio/CAudioEngine.h"
#include "playback/CMidi.h"
#include <algorithm>

namespace
{
constexpr int kRows = 12; // rows each list shows
} // namespace

// ---------------------------------------------------------------- play pane

void CMIDISettingsDlg::CPlayPane::paint (juce::Graphics& g)
{
    for (int i = 0; i < m_count; ++i)
    {
        // Row i starts at 3 + i * m_rowHeight and is 4 pixels shorter than the row, which leaves a
        // gap between arrows: with 15-pixel rows, arrow 1 spans y 18 to 29.
        const float y = (float) (3 + i * m_rowHeight), h = (float) (m_rowHeight - 4);
        juce::Path arrow;
        arrow.addTriangle (0.0f, y, (float) getWidth(), y + h / 2.0f, 0.0f, y + h);
        // The size test lets the pane paint before CreateControls has sized the flags; a row
        // without a flag counts as not pressed.
        g.setColour (i < (int) m_pressed.size() && m_pressed[(size_t) i] != 0 ? juce::Colour (0xffff0000u)
                                                                            : juce::Colours::white.withAlpha (0.6f));
        g.fillPath (arrow);
    }
}

void CMIDISettingsDlg::CPlayPane::mouseDown (const juce::MouseEvent& e) { Press (e.y); }
void CMIDISettingsDlg::CPlayPane::mouseUp (const juce::MouseEvent&) { Release(); }

void CMIDISettingsDlg::CPlayPane::Press (int y)
{
    // With 15-pixel rows, y 0 to 14 gives row 0 and y 15 gives row 1. Negative y is tested
    // separately because -5 / 15 truncates to 0 and would hit the first row.
    const int row = m_rowHeight > 0 && y >= 0 ? y / m_rowHeight : -1;
    if (row < 0 || row >= m_count)
    {
        // Forgetting the earlier row makes the Release that follows this press return without
        // sending a note off.
        m_pressedRow = -1;
        return;
    }
    // Release sends its note off to this remembered row, so the note ends on the device it began
    // on even if the mouse has moved to another row.
    m_pressedRow = row;
    if (row < (int) m_pressed.size())
        m_pressed[(size_t) row] = 1;
    // Output row n is device id n; a device that is not connected has none and drops it.
    if (gAudioEngine != nullptr)
        gAudioEngine->SendMidiMessage (row, 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    repaint();
}

void CMIDISettingsDlg::CPlayPane::Release()
{
    if (m_pressedRow < 0)
        return;
    if (gAudioEngine != nullptr)
        gAudioEngine->SendMidiMessage (m_pressedRow, 0, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0));
    std::fill (m_pressed.begin(), m_pressed.end(), 0);
    repaint();
}

// ---------------------------------------------------------------- activity pane

void CMIDISettingsDlg::CActivityPane::paint (juce::Graphics& g)
{
    for (int i = 0; i < m_count; ++i)
    {
        // Uses the same offsets as the arrows, so a light lines up with its list row.
        const juce::Rectangle<int> r (0, 3 + i * m_rowHeight, 20, m_rowHeight - 4);
        if (i < (int) m_lit.size() && m_lit[(size_t) i] != 0)
        {
            g.setColour (juce::Colour (0xffff0000u));
            g.fillRect (r);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawRect (r, 1);
        }
    }
}

// ---------------------------------------------------------------- dialog

CMIDISettingsDlg::CMIDISettingsDlg() : CDialog ({}) {}

// Stops the timer before the panes that its callback uses are destroyed.
CMIDISettingsDlg::~CMIDISettingsDlg() { stopTimer(); }

void CMIDISettingsDlg::CreateControls()
{
    SetDialogSize (600, 430);
    CDialog::CreateControls();
    const int hIn = m_inputList.getRowHeight(), hOut = m_outputList.getRowHeight();
    // The final height follows from the row heights of both lists: with 15-pixel rows it is 180 +
    // 180 + 120 = 480.
    SetDialogSize (600, kRows * hIn + kRows * hOut + 120);
    m_inputList.m_mode = 0;
    m_outputList.m_mode = 1;
    m_instrumentList.m_mode = 2;
    AddChildInRect (&m_inputList, { 16, 30, 290, kRows * hIn });
    AddChildInRect (&m_activityPane, { m_inputList.getRight() + 4, 30, 20, kRows * hIn });
    m_activityPane.m_count = (int) m_inputs.size();
    m_activityPane.m_rowHeight = hIn;
    // The 60 pixels between the lists hold the two hint lines (13 and 26 pixels below the inputs)
    // and the heading just above the outputs.
    AddChildInRect (&m_outputList, { 16, m_inputList.getBottom() + 60, 290, kRows * hOut });
    AddChildInRect (&m_playPane, { m_outputList.getRight() + 10, m_outputList.getY(), 12, kRows * hOut });
    m_playPane.m_count = (int) m_outputs.size();
    m_playPane.m_rowHeight = hOut;
    AddChildInRect (&m_instrumentList, { m_outputList.getRight() + 30, m_outputList.getY(), 230, kRows * hOut });
    for (int i = 0; i < (int) m_inputs.size(); ++i)
    {
        m_inputList.AddItem (m_inputs[(size_t) i].name, 0);
        if (m_inputs[(size_t) i].enabled != 0 && gAudioEngine != nullptr)
            gAudioEngine->EnableMidiInputAt (i, true);
    }
    // An output and its instrument name are added in the same pass, so they share a row number.
    for (const auto& d : m_outputs)
    {
        m_outputList.AddItem (d.name, 0);
        m_instrumentList.AddItem (d.userName, 0);
    }
    m_activityPane.m_anyLit = 0;
    // the lists have no bound of their own: a flag per row
    m_activityPane.m_lit.assign ((size_t) std::max (256, m_activityPane.m_count), 0);
    // At least 256 flags are kept even for a short list, and more if there are more outputs, so a
    // valid row has a flag.
    m_playPane.m_pressed.assign ((size_t) std::max (256, m_playPane.m_count), 0);
    // Drops activity from before the dialog opened, which would otherwise light a row on the first
    // tick.
    if (gCurMidi != nullptr)
        gCurMidi->m_inputActivity = false;
    // Started last, once the flag vectors that the callback writes to have their size.
    startTimer (150);
}

void CMIDISettingsDlg::paint (juce::Graphics& g)
{
    CDialog::paint (g);
    g.setFont (14.0f);
    g.setColour (juce::Colours::white);
    auto heading = [&] (const char* text, const juce::Component& list)
    {
        g.drawSingleLineText (TRANS (text) + ":", list.getX() + 4, list.getY() - 4);
    };
    heading ("Input Devices", m_inputList);
    heading ("Output Devices", m_outputList);
    heading ("Instrument Name", m_instrumentList);
    g.setColour (juce::Colours::white.withAlpha (0.65f));
    const int x = m_inputList.getX() + 6;
    g.drawSingleLineText (TRANS ("Play a note on your MIDI keyboard."), x, m_inputList.getBottom() + 13);
    g.drawSingleLineText (TRANS ("A red light should blink beside the device."), x, m_inputList.getBottom() + 26);
    g.drawSingleLineText (TRANS ("Click the arrow beside a device to play a note."), x, m_outputList.getBottom() + 13);
    g.drawSingleLineText (TRANS ("You should hear the note if it was received."), x, m_outputList.getBottom() + 26);
}

void CMIDISettingsDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

void CMIDISettingsDlg::timerCallback()
{
    // exchange reads and clears the flag in one step, so activity arriving just afterwards stays
    // set for the next tick.
    if (gCurMidi != nullptr && gCurMidi->m_inputActivity.exchange (false))
    {
        m_activityPane.m_anyLit = 1;
        // One index is read per tick, so two inputs active within the same 150 ms light one row.
        // Lights from earlier ticks stay on until a tick without activity.
        const int index = gCurMidi->m_inputIndex;
        if (index >= 0 && index < (int) m_activityPane.m_lit.size())
            m_activityPane.m_lit[(size_t) index] = 1;
        repaint();
        m_activityPane.repaint();
    }
    else if (m_activityPane.m_anyLit != 0)
    {
        // The first quiet tick puts the lights out; m_anyLit keeps later quiet ticks from
        // repainting for nothing.
        std::fill (m_activityPane.m_lit.begin(), m_activityPane.m_lit.end(), 0);
        m_activityPane.m_anyLit = 0;
        repaint();
        m_activityPane.repaint();
    }
}

bool RunMIDISettingsDlg (CMIDISettingsDlg& dlg)
{
    if (gAudioEngine != nullptr)
        gAudioEngine->LoadMidiDeviceState (dlg.m_inputs, dlg.m_outputs);
    dlg.CreateControls();
    const int result = dlg.RunModal (TRANS ("MIDI Settings"));
    // Without an engine there is nothing to store to, so the result is false even after Done.
    const bool store = result > 0 && gAudioEngine != nullptr;
    if (store)
        gAudioEngine->SaveMidiDeviceState (dlg.m_inputs, dlg.m_outputs);
    // The dialog belongs to the caller and may live on after this call, so its timer is stopped
    // here and not left to the destructor.
    dlg.stopTimer();
    return store;
}
