#pragma once
#include <cstdint>
#include <juce_gui_basics/juce_gui_basics.h>

class CComboBox;

// Every popup menu of the program is made here so that all share gLookAndFeel.
void InitPopupMenu (juce::PopupMenu* menu);

// Columns of a combo popup for n items (separators not counted).
int GetPopupColumnCount (int n);

// "007 - ": n zero-padded to three digits, then " - ".
juce::String FormatProgramNumber (int n);

// Fillers: each clears the box (no notification) and adds items whose id is the value plus
// a fixed offset, so no id is 0. Device and library select a sound map; instrument name
// and the 16-byte patch key an instrument inside it.
void FillChannelCombo (CComboBox* box);
void FillTransposeCombo (CComboBox* box, bool withNone);
void FillBankCombo (CComboBox* box, int device, int library);
void FillNoteCombo (CComboBox* box, int device, int library, const char* instrument, const uint8_t patchKey[16],
                    bool withNone, bool showAll);
void FillControllerCombo (CComboBox* box, int device, int library, const char* instrument,
                          const uint8_t patchKey[16], const juce::String& noneText, bool showAll);
void FillProgramCombo (CComboBox* box, int device, int library, int channel, int bankWord, const char* instrument,
                       const uint8_t patchKey[16], bool listAll);

// Selected id - 1; -1 when nothing is selected.
int GetChannelCombo (CComboBox* box);
int GetNoteCombo (CComboBox* box);
int GetControllerCombo (CComboBox* box);
int GetBankCombo (CComboBox* box);
int GetProgramCombo (CComboBox* box);
// Selected id, "None" (32767) read as 0.
int GetTransposeCombo (CComboBox* box);
// Select the first item with id value + 1 (no notification); none: clear the selection.
void SetChannelCombo (CComboBox* box, int value);
void SetNoteCombo (CComboBox* box, int value);
void SetControllerCombo (CComboBox* box, int value);
void SetBankCombo (CComboBox* box, int value);
void SetProgramCombo (CComboBox* box, int value);
// Select the first item with id value (0 standing for 32767).
void SetTransposeCombo (CComboBox* box, int value);
