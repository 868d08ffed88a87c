/*
 * Fires once to pass the chosen instrument to its plug-in, then has the score redrawn and deletes
 * itself. The "ARIA Player" device goes through QueryPluginParts and may then set the track's
 * channel; other devices go through LoadSamplerPatches.
 */
#include "audio/CPluginLoadTimer.h"
#include <algorithm>
#include "app/Helpers.h"
#include "audio/CDevices.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CTrack.h"

CPluginLoadTimer::CPluginLoadTimer (int instrument, int device, int library, int channel, const juce::String& instrumentName,
                                    const juce::String& groupPath, CScore* score, int trackUid)
    : m_instrument (instrument), m_device (device), m_library (library), m_channel (channel), m_name (instrumentName),
      m_groupPath (groupPath), m_pScore (score), m_trackUid (trackUid)
{
}

void CPluginLoadTimer::timerCallback()
{
    // A JUCE timer repeats until stopped, and this object must fire only once.
    stopTimer();
    const juce::String deviceName = gDevices.GetDeviceName (m_device, true);
    const juce::String libraryName = gDevices.GetLibraryName (m_device, m_library);
    // Devices below 3000 have no channel of their own: -1 goes into the query, and the track then
    // gets at least 0.
    int channel = m_device >= 3000 ? m_channel : -1;
    if (deviceName == "ARIA Player")
    {
        if (gDevices.QueryPluginParts (m_instrument, channel, libraryName, m_name))
        {
            // the score may have closed and the track moved since the timer started
            CTrack* track = nullptr;
            const CDocumentHost& host = DocumentHost();
            // m_pScore may point to a closed score, so it is only compared until an open score
            // matches.
            for (int i = 0; i < host.GetNumScores() && track == nullptr; ++i)
                if (CScore* s = host.GetScore (i); s == m_pScore)
                    for (int t = 0; t < s->GetNumTracks() && track == nullptr; ++t)
                        if (s->GetTrack (t)->m_uniqueId == m_trackUid)
                            track = s->GetTrack (t);
            if (track != nullptr)
                track->SetChannel (-1, std::max (channel, 0));
        }
    }
    else
        gDevices.LoadSamplerPatches (m_instrument, deviceName, libraryName, m_groupPath, m_name);
    // the score drawn again, when it is still open
    CDocumentHost& host = DocumentHost();
    for (int i = 0; i < host.GetNumScores(); ++i)
        if (host.GetScore (i) == m_pScore)
            host.Repaint (*m_pScore, false);
    SetCursor (nullptr, 1);
    // Must stay the last statement, and the object must come from new.
    delete this;
}
