#pragma once

// The time code's drag handles on the page view: shown while the layout panel's Time Code
// page is up. Sets the active score's cursor flag and repaints the main view; nothing
// without an active score.
void ShowTimeCodeHandles (bool show);
