#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"

CArtist* gArtist = &gScreenArtist;
CScore* gActiveScore = nullptr;
CScore* gMainScore = nullptr;

namespace
{
void ForgetScore (CScore* score)
{
    if (gActiveScore == score)
        gActiveScore = nullptr;
    if (gMainScore == score)
        gMainScore = nullptr;
}

// in this file so that every program linking the two globals forgets destroyed scores
[[maybe_unused]] const bool kForgetsScores = (CScore::s_whenDestroyed = &ForgetScore, true);
} // namespace
