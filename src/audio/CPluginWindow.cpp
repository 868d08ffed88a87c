/*
 * Opens, finds, stacks and closes the editor windows of graph nodes. GetWindowFor returns a
 * matching window or builds one, whose constructor enters it in gPluginWindows and whose
 * destructor takes it out; the closing functions delete through that list. Closing by the title
 * bar only hides a window. ArrangeWindows and broughtToFront control the stacking and share
 * sArranging and sLastArranged, so that they don't react to their own changes. Positions live in
 * the node's properties and outlast the window.
 */
#include "audio/CPluginWindow.h"
#include "audio/CAudioEngine.h"
#include "audio/CHostedPlugin.h"
#include "app/TPreferences.h"
#include "views/CMainWindow.h"

namespace
{
juce::Array<CPluginWindow*> gPluginWindows;

// X11 reports each restacking as a bring-to-front: arranging would answer its own
// restacking for ever. While it runs, and for a moment after, bring-to-front is left alone.
bool sArranging = false;
juce::uint32 sLastArranged = 0;
constexpr juce::uint32 kArrangeQuietMs = 250;

// Without a stored value the result lies between 200 and 599: a random 80 is raised to 200, a 450
// stays.
int StoredOrRandom (const juce::NamedValueSet& properties, const char* key)
{
    if (const juce::var* v = properties.getVarPointer (key))
        return (int) *v;
    return std::max (200, juce::Random::getSystemRandom().nextInt (600));
}
} // namespace

void CPluginWindow::CPWLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w,
                                                                 int h, int, int, const juce::Image*, bool)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::silver, 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (h - 1, 0.0f, (float) w);
    const auto* pw = dynamic_cast<const CPluginWindow*> (&window);
    g.drawFittedText (pw != nullptr ? pw->GetBarText() : window.getName(), 0, 0, w, h, juce::Justification::centred, 1, 0.7f);
}

// Takes ownership of the editor. The node is moved into m_node, so the body must use the member,
// not the parameter.
CPluginWindow::CPluginWindow (juce::AudioProcessorGraph::Node::Ptr node, juce::AudioProcessorEditor* editor, bool generic)
    : juce::DocumentWindow (editor->getName(), juce::Colours::silver, juce::DocumentWindow::closeButton, true),
      m_isGeneric (generic), m_node (std::move (node))
{
    const int x = StoredOrRandom (m_node->properties, "uiLastX");
    const int y = StoredOrRandom (m_node->properties, "uiLastY");
    setUsingNativeTitleBar (false);
    setTitleBarHeight (20);
    setSize (400, 300);
    // The second argument resizes the window to fit the editor, replacing the size set above.
    setContentOwned (editor, true);
    setTopLeftPosition (x, y);
    setVisible (true);
    // moved() stores positions only once this is set; otherwise the moves made during construction
    // could overwrite the remembered place.
    m_placed = true;
    setLookAndFeel (&m_lookAndFeel);
    gPluginWindows.add (this);
    if (gPrefs.m_bPluginsOnTop != 0 && gMainWindow != nullptr && gMainWindow->isOnDesktop())
        gMainWindow->toBehind (this);
}

CPluginWindow::~CPluginWindow()
{
    // The look-and-feel is a member and dies before the base class, which must no longer refer to
    // it.
    setLookAndFeel (nullptr);
    gPluginWindows.removeFirstMatchingValue (this);
    // Deletes the editor while m_node still keeps its processor alive.
    clearContentComponent();
}

const juce::Array<CPluginWindow*>& CPluginWindow::GetWindows() { return gPluginWindows; }

CPluginWindow* CPluginWindow::GetWindowFor (int node, bool useGeneric)
{
    auto* graph = gAudioEngine != nullptr ? gAudioEngine->GetCurrentGraph() : nullptr;
    // Ids of 0 and below are refused before the cast, which would turn -1 into 4294967295.
    auto n = graph != nullptr && node > 0 ? graph->getNodeForId (juce::AudioProcessorGraph::NodeID { (juce::uint32) node })
                                          : nullptr;
    if (n == nullptr || n->getProcessor() == nullptr)
        return nullptr;
    for (int i = gPluginWindows.size(); --i >= 0;)
        if (gPluginWindows[i]->m_node == n && gPluginWindows[i]->m_isGeneric == useGeneric)
            return gPluginWindows[i];

    // a hosted plug-in's editors belong to the plug-in itself
    juce::AudioProcessor* processor = n->getProcessor();
    auto* hosted = dynamic_cast<CHostedPlugin*> (processor);
    juce::AudioProcessor& owner = hosted != nullptr ? (juce::AudioProcessor&) hosted->GetInner() : *processor;
    juce::AudioProcessorEditor* editor = useGeneric || ! owner.hasEditor() ? nullptr : owner.createEditorIfNeeded();
    // The plug-in may also fail to deliver an editor; the generic one then takes its place.
    const bool generic = editor == nullptr;
    if (generic)
        editor = new juce::GenericAudioProcessorEditor (owner);
    // The constructor takes the window title from the editor's name, so this has to come first.
    if (auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (processor))
        editor->setName (plugin->getName());
    return new CPluginWindow (n, editor, generic);
}

void CPluginWindow::CloseFor (const juce::AudioProcessor* processor)
{
    // Runs backwards because each delete shortens the list. The index is tested again in case
    // closing one window removed others too.
    for (int i = gPluginWindows.size(); --i >= 0;)
        if (i < gPluginWindows.size() && gPluginWindows[i]->GetProcessor() == processor)
            delete gPluginWindows[i];
}

void CPluginWindow::CloseAllWindows()
{
    if (gPluginWindows.isEmpty())
        return;
    // Ends because each destructor removes its own entry.
    while (! gPluginWindows.isEmpty())
        delete gPluginWindows.getLast();
    // some plug-ins finish closing their editors through the message loop
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
    {
        // A modal component keeps input from the rest of the program while the message loop runs
        // for 50 ms.
        juce::Component blocker;
        blocker.enterModalState (false);
        mm->runDispatchLoopUntil (50);
        blocker.exitModalState (0);
    }
}

void CPluginWindow::ArrangeWindows()
{
    if (gPrefs.m_bPluginsOnTop == 0 || gMainWindow == nullptr || sArranging)
        return;
    const juce::ScopedValueSetter<bool> arranging (sArranging, true);
    for (auto* w : gPluginWindows)
    {
        // Raised without taking the keyboard focus; hidden windows go behind the main window
        // instead.
        if (w->m_shown && w->isVisible())
            w->toFront (false);
        else if (w->isOnDesktop() && gMainWindow->isOnDesktop())
            w->toBehind (gMainWindow);
    }
    sLastArranged = juce::Time::getMillisecondCounter();
}

void CPluginWindow::SetShown (bool shown)
{
    m_shown = shown;
    setVisible (shown);
}

juce::String CPluginWindow::GetBarText() const
{
    return m_titlePrefix.isNotEmpty() ? m_titlePrefix + " : " + getName() : getName();
}

void CPluginWindow::broughtToFront()
{
    // The unsigned difference survives the counter's wrap: from 4294967200 to 100 it is 196 ms,
    // still within the quiet time.
    if (gPrefs.m_bPluginsOnTop == 0 || gMainWindow == nullptr || sArranging
        || juce::Time::getMillisecondCounter() - sLastArranged < kArrangeQuietMs)
        return;
    // Has to run before the flag is set below, because it returns at once while sArranging is
    // true.
    ArrangeWindows();
    const juce::ScopedValueSetter<bool> arranging (sArranging, true);
    gMainWindow->toFront (true);
    toFront (true);
    // Stamped again, since the two calls above cause reports of their own after ArrangeWindows
    // took its time.
    sLastArranged = juce::Time::getMillisecondCounter();
}

// Passes keys the editor left unused to the main window's peer, as if typed there, so program
// shortcuts work from a plug-in window.
bool CPluginWindow::keyPressed (const juce::KeyPress& key)
{
    if (gMainWindow == nullptr)
        return false;
    {
        // The inner scope ends before the key is handled, so a command it triggers may arrange
        // windows again.
        const juce::ScopedValueSetter<bool> arranging (sArranging, true);
        gMainWindow->toFront (true);
    }
    auto* peer = gMainWindow->getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

void CPluginWindow::moved()
{
    juce::DocumentWindow::moved();
    if (m_node != nullptr && m_placed)
    {
        m_node->properties.set ("uiLastX", getX());
        m_node->properties.set ("uiLastY", getY());
    }
}

// The window stays in the list with its editor, so GetWindowFor can find it again.
void CPluginWindow::closeButtonPressed() { SetShown (false); }
