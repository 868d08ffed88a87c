#include <benchmark/benchmark.h>
#include "BenchOpenScoreRig.h"
#include "BenchPages.h"
#include <new>
#include "app/Helpers.h"
#include "dialogs/CChangeFontsDlg.h"
#include "dialogs/CHSDlg.h"
#include "dialogs/ScoreStyles.h"
#include "drawing/CArtist.h"
#include "items/CLyric.h"
#include "panels/CEngraverPanel.h"
#include "platform/CModalSeam.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "commands/CurrentRecords.h"

// The engraver tab, score styles and score fonts on long scores: one value change of a
// spacing-slider drag from 6 to 0 on a 500-page score (the whole drag is one undo step), a row
// click in "Choose Score Style" on that score with the first page drawn again, and "Change
// Fonts" replacing the texts' fonts on 300 measures of four staves with a lyric on every note.
namespace
{
TOpenScoreRig* gRig = nullptr;

// Two tracks of eighth notes over at least 500 pages.
CScore* OpenLongScore (benchmark::State& state)
{
    CScore* s = gRig->OpenPages (500, [] (int bars) { return MakeEighthNotesScore (2, bars); });
    if (s == nullptr || gEngraverPanel == nullptr)
    {
        state.SkipWithError ("no score or no engraver panel");
        return nullptr;
    }
    return s;
}

void BM_SpacingSliderDrag (benchmark::State& state)
{
    CScore* s = OpenLongScore (state);
    if (s == nullptr)
        return;
    CEngraverPanel& panel = *gEngraverPanel;
    panel.Refresh();
    juce::Slider& slider = panel.m_slider;
    slider.setValue (6, juce::dontSendNotification);
    const int before = s->GetUndoCount();
    panel.sliderDragStarted (&slider);
    // 6 down to 0 and back up, one value a step, as a long drag moves the thumb
    int v = 6, dir = -1;
    for (auto _ : state)
    {
        v += dir;
        if (v == 0 || v == 6)
            dir = -dir;
        slider.setValue (v, juce::sendNotificationSync);
    }
    panel.sliderDragEnded (&slider);
    state.counters["undoSteps"] = s->GetUndoCount() - before;
    state.counters["pages"] = s->GetPageCount();
    state.counters["measures"] = s->GetNumBars();
}
BENCHMARK (BM_SpacingSliderDrag)->Unit (benchmark::kMillisecond);

void BM_StylePreviewRowClick (benchmark::State& state)
{
    CScore* s = OpenLongScore (state);
    if (s == nullptr)
        return;
    // two styles that differ in the staff size and the spacing
    const juce::File folder = GetScoreStyleFolder();
    folder.createDirectory();
    for (int i = 0; i < 2; ++i)
    {
        TEngraverSettings e;
        s->GetEngraver (&e);
        e.staffSpace = (int16_t) (700 + 200 * i);
        const TLayoutContext lc = LayoutContextOf (s, gArtist, {});
        s->SetEngraver (e, &lc);
        WriteScoreStyle (folder.getChildFile ("Style" + juce::String (i) + ".xml"), *s, *s);
    }
    BenchPageArtist artist (*s);
    int rows = 0;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CHSDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        rows = dlg->m_paths.size();
        int row = 0;
        for (auto _ : state)
        {
            row = 1 - row;
            dlg->m_list.selectRow (row);
            dlg->handleCommandMessage (row);
            artist.DrawPages (1);
        }
        return TModalAnswer { 0, {} }; // Cancel: the score as it was
    });
    bool fonts = true, engraver = true, spacing = true;
    juce::File chosen;
    RunScoreStylesDlg (chosen, nullptr, fonts, engraver, spacing);
    state.counters["rows"] = rows;
    state.counters["pages"] = s->GetPageCount();
}
BENCHMARK (BM_StylePreviewRowClick)->Unit (benchmark::kMillisecond);

// Four tracks of 300 measures of quarter notes, a lyric on every note.
std::unique_ptr<CScore> MakeLyricScore()
{
    auto s = MakeQuarterNotesScore (4, 300);
    for (int t = 0; t < 4; ++t)
        for (int b = 0; b < 300; ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            for (int q = 0; q < 4; ++q)
            {
                // made with room for its syllable, then copied into the measure
                alignas (8) uint8_t room[512] {};
                auto* l = new (room) CLyric();
                l->IBarItem (0, q * 480, q * 256);
                l->SetText ("la");
                l->SetTextFont (TFontInfo { 0, 10, 0, 0 });
                tb->InsertItem (l, false);
            }
        }
    return s;
}

void BM_ChangeFontsWithLyrics (benchmark::State& state)
{
    auto built = MakeLyricScore();
    CScore* s = gRig->OpenBuilt (*built);
    if (s == nullptr)
    {
        state.SkipWithError ("the score did not open");
        return;
    }
    gReplaceExistingText = true;
    int size = 10;
    CScopedModalScript script ([&size] (const TModalRequest& r) {
        auto* dlg = dynamic_cast<CChangeFontsDlg*> (r.component);
        if (dlg == nullptr)
            return TModalAnswer {};
        dlg->m_fontSets[dlg->m_fontSet].fonts[TScoreFontSet::kLyric].size = (int16_t) size;
        return TModalAnswer { 1, {} };
    });
    const int before = s->GetUndoCount();
    for (auto _ : state)
    {
        size = size == 10 ? 11 : 10;
        RunChangeFontsDlg (s->m_fontType);
    }
    state.counters["undoSteps"] = s->GetUndoCount() - before;
}
BENCHMARK (BM_ChangeFontsWithLyrics)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv) { return RunWithOpenScoreRig (argc, argv, gRig); }
