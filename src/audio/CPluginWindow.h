#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor window of one instrument node of the selected graph (the plug-in's own editor,
// or a generic one for plug-ins without). One window per processor. Message thread.
class CPluginWindow : public juce::DocumentWindow
{
public:
    // Opens the node's window, or brings an open one to front with the new title; false when
    // the node has no processor.
    static bool Show (int node, const juce::String& title);
    // The open window of a processor; null when none.
    static CPluginWindow* Find (const juce::AudioProcessor* processor);
    // Closes the window of a processor about to be deleted (its editor must go first).
    static void CloseFor (const juce::AudioProcessor* processor);
    static void CloseAll();
    // With "plug-ins on top": shown windows in front of the main window, hidden ones behind it.
    static void ArrangeWindows();

    void closeButtonPressed() override;

private:
    CPluginWindow (const juce::AudioProcessor* processor, const juce::String& title, juce::AudioProcessorEditor* editor);
    const juce::AudioProcessor* m_processor;
};
