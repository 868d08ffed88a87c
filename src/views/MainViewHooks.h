#pragma once

class CScore;

// What the score model asks of the main view, for the model, which does not include window
// headers. Each does nothing without a main view.
// Shows a measure index on the bar slider (no notification).
void ShowBarOnSlider (int bar);
// Binds a score to the main view (its activation).
void BindScoreToMainView (CScore* score);
