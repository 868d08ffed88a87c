#pragma once
#include "controls/CPane.h"
#include "views/CInsDelBox.h"

class CTrackList;

// The box above the track list, as high as the track view's ruler: the title "Tracks", the
// insert and delete boxes, the corner that opens the show menu (ruler rows, row height) and
// one labelled band per ruler row shown; the Markers band's "+" adds a hit point at the cursor.
class CTrackListHeader : public CPane
{
public:
    CTrackListHeader();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button*) override;

    // Show-menu results: 1000 all rows on, 2000 all off, 2..6 one row flipped, 20..80 the
    // row height. False for anything else.
    bool ApplyMenuResult (int id);

    juce::Rectangle<int> m_hitPointRect;
    CInsDelBox m_insertBox { true };
    CInsDelBox m_deleteBox { false };
    CTrackList* m_trackList = nullptr;
};
