#include "audio/CPluginWindow.h"
#include "audio/CAudioEngine.h"
#include "app/TPreferences.h"
#include "views/CMainWindow.h"

namespace
{
juce::OwnedArray<CPluginWindow>& Windows()
{
    static juce::OwnedArray<CPluginWindow> windows;
    return windows;
}
} // namespace

CPluginWindow::CPluginWindow (const juce::AudioProcessor* processor, const juce::String& title, juce::AudioProcessorEditor* editor)
    : juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton),
      m_processor (processor)
{
    setUsingNativeTitleBar (true);
    setContentOwned (editor, true);
    setResizable (editor->isResizable(), false);
    centreWithSize (getWidth(), getHeight());
}

CPluginWindow* CPluginWindow::Find (const juce::AudioProcessor* processor)
{
    for (auto* w : Windows())
        if (w->m_processor == processor)
            return w;
    return nullptr;
}

void CPluginWindow::CloseFor (const juce::AudioProcessor* processor)
{
    if (CPluginWindow* w = Find (processor))
        Windows().removeObject (w);
}

bool CPluginWindow::Show (int node, const juce::String& title)
{
    juce::AudioProcessor* processor = gAudioEngine != nullptr ? gAudioEngine->GetNodeProcessor (node) : nullptr;
    if (processor == nullptr)
        return false;
    if (CPluginWindow* open = Find (processor))
    {
        open->setName (title);
        open->setVisible (true);
        open->toFront (true);
        return true;
    }
    juce::AudioProcessorEditor* editor = processor->hasEditor() ? processor->createEditorIfNeeded() : nullptr;
    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor (*processor);
    auto* w = Windows().add (new CPluginWindow (processor, title, editor));
    w->setVisible (true);
    w->toFront (true);
    return true;
}

void CPluginWindow::CloseAll() { Windows().clear(); }

void CPluginWindow::ArrangeWindows()
{
    if (gPrefs.m_bPluginsOnTop == 0 || gMainWindow == nullptr)
        return;
    for (auto* w : Windows())
    {
        if (w->isVisible())
            w->toFront (false);
        else
            w->toBehind (gMainWindow);
    }
}

void CPluginWindow::closeButtonPressed()
{
    // the window goes; the processor's editor goes with it and is made again next time
    Windows().removeObject (this);
}
