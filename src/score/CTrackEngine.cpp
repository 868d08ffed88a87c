// The track's side of the audio engine: its mixer bus and the device its voices play.
#include "score/CTrack.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"

TBus* CTrack::CreateEngineBus()
{
    m_engineSlot = -1;
    SetGroupBus (-1);
    if (gAudioEngine == nullptr)
        return nullptr;
    const int n = gAudioEngine->AddTrackBus();
    if (n == -1)
        return nullptr;
    m_engineSlot = n;
    SetGroupBus (-1);
    return gAudioEngine->GetTrackBus (n);
}

TBus* CTrack::GetEngineInstrument() const
{
    return m_engineSlot >= 0 && gAudioEngine != nullptr ? gAudioEngine->GetTrackBus (m_engineSlot) : nullptr;
}

void CTrack::SetDeviceId (int device)
{
    for (auto& v : m_voices)
        v.deviceId = device;
    TBus* bus = GetEngineInstrument();
    if ((device != 0 && device != 1) || bus == nullptr)
        return;
    bus->RemoveSource (-1);
    const int node = gAudioEngine->GetGMPlayerNode (device);
    bus->m_deviceRouted = 1;
    bus->AddSource (node, 0, 1);
    bus->m_device = node;
}

void CTrack::SetInstrumentId (int id)
{
    for (auto& v : m_voices)
        v.instrumentId = id;
}
