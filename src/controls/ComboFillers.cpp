/*
 * Fills the combo boxes for channel, transpose, bank, note, controller and program, and turns a
 * selection into a value and back. Names come from gSoundMaps, with the standard MIDI names
 * filling some gaps. A filler and its Get and Set functions are tied together by the item ids:
 * except for transpose, the value is the id less 1, whichever offset the filler used. Where a box
 * has a "None" item with id 1, that item reads as 0 and an empty selection as -1. A changed offset
 * therefore changes what callers read.
 */
#include "controls/ComboFillers.h"
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include <cstring>
#include "app/CBuffer.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"
#include "controls/CComboBox.h"
#include "controls/CLookAndFeel.h"
#include "app/TPreferences.h"
#include "items/CPitchUtil.h"

namespace
{
// Stands in for a transposition of 0, which cannot be an id itself because a JUCE combo box
// reports 0 when nothing is selected.
constexpr int kNoneTranspose = 0x7FFF;
constexpr int kNameBytes = 64;
// 64 bytes of name, the 2-byte number and 2 more bytes that are not read here.
constexpr int kListEntry = 68;

// A name field of a sound-map entry, never read past its 64 bytes.
juce::String EntryName (const uint8_t* entry)
{
    size_t n = 0;
    while (n < (size_t) kNameBytes && entry[n] != 0)
        ++n;
    return juce::String::fromUTF8 ((const char*) entry, (int) n);
}

int16_t EntryShort (const uint8_t* p)
{
    // Copied rather than cast, so p need not be aligned for a short.
    int16_t v;
    std::memcpy (&v, p, 2);
    return v;
}

// Calls f (number, name) for each whole entry of a sound-map list whose number (the short
// after the name) is 0..127.
template <typename F>
void ForEachNumberedEntry (const CBuffer& list, size_t entrySize, F f)
{
    const auto* data = (const uint8_t*) list.GetData();
    // The division drops a partial entry at the end: 150 bytes of 68-byte entries give 2.
    const size_t count = list.GetSize() / entrySize;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + i * entrySize;
        const int number = EntryShort (e + kNameBytes);
        // Callers may index a 128-element array with the number, so negative and larger ones must
        // be stopped here.
        if (juce::isPositiveAndBelow (number, 128))
            f (number, EntryName (e));
    }
}

int SelectedMinusOne (CComboBox* box)
{
    const int id = box->getSelectedId();
    return id == 0 ? -1 : id - 1;
}

void SelectId (CComboBox* box, int id)
{
    // Looks the id up by hand so that an id missing from the box clears the selection; with
    // duplicate ids the first one wins.
    for (int i = 0; i < box->getNumItems(); ++i)
        if (box->getItemId (i) == id)
        {
            box->setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    box->setSelectedItemIndex (-1, juce::dontSendNotification);
}
} // namespace

void InitPopupMenu (juce::PopupMenu* menu)
{
    *menu = juce::PopupMenu();
    menu->setLookAndFeel (gLookAndFeel);
}

int GetPopupColumnCount (int n)
{
    // Multiples of 32 get columns of exactly 32 items, so 64 gives 2. Other counts use half the
    // square root, rounded down, less one above 128: 100 gives 5, 130 gives 5 - 1 = 4, and fewer
    // than 4 items give 0.
    if (n % 32 != 0)
    {
        int cols = (int) (std::sqrt ((double) n) * 0.5);
        if (n > 128)
            --cols;
        return cols;
    }
    return n / 32;
}

juce::String FormatProgramNumber (int n)
{
    juce::String s;
    if (n < 10)
        s = "00";
    else if (n < 100)
        s = "0";
    return s + juce::String (n) + " - ";
}

void FillChannelCombo (CComboBox* box)
{
    box->clear (juce::dontSendNotification);
    box->addItem (TRANS ("None"), 1);
    const juce::String channel = TRANS ("Channel");
    for (int n = 1; n <= 16; ++n)
        box->addItem (channel + " " + juce::String (n), n + 1);
}

void FillTransposeCombo (CComboBox* box, bool withNone)
{
    box->clear (juce::dontSendNotification);
    if (withNone)
        box->addItem (TRANS ("None"), kNoneTranspose);
    // The ids are the transpositions themselves, negative ones included; 0 is left out because it
    // is no valid id.
    for (int v = -12; v <= 12; ++v)
        if (v != 0)
            box->addItem (juce::String (v), v);
}

void FillBankCombo (CComboBox* box, int device, int library)
{
    box->clear (juce::dontSendNotification);
    box->addItem (TRANS ("None"), 1);
    // k counts the banks found, not the numbers tried, so ids and m_bankWords stay without gaps.
    // If only banks 0 and 5 exist, they get ids 2 and 3 and words 0 and 1; a value v above 0 from
    // GetBankCombo therefore belongs to m_bankWords[v - 1].
    int k = 0;
    for (int j = 0; j < 128; ++j)
    {
        int word = 0;
        juce::String name;
        if (gSoundMaps.GetBank (device, library, j, word, name))
        {
            box->addItem (name, k + 2);
            box->m_bankWords[k] = word;
            ++k;
        }
    }
}

void FillNoteCombo (CComboBox* box, int device, int library, const char* instrument, const uint8_t patchKey[16],
                    bool withNone, bool showAll)
{
    box->clear (juce::dontSendNotification);
    // With "None" in the box GetNoteCombo returns the pitch plus 1, without it the pitch: pitch 60
    // has id 62 and reads as 61, or id 61 and reads as 60.
    const int offset = withNone ? 2 : 1;
    if (withNone)
        box->addItem (TRANS ("None"), 1);

    juce::String switches[128];
    int16_t soundId[8];
    std::memcpy (soundId, patchKey, sizeof soundId);
    TKeySwitchList list;
    const bool hasSwitches = gSoundMaps.GetKeySwitches (device, library, instrument, soundId, &list);
    for (const auto& k : list.entries)
        if (k.key >= 0 && k.key < 128)
            switches[k.key] = EntryName (reinterpret_cast<const uint8_t*> (k.name));
    // Stops at 125 because the numbers 126 and 127 are taken by the two unison items below.
    for (int pitch = 0; pitch <= 125; ++pitch)
    {
        juce::String text = gPitchUtil.GetPitchText (pitch, 0, 0, gPrefs.m_middleC);
        // Only an instrument with key switches can have its list shortened: without showAll the
        // pitches that have no switch name are skipped. With no switch list each pitch is shown,
        // whatever showAll says.
        if (hasSwitches)
        {
            if (switches[pitch].isNotEmpty())
                text << " - [ " << switches[pitch] << " ]";
            else if (! showAll)
                continue;
        }
        box->addItem (text, pitch + offset);
    }
    box->addItem (TRANS ("Unison On"), offset + 126);
    box->addItem (TRANS ("Unison Off"), offset + 127);
}

void FillControllerCombo (CComboBox* box, int device, int library, const char* instrument,
                          const uint8_t patchKey[16], const juce::String& noneText, bool showAll)
{
    box->clear (juce::dontSendNotification);
    int offset = 1;
    if (noneText.isNotEmpty())
    {
        box->addItem (noneText, 1);
        offset = 2;
    }
    int16_t soundId[8];
    std::memcpy (soundId, patchKey, sizeof soundId);
    TControllerList names;
    bool found = gSoundMaps.GetControllers (device, library, instrument, soundId, &names, true, true);
    // Falls back to the list under device 0 and library 0. If that fails too, the box keeps at
    // most its noneText item, even with showAll.
    if (! found)
    {
        const int16_t noKey[8] = {};
        found = gSoundMaps.GetControllers (0, 0, "", noKey, &names, true, true);
    }
    if (! found)
        return;
    for (int c = 0; c < 128; ++c)
    {
        // The list may hold fewer than 128 entries; controllers past its end count as unnamed.
        juce::String name = (size_t) c < names.entries.size() ? EntryName (reinterpret_cast<const uint8_t*> (names.entries[(size_t) c].name)) : juce::String();
        // With showAll an unnamed controller takes its standard MIDI name, and one that has none
        // there either is still listed by its number alone.
        if (name.isEmpty() && showAll)
            if (const char* standard = juce::MidiMessage::getControllerName (c))
                name = standard;
        if (name.isEmpty() && ! showAll)
            continue;
        box->addItem (FormatProgramNumber (c) + name, c + offset);
    }
}

// Tries three sources in turn: the instrument's own list, then for devices below 2000 the patches
// of the bank, and otherwise patch names with General MIDI names in the gaps. In all three program
// p has id p + 2, so GetProgramCombo returns p + 1, and 0 for "None".
void FillProgramCombo (CComboBox* box, int device, int library, int channel, int bankWord, const char* instrument,
                       const uint8_t patchKey[16], bool listAll)
{
    box->clear (juce::dontSendNotification);
    box->addItem (TRANS ("None"), 1);

    CBuffer entries;
    int16_t soundId[8];
    std::memcpy (soundId, patchKey, sizeof soundId);
    if (gSoundMaps.GetAuxList (device, library, instrument, soundId, entries))
    {
        // Several entries may share a number; their names are gathered and joined in list order
        // into one item, such as "005 - A, B", so that no id occurs twice.
        juce::StringArray names[128];
        ForEachNumberedEntry (entries, kListEntry,
                              [&names] (int number, const juce::String& name) { names[number].add (name); });
        for (int n = 0; n < 128; ++n)
            if (listAll || ! names[n].isEmpty())
                box->addItem (FormatProgramNumber (n) + names[n].joinIntoString (", "), n + 2);
        return;
    }

    if (device < 2000)
    {
        const int n = gSoundMaps.CountPatches (device, library, channel, bankWord);
        // A count of 0 lists all 128 programs, and a larger count is cut to 128: 40 gives 40
        // items, 200 gives 128.
        const int last = n > 0 ? juce::jmin (n, 128) : 128;
        for (int p = 0; p < last; ++p)
        {
            juce::String name, number;
            if (gSoundMaps.GetPatchName (device, library, channel, bankWord, p, name, number))
                box->addItem (name.isNotEmpty() ? name : number, p + 2);
            else
                box->addItem (name.isNotEmpty() ? name : juce::String ("None"), p + 2);
        }
        return;
    }

    // bankWord goes in here as the bank's index, the place j has in FillBankCombo, and GetBank may
    // replace word; starting from bankWord gives word a value if it does not.
    int word = bankWord;
    juce::String bankName;
    gSoundMaps.GetBank (device, library, bankWord, word, bankName);
    for (int p = 0; p < 128; ++p)
    {
        juce::String name, number;
        if (gSoundMaps.GetPatchName (device, library, channel, word, p, name, number) && name.isNotEmpty())
            box->addItem (name, p + 2);
        else
            box->addItem (juce::String (p + 1) + ". " + juce::MidiMessage::getGMInstrumentName (p), p + 2);
    }
}

int GetChannelCombo (CComboBox* box) { return SelectedMinusOne (box); }
int GetNoteCombo (CComboBox* box) { return SelectedMinusOne (box); }
int GetControllerCombo (CComboBox* box) { return SelectedMinusOne (box); }
int GetBankCombo (CComboBox* box) { return SelectedMinusOne (box); }
int GetProgramCombo (CComboBox* box) { return SelectedMinusOne (box); }

int GetTransposeCombo (CComboBox* box)
{
    const int id = box->getSelectedId();
    // An empty selection has id 0 as well, so it cannot be told from "None" here.
    return id == kNoneTranspose ? 0 : id;
}

void SetChannelCombo (CComboBox* box, int value) { SelectId (box, value + 1); }
void SetNoteCombo (CComboBox* box, int value) { SelectId (box, value + 1); }
void SetControllerCombo (CComboBox* box, int value) { SelectId (box, value + 1); }
void SetBankCombo (CComboBox* box, int value) { SelectId (box, value + 1); }
void SetProgramCombo (CComboBox* box, int value) { SelectId (box, value + 1); }
// In a box filled without "None", a value of 0 finds no item and clears the selection.
void SetTransposeCombo (CComboBox* box, int value) { SelectId (box, value == 0 ? kNoneTranspose : value); }
