#include "dialogs/SettingsDialogs.h"

bool gKeyBindingsDlgOpen = false;

void RunKeyBindingsDlg() {}

void RunPrefDlg() {}

bool HasSettingsDialogs() { return false; }
