#pragma once
#include <utility>
#include <vector>
#include "app/Helpers.h"
#include "app/TFontInfo.h"

class CArtist;
class CBarItem;
class CBar;
class CDynamic;
class CExpression;
class CLine;
class CScore;
class CScoreItem;
class CSkyline;
class CStaff;
class CTempo;
class CText;
class CTrkBar;
struct TItemPlace;
struct TLayoutContext;

namespace juce
{
class String;
}

// Whether track t holds, in the system, something the text steps place: words, hairpins written
// as words, and over the system's first shown staff its measures' tempo marks, rehearsal marks
// and navigation marks.
// Its track bars are walked only when they may hold words (maybeWords: an expression or hairpin).
bool HoldsPlacedTexts (CScore& score, const CLine& line, int t, bool maybeWords);
// The text steps of the system placement for track t, after its dynamics and pedal lines, on the
// outlines of its sub-staves (numSubs of them): over the first shown staff the navigation marks,
// then the words, then there the endings' outline (OutlineEndings) and over it the tempo marks
// and the rehearsal marks, outermost. Each stands clear of the outlines, of the
// staff's lines and of what the staff prints that no step places (texts, syllables, chord frames,
// signs) on the side it stands, and is added to the outlines. placedWords: the words placed
// already (set beside a dynamic), with their boxes.
void PlaceTexts (CScore& score, CLine& line, CStaff& staff, int t, int numSubs, CSkyline* above, CSkyline* below,
                 const std::vector<std::pair<CBarItem*, TRect>>& placedWords, const TLayoutContext& lc);

// The words written at dynamic d's place (its track bar, staff and clock, on its side of the
// staff) set on its baseline beside its box `at`: after it, or before it when they end before its
// middle, each clear of it and of the one set before. Appended to `words` with the boxes they
// then have, for the dynamic to take along; a user's offset further away is kept.
void SetWordsBesideDynamic (CScore& score, CLine& line, const CStaff& staff, int numSubs, CTrkBar& tb, const TItemPlace& place,
                            const CDynamic& d, const TRect& at, std::vector<std::pair<CBarItem*, TRect>>& words);

// How wide text prints in font f: the view sets whole pixel sizes, which measures it a few points
// short of paper on a long word.
int PrintedStrWidth (CArtist& artist, const CScore* score, TFontInfo f, const juce::String& text);
// An expression's font: one without a size draws at 12 points.
TFontInfo WordsFont (const CExpression& x);
// An item's box with its words as wide as they print.
TRect PrintedBox (CArtist& artist, const CScore* score, CScoreItem& o, const TItemPlace& place);
// The words of tempo mark t held as a text of their own: the system text made at its very place.
CText* TempoWordsOf (CBar& bar, const CTempo& t);
// The width a text's words print at (0 for one without a font).
int WordsWidthAsPrinted (CArtist& artist, const CScore* score, CText& words);
