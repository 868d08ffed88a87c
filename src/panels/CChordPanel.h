#pragma once
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CComboPopupBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"
#include "controls/CTabbedComponent.h"
#include "controls/CTempoBtns.h"
#include "items/CGuitarFrame.h"
#include "panels/CCPKeyBoard.h"
#include "panels/CChildPanel.h"
#include "panels/CChordBox.h"
#include "panels/CChordBox1.h"
#include "panels/CChordView.h"
#include "panels/CDragFrame.h"
#include "panels/CKBBtn.h"

// The tool panel's "Chords" page: the current chord (root, bass, kind, tuning and library
// voicing) that the pencil enters, typed and played chord entry, the chord entry interval, and
// the active score's chord-symbol settings and fonts ("Settings" and "Font" tabs). One panel for
// the program's life, made by the tool panel. Message thread only.
class CChordPanel : public CChildPanel
{
public:
    CChordPanel();
    ~CChordPanel() override;

    // Loads a chord symbol's chord into the page (root, bass, kind, tuning, the library voicing
    // it matches) and makes it the current chord.
    void ShowFrame (const CGuitarFrame& frame);
    // Sets the Settings and Font controls from the active score (no notifications).
    void UpdateFromSettings();
    // A key typed while the pencil is the tool and this page is shown: builds a chord name
    // from keys typed within 750 ms of each other (upper-case A-G name the bass; "h" and "H"
    // switch the root's and the bass's spelling). False for keys it leaves alone.
    bool KeyPressed (const juce::KeyPress& key);
    // Makes a typed chord name ("Ebm7/G") the current chord; true when the library holds a
    // voicing of it (gCurChordIndex), else gCurChordIndex is -1.
    bool ParseChordName (const juce::String& text);
    // One tick of chord recognition: a chord played on the MIDI input (every key released)
    // becomes the current chord and, with a chord box open on the page, that box's text.
    void PollMidiChord();
    // The current chord as a chord symbol the page inserts.
    const CGuitarFrame& GetFrame() const;
    void RepaintKeyboard() { m_keyboard.repaint(); }

    void resized() override;
    void PageActivated (bool active) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    bool IsMidiInputOn() const { return m_bMidiInput; }

    // Pitch class name on the root and bass buttons: "C", "C#/Db", ...
    static juce::String NoteMenuName (int pitchClass);

    CMenuButton m_rootBtn, m_bassBtn;
    CComboPopupBox m_suffixBox;
    CComboBox m_tuningBox;
    CChordBox m_entryPreview;
    CChordBox1 m_settingsPreview, m_fontPreview;
    CCheckBox m_grooveFontBox;
    CComboBox m_typeBox, m_spellingBox, m_positionBox, m_sizeBox;
    juce::OwnedArray<CLabel> m_captions;
    CComboBox m_fontBox[2];
    CNumeric m_fontSize[2];
    CComboBox m_fontStyle[2];
    CCheckBox m_showFramesBox;
    CRadioBtn m_belowStyleBtn[3];
    CCheckBox m_bassBelowBox, m_replaceOmitBox, m_halfDimBox, m_omit7Box, m_omit4Box, m_largeChordsBox, m_solidBarreBox,
        m_showLegendBox;
    CGroupBox m_groups[5];
    CCheckBox m_parenBox[3];
    CSectionPane m_entryPage, m_settingsPage, m_fontPage;
    CCPKeyBoard m_keyboard;
    CChordView m_frameView;
    CLabel m_intervalLabel;
    CTempoBtns m_intervalBtns;
    CKBBtn m_midiBtn;
    CLabel m_midiStatus; // "not recognised" after a played chord the library does not know
    std::unique_ptr<CTabbedComponent> m_tabs;
    std::unique_ptr<CDragFrame> m_dragFrame; // gDragFrame
    bool m_bLoading = true;
    bool m_bMidiInput = false;

private:
    bool m_bParsing = false; // a typed name is being read
    void BuildEntryPage();
    void BuildSettingsPage();
    void BuildFontPage();
    void FillSpellingBox (int group);
    void ShowNoteNames();
    void ChooseNote (bool bass);
    // The chosen voicing of the current chord as gCurChordIndex (-1 and no choice when the
    // chord has fewer voicings); applied to the score's selected chord symbol when `apply`.
    void SelectCurrentVoicing (bool apply);
    void RepaintAll();
    CLabel* AddCaption (juce::Component& page, const juce::Rectangle<int>& r, const juce::String& text, int justification);
};

extern CChordPanel* gChordPanel; // the tool panel's page, null without one

extern CGuitarFrame gCurChordFrame;     // the current chord as a complete record
extern int gCurChordIndex;              // library index of its voicing, -1 none
extern bool gChordRootEnharmonic;       // spell the root (a black key) with its flat name
extern bool gChordBassEnharmonic;       // and the bass
extern juce::String& gChordKeyBuffer;   // chord name typed so far
extern juce::int64& gChordKeyDeadline;  // ms; a key after it starts a new name

// The interval between chords set on the Chords page: -1 none, else a note-value cell 0-4
// (double whole to eighth: 3840 >> cell clocks) plus 8 when dotted.
extern int gChordInterval;
