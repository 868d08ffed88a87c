#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor window of one plug-in node of the selected graph: the plug-in's own editor, or
// the generic parameter editor (one window per node and kind). The close button only hides
// it; it goes when its node leaves the graph or all are closed. Its place is kept in the
// node's properties "uiLastX" and "uiLastY", so that the node's windows reopen there. Keys it
// gets go to the main window. Message thread.
class CPluginWindow : public juce::DocumentWindow
{
public:
    // The white-to-silver title bar with "prefix : name" in black.
    class CPWLookAndFeel : public juce::LookAndFeel_V2
    {
    public:
        void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                         int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    };

    ~CPluginWindow() override;

    // The node's window of that kind, newest first, else a new one (own editor unless
    // useGeneric or the plug-in has none; then it is generic); null without the node. It is
    // not brought to front nor marked shown here.
    static CPluginWindow* GetWindowFor (int node, bool useGeneric);
    // Deletes the windows of a processor about to be deleted (its editor must go first).
    static void CloseFor (const juce::AudioProcessor* processor);
    // Deletes all, newest first, and lets the plug-in editors finish closing; with none open
    // it returns at once.
    static void CloseAllWindows();
    // With "plug-ins on top": shown windows in front of the main window, hidden ones behind it.
    static void ArrangeWindows();
    // Every window, in the order made.
    static const juce::Array<CPluginWindow*>& GetWindows();

    void SetShown (bool shown);
    bool IsShown() const { return m_shown; }
    bool IsGeneric() const { return m_isGeneric; }
    juce::AudioProcessor* GetProcessor() const { return m_node != nullptr ? m_node->getProcessor() : nullptr; }
    // The text of the title bar: the name, or "prefix : name".
    juce::String GetBarText() const;

    void broughtToFront() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void moved() override;
    void closeButtonPressed() override;

    juce::String m_titlePrefix;

private:
    CPluginWindow (juce::AudioProcessorGraph::Node::Ptr node, juce::AudioProcessorEditor* editor, bool generic);

    CPWLookAndFeel m_lookAndFeel;
    bool m_isGeneric = false;
    bool m_shown = false;
    bool m_placed = false; // moves before the window took its place are not kept
    juce::AudioProcessorGraph::Node::Ptr m_node;
};
