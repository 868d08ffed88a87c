#pragma once
#include <juce_core/juce_core.h>

class CTrkBar;

// While one lives on a thread, CScore::WriteXml on that thread hands each track bar of
// "TrackData" to it instead of writing its "TrkBar" element: an automatic backup copies the
// records and builds those elements on its own thread. The newest one on a thread is the
// current one; each is current for its whole life.
class CTrkBarXmlDeferral
{
public:
    CTrkBarXmlDeferral();
    virtual ~CTrkBarXmlDeferral();
    CTrkBarXmlDeferral (const CTrkBarXmlDeferral&) = delete;
    CTrkBarXmlDeferral& operator= (const CTrkBarXmlDeferral&) = delete;

    // Takes over tb, whose "TrkBar" element belongs after everything already in track (and
    // after the track bars deferred before it into the same element).
    virtual void Defer (juce::XmlElement& track, const CTrkBar& tb) = 0;

    // The current one of the calling thread; null when none.
    static CTrkBarXmlDeferral* Current();

private:
    CTrkBarXmlDeferral* m_previous;
};
