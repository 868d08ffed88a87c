#pragma once

// Test runs of the built program: when KESTRUNE_MODAL_LOG names a file, every modal run is
// answered instead of shown and noted in that file as one line "kind<TAB>title". The answer
// comes from the file KESTRUNE_MODAL_ANSWERS names, read afresh at every run: its first line
// "title<TAB>result[<TAB>absolute path]" whose title matches (result "real": a dialog, a message
// box, a file chooser, or a popup menu at the mouse, is shown and answered by the events the test sends its
// window; a popup menu has an empty title); without one a message box gets its first button and
// everything else is cancelled. Without the variables nothing changes.
void InstallModalScriptFromEnvironment();
