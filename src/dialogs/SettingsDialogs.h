#pragma once

// Entry point of the preferences dialog that the Options menu runs (the key bindings dialog
// is CKeyBindingslDlg). A stand-in for now: the run returns at once without changing anything.
void RunPrefDlg();
// False while the preferences run is a stand-in: its command is disabled.
bool HasSettingsDialogs();
