#include "BenchMain.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Flags.h"
#include "platform/CMpvPlayer.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "views/CListView.h"
#include "views/CVideoView.h"
#include "views/TransportControl.h"
#include "commands/CurrentRecords.h"

// The video view on the committed clip: one frame sought exactly, and one frame of playback,
// decoded, rendered into the view's image and painted; the video transport's 20 ms tick with the movie paused and playing;
// and the item list painting a track bar of 1,000 items.
namespace
{
juce::File Clip()
{
    return juce::File (__FILE__).getParentDirectory().getSiblingFile ("tests").getChildFile ("fixtures/video/frames-640x360.mkv");
}

struct TVideoRig
{
    CVideoView view;
    juce::Image canvas;
    bool loaded = false;
    TVideoRig()
    {
        CMpvPlayer::sAudioOutput = "null";
        view.setSize (640, 500);
        canvas = juce::Image (juce::Image::ARGB, 640, 360, true);
        loaded = view.GetTransport().LoadMovie (Clip().getFullPathName());
    }
    CMpvPlayer& Player() { return static_cast<CMpvPlayer&> (view.GetTransport().GetPlayer()); }
};

void BM_FrameSoughtRenderedAndPainted (benchmark::State& state)
{
    TVideoRig rig;
    if (! rig.loaded)
    {
        state.SkipWithError ("the clip did not load");
        return;
    }
    int frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 37) % 250;
        rig.Player().SetPosition (frame / 25.0);
        while (! rig.Player().RenderPendingFrame())
            juce::Thread::sleep (0);
        juce::Graphics g (rig.canvas);
        rig.view.GetMovie().paintEntireComponent (g, false);
    }
}
// The CPU column counts the whole process: mpv decodes on threads of its own.
BENCHMARK (BM_FrameSoughtRenderedAndPainted)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime();

// Playback at the clip's own 25 fps, shown at the size a loaded movie opens with: each iteration
// waits for mpv's next frame, renders it into the view's image and paints the view. The CPU column
// (the whole process, mpv's decoding threads included) is what a played frame costs; the wall
// time is the frame period.
void BM_FramePlayedRenderedAndPainted (benchmark::State& state)
{
    TVideoRig rig;
    if (! rig.loaded)
    {
        state.SkipWithError ("the clip did not load");
        return;
    }
    rig.Player().SetPosition (0.0);
    while (! rig.Player().RenderPendingFrame())
        juce::Thread::sleep (1);
    rig.Player().Play();
    int frames = 0;
    for (auto _ : state)
    {
        const double until = juce::Time::getMillisecondCounterHiRes() + 1000.0;
        while (! rig.Player().RenderPendingFrame())
        {
            if (juce::Time::getMillisecondCounterHiRes() > until)
            {
                state.SkipWithError ("no new frame within a second");
                break;
            }
            juce::Thread::sleep (1);
        }
        juce::Graphics g (rig.canvas);
        rig.view.GetMovie().paintEntireComponent (g, false);
        ++frames;
    }
    rig.Player().Stop();
    state.counters["frames"] = frames;
    state.counters["shownWidth"] = rig.view.GetMovie().GetFrameArea().getWidth();
}
// 200 of the clip's 250 frames: the movie never reaches its end while measured
BENCHMARK (BM_FramePlayedRenderedAndPainted)->Unit (benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations (200);

void BM_VideoTick (benchmark::State& state)
{
    TVideoRig rig;
    if (! rig.loaded)
    {
        state.SkipWithError ("the clip did not load");
        return;
    }
    if (state.range (0) != 0)
        rig.Player().Play();
    for (auto _ : state)
        rig.view.GetTransport().Tick();
    rig.Player().Stop();
}
BENCHMARK (BM_VideoTick)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void BM_ItemListPaint1000 (benchmark::State& state)
{
    CScore score;
    score.SetupNewScore (ProgramLayoutContext (&score), 1, 1, true);
    gActiveScore = gMainScore = &score;
    CTrkBar* tb = score.GetTrkBar (0, 0);
    for (int i = 0; i < 1000; ++i)
        tb->CreateItem (REST_OBJ, i);
    CListView list;
    list.setSize (800, 370);
    juce::Image canvas (juce::Image::ARGB, 800, 370, true);
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        list.paintEntireComponent (g, false);
    }
    gActiveScore = gMainScore = nullptr;
}
BENCHMARK (BM_ItemListPaint1000)->Unit (benchmark::kMillisecond);
} // namespace

KESTRUNE_BENCH_GUI_MAIN()
