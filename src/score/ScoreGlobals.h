#pragma once
#include <cstdint>
#include "app/Helpers.h"
#include "score/THitResult.h"
#include "score/TScoreCursor.h"

class CBar;
class CLine;
class CPage;
class CStaff;
class CTrack;
class CScoreItem;

// A page position with its records: the result of CScore::FindStaffAt.
using THitRecord = TScoreCursor;
