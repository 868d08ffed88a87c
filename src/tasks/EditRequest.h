#pragma once
#include "score/TEditRequest.h"

class CScore;
class CTrkBar;
struct TInsertRecord;
struct TScoreCursor;

// The request of the input event being handled: the modifier keys it held and the entry
// preferences. Message thread only.
TEditRequest InputEditRequest();

// Enters rec's note (or its rest) into tb the way the pencil and step entry do: the tool's
// waiting accidental is used up whatever the outcome, and what the insertion changed is
// marked for redrawing in the score's running task. False when nothing was inserted.
bool EnterNoteOrRest (CScore& score, CTrkBar& tb, TScoreCursor* cursor, TInsertRecord& rec, bool rest, bool bSelect,
                      const TEditRequest& req);
