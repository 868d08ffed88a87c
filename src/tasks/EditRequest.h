#pragma once
#include "score/TEditRequest.h"

class CScore;
class CTrkBar;
struct TDragInfo;
struct TInsertRecord;
struct TScoreCursor;

// The request of the input event being handled: the modifier keys it held and the entry
// preferences. Message thread only.
TEditRequest InputEditRequest();

// Copies the modifier keys of the input event being handled, and whether the page view's drag
// runs, into drag before the drag task hands it to the dragged item.
void TakeModifierKeys (TDragInfo& drag);

// Enters rec's note (or its rest) into tb the way the pencil and step entry do: the tool's
// waiting accidental is used up whatever the outcome, and what the insertion changed is
// marked for redrawing in the score's running task. False when nothing was inserted.
bool EnterNoteOrRest (CScore& score, CTrkBar& tb, TScoreCursor* cursor, TInsertRecord& rec, bool rest, bool bSelect,
                      const TEditRequest& req);
