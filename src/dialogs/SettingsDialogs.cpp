/*
 * Placeholder entry points: the preferences run does nothing and reports itself unavailable.
 */
#include "dialogs/SettingsDialogs.h"

void RunPrefDlg() {}

bool HasSettingsDialogs() { return false; }
