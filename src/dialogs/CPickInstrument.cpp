/*
 * Chooses a device, a library and an instrument for a track, or just an instrument for one voice.
 * The constructor settles a starting point from the request, and ChooseKind and ChooseLibrary
 * change it; each of them ends in Refresh, which finds the instrument again and fills the browser.
 * m_entry carries the chosen sound from one library to the next. After the run GetChoice copies
 * the result into a request. gPickInstrument points to the open dialog so that a list column can
 * end it, and gLastPickDevice carries the device over to the next run.
 */
#include "dialogs/CPickInstrument.h"
#include <algorithm>
#include <cstring>
#include "score/TrackVoiceLoop.h"
#include "audio/CDevices.h"
#include "libraries/CSoundMaps.h"
#include "controls/ComboFillers.h"
#include "controls/CTheme.h"
#include "dialogs/CSoundsDlg.h"
#include "panels/CLibraryPanel.h"
#include "platform/CModalSeam.h"

CPickInstrument* gPickInstrument = nullptr;
// -1 before the first run, and also after a run that was left without a device.
int32_t gLastPickDevice = -1;
bool gInsertBelow = true;

namespace
{
// Sorts device numbers into the three kind buttons: 2005 gives 2 (software), 3000 and above give 1
// (existing instrument), and the rest, including -1, give 0 (MIDI).
int KindOf (int device) { return device >= 3000 ? 1 : (device >= 2000 ? 2 : 0); }

// Index of the library's instrument of that name; -1 none.
int FindByName (int device, int library, const juce::String& name, TSoundMapEntry* out)
{
    TSoundMapEntry e {};
    // The loop ends when GetInstrument finds no entry at i, and the first match wins. An empty
    // name matches nothing, and without a match *out is left untouched.
    for (int i = 0; name.isNotEmpty() && gSoundMaps.GetInstrument (device, library, i, &e, false); ++i)
        if (Text64 (e.name) == name)
        {
            *out = e;
            return i;
        }
    return -1;
}
} // namespace

// Matches by prefix, so a name with more text after it counts too.
bool IsViennaEnsemblePro (const juce::String& name) { return name.startsWith ("Vienna Ensemble Pro"); }

void CDeviceText::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    if (CTheme::Index() != 0)
    {
        g.setColour (juce::Colours::steelblue.withAlpha (0.5f));
        g.fillRect (r);
        g.setColour (juce::Colours::silver);
    }
    else
    {
        g.setColour (CTheme::Colour (57));
        g.fillRect (r);
        g.setColour (juce::Colours::grey.withAlpha (0.4f));
    }
    g.drawRect (r, 1.0f);
    g.setColour (CTheme::Colour (40));
    // Style 2 is the italic that UpdateDeviceTexts sets for "None".
    g.setFont (juce::Font (CTheme::UIFontName(), 14.0f, m_fontStyle == 2 ? juce::Font::italic : juce::Font::plain));
    g.drawFittedText (m_text, getLocalBounds(), juce::Justification::centred, 1, 0.7f);
}

int DefaultDeviceLibrary (int device)
{
    juce::String name = gDevices.GetDeviceName (device, true);
    // Cuts a plug-in suffix, so "Kontakt 5 VST_x64" becomes "Kontakt 5" after trimming. The longer
    // suffix has to come first: cutting at "x64" first would leave "VST_" behind and the
    // comparisons below would fail.
    for (const char* cut : { "VST_x64", "x64" })
        if (name.contains (cut))
            name = name.upToFirstOccurrenceOf (cut, false, false);
    name = name.trimEnd();
    if (name == "Kontakt 5")
        return gDevices.FindKontaktLibrary (device);
    if (name == "Vienna Instruments" || name == "Vienna Ensemble")
        return gDevices.FindViennaLibrary (device);
    return -1;
}

CPickInstrument::CPickInstrument (const TTrackRequest& request, const juce::String& instrumentName, bool insert)
    : CDialog ({}), m_voice (request.voice), m_bInsert (insert)
{
    const bool track = IsTrackMode();
    // Inserting needs 20 more in height for the check box line that pushes the browser from 130 to
    // 150.
    SetDialogSize (856, ! track ? 456 : (insert ? 508 : 488));
    CDialog::CreateControls();

    m_device = request.device;
    // The request's device has priority. Without one, the software devices from 2000 up are
    // searched while no device is remembered; otherwise the remembered device is used further
    // down.
    if (m_device < 0 && gLastPickDevice == -1)
        for (int i = 0;; ++i)
        {
            // a multi-part sampler is the first choice of a first run
            const juce::String name = gDevices.GetDeviceName (2000 + i, false);
            if (name.isEmpty())
                break;
            if (name.startsWith ("Kontakt 5"))
            {
                m_device = 2000 + i;
                break;
            }
        }
    gPickInstrument = this;
    if (m_device == -1 && gLastPickDevice != -1)
        m_device = gLastPickDevice;
    m_kind = KindOf (m_device);
    // A request without a library starts at the first one.
    m_library = std::max (0, request.libraryIndex);
    juce::String deviceName = gDevices.GetDeviceName (m_device, true);
    if (deviceName.isEmpty())
        deviceName = TRANS ("None");
    m_instrument = FindByName (m_device, m_library, instrumentName, &m_entry);
    if (m_instrument >= 0)
        TakeMenuPath();
    else
    {
        // An emptied entry has no sound id, so Refresh will not search for a sound left over from
        // elsewhere.
        m_menu = m_subMenu = m_section = m_group = 0;
        m_entry = {};
    }

    if (track)
    {
        AddGroupBox (&m_optionsBox, { 80, 10, 330, 110 }, true, TRANS ("Options"));
        AddButton (&m_useDefinition, this, { 90, 30, 310, 16 }, true, TRANS ("Use name, clef, etc. from definition file"));
        AddButton (&m_changeDevice, this, { 90, 50, 310, 16 }, true, TRANS ("Change output device"));
        AddButton (&m_loadInstrument, this, { 90, 70, 310, 16 }, true, TRANS ("Load instrument if available"));
        for (CCheckBox* box : { &m_useDefinition, &m_changeDevice, &m_loadInstrument })
            box->setToggleState (true, juce::dontSendNotification);
        // Only a software instrument can start with loading enabled. The box stays ticked while
        // disabled, which GetChoice allows for.
        m_loadInstrument.setEnabled (m_kind == 2);
        AddGroupBox (&m_deviceBox, { 430, 10, 300, 110 }, true, TRANS ("Output Device"));
        const juce::String kinds[3] = { TRANS ("MIDI") + "\n" + TRANS ("Device"), TRANS ("Existing") + "\n" + TRANS ("Instrument"),
                                        TRANS ("Software") + "\n" + TRANS ("Instrument") };
        // The joined edges make the three buttons look like one segmented control; each is 83 wide
        // at steps of 82, so neighbours share a border.
        const int connected[3] = { juce::Button::ConnectedOnRight, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                   juce::Button::ConnectedOnLeft };
        for (int k = 0; k < 3; ++k)
        {
            AddButton (&m_kindBtn[k], this, { 447 + 82 * k, 30, 83, 32 }, false, kinds[k]);
            m_kindBtn[k].setConnectedEdges (connected[k]);
            m_kindBtn[k].setTriggeredOnMouseDown (true);
            m_kindBtn[k].setToggleState (k == m_kind, juce::dontSendNotification);
        }
        AddChildInRect (&m_deviceText, { 447, 66, 247, 20 });
        const juce::Font labelFont (CTheme::UIFontName(), 15.0f, juce::Font::plain);
        AddLabel (&m_libraryLabel, { 452, 90, 60, 19 }, true, TRANS ("Library:"), 1);
        m_libraryLabel.setFont (labelFont);
        AddButton (&m_libraryBtn, this, { 516, 90, 178, 20 }, false, {});
        if (insert)
        {
            AddButton (&m_insertBelow, this, { 12, 130, 400, 16 }, true, TRANS ("Insert below the current track"));
            m_insertBelow.setToggleState (gInsertBelow, juce::dontSendNotification);
        }
        AddChildInRect (&m_browser, { 4, insert ? 150 : 130, 850, 360 });
    }
    else
    {
        AddLabel (&m_title, { 300, 20, 300, 19 }, true,
                  TRANS ("Choose instrument for") + " " + deviceName + "-" + TRANS ("Voice") + " " + juce::String (m_voice + 1), 1);
        AddChildInRect (&m_browser, { 4, 70, 850, 360 });
    }
    // Runs last because it sets the device and library texts and fills the browser added above.
    Refresh();
}

CPickInstrument::~CPickInstrument()
{
    // Cleared only if it still points here, so another dialog that has since taken the pointer
    // keeps it.
    if (gPickInstrument == this)
        gPickInstrument = nullptr;
}

// Brings library, instrument and browser into line with m_device and m_library. It runs after each
// change of either and can be repeated.
void CPickInstrument::Refresh()
{
    m_numLibraries = gSoundMaps.CountLibraries (m_device);
    if (m_device != -1)
    {
        CLibraryPanel::SetRememberedLibrary (m_device, m_library);
        m_numLibraries = gSoundMaps.CountLibraries (m_device);
        // A library number the device does not have falls back to the first.
        if (m_library >= m_numLibraries)
            m_library = 0;
    }
    else
    {
        m_numLibraries = 0;
        m_library = -1;
    }
    UpdateDeviceTexts();

    // The browser path goes back to the top level and is set again only if the instrument is found
    // below.
    m_menu = m_subMenu = m_section = m_group = 0;
    // A sound counts as known when one of its eight id values is not zero. Without an id, the
    // instrument is kept only if the same index still gives the same name.
    const bool hasSound = std::any_of (m_entry.soundId, m_entry.soundId + 8, [] (int16_t c) { return c != 0; });
    TSoundMapEntry e {};
    if (hasSound)
    {
        // the same sound in the new device or library, when it has one
        const int found = gSoundMaps.FindInstrumentBySoundId (m_device, m_library, m_entry.program, m_entry.soundId, true);
        // Only the index is dropped when the sound is missing here. m_entry stays, so switching on
        // to a library that has the sound selects it again.
        m_instrument = -1;
        if (gSoundMaps.GetInstrument (m_device, m_library, found, &e, false))
        {
            m_entry = e;
            m_instrument = found;
            TakeMenuPath();
        }
    }
    else if (m_instrument >= 0 && gSoundMaps.GetInstrument (m_device, m_library, m_instrument, &e, false)
             && Text64 (e.name) == Text64 (m_entry.name))
        TakeMenuPath(); // an instrument without a sound id is kept only in its own library
    else
        m_instrument = -1;
    // Stored on every refresh, not on Done, so a cancelled run also leaves its device for the next
    // one.
    gLastPickDevice = m_device;
    m_browser.Fill();
    m_browser.repaint();
}

// m_entry has to hold the found instrument before this is called.
void CPickInstrument::TakeMenuPath()
{
    m_menu = m_entry.menuIndex;
    m_subMenu = m_entry.subMenuIndex;
    m_section = m_entry.sectionIndex;
    m_group = m_entry.groupIndex;
}

void CPickInstrument::UpdateDeviceTexts()
{
    const juce::String device = gDevices.GetDeviceName (m_device, true);
    m_deviceText.m_text = device.isNotEmpty() ? device : TRANS ("None");
    m_deviceText.m_fontStyle = device.isNotEmpty() ? 0 : 2;
    // No library (-1) is not looked up and shows as an italic "None".
    const juce::String library = m_library >= 0 ? gDevices.GetLibraryName (m_device, m_library) : juce::String();
    m_libraryBtn.setButtonText (library.isNotEmpty() ? library : TRANS ("None"));
    m_libraryBtn.m_fontStyle = library.isNotEmpty() ? juce::Font::plain : juce::Font::italic;
    m_deviceText.repaint();
    m_libraryBtn.repaint();
}

void CPickInstrument::ChooseKind (int kind)
{
    const int previous = m_kind;
    const auto show = [this] (int k) {
        m_kind = k;
        for (int i = 0; i < 3; ++i)
            m_kindBtn[i].setToggleState (i == k, juce::dontSendNotification);
    };
    // The pressed button lights up while the device is being chosen and goes back to the previous
    // one if nothing is chosen.
    show (kind);
    // A local copy, so a cancelled choice leaves m_device unchanged.
    int id = m_device;
    if (! gDevices.ChooseDevice (&m_kindBtn[kind], &id, kind, true))
    {
        show (previous);
        return;
    }
    if (id == CSoundsDlg::kNone)
    {
        m_device = m_library = -1;
        m_loadInstrument.setEnabled (false);
    }
    else
    {
        m_device = id;
        // Takes the library last used with this device; failing that the first one, or -1 if the
        // device has none.
        m_library = CLibraryPanel::GetRememberedLibrary (id);
        if (m_library < 0) // never chosen (-2) or none
            m_library = gSoundMaps.CountLibraries (id) > 0 ? 0 : -1;
        const juce::String name = gDevices.GetDeviceName (id, true);
        // Loading is off for Vienna Ensemble Pro and on for ARIA Player whatever the kind; other
        // devices need kind 2 and a number from 2000 up.
        if (IsViennaEnsemblePro (name))
            m_loadInstrument.setEnabled (false);
        else if (name.startsWith ("ARIA Player"))
            m_loadInstrument.setEnabled (true);
        else
            m_loadInstrument.setEnabled (kind == 2 && id >= 2000);
        if (m_library == -1)
            m_library = DefaultDeviceLibrary (id);
    }
    Refresh();
}

void CPickInstrument::ChooseLibrary()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (CSoundsDlg::kNone, TRANS ("None"));
    menu.addSeparator();
    // Without a device the menu offers only "None".
    const int count = m_device >= 0 ? gSoundMaps.CountLibraries (m_device) : 0;
    for (int k = 0; k < count; ++k)
        menu.addItem (k + 1, gSoundMaps.GetLibraryName (m_device, k));
    const int chosen = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (&m_libraryBtn));
    // Libraries have ids 1 to count, so id 3 is library 2. 0 or less means the menu was dismissed;
    // kNone is let through separately because it may lie above count.
    if (chosen <= 0 || (chosen != CSoundsDlg::kNone && chosen > count))
        return;
    m_library = chosen == CSoundsDlg::kNone ? -1 : chosen - 1;
    if (m_device >= 0)
        CLibraryPanel::SetRememberedLibrary (m_device, m_library);
    Refresh();
}

void CPickInstrument::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // The insert box is set up only in this mode, and its state is remembered for the next run
        // on Done alone.
        if (IsTrackMode() && m_bInsert)
            gInsertBelow = m_insertBelow.getToggleState();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
    else if (button == &m_libraryBtn)
        ChooseLibrary();
    else
        for (int k = 0; k < 3; ++k)
            if (button == &m_kindBtn[k])
                ChooseKind (k);
}

bool CPickInstrument::keyPressed (const juce::KeyPress& key)
{
    // Goes through the Done button's handler, so Return remembers the insert choice as well.
    if (key.isKeyCode (juce::KeyPress::returnKey))
        buttonClicked (&m_doneBtn);
    else if (key == juce::KeyPress::escapeKey)
        EndDialog (0);
    return true;
}

// The four options are 0 outside track mode, where their boxes are not set up. Device, library and
// instrument are passed in both modes, with -1 for none.
void CPickInstrument::GetChoice (TTrackRequest& request) const
{
    const bool track = IsTrackMode();
    request.optionA = track && m_useDefinition.getToggleState() ? 1 : 0;
    request.changeDevice = track && m_changeDevice.getToggleState() ? 1 : 0;
    request.insertAfter = track && m_bInsert && m_insertBelow.getToggleState() ? 1 : 0;
    // The box can be ticked yet disabled, for instance after "None" was chosen as the device; that
    // counts as off.
    request.optionB = track && m_loadInstrument.isEnabled() && m_loadInstrument.getToggleState() ? 1 : 0;
    request.device = m_device;
    request.libraryIndex = m_library;
    request.number = m_instrument;
}
