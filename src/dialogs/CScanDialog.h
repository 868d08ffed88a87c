#pragma once
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "controls/CDialog.h"

// "Plugin Manager": the known plug-ins with the framework's list component (its scan, remove
// and black-list actions), 960 x 440, Done only. Message thread.
class CScanDialog : public CDialog
{
public:
    CScanDialog (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& list, const juce::File& crashFile,
                 juce::PropertiesFile* settings);
    ~CScanDialog() override;
    void buttonClicked (juce::Button* button) override;
    juce::PluginListComponent& GetList() { return *m_list; }

private:
    std::unique_ptr<juce::PluginListComponent> m_list;
};

extern CScanDialog* gScanDialog; // the open plug-in manager, else null
