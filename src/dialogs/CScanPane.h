#pragma once
#include <memory>
#include "controls/CButton.h"
#include "controls/CPane.h"

// The plug-in manager's scan progress: a title, the file being tested, a progress bar and
// Cancel, over the dialog while a scan runs. Cancel hides it; the scan stops when it is
// hidden.
class CScanPane : public CPane
{
public:
    explicit CScanPane (double& progress);
    void paint (juce::Graphics& g) override;
    void SetTexts (const juce::String& title, const juce::String& status);

    juce::String m_title, m_status;
    std::unique_ptr<juce::ProgressBar> m_bar;
    CButton m_cancelBtn;
};
