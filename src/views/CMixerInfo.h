#pragma once
#include "controls/CButton.h"
#include "controls/CPane.h"
#include "views/CBusComponent.h"
#include "views/CMixerInfoBtn.h"

// The column beside the mixer: the master strip, the "Tracks", "Groups" and "Effects"
// filters, the "MIDI" / "Audio" switch and "+" for a new group bus. A right click opens the
// mixer's options menu.
class CMixerInfo : public CPane
{
public:
    static constexpr int kMaxGroupBuses = 8;

    CMixerInfo();
    ~CMixerInfo() override;
    // "+" enabled while fewer than 8 group buses exist; the master strip loaded again.
    void Refresh();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    CMixerInfoBtn m_filterButtons[4];
    CButton m_addGroupButton;
    CBusComponent m_masterStrip;

private:
    void AddGroupBus();
};

// "Narrow channel strips" and, while a group bus can be added, "Add group channel".
void ShowMixerOptionsMenu();

extern CMixerInfo* gMixerInfo; // the info bar while it exists, else null
