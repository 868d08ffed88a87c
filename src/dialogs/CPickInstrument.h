#pragma once
#include <cstdint>
#include "libraries/TSoundMapEntry.h"
#include "commands/TTrackRequest.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CMenuButton.h"
#include "dialogs/CBrowsePane.h"

// The device name field of the instrument chooser: a framed text, plain or italic.
class CDeviceText : public CPane
{
public:
    void paint (juce::Graphics& g) override;
    juce::String m_text;
    int32_t m_fontStyle = 0; // 0 plain, 2 italic
};

// The instrument chooser: an output device (a MIDI output, an instrument another track plays,
// or a new instance of an instrument plug-in), one of its sound-map libraries and an instrument
// of that library, for a whole track (voice -1, with the options of applying the choice) or
// for one voice (the instrument only). Built from a request, the current instrument's name and
// the insert flag; run with a title; after a result of 1 GetChoice writes the choice into the
// request. Changes neither the score nor the audio graph. Message thread.
class CPickInstrument : public CDialog
{
public:
    CPickInstrument (const TTrackRequest& request, const juce::String& instrumentName, bool insert);
    ~CPickInstrument() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;
    // Device, library and instrument, and in track mode the options (the load option only
    // while it is offered); track and channel stay the caller's.
    void GetChoice (TTrackRequest& request) const;
    // Recomputes what depends on the device and library: the library kept in range, the texts,
    // the same sound looked up in the library, the browser.
    void Refresh();
    void UpdateDeviceTexts();
    bool IsTrackMode() const { return m_voice < 0; }

    int32_t m_device = -1, m_voice = -1;
    // The menu path of the entry copy becomes the chooser's.
    void TakeMenuPath();
    int32_t m_menu = -1, m_subMenu = -1, m_section = -1, m_group = -1; // path in the library's menus
    int32_t m_instrument = -1;
    int32_t m_numLibraries = 0, m_library = -1;
    int32_t m_kind = 0; // 0 MIDI device, 1 existing instrument, 2 software instrument
    TSoundMapEntry m_entry {};
    bool m_bInsert = false;

    CDeviceText m_deviceText;
    CGroupBox m_optionsBox, m_deviceBox;
    CCheckBox m_useDefinition, m_changeDevice, m_loadInstrument, m_insertBelow;
    CButton m_kindBtn[3];
    CLabel m_title, m_libraryLabel;
    CMenuButton m_libraryBtn;
    CBrowsePane m_browser;

private:
    void ChooseKind (int kind);
    void ChooseLibrary();
};

// Library to preselect for a multi-part sampler device (by its display name); -1 none.
int DefaultDeviceLibrary (int device);

extern CPickInstrument* gPickInstrument; // the chooser being shown
extern int32_t gLastPickDevice;          // device of the last refresh; -1 none yet
extern bool gInsertBelow;                // last "Insert below the current track"

// The sampler host whose instruments are set up inside it: the output device stays.
bool IsViennaEnsemblePro (const juce::String& name);
