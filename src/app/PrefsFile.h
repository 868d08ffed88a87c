#pragma once
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include "app/TPreferences.h"

// "Preferences.settings" in the support folder: "Language", "RecentList" and "Prefs". It is
// opened first thing at start-up, read after the defaults are set and written when the
// preferences dialog closes with Done and at quit.
// Message thread only.

constexpr int kNumLanguages = 10;

extern std::unique_ptr<juce::PropertiesFile> gPrefsFile; // null when the file is unusable
// Where this start set a damaged preferences file aside (empty when it did not): start-up tells
// the user once, then clears it.
extern juce::File gSetAsidePrefsFile;

// A new options object for the program's settings files (application name gAppName, suffix
// "settings", the support folder). Also sets gVersionText. The audio engine builds its own
// "Audio.settings" from it.
juce::PropertiesFile::Options SettingsFileOptions();

// The framework's settings file object for file, read through the program's XML reader; a
// missing file gives an empty one. Null when the file exists but is damaged: unreadable, too
// large, not a settings document or XML the reader refuses.
std::unique_ptr<juce::PropertiesFile> OpenSettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);
// An element stored as a settings value, checked first; null when empty or damaged.
std::unique_ptr<juce::XmlElement> ParseSettingsXml (const juce::String& text);

// The preferences file's place: the support folder's "Preferences.settings".
juce::File GetPrefsFile();

// Moves an older layout's folders into the maker folder; the old folder is deleted only when
// every file in it is found at its new place.
void MoveOldSupportFolder();

// Opens the preferences file and chooses the interface language from its "Language". A damaged
// file is renamed with the date and time (see gSetAsidePrefsFile) and a new one started.
void OpenPrefsFile();
// Tells the user, once, that a damaged preferences file was set aside.
void ReportSetAsidePrefsFile();
// Reads "RecentList" and "Prefs" over the defaults. An unreadable file is dropped: the
// defaults stay and nothing is written at quit.
void LoadPrefs();
// Reads the stored "Prefs" value into prefs; false when there is none.
bool ReadPrefsXml (TPreferences& prefs);
// Writes "Language", "RecentList" and "Prefs" and keeps the file open (the preferences dialog's
// Done: a change is kept even when the program does not end normally).
void WritePrefsFile();
// Writes "Language", "RecentList" and "Prefs" and closes the file (quit only).
void SavePrefs();
// Builds the "Prefs" element from prefs and stores it in the open file.
void WritePrefsXml (TPreferences& prefs);
// The "Prefs" element for prefs (fonts with a negative index are set to 0 first).
std::unique_ptr<juce::XmlElement> CreatePrefsXml (TPreferences& prefs);
// Reads a "Prefs" element into prefs; attributes that are absent leave their fields as they are.
void ReadPrefsElement (const juce::XmlElement& xml, TPreferences& prefs);

// Copies the stored key mappings or palette layout into `element`; false when there are none.
bool GetKeyMappingsXml (juce::XmlElement& element);
bool GetToolPanelXml (juce::XmlElement& element);
// Stores a new, empty "ToolPanel" element for the tool panel to fill with its palette layout.
juce::XmlElement& SetToolPanelXml();

// Translation file of language `index`, or an empty name for English and Chinese-Traditional.
juce::String GetLanguageFileName (int index);
