#pragma once

// Test runs of the built program: when KESTRUNE_MODAL_LOG names a file, every modal run is
// answered with its first button (or cancelled, for choosers) and noted in that file as one
// line "kind<TAB>title", so nothing waits for a person. Without the variable nothing changes.
void InstallModalScriptFromEnvironment();
