/*
 * Hands playback requests from one thread to another through atomics, and forwards path, volume
 * and frame calls to the video transport once it exists. A request or seek only stores a value;
 * the matching Take call swaps it out with exchange, so reading and clearing are one step and a
 * request posted at that moment is not lost.
 */
#include "views/CVideo.h"
#include "views/CVideoView.h"
#include "views/TransportControl.h"

CVideo gVideo;
std::atomic<double> gVideoTime { -1.0 };

namespace
{
std::atomic<bool> sVideoPlayRequest { false }, sVideoStopRequest { false };
// -1 marks the empty slot; SeekTime does not go below 0, so a real seek cannot be mistaken for it.
std::atomic<double> sVideoSeekTime { -1.0 };
} // namespace

void CVideo::RequestVideoPlay() { sVideoPlayRequest.store (true); }

void CVideo::RequestVideoStop() { sVideoStopRequest.store (true); }

void CVideo::SeekVideo (long ms) { sVideoSeekTime.store (SeekTime (ms)); }

bool CVideo::TakePlayRequest() { return sVideoPlayRequest.exchange (false); }

bool CVideo::TakeStopRequest() { return sVideoStopRequest.exchange (false); }

double CVideo::TakeSeekTime() { return sVideoSeekTime.exchange (-1.0); }

bool CVideo::LoadVideo (const juce::String& path)
{
    return gTransportControl != nullptr && gTransportControl->LoadMovie (path);
}

juce::String CVideo::GetVideoPath() const
{
    if (gTransportControl == nullptr || ! gTransportControl->GetPlayer().IsLoaded())
        return {};
    return gTransportControl->GetPlayer().GetFile().getFullPathName();
}

int CVideo::GetVideoVolume() const
{
    // The cast truncates, so 0.001 is added against float error: a product of 28.999998 still
    // gives 29.
    return gTransportControl != nullptr ? (int) (gTransportControl->GetPlayer().GetVolume() * 100.0f + 0.001f) : 0;
}

void CVideo::SetVideoVolume (int percent)
{
    if (gTransportControl != nullptr)
        gTransportControl->SetVolume (percent);
}

void CVideo::RefreshVideoFrame()
{
    if (gTransportControl != nullptr)
        gTransportControl->RefreshFrame();
}

void CVideo::CreateVideoView()
{
    if (gVideoView == nullptr)
        gVideoView = new CVideoView();
}
