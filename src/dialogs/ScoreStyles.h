#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class CScore;

// Score styles: "ScoreStyle" files holding a score's music-font style, engraver settings, note
// spacing and text fonts, in the "Score Styles" library folder. Message thread only.

juce::File GetScoreStyleFolder();
// The folder's "*.xml" files whose root is "ScoreStyle", in listing order.
juce::Array<juce::File> FindScoreStyles();
// The style of a score: engraver settings of the score shown, the rest from its main score.
std::unique_ptr<juce::XmlElement> MakeScoreStyle (CScore& shown, CScore& main);
bool WriteScoreStyle (const juce::File& file, CScore& shown, CScore& main);
// Applies a style: the music-font style, then what the three switches allow. A preview sets
// no music-font style and of the fonts only the seven score fonts it shows. File values are
// kept inside the engraver panel's ranges.
void ApplyScoreStyle (CScore& score, const juce::XmlElement& style, bool fonts, bool engraver, bool spacing,
                      bool preview);
// Chooses a style (a menu at the anchor, or the "Choose Score Style" dialog without one).
bool RunScoreStylesDlg (juce::File& chosen, juce::Component* anchor, bool& fonts, bool& engraver, bool& spacing);
// The Score menu's commands: "Load Score Style" (one undo step on the main score) and
// "Save Score Style As".
bool LoadScoreStyle (juce::Component* anchor);
bool SaveScoreStyleAs();
