#pragma once

class CScore;

// What the score model asks of the main view, for the model, which does not include window
// headers. Each does nothing without a main view.
// Binds a score to the main view and its page view (its activation).
void BindScoreToMainView (CScore* score);
// After undo or redo: the page view builds its panes again when the score it shows has
// another number of pages or a page changed between blank and not.
void RebindPageView (CScore* score);
// A score about to be destroyed (a linked part score) stops being the one the main view
// and its page view show.
void ForgetScoreInMainView (CScore* score);
