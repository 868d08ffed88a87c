#include "dialogs/SettingsDialogs.h"

bool gKeyBindingsDlgOpen = false;

void RunKeyBindingsDlg() {}

void RunPrefDlg() {}
