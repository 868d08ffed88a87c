/*
 * Runs the program's sound: it keeps one processor graph per score, plays the selected one through
 * the device player, and delivers MIDI either to an opened output or to a plug-in node of that
 * graph. Methods that touch nodes or buses work on m_curGraph, so a graph has to be selected
 * first; without one they do nothing or return a failure value. An export attaches a writer to the
 * master bus's output, then lets the device render in real time or has this object's thread drive
 * the player. StopAudioExport ends both kinds and puts the device, the clock and the player back.
 */
#include "audio/CAudioEngine.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/CEQProcessor.h"
#include "audio/CGMProcessor.h"
#include "audio/CReverbProcessor.h"
#include "audio/CMidiInputCallback.h"
#include "audio/InternalPluginFormat.h"
#include "audio/MidiDeviceSeam.h"
#include "audio/CHostedPlugin.h"
#include "audio/COutputProcessor.h"
#include "audio/CPluginWindow.h"
#include "playback/CMidi.h"
#include "playback/Sequencer.h"
#include "playback/TMetronome.h"
#include "score/CScore.h"

CAudioEngine* gAudioEngine = nullptr;
float gExportSavedRate = 0.0f;

namespace
{
// A system MIDI output opened through the framework (the ALSA sequencer on Linux).
class CSystemMidiOutput : public CMidiOutputSink
{
public:
    explicit CSystemMidiOutput (std::unique_ptr<juce::MidiOutput> out) : m_out (std::move (out)) {}
    void Send (int, int, const juce::MidiMessage& message) override { m_out->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> m_out;
};

using NodeID = juce::AudioProcessorGraph::NodeID;
// Nodes travel through the program as plain ints with -1 for none, so callers sort out negative
// values before converting.
NodeID Id (int node) { return NodeID { (juce::uint32) node }; }

// Built at first use, so it exists however early SetMidiDeviceSeam is called. A function left
// empty in it means the framework's devices are used.
TMidiDeviceSeam& DeviceSeam()
{
    static TMidiDeviceSeam seam;
    return seam;
}
} // namespace

void SetMidiDeviceSeam (TMidiDeviceSeam seam) { DeviceSeam() = std::move (seam); }

juce::Array<juce::MidiDeviceInfo> GetMidiInputDevices()
{
    return DeviceSeam().inputs ? DeviceSeam().inputs() : juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> GetMidiOutputDevices()
{
    return DeviceSeam().outputs ? DeviceSeam().outputs() : juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<CMidiOutputSink> OpenMidiOutputDevice (const juce::MidiDeviceInfo& info)
{
    if (DeviceSeam().openOutput)
        return DeviceSeam().openOutput (info);
    if (auto out = juce::MidiOutput::openDevice (info.identifier))
        return std::make_unique<CSystemMidiOutput> (std::move (out));
    // Null is an ordinary result: OpenMidiOutputs stores it, and senders skip a slot that holds
    // null.
    return nullptr;
}

CAudioEngine::CAudioEngine() : juce::Thread ("RecordThread")
{
    m_nodeRemap.fill (-1);
    m_currentSlot = -1;
    gAudioEngine = this;
    m_curGraph = nullptr;
    m_emptyGraph = std::make_unique<juce::AudioProcessorGraph>();
    m_outputNames = { "GM Player 1", "GM Player 2" };
    m_formatManager.addDefaultFormats();
    m_formatManager.addFormat (new InternalPluginFormat());
    // Gives the player something silent to run until a score's graph is selected.
    m_player.setProcessor (m_emptyGraph.get());
    // The click plays beside the graph; only here is its source made, never on the audio thread.
    StartMetronome (gMetronome);
}

CAudioEngine::~CAudioEngine()
{
    // Windows go first, while the processors they show still exist.
    CPluginWindow::CloseAllWindows();
    // The render thread uses the player and the current graph, so it has to be joined before
    // either is taken down.
    StopAudioExport();
    // Instruments get their own keyboard back while the outputs are still open; further down they
    // are closed.
    if (gPrefs.m_bLocalOn != 0 && m_settings != nullptr)
        SendLocalControl (true);
    m_deviceManager.removeAudioCallback (&m_player);
    if (GetClickEngine() == this)
        StopMetronome (gMetronome);
    // The player lets go of its graph before the graphs are released and emptied, so no block runs
    // on a graph being taken apart.
    m_player.setProcessor (nullptr);
    m_deviceManager.removeMidiInputDeviceCallback ({}, &gMidiInputCallback);
    for (auto& g : m_graphs)
        if (g != nullptr)
        {
            g->releaseResources();
            g->clear();
        }
    for (auto& out : m_outputs)
        out.reset();
    m_settings.reset();
    m_emptyGraph.reset();
    for (auto& g : m_graphs)
        g.reset();
    // Left alone when another engine has since put itself there.
    if (gAudioEngine == this)
        gAudioEngine = nullptr;
}

void CAudioEngine::OpenMidiOutputs()
{
    // The list is rebuilt from the two built-in players, so opening again does not repeat names.
    // Entry n of the list is device id n.
    m_outputNames = { "GM Player 1", "GM Player 2" };
    // Entries 0 and 1 are the built-in players, so the first system output is device 2 and sits in
    // slot 2 + 2 = 4.
    int slot = 4;
    // Without a sequencer device (a machine without sound) the list is empty.
    for (const auto& info : GetMidiOutputDevices())
    {
        // Skipped before it takes a name or a slot, so the two numberings stay in step for the
        // outputs after it.
        if (info.name.contains ("GS Wavetable"))
            continue;
        m_outputNames.add (info.name);
        // An output that the user's list does not mention counts as enabled.
        bool enabled = true;
        for (const auto& d : gMidiOutputList)
            if (d.name == info.name)
                enabled = d.enabled != 0;
        // A slot per listed output whether it opens or not: device id n stays slot n + 2.
        if (slot < kNumMidiSlots && enabled)
            m_outputs[(size_t) slot] = OpenMidiOutputDevice (info);
        ++slot;
    }
}

void CAudioEngine::SetMidiOutput (int slot, std::unique_ptr<CMidiOutputSink> sink)
{
    if (slot >= 0 && slot < kNumMidiSlots)
        m_outputs[(size_t) slot] = std::move (sink);
}

void CAudioEngine::SendLocalControl (bool on)
{
    // Controller 122 is MIDI's Local Control, which decides whether an instrument's keyboard plays
    // its own sounds. It is sent on channel 1 only.
    const auto m = juce::MidiMessage::controllerEvent (1, 122, on ? 127 : 0);
    // Slot minus 2 gives the device id back: slot 4 is device 2.
    for (int slot = 0; slot < kNumMidiSlots; ++slot)
        if (m_outputs[(size_t) slot] != nullptr)
            m_outputs[(size_t) slot]->Send (slot - 2, 0, m);
}

void CAudioEngine::AllNotesOff()
{
    for (int n = 0; n < m_outputNames.size(); ++n)
        for (int ch = 1; ch <= 16; ++ch)
        {
            // Controller 123 is MIDI's All Notes Off. It acts on one channel, hence the loop over
            // all 16.
            const auto m = juce::MidiMessage::controllerEvent (ch, 123, 0);
            if (n >= 2)
            {
                // The name list can be longer than the slot table, since names are added even when
                // no slot is left.
                if (n + 2 < kNumMidiSlots && m_outputs[(size_t) (n + 2)] != nullptr)
                    m_outputs[(size_t) (n + 2)]->Send (n, 0, m);
            }
            else if (auto* p = dynamic_cast<CPluginInstance*> (GetNodeProcessor (GetGMPlayerNode (n))))
            {
                p->addMidiMessage (0, m, 0);
            }
        }
}

void CAudioEngine::SendMidiMessage (int deviceId, int part, const juce::MidiMessage& message)
{
    // The device id picks the route: 0 and 1 are the built-in players of the current graph, 2 to
    // 1999 are system outputs, and from 2000 up the id carries a graph node. A target that is not
    // there drops the message silently.
    if (deviceId < 0)
        return;
    int node = -1;
    if (deviceId < 2)
    {
        // Read once: the message thread may switch graphs while the audio thread delivers.
        CAudioProcessorGraph* graph = m_curGraph;
        if (graph == nullptr)
            return;
        // AddGMPlayer leaves 0 here when the player could not be made.
        node = graph->m_gmPlayerNodes[deviceId];
        if (node == 0)
            return;
    }
    else if (deviceId < 2000)
    {
        const int slot = deviceId + 2;
        if (slot >= kNumMidiSlots)
            return;
        if (CMidiOutputSink* sink = m_outputs[(size_t) slot].get())
            sink->Send (deviceId, part, message);
        return;
    }
    else
    {
        // Two ranges lead to the same nodes: 2007 and 3007 both mean node 7. Only the low 16 bits
        // count, and a result below zero finds no node.
        const int id = deviceId & 0xFFFF;
        node = id < 3000 ? id - 2000 : id - 3000;
    }
    if (auto* p = dynamic_cast<CPluginInstance*> (GetNodeProcessor (node)))
        p->addMidiMessage (part, message, 0);
}

// ---------------------------------------------------------------- graph slots

int CAudioEngine::CreateScoreGraph()
{
    // All graphs share this play head, so a new score resets tempo, meter and frame rate for
    // whichever graph plays.
    m_playHead.Set (120.0, 4, 4);
    m_playHead.SetFrameRate (juce::AudioPlayHead::fps24);
    for (int slot = 0; slot < kNumGraphSlots; ++slot)
        if (m_graphs[(size_t) slot] == nullptr)
        {
            m_graphs[(size_t) slot] = std::make_unique<CAudioProcessorGraph>();
            m_graphs[(size_t) slot]->m_slot = slot;
            m_graphs[(size_t) slot]->setPlayHead (&m_playHead);
            // Selected before it is filled, because InitGraph and the methods it calls build into
            // m_curGraph.
            SelectScoreGraph (slot);
            InitGraph();
            return slot;
        }
    // Every slot is taken; no graph was made and the selection is unchanged.
    return -1;
}

void CAudioEngine::InitGraph()
{
    CAudioProcessorGraph* g = m_curGraph;
    g->clear();
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    if (auto out = g->addNode (std::make_unique<IO> (IO::audioOutputNode)))
        g->m_audioOutputNode = (int) out->nodeID.uid;
    // The buses get their nodes before the built-in players are added, because AddGMPlayer wires
    // each player to the master bus's input node.
    g->m_masterBus.CreateBusNodes();
    for (auto* list : { &g->m_trackBuses, &g->m_groupBuses, &g->m_effectBuses })
        for (auto& bus : *list)
            bus.CreateBusNodes();
    AddGMPlayer (0);
    AddGMPlayer (1);
}

void CAudioEngine::SelectScoreGraph (int slot)
{
    // A bad or empty slot leaves the present selection playing.
    if (slot < 0 || slot >= kNumGraphSlots || m_graphs[(size_t) slot] == nullptr)
        return;
    m_currentSlot = slot;
    // The player runs the empty graph while m_curGraph changes, so it does not render the old
    // score once messages already go to the new one.
    m_player.setProcessor (m_emptyGraph.get());
    m_curGraph = m_graphs[(size_t) slot].get();
    m_player.setProcessor (m_curGraph);
}

void CAudioEngine::DeleteScoreGraph (int slot)
{
    if (slot < 0 || slot >= kNumGraphSlots || m_graphs[(size_t) slot] == nullptr)
        return;
    auto* g = m_graphs[(size_t) slot].get();
    // Plug-in windows refer to processors that clear() is about to delete.
    for (auto* n : g->getNodes())
        CPluginWindow::CloseFor (n->getProcessor());
    // The player must drop the graph before it is emptied. No other graph is chosen in its place:
    // until the next SelectScoreGraph the player has no processor and node calls fail.
    if (g == m_curGraph)
    {
        m_currentSlot = -1;
        m_curGraph = nullptr;
        m_player.setProcessor (nullptr);
    }
    g->releaseResources();
    g->clear();
    m_graphs[(size_t) slot].reset();
}

CAudioProcessorGraph* CAudioEngine::GetGraph (int slot) const
{
    return slot >= 0 && slot < kNumGraphSlots ? m_graphs[(size_t) slot].get() : nullptr;
}

// ---------------------------------------------------------------- nodes

juce::AudioProcessorGraph::Node* CAudioEngine::FindNode (int node) const
{
    if (node < 0 || m_curGraph == nullptr)
        return nullptr;
    return m_curGraph->getNodeForId (Id (node));
}

int CAudioEngine::AddNode (juce::AudioProcessor* processor, int nodeId)
{
    // Ownership passes here at once, so a processor that cannot be added is deleted and the caller
    // must not use its pointer after a -1. A nodeId above 0 asks for that id; 0 lets the graph
    // choose.
    std::unique_ptr<juce::AudioProcessor> owned (processor);
    if (m_curGraph == nullptr || owned == nullptr)
        return -1;
    auto node = m_curGraph->addNode (std::move (owned), nodeId > 0 ? Id (nodeId) : NodeID {});
    return node != nullptr ? (int) node->nodeID.uid : -1;
}

void CAudioEngine::AddGMPlayer (int index)
{
    if ((index != 0 && index != 1) || m_curGraph == nullptr)
        return;
    // Set to 0 first, so either early return below leaves the player marked as absent.
    m_curGraph->m_gmPlayerNodes[index] = 0;
    auto* player = CreateGMPlayer (index);
    if (player == nullptr)
        return;
    const int node = AddNode (player, 0);
    if (node == -1)
        return;
    m_curGraph->m_gmPlayerNodes[index] = node;
    ConnectNodeToOutput (node);
    // The graph owns the player now, but the pointer stays valid. Each channel starts on program 0
    // instead of an undefined one.
    for (int ch = 1; ch <= 16; ++ch)
        player->addMidiMessage (0, juce::MidiMessage::programChange (ch, 0), 0);
}

int CAudioEngine::CreateFromDescription (const juce::PluginDescription& description)
{
    if (m_curGraph == nullptr)
        return -1;
    juce::String error;
    // The instance is made for the rate and block size the graph has now.
    auto instance = m_formatManager.createPluginInstance (description, m_curGraph->getSampleRate(),
                                                          m_curGraph->getBlockSize(), error);
    if (instance == nullptr)
        return -1;
    // Plug-ins of outside formats are wrapped before they enter the graph; the program's own go in
    // directly.
    if (description.pluginFormatName != "Internal")
        return AddNode (new CHostedPlugin (std::move (instance)), 0);
    return AddNode (instance.release(), 0);
}

std::optional<juce::PluginDescription> CAudioEngine::FindKnown (int n, bool instrument) const
{
    // getTypes() hands out a copy: the entry is copied out of it, not pointed into it.
    const int i = KnownIndex (n, instrument);
    if (i < 0)
        return std::nullopt;
    return m_knownPlugins.getTypes()[i];
}

int CAudioEngine::CreatePluginNode (int knownIndex)
{
    const auto types = m_knownPlugins.getTypes();
    if (knownIndex < 0 || knownIndex >= types.size())
        return -1;
    return CreateFromDescription (types.getReference (knownIndex));
}

int CAudioEngine::KnownIndex (int n, bool instrument) const
{
    // Turns a position among plug-ins of one kind into an index in the whole list. With an effect
    // followed by two instruments, instrument 1 passes index 1 as number 0 and is found at index
    // 2. The counter moves only on entries of the right kind, and a negative n matches none.
    int k = 0, i = 0;
    for (const auto& t : m_knownPlugins.getTypes())
    {
        if (t.isInstrument == instrument && k++ == n)
            return i;
        ++i;
    }
    return -1;
}

int CAudioEngine::CreateInstrumentNode (int n)
{
    return CreatePluginNode (KnownIndex (n, true));
}

int CAudioEngine::CreateEffectNode (int choice)
{
    // 2000 and 2001 are the two built-in effects; other values count through the effects in the
    // known list.
    if (choice == 2000)
        return AddNode (new CReverbProcessor(), 0);
    if (choice == 2001)
        return AddNode (new CEQProcessor(), 0);
    return CreatePluginNode (KnownIndex (choice, false));
}

int CAudioEngine::ClonePluginNode (int node)
{
    auto* n = FindNode (node);
    auto* plugin = n != nullptr ? dynamic_cast<juce::AudioPluginInstance*> (n->getProcessor()) : nullptr;
    if (plugin == nullptr)
        return -1;
    // The new node has the same description, but the settings of the original are not copied to
    // it.
    return CreateFromDescription (plugin->getPluginDescription());
}

void CAudioEngine::RemoveNodeIfUnused (int node, bool)
{
    if (node == -1 || m_curGraph == nullptr)
        return;
    // A node that a track bus still names as its source survives; only its invalid connections are
    // swept. A caller that wants it gone has to clear or change the bus's source first.
    for (auto& bus : m_curGraph->m_trackBuses)
        if (bus.GetSourceNode() == node)
        {
            m_curGraph->removeIllegalConnections();
            return;
        }
    // The window closes before removal, which can delete the processor it shows.
    if (auto* n = FindNode (node))
        CPluginWindow::CloseFor (n->getProcessor());
    m_curGraph->removeNode (Id (node));
    m_curGraph->removeIllegalConnections();
}

void CAudioEngine::RemoveNode (int node) { RemoveNodeIfUnused (node, true); }
void CAudioEngine::ReleaseNode (int node) { RemoveNodeIfUnused (node, false); }

bool CAudioEngine::HasNodeProcessor (int node) const
{
    auto* n = FindNode (node);
    return n != nullptr && n->getProcessor() != nullptr;
}

// ---------------------------------------------------------------- connections

bool CAudioEngine::Connect (int src, int srcChannel, int dst, int dstChannel)
{
    if (m_curGraph == nullptr || src < 0 || dst < 0)
        return false;
    // False also when the graph refuses, for instance for a channel the node lacks or a connection
    // that already exists.
    return m_curGraph->addConnection ({ { Id (src), srcChannel }, { Id (dst), dstChannel } });
}

bool CAudioEngine::Disconnect (int src, int srcChannel, int dst, int dstChannel)
{
    if (m_curGraph == nullptr || src < 0 || dst < 0)
        return false;
    return m_curGraph->removeConnection ({ { Id (src), srcChannel }, { Id (dst), dstChannel } });
}

void CAudioEngine::DisconnectNode (int node)
{
    if (node != -1 && m_curGraph != nullptr)
        m_curGraph->disconnectNode (Id (node));
}

void CAudioEngine::ConnectNodeToOutput (int node)
{
    if (TBus* master = GetMasterBus())
    {
        // Wires the first two channels to the master bus. For a node with one output the graph
        // refuses the second connection and channel 0 alone is heard.
        const int input = master->GetInputNode (false);
        Connect (node, 0, input, 0);
        Connect (node, 1, input, 1);
    }
}

// ---------------------------------------------------------------- queries

juce::AudioProcessor* CAudioEngine::GetNodeProcessor (int node) const
{
    auto* n = FindNode (node);
    return n != nullptr ? n->getProcessor() : nullptr;
}

void CAudioEngine::ShowPluginWindow (int node, const juce::String& caption)
{
    if (CPluginWindow* w = CPluginWindow::GetWindowFor (node, false))
    {
        w->m_titlePrefix = caption;
        w->repaint();
        w->SetShown (true);
        w->toFront (true);
    }
}

juce::String CAudioEngine::GetPluginName (int node, bool descriptive) const
{
    auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (GetNodeProcessor (node));
    if (plugin == nullptr)
        return {};
    const auto d = plugin->getPluginDescription();
    auto name = descriptive ? d.descriptiveName : d.name;
    if (d.pluginFormatName == "VST3")
        name << " (VST3)";
    return name;
}

int CAudioEngine::GetNodePartCount (int node) const
{
    auto* p = dynamic_cast<CPluginInstance*> (GetNodeProcessor (node));
    return p != nullptr ? p->getNumParts() : 0;
}

juce::String CAudioEngine::GetNodePartName (int node, int part) const
{
    auto* processor = GetNodeProcessor (node);
    auto* p = dynamic_cast<CPluginInstance*> (processor);
    if (p == nullptr)
        return {};
    // An empty result tells the caller that the part has no name; the plug-in's name is not
    // returned alone.
    const auto partName = p->getPartName (part);
    if (partName.isEmpty())
        return {};
    auto name = processor->getName();
    if (name == "Vienna Ensemble Pro")
        name = "VE PRO";
    else if (name == "Vienna Instruments Pro")
        name = "VI PRO";
    return name + " " + partName;
}

int CAudioEngine::GetNodeOutputCount (int node) const
{
    auto* p = GetNodeProcessor (node);
    return p != nullptr ? p->getTotalNumOutputChannels() : 0;
}

int CAudioEngine::GetGMPlayerNode (int index) const
{
    if (index != 0 && index != 1)
        return -1;
    // Here 0 means no player or no graph, while -1 is kept for an index out of range.
    return m_curGraph != nullptr ? m_curGraph->m_gmPlayerNodes[index] : 0;
}

int CAudioEngine::GetAudioOutputNode() const { return m_curGraph != nullptr ? m_curGraph->m_audioOutputNode : -1; }

int CAudioEngine::CountInstrumentPlugins() const
{
    int n = 0;
    for (const auto& t : m_knownPlugins.getTypes())
        n += t.isInstrument ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- buses

TBus* CAudioEngine::GetBus (int kind, int index) const
{
    return m_curGraph != nullptr ? m_curGraph->GetBus (kind, index) : nullptr;
}

int CAudioEngine::AddTrackBus() { return m_curGraph != nullptr ? m_curGraph->AddTrackBus() : -1; }

int CAudioEngine::AddGroupBus()
{
    if (m_curGraph == nullptr)
        return -1;
    const int n = m_curGraph->AddGroupBus();
    // The new bus gets its nodes here, as InitGraph does for the first ones. The buses lie in a
    // vector that may move when it grows, so fetch bus pointers again after this call.
    if (n >= 0)
        m_curGraph->m_groupBuses[(size_t) n].CreateBusNodes();
    return n;
}

void CAudioEngine::RemoveGroupBus (int n)
{
    TBus* bus = GetGroupBus (n);
    if (bus == nullptr)
        return;
    // An insert slot holds a node id, or -1 when empty.
    for (int i = 0; i < TBus::kNumInserts; ++i)
        if (bus->m_inserts[i] != -1)
        {
            // The bus is unwired and the slot cleared before the node is removed, so the bus never
            // names a node that is gone.
            bus->Disconnect();
            const int node = bus->m_inserts[i];
            bus->m_inserts[i] = -1;
            RemoveNode (node);
        }
    m_curGraph->RemoveGroupBus (n);
}

void CAudioEngine::AddGroupSource (int node, int n)
{
    if (TBus* bus = GetGroupBus (n))
        bus->AddSource (node, 0, 1);
}

void CAudioEngine::RemoveGroupSource (int node, int n)
{
    if (TBus* bus = GetGroupBus (n))
        bus->RemoveSource (node);
}

void CAudioEngine::RemoveMasterSource (int node)
{
    if (TBus* bus = GetMasterBus())
        bus->RemoveSource (node);
}

void CAudioEngine::CopyGroupBuses (std::vector<TBus>& copy) const
{
    if (m_curGraph != nullptr)
        copy = m_curGraph->m_groupBuses;
}

void CAudioEngine::SwapGroupBuses (std::vector<TBus>& other)
{
    // Exchanges the bus records only; no node or connection of the graph is changed here.
    if (m_curGraph != nullptr)
        std::swap (m_curGraph->m_groupBuses, other);
}

// ---------------------------------------------------------------- node remap

int CAudioEngine::RemapNodeId (int storedId) const
{
    // An id outside the table reads the same as one that was never mapped: -1.
    return storedId >= 0 && storedId < (int) m_nodeRemap.size() ? m_nodeRemap[(size_t) storedId] : -1;
}

void CAudioEngine::SetNodeRemap (int storedId, int node)
{
    if (storedId >= 0 && storedId < (int) m_nodeRemap.size())
        m_nodeRemap[(size_t) storedId] = node;
}

void CAudioEngine::ClearNodeRemap() { m_nodeRemap.fill (-1); }

// ---------------------------------------------------------------- clock

void CAudioEngine::SetPlayHeadTempo (int tempo, int numerator, int denominator)
{
    // The tempo comes in hundredths: 12000 is 120.0 beats per minute.
    m_playHead.Set (tempo / 100.0, numerator, denominator);
    if (gActiveScore == nullptr)
        return;
    // Types 0 and 1 share 24 frames, and an unknown type keeps the rate set before. The same holds
    // when no score is active.
    switch (gActiveScore->m_timeCodeType)
    {
        case 0:
        case 1: m_playHead.SetFrameRate (juce::AudioPlayHead::fps24); break;
        case 2: m_playHead.SetFrameRate (juce::AudioPlayHead::fps25); break;
        case 3: m_playHead.SetFrameRate (juce::AudioPlayHead::fps2997drop); break;
        case 4: m_playHead.SetFrameRate (juce::AudioPlayHead::fps30); break;
        default: break;
    }
}

void CAudioEngine::SetSampleRate (float rate)
{
    m_sampleRate = rate;
    // The engine and the play head keep their own copies of the rate; setting both here keeps them
    // equal.
    m_playHead.SetSampleRate (rate);
}

// ---------------------------------------------------------------- audio export

bool CAudioEngine::StartAudioExport (const juce::String& path, int format, int sampleRate, int bitsPerSample)
{
    // A running export is ended first. Otherwise the rate saved below would be the export's and
    // not the one to return to.
    if (gFlags[kFlagExporting] != 0)
        StopAudioExport();
    juce::AudioIODevice* device = m_deviceManager.getCurrentAudioDevice();
    int actual = sampleRate;
    if (device != nullptr)
    {
        auto setup = m_deviceManager.getAudioDeviceSetup();
        gExportSavedRate = (float) setup.sampleRate;
        setup.sampleRate = sampleRate;
        m_deviceManager.setAudioDeviceSetup (setup, true);
        // The rate the device really runs at is the one the file and the clock use.
        actual = (int) m_deviceManager.getAudioDeviceSetup().sampleRate;
        // Fetched again because changing the setup can close the device or put another in its
        // place.
        device = m_deviceManager.getCurrentAudioDevice();
    }
    else
    {
        gExportSavedRate = m_sampleRate;
    }
    // With no usable rate reported, the requested one stands.
    if (actual <= 0)
        actual = sampleRate;
    SetSampleRate ((float) actual);

    // Real-time modes need a device to run them.
    m_offline = gPrefs.m_renderType == 0 || device == nullptr;
    if (m_offline)
    {
        // Taken off the device so that the device's thread and the render thread do not both drive
        // the player.
        m_deviceManager.removeAudioCallback (&m_player);
        if (device == nullptr)
        {
            m_offlineDevice = std::make_unique<COfflineDevice> ((double) actual, 512, 2);
            device = m_offlineDevice.get();
        }
        m_renderDevice = device;
        // Called by hand because no device will do it; it prepares the graph for the export's rate
        // and block size.
        m_player.audioDeviceAboutToStart (device);
    }
    // Set before the writer starts, because StopAudioExport returns at once when the flag is 0 and
    // the failure path below relies on it.
    gFlags[kFlagExporting] = 1;
    m_exportedSamples = 0;
    m_exportRendered = false;
    // Stays false without a graph, without a fitting output processor, or when the writer refuses
    // the path or format.
    bool writing = false;
    if (TBus* master = GetMasterBus())
        if (auto* out = dynamic_cast<COutputProcessor*> (master->GetOutputProcessor()))
        {
            // An offline render can outrun the disk, so it may wait for the writer. A real-time
            // export must not hold up the device's thread.
            out->SetWaitForWriter (m_offline);
            writing = out->StartRecording (path, format, actual, bitsPerSample);
        }
    if (! writing)
    {
        // Nothing could be written: the device and the player are put back, no render runs.
        StopAudioExport();
        return false;
    }
    // Started after the writer, so no block of the start is lost.
    if (m_offline)
        startThread (juce::Thread::Priority::high);
    return true;
}

void CAudioEngine::StopAudioExport()
{
    if (gFlags[kFlagExporting] == 0)
        return;
    // Kept in a local because the steps at the end depend on it too.
    const bool offline = m_offline.load();
    if (offline)
    {
        // Joined before anything it uses changes: no block renders at restored settings, and the
        // player is never on the device and this thread at once.
        signalThreadShouldExit();
        // -1 waits without a time limit. It returns at once when the thread was never started, as
        // after a failed start.
        waitForThreadToExit (-1);
    }
    if (TBus* master = GetMasterBus())
        if (auto* out = dynamic_cast<COutputProcessor*> (master->GetOutputProcessor()))
        {
            // The file is closed before the device's rate changes, so no block at the restored
            // rate gets into it.
            out->StopRecording();
            out->SetWaitForWriter (false);
        }
    if (m_deviceManager.getCurrentAudioDevice() != nullptr && gExportSavedRate > 0.0f)
    {
        auto setup = m_deviceManager.getAudioDeviceSetup();
        setup.sampleRate = gExportSavedRate;
        m_deviceManager.setAudioDeviceSetup (setup, true);
    }
    // The clock counts at the rate the device runs at now: none when it went during the export.
    juce::AudioIODevice* device = m_deviceManager.getCurrentAudioDevice();
    SetSampleRate (device != nullptr ? (float) device->getCurrentSampleRate() : 0.0f);
    gExportSavedRate = 0.0f;
    gFlags[kFlagExporting] = 0;
    m_exportTail = -1; // the next export sets its own
    if (offline)
    {
        // Pairs with the audioDeviceAboutToStart call made by hand at the start of the export.
        m_player.audioDeviceStopped();
        m_renderDevice = nullptr;
        m_offlineDevice.reset();
        m_offline = false;
        // Comes last: adding the callback prepares the player again, now at the restored rate.
        if (m_deviceManager.getCurrentAudioDevice() != nullptr)
            m_deviceManager.addAudioCallback (&m_player);
    }
}

void CAudioEngine::run()
{
    juce::AudioIODevice* device = m_renderDevice;
    if (device == nullptr)
        return;
    // At least one sample and one channel, so a device that reports none still gives valid buffers
    // and loops that advance.
    const int block = std::max (1, device->getCurrentBufferSizeSamples());
    const int nIn = std::max (1, device->getActiveInputChannels().countNumberOfSetBits());
    const int nOut = std::max (1, device->getActiveOutputChannels().countNumberOfSetBits());
    juce::AudioBuffer<float> in (nIn, block + 32), out (nOut, block + 32);
    // The input is cleared once and not written again, so the graph hears silence from it
    // throughout.
    in.clear();
    out.clear();
    std::vector<const float*> inputs ((size_t) nIn);
    std::vector<float*> outputs ((size_t) nOut);
    for (int c = 0; c < nIn; ++c)
        inputs[(size_t) c] = in.getReadPointer (c);
    for (int c = 0; c < nOut; ++c)
        outputs[(size_t) c] = out.getWritePointer (c);
    // The file starts where the sequencer starts: blocks rendered while the transport is still
    // being started would put a timing-dependent stretch of silence before the first note.
    // The start sets the running flag under the packing lock, after the sequencer state is
    // complete, so reading it under that lock sees a finished start.
    for (bool started = false; ! started;)
    {
        {
            // The inner block frees the lock before the wait below; the thread starting the
            // transport needs it to set the flag.
            const juce::ScopedLock lock (gPackLock);
            started = gFlags[kFlagSeqRunning] != 0;
        }
        if (started)
            break;
        // An export stopped before playback began ends here without having rendered anything.
        if (threadShouldExit())
            return;
        wait (1);
    }
    // No fraction of a step from earlier playback is carried into the export's clock.
    m_player.m_sampleAccumulator = 0.0f;
    int64_t end = -1; // the sample the file ends at, once the sequencer has played everything
    // No wait between blocks: offline export runs as fast as the render allows.
    while (! threadShouldExit())
    {
        const int64_t done = m_exportedSamples.load();
        // The whole length is rendered. The thread idles here, still alive, until StopAudioExport
        // signals and joins it.
        if (end >= 0 && done >= end)
        {
            m_exportRendered = true;
            wait (1); // until the export is stopped
            continue;
        }
        // The message thread's packing timer cannot keep up with a render many times faster
        // than real time: this thread fills the queue itself, under the packing lock.
        if (IsSeqRunning())
        {
            // Filled before the block is rendered, so events due in it are already queued. The
            // lock is released before rendering.
            const juce::ScopedLock lock (gPackLock);
            FillAhead (gSeqState, 480);
        }
        // Shortens the last block to end exactly on the sample. If the queue runs empty at done
        // 88064 with n 512 and a tail of 44100, end is 132676: 86 full blocks follow, then one of
        // 68 samples.
        const int n = end >= 0 ? (int) std::min<int64_t> (block, end - done) : block;
        // Naming the base class bypasses any override in the player's own class, so the clock is
        // advanced separately below by the same n samples.
        m_player.juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputs.data(), nIn, outputs.data(), nOut,
                                                                              n, {});
        m_player.AdvanceClock (n, m_sampleRate);
        // Counted after rendering, so a thread reading the total sees finished samples only.
        m_exportedSamples.fetch_add (n);
        // The tail counts from this thread's own block, never from when another thread looks.
        if (end < 0 && m_exportTail >= 0 && SeqLoad (gSeqState.endReached) != 0 && gSeqState.queue.Count() == 0)
            end = done + n + m_exportTail;
    }
}
