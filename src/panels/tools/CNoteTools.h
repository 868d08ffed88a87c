#pragma once
#include "controls/CFontCharBtn.h"
#include "panels/tools/CToolBox.h"
#include "playback/CQueue.h"

// The Notes palette: note values and rests (one exclusive choice) and toggles for the next
// note (dots, tuplet, grace, accidentals, slash and rhythmic heads), with a row of buttons for
// articulation mode, step input and the input settings. Its keys enter notes step by step.
class CNoteTools : public CToolBox
{
public:
    static constexpr int kCells = 36;
    static constexpr int kTupletCell = 21, kGraceCell = 22, kFirstAccidental = 23, kLastAccidental = 32;
    static constexpr int kSlashCell = 34, kRhythmicCell = 35;

    int GetBoxHeight() override { return (m_rows + 1) * m_cellSize; }
    void SelectCell (int cell) override;
    void ApplyToSelection (int cell) override;
    juce::Rectangle<int> ResizeBox() override;
    void UpdateCells() override;
    void AddControls() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;

    void ClearAccidentals();
    // Marks the cells of the note value and input options from the tool state, nothing published.
    void UpdateMarkedCells();
    void ToggleArticulationMode();
    // Switching on takes the pencil; switching off gives back the tool it replaced.
    void ToggleStepInput();
    // The timer's step: a chord played on the MIDI keyboard, once every key is up, is entered.
    void StepInputPoll();
    // Puts the notes below the split onto the lower staff (sorted highest first).
    void SplitHands (TChordNote* notes, int count);
    // Step-entry keys; true when used.
    bool KeyPressed (const juce::KeyPress& key);
    // The cursor moved to another staff: a step pitch far outside that staff's lines is taken
    // by octaves to the staff's middle, so the first letter typed there lands in its register.
    void FollowCursorStaff();

    CFontCharBtn& GetSettingsButton() { return m_settingsBtn; }
    // The step-input and input-settings buttons, as this palette and the info bar's note strip
    // show them (the strip's buttons act as this palette's).
    static void MakeStepButton (juce::Component* parent, juce::Button::Listener* listener, CFontCharBtn& b);
    static void MakeSettingsButton (juce::Component* parent, juce::Button::Listener* listener, CFontCharBtn& b);
    static void ShowStepState (CFontCharBtn& b, bool on);
    static void RunInputSettings (CFontCharBtn& beside);
    CFontCharBtn& GetStepButton() { return m_stepBtn; }

private:
    // Enters the step pitch as a note (or a rest) at the cursor.
    bool InsertTyped (bool rest, bool selectPrevious);
    void SetArticulationGlyph (int code);
    void ShowArticulationMenu();
    void RepaintPageAtMouse();


    // Remembers when it was pressed: a long press opens the articulation menu.
    class CArticulationBtn : public CFontCharBtn
    {
    public:
        void mouseDown (const juce::MouseEvent& e) override
        {
            m_pressTime = juce::Time::getMillisecondCounter();
            CFontCharBtn::mouseDown (e);
        }
        juce::uint32 m_pressTime = 0;
    };
    CArticulationBtn m_articulationBtn;
    CFontCharBtn m_settingsBtn, m_stepBtn;
    int m_modeBeforeStep = -1; // the cursor mode step input replaced with the pencil; -1 none
    // The staff the step pitch was last brought to: score, track and staff row.
    const void* m_pitchScore = nullptr;
    int m_pitchTrack = -1, m_pitchRow = -1;
};
