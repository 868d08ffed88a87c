#include "platform/CMpvPlayer.h"
#include "platform/SharedLibrary.h"
#include <clocale>
#include <mpv/client.h>
#include <mpv/render.h>

juce::String CMpvPlayer::sAudioOutput;
juce::String CMpvPlayer::sLibraryName;

namespace
{
constexpr double kLoadTimeoutSeconds = 10.0;

// libmpv pulls a whole media stack into the process: it is opened the first time a movie is
// loaded, so that starting the program does not pay for it and a machine without it runs
// everything else. Its headers give the types only.
struct TMpvApi
{
    decltype (&::mpv_create) create;
    decltype (&::mpv_set_option_string) set_option_string;
    decltype (&::mpv_initialize) initialize;
    decltype (&::mpv_terminate_destroy) terminate_destroy;
    decltype (&::mpv_command) command;
    decltype (&::mpv_wait_event) wait_event;
    decltype (&::mpv_get_property) get_property;
    decltype (&::mpv_set_property) set_property;
    decltype (&::mpv_set_wakeup_callback) set_wakeup_callback;
    decltype (&::mpv_render_context_create) render_context_create;
    decltype (&::mpv_render_context_free) render_context_free;
    decltype (&::mpv_render_context_set_update_callback) render_context_set_update_callback;
    decltype (&::mpv_render_context_update) render_context_update;
    decltype (&::mpv_render_context_render) render_context_render;
};

TMpvApi sMpv {};
juce::String sMpvOpenedAs; // the name the table was filled from; empty: not opened

// Opens the library once and keeps it for the rest of the run (mpv's threads outlive a
// player). A failure is not remembered, so a library installed later is found.
bool OpenMpv (const juce::String& wanted)
{
    const juce::StringArray names = wanted.isNotEmpty() ? juce::StringArray (wanted)
                                                        : juce::StringArray ("libmpv.so.2", "libmpv.so");
    if (sMpvOpenedAs.isNotEmpty() && names.contains (sMpvOpenedAs))
        return true;
    for (const auto& name : names)
    {
        TMpvApi& a = sMpv;
        if (OpenSharedLibrary (juce::StringArray (name),
                               { LibrarySymbol (a.create, "mpv_create"), LibrarySymbol (a.set_option_string, "mpv_set_option_string"),
                                 LibrarySymbol (a.initialize, "mpv_initialize"),
                                 LibrarySymbol (a.terminate_destroy, "mpv_terminate_destroy"),
                                 LibrarySymbol (a.command, "mpv_command"), LibrarySymbol (a.wait_event, "mpv_wait_event"),
                                 LibrarySymbol (a.get_property, "mpv_get_property"),
                                 LibrarySymbol (a.set_property, "mpv_set_property"),
                                 LibrarySymbol (a.set_wakeup_callback, "mpv_set_wakeup_callback"),
                                 LibrarySymbol (a.render_context_create, "mpv_render_context_create"),
                                 LibrarySymbol (a.render_context_free, "mpv_render_context_free"),
                                 LibrarySymbol (a.render_context_set_update_callback, "mpv_render_context_set_update_callback"),
                                 LibrarySymbol (a.render_context_update, "mpv_render_context_update"),
                                 LibrarySymbol (a.render_context_render, "mpv_render_context_render") }))
        {
            sMpvOpenedAs = name;
            return true;
        }
    }
    return false;
}

struct TMpvSession
{
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
};

void DestroySession (TMpvSession& s)
{
    // the render context goes first: it holds the video output of the handle
    if (s.render != nullptr)
        sMpv.render_context_free (s.render);
    if (s.mpv != nullptr)
        sMpv.terminate_destroy (s.mpv);
    s = {};
}

double DoubleProperty (mpv_handle* mpv, const char* name, double fallback)
{
    double v = fallback;
    if (mpv == nullptr || sMpv.get_property (mpv, name, MPV_FORMAT_DOUBLE, &v) < 0)
        return fallback;
    return v;
}

int64_t IntProperty (mpv_handle* mpv, const char* name)
{
    int64_t v = 0;
    if (mpv == nullptr || sMpv.get_property (mpv, name, MPV_FORMAT_INT64, &v) < 0)
        return 0;
    return v;
}

bool FlagProperty (mpv_handle* mpv, const char* name)
{
    int v = 0;
    if (mpv == nullptr || sMpv.get_property (mpv, name, MPV_FORMAT_FLAG, &v) < 0)
        return false;
    return v != 0;
}

void SetMpvFlag (mpv_handle* mpv, const char* name, bool on)
{
    int v = on ? 1 : 0;
    if (mpv != nullptr)
        sMpv.set_property (mpv, name, MPV_FORMAT_FLAG, &v);
}
} // namespace

CMpvPlayer::CMpvPlayer() = default;

CMpvPlayer::~CMpvPlayer()
{
    cancelPendingUpdate();
    Close();
}

bool CMpvPlayer::Load (const juce::File& file)
{
    if (! IsAvailable())
        return false;
    // mpv refuses to start under a locale whose decimal point is not '.'
    std::setlocale (LC_NUMERIC, "C");
    TMpvSession s;
    s.mpv = sMpv.create();
    if (s.mpv == nullptr)
        return false;
    const auto option = [&s] (const char* name, const char* value) { sMpv.set_option_string (s.mpv, name, value); };
    option ("config", "no");
    option ("terminal", "no");
    option ("load-scripts", "no");
    option ("ytdl", "no");
    option ("input-default-bindings", "no");
    option ("audio-display", "no");
    option ("sub-auto", "no");
    option ("vo", "libmpv");
    option ("hwdec", "no");
    option ("hr-seek", "yes");
    option ("keep-open", "yes");
    option ("pause", "yes");
    if (sAudioOutput.isNotEmpty())
        option ("ao", sAudioOutput.toRawUTF8());
    if (sMpv.initialize (s.mpv) < 0)
    {
        DestroySession (s);
        return false;
    }
    mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, const_cast<char*> (MPV_RENDER_API_TYPE_SW) },
                                  { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (sMpv.render_context_create (&s.render, s.mpv, params) < 0)
    {
        s.render = nullptr;
        DestroySession (s);
        return false;
    }

    const juce::String path = file.getFullPathName();
    const char* cmd[] = { "loadfile", path.toRawUTF8(), nullptr };
    bool loaded = sMpv.command (s.mpv, cmd) >= 0;
    // wait for the file to open or fail; nothing else runs meanwhile
    const double until = juce::Time::getMillisecondCounterHiRes() + kLoadTimeoutSeconds * 1000.0;
    bool done = false;
    while (loaded && ! done)
    {
        const double left = (until - juce::Time::getMillisecondCounterHiRes()) / 1000.0;
        if (left <= 0)
        {
            loaded = false;
            break;
        }
        const mpv_event* e = sMpv.wait_event (s.mpv, left);
        if (e->event_id == MPV_EVENT_FILE_LOADED)
            done = true;
        else if (e->event_id == MPV_EVENT_END_FILE || e->event_id == MPV_EVENT_SHUTDOWN)
            loaded = false;
    }
    const double duration = loaded ? DoubleProperty (s.mpv, "duration", 0.0) : 0.0;
    if (! loaded)
    {
        DestroySession (s);
        return false;
    }

    // the new movie opened: it replaces the old one
    Close();
    m_mpv = s.mpv;
    m_render = s.render;
    m_file = file;
    m_loaded = true;
    m_duration = duration;
    m_size = { 0, 0, (int) IntProperty (m_mpv, "width"), (int) IntProperty (m_mpv, "height") };
    if (m_size.getWidth() <= 0 || m_size.getHeight() <= 0)
        m_size = {};
    m_volume = (float) juce::jlimit (0.0, 1.0, DoubleProperty (m_mpv, "volume", 100.0) / 100.0);
    sMpv.set_wakeup_callback (m_mpv, [] (void* p) { static_cast<CMpvPlayer*> (p)->triggerAsyncUpdate(); }, this);
    sMpv.render_context_set_update_callback (m_render, [] (void* p) { static_cast<CMpvPlayer*> (p)->triggerAsyncUpdate(); }, this);
    triggerAsyncUpdate();
    return true;
}

bool CMpvPlayer::IsAvailable() const { return OpenMpv (sLibraryName); }

void CMpvPlayer::Close()
{
    TMpvSession s { m_mpv, m_render };
    if (m_render != nullptr)
        sMpv.render_context_set_update_callback (m_render, nullptr, nullptr);
    if (m_mpv != nullptr)
        sMpv.set_wakeup_callback (m_mpv, nullptr, nullptr);
    DestroySession (s);
    m_mpv = nullptr;
    m_render = nullptr;
    m_loaded = false;
    m_file = juce::File();
    m_duration = 0.0;
    m_seeking = false;
    m_size = {};
    m_frame = juce::Image();
}

void CMpvPlayer::Play() { SetMpvFlag (m_mpv, "pause", false); }

void CMpvPlayer::Stop() { SetMpvFlag (m_mpv, "pause", true); }

bool CMpvPlayer::IsPlaying() const { return m_mpv != nullptr && ! FlagProperty (m_mpv, "pause"); }

// mpv moves "time-pos" only when a seek has finished: until then the place asked for is the
// position, so that nothing shows the old time in between.
double CMpvPlayer::GetPosition() const
{
    return m_seeking ? m_seekTarget : DoubleProperty (m_mpv, "time-pos", 0.0);
}

void CMpvPlayer::SetPosition (double seconds)
{
    if (m_mpv == nullptr)
        return;
    const double target = juce::jlimit (0.0, juce::jmax (0.0, m_duration), seconds);
    const juce::String at (target, 6);
    const char* cmd[] = { "seek", at.toRawUTF8(), "absolute+exact", nullptr };
    if (sMpv.command (m_mpv, cmd) >= 0)
    {
        m_seekTarget = target;
        m_seeking = true;
    }
}

void CMpvPlayer::SetVolume (float volume)
{
    m_volume = juce::jlimit (0.0f, 1.0f, volume);
    double v = m_volume * 100.0;
    if (m_mpv != nullptr)
        sMpv.set_property (m_mpv, "volume", MPV_FORMAT_DOUBLE, &v);
}

void CMpvPlayer::handleAsyncUpdate()
{
    bool restarted = false;
    if (m_mpv != nullptr)
        for (auto id = sMpv.wait_event (m_mpv, 0)->event_id; id != MPV_EVENT_NONE; id = sMpv.wait_event (m_mpv, 0)->event_id)
            if (id == MPV_EVENT_PLAYBACK_RESTART)
                m_seeking = false, restarted = true;
    // After an exact seek while paused mpv may flag only the frames it passed on the way: the
    // one it stopped at is drawn when the seek ends, or the picture would stay on the old place.
    if (restarted && m_render != nullptr)
    {
        sMpv.render_context_update (m_render);
        Render();
        if (onNewFrame)
            onNewFrame();
    }
    else if (RenderPendingFrame() && onNewFrame)
        onNewFrame();
}

bool CMpvPlayer::RenderPendingFrame()
{
    if (m_render == nullptr || (sMpv.render_context_update (m_render) & MPV_RENDER_UPDATE_FRAME) == 0)
        return false;
    Render();
    return true;
}

void CMpvPlayer::SetFrameSize (juce::Rectangle<int> size)
{
    size.setPosition (0, 0);
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    // mpv draws its last frame again when asked without a new one
    if (m_frame.isValid())
    {
        Render();
        if (onNewFrame)
            onNewFrame();
    }
}

void CMpvPlayer::Render()
{
    if (m_size.isEmpty() || m_render == nullptr)
        return;
    // mpv scales while it converts, far cheaper than scaling each frame again when it is drawn
    const juce::Rectangle<int> bounds = m_frameSize.isEmpty() ? m_size : m_frameSize;
    if (! m_frame.isValid() || m_frame.getBounds() != bounds)
        m_frame = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Image::BitmapData data (m_frame, juce::Image::BitmapData::readWrite);
    int size[2] = { bounds.getWidth(), bounds.getHeight() };
    size_t stride = (size_t) data.lineStride;
    mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, size },
                                  { MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*> ("bgr0") },
                                  { MPV_RENDER_PARAM_SW_STRIDE, &stride },
                                  { MPV_RENDER_PARAM_SW_POINTER, data.data },
                                  { MPV_RENDER_PARAM_INVALID, nullptr } };
    sMpv.render_context_render (m_render, params);
    // the fourth byte is padding to mpv: the image needs it opaque
    for (int y = 0; y < size[1]; ++y)
    {
        auto* p = data.getLinePointer (y) + 3;
        for (int x = 0; x < size[0]; ++x, p += 4)
            *p = 0xff;
    }
}
