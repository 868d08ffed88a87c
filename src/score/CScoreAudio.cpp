// The score's mixer graph in the audio engine.
#include "score/CScore.h"
#include "app/Flags.h"
#include "score/CDocumentHost.h"
#include "score/CTrack.h"

void CScore::InitAudioEngine (bool resetDevices)
{
    if (m_bPreviewOnly)
        return;
    if (m_audioGraphSlot == -1)
        m_audioGraphSlot = DocumentHost().CreateScoreGraph();
    // The buses are made in the selected graph: it has to be this score's.
    DocumentHost().SelectScoreGraph (m_audioGraphSlot);
    if (m_audioGraphSlot == -1)
        return;
    for (auto& t : Tracks())
    {
        t.CreateEngineBus();
        if (resetDevices)
            t.SetDeviceId (0);
    }
}
