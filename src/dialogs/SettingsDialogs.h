#pragma once

// Entry points of the settings dialogs that the Options menu runs.
// Stand-ins for now: the key-binding and preferences dialogs come with the settings dialogs'
// own work; both runs return at once without changing anything.
void RunKeyBindingsDlg();
void RunPrefDlg();
// False while the two runs are stand-ins: their commands are disabled.
bool HasSettingsDialogs();

// True while the key-binding dialog runs (the open-score commands then keep plain names).
extern bool gKeyBindingsDlgOpen;
