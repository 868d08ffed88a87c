#pragma once
#include "commands/TTrackRequest.h"
#include "controls/CDialog.h"

// The instrument chooser: an output device, one of its sound-map libraries and an
// instrument of that library for a track (voice -1) or one voice. Built from a request, the
// instrument's current name and the insert flag; run with a title (modal or as a callout);
// after a result of 1 GetChoice writes the choice into the request.
// Its device, library and instrument browser are not built yet: the choice is the request
// it was built from, and a run through the modal seam may change m_choice before answering.
class CPickInstrument : public CDialog
{
public:
    CPickInstrument (const TTrackRequest& request, const juce::String& instrumentName, bool insert);
    void buttonClicked (juce::Button* button) override;
    // Device, library, instrument and the four options of the choice; track, voice and channel
    // stay the caller's.
    void GetChoice (TTrackRequest& request) const;

    TTrackRequest m_choice;
    juce::String m_instrumentName;
    bool m_bInsert = false;
};
