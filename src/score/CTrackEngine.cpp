// The track's side of the audio engine: its mixer bus and the device its voices play.
#include "score/CTrack.h"
#include "score/CDocumentHost.h"

TBus* CTrack::CreateEngineBus()
{
    m_engineSlot = -1;
    SetGroupBus (-1);
    const int n = DocumentHost().AddTrackBus();
    if (n == -1)
        return nullptr;
    m_engineSlot = n;
    SetGroupBus (-1);
    return DocumentHost().TrackBus (n);
}

TBus* CTrack::GetEngineInstrument() const
{
    return m_engineSlot >= 0 ? DocumentHost().TrackBus (m_engineSlot) : nullptr;
}

void CTrack::SetDeviceId (int device)
{
    for (auto& v : m_voices)
        v.deviceId = device;
    TBus* bus = GetEngineInstrument();
    if ((device != 0 && device != 1) || bus == nullptr)
        return;
    DocumentHost().RouteBusToPlayer (bus, device);
}

void CTrack::SetInstrumentId (int id)
{
    for (auto& v : m_voices)
        v.instrumentId = id;
}
