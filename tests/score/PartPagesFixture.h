// Linked parts seen on their pages: a score of a flute and an oboe with its parts, drawn.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "items/CRawNote.h"
#include "items/CExpression.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "support/PagePicture.h"
#include "support/ReferenceImage.h"
#include "score/TDragInfo.h"
#include "LayoutItems.h"
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"

namespace
{
// G4 to D5 in treble clef and their staff positions.
constexpr int kPitch[5] = { 67, 69, 71, 72, 74 };

// Owns the main score and, for tests that save, a reopened copy and its file. Tests get a part's
// score through Show and compare a score before and after an edit with LayoutBytes and Same.
class PartPagesFixture : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_main = Build();
    }
    void TearDown() override
    {
        // m_reopened stays null unless a test opens a file, and m_main is null if set-up stopped
        // early. The part scores are destroyed while the scores they belong to still exist.
        for (auto* s : { m_main.get(), m_reopened.get() })
            if (s != nullptr)
                s->DestroyPartScores();
        m_reopened.reset();
        m_main.reset();
        m_file.deleteFile();
        PageFixture::TearDown();
    }

    // Two tracks of eight measures, quarter notes in every measure, a title; one part per track.
    static std::unique_ptr<CScore> Build()
    {
        auto s = std::make_unique<CScore>();
        // EXPECT is used because the fatal ASSERT macros only work in functions that return void.
        EXPECT_TRUE (s->SetupNewScore (LayoutContextOf (s.get(), &gScreenArtist, {}), 2, 8, false));
        s->GetTrack (0)->SetName ("Flute");
        s->GetTrack (1)->SetName ("Oboe");
        for (int t = 0; t < 2; ++t)
            for (int b = 0; b < 8; ++b)
                for (int q = 0; q < 4; ++q)
                {
                    // Steps through the five pitches so that neighbouring notes differ: track 1,
                    // measure 1, beat 2 gives step 4, which is staff position 2 and pitch 74.
                    const int step = (b + q + t) % 5;
                    AddLayoutNote (s->GetTrkBar (t, b), 0, 480 * q, 256 * q, step - 2, kPitch[step]);
                }
        TTitleItem::SetLines (s->m_titleItems[0], 0, "Sonata");
        s->SetName ("Sonata");
        s->Renumber (false);
        // Both tracks of a measure get their slots before its beat chart is built, and every chart
        // exists before Recalc and FormatSystems lay out the whole score. The parts are made last,
        // from the finished score.
        for (int b = 0; b < 8; ++b)
        {
            for (int t = 0; t < 2; ++t)
                s->GetTrkBar (t, b)->RedoSlots (0, 0x7fff);
            s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
        }
        s->Recalc (LayoutContextOf (s.get(), &gScreenArtist, {}));
        s->FormatSystems (LayoutContextOf (s.get(), &gScreenArtist, {}), false, false, 0, nullptr);
        s->MakeDefaultParts();
        return s;
    }

    // Returns null if there is no such part. ShowPart may build the part's score anew, so fetch
    // the pointer again after each call and drop pointers into the earlier one.
    static CScore* Show (CScore& main, int part)
    {
        main.ShowPart (LayoutContextOf (&main, &gScreenArtist, {}), part, false);
        return main.GetPart (part) != nullptr ? main.GetPart (part)->m_pScore : nullptr;
    }

    // The n-th note of a track bar.
    static CRawNote* Note (CTrkBar* tb, int n)
    {
        CScoreItem* it = nullptr;
        // n counts from zero, so n = 2 steps three times from the null start; a track bar with too
        // few notes gives null.
        for (int i = 0; i <= n; ++i)
            if (! tb->GetNextNoteAll (it))
                return nullptr;
        return static_cast<CRawNote*> (it);
    }

    // The measures (records and item buffers), systems (records and staves) and title items,
    // one labelled section each.
    using Sections = std::vector<std::pair<std::string, std::string>>;
    // Takes the raw memory of the records, pointers and cached values included. The result is
    // therefore only good for comparing one score with itself at two moments of the same run, not
    // two scores with each other.
    static Sections LayoutBytes (CScore& s)
    {
        Sections out;
        // Copies the bytes into a string, so a snapshot keeps its contents when the records change
        // later.
        auto add = [&] (const std::string& label, const void* p, size_t n) {
            out.emplace_back (label, std::string (static_cast<const char*> (p), n));
        };
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CBar* bar = s.GetBar (b);
            add ("measure " + std::to_string (b), bar, CBar::kLength);
            for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
                add ("measure " + std::to_string (b) + " item", it, (size_t) it->GetLength());
        }
        for (int l = 0; l < s.GetLineCount(); ++l)
        {
            CLine* line = s.GetLine (l);
            add ("system " + std::to_string (l), line, sizeof (CLine));
            for (int k = 0; k < line->m_numStaves; ++k)
                add ("system " + std::to_string (l) + " staff " + std::to_string (k), line->GetStaff (k), sizeof (CStaff));
        }
        for (int k = 0; k < 4; ++k)
            add ("title " + std::to_string (k), &s.m_titleItems[k], sizeof (s.m_titleItems[k]));
        return out;
    }

    // Names the first section that differs. An added or removed item, system or staff usually
    // shows up already as a different number of sections.
    static ::testing::AssertionResult Same (const Sections& now, const Sections& before)
    {
        if (now.size() != before.size())
            return ::testing::AssertionFailure() << now.size() << " sections, " << before.size() << " before";
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i])
            {
                const std::string &a = now[i].second, &b = before[i].second;
                size_t at = 0;
                // Stops at the end of the shorter section, so if one is the beginning of the
                // other, the byte reported is the shorter length: 40 against 48 equal bytes gives
                // 40.
                while (at < a.size() && at < b.size() && a[at] == b[at])
                    ++at;
                return ::testing::AssertionFailure() << now[i].first << " differs at byte " << at;
            }
        return ::testing::AssertionSuccess();
    }

    // Measures per system, in order.
    static std::vector<int> Systems (CScore& s)
    {
        // Eight measures cut as three, three and two give { 3, 3, 2 }, so comparing two lists
        // shows whether any break moved.
        std::vector<int> counts;
        for (int l = 0; l < s.GetLineCount(); ++l)
            counts.push_back (s.GetLine (l)->m_numBars);
        return counts;
    }

    std::unique_ptr<CScore> m_main, m_reopened;
    juce::File m_file;
};

} // namespace
