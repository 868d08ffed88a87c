/*
 * Checks the notes a glissando sounds between two written notes: each test builds the pair in bar
 * 0, plays the score and compares the note-ons read back from the log.
 */
#include <gtest/gtest.h>
#include "SeqFixture.h"
#include "items/CGlissando.h"

namespace
{
class SeqGlissando : public ::testing::Test, public SeqFixture
{
protected:
    std::unique_ptr<CScore> score = MakePlayScore (1, 2);
    CTrkBar* Bar() { return score->GetTrkBar (0, 0); }

    // Two notes with a glissando of scale type `type` from the first to the second.
    void Build (int fromPitch, int toPitch, int toClock, int type)
    {
        score->m_playStyle = 2;
        AddPlayNote (Bar(), 0, 0, fromPitch);
        AddPlayNote (Bar(), toClock, toClock / 2, toPitch);
        // Starting from null, the first call finds the note at clock 0 and the second goes on to
        // the one at toClock, so the bar must hold no notes beforehand.
        CScoreItem* it = nullptr;
        Bar()->GetNextItem (it, NOTE_OBJ);
        auto* a = static_cast<CRawNote*> (it);
        Bar()->GetNextItem (it, NOTE_OBJ);
        auto* b = static_cast<CRawNote*> (it);
        a->GetHead (0)->Set (CHead::kGlissOut, true);
        b->GetHead (0)->Set (CHead::kGlissIn, true);
        // Copied out before CreateItem changes the bar, so neither note pointer is used after it.
        const int slot = a->m_slot, endSlot = b->m_slot, sPos = a->GetHead (0)->sPos, endSPos = b->GetHead (0)->sPos;
        auto* g = static_cast<CGlissando*> (Bar()->CreateItem (GLISSANDO_OBJ, 0, true));
        g->IBarItem (0, 0, slot);
        g->SetEnd (0, endSlot, 0);
        g->SetSPos (sPos);
        g->SetEndSPos (endSPos);
        g->SetPitch (fromPitch);
        g->m_scaleType = (uint8_t) type;
    }

    std::vector<std::pair<int64_t, int>> Ons()
    {
        // The mask ignores the channel, and velocity is not checked.
        std::vector<std::pair<int64_t, int>> out;
        for (const auto& c : log)
            if ((c.bytes[0] & 0xF0) == 0x90)
                out.push_back ({ c.tick, c.bytes[1] });
        return out;
    }
};
} // namespace

TEST_F (SeqGlissando, ChromaticRunBetweenAdjacentQuarters)
{
    Build (60, 65, 480, 1);
    Play (*score);
    // Five semitones share 480 ticks: 480 / 5 = 96 apart.
    EXPECT_EQ (Ons(), (std::vector<std::pair<int64_t, int>> { { 0, 60 }, { 96, 61 }, { 192, 62 }, { 288, 63 }, { 384, 64 }, { 480, 65 } }));
}

TEST_F (SeqGlissando, HarpRunWithNaturalPedalsTakesTheWhiteKeys)
{
    Build (60, 72, 480, 3);
    Play (*score);
    // The written 72 is struck at 480, so the tick filter leaves it out.
    std::vector<int> pitches;
    for (const auto& [tick, pitch] : Ons())
        if (tick < 480)
            pitches.push_back (pitch);
    EXPECT_EQ (pitches, (std::vector<int> { 60, 62, 64, 65, 67, 69, 71 }));
}
