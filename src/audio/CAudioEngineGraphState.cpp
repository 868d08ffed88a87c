// The selected graph as a score document stores it ("AudioEngine"): its plug-in nodes with
// their state, its connections and every bus record.
#include <algorithm>
#include <limits>
#include <optional>
#include "audio/CAudioEngine.h"
#include "commands/CurrentRecords.h"
#include "audio/CHostedPlugin.h"
#include "audio/CPluginInstance.h"
#include "audio/CPluginWindow.h"
#include "audio/TBus.h"
#include "app/SafeXml.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CTransport.h"

namespace
{
using NodeID = juce::AudioProcessorGraph::NodeID;

// Far more than a score can hold; a document asking for more is cut to these.
constexpr int kMaxLoadedNodes = 4096;
constexpr int kMaxLoadedConnections = 65536;
constexpr int kMaxTrackBuses = 1024;
// The limit applies to the group list and to the effect list separately, so a document can bring
// up to 256 of each.
constexpr int kMaxOtherBuses = 256;
// Stored node ids the remap table covers; others are not loaded (no bus could name them).
constexpr int kMaxStoredNodeId = 4095;

// Filters the channel numbers a document gives before they reach Connect; a negative or oversized
// number drops that one connection, not the whole load.
bool IsChannel (int c)
{
    // The MIDI channel index lies outside 0 to 255, so it needs its own test; without it every
    // stored MIDI connection would be refused.
    return (c >= 0 && c < 256) || c == juce::AudioProcessorGraph::midiChannelIndex;
}

// The description to make for one a document names: the program's own processors by name;
// other plug-ins only as an entry of the known list that is not black-listed, found by format
// and uid, else by name and descriptive name (a plug-in that moved), else by name or
// descriptive name and maker. None for anything else.
std::optional<juce::PluginDescription> LoadableDescription (const juce::PluginDescription& d,
                                                            const juce::KnownPluginList& known)
{
    // The document's own description is handed back here, as the known list is not consulted for
    // these.
    if (d.pluginFormatName == "Internal")
        return d; // made by name; an unknown name makes nothing
    // getTypes returns a copy of the list, and the pointer found below points into that copy, so
    // it has to live until the function returns.
    const auto types = known.getTypes();
    // Each pass compares the format first, so a VST3 entry never stands in for the same plug-in in
    // another format. The first entry that fits wins.
    const auto find = [&] (auto&& same) -> const juce::PluginDescription* {
        for (const auto& t : types)
            if (t.pluginFormatName == d.pluginFormatName && same (t))
                return &t;
        return nullptr;
    };
    const juce::PluginDescription* match = nullptr;
    // A uid of 0 counts as no uid; such a description goes straight on to the names, since
    // matching on 0 could pick an unrelated plug-in that has none either.
    if (d.uniqueId != 0)
        match = find ([&] (const juce::PluginDescription& t) { return t.uniqueId == d.uniqueId; });
    if (match == nullptr)
        match = find ([&] (const juce::PluginDescription& t) { return t.name == d.name && t.descriptiveName == d.descriptiveName; });
    // The loosest pass runs last: one of the two names may differ, but then the maker has to
    // agree.
    if (match == nullptr)
        match = find ([&] (const juce::PluginDescription& t) {
            return t.manufacturerName == d.manufacturerName && (t.name == d.name || t.descriptiveName == d.descriptiveName);
        });
    // The black list is checked on the entry that was found, by its own file. A black-listed match
    // ends the search with nothing; no looser pass is tried after it.
    if (match == nullptr || known.getBlacklistedFiles().contains (match->fileOrIdentifier))
        return std::nullopt;
    // The list's entry is returned, not the document's, so the file that gets opened is the one
    // the list knows.
    return *match;
}

// The text is MemoryBlock's own form, the byte count, a dot and then the data, not standard base
// 64, so another decoder would not read it.
juce::String StateText (juce::AudioProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return state.toBase64Encoding();
}

// Hands base-64 state text to a processor and prepares it again; false when the text is no state.
bool ApplyStateText (juce::AudioProcessor& p, const juce::String& text, double rate, int block)
{
    // Decoding comes before the processor is touched, so bad text leaves its present state as it
    // was.
    juce::MemoryBlock data;
    if (! CPluginInstance::DecodeStateText (text, data))
        return false;
    p.setStateInformation (data.getData(), (int) data.getSize());
    p.prepareToPlay (rate, block);
    return true;
}

// Documents of version 1 stored modulation under controller 11 and expression under 1.
void ReadInsertOf (TBus& bus, const juce::XmlElement& insert, bool swappedControllers)
{
    if (! swappedControllers)
    {
        bus.ReadInsert (insert);
        return;
    }
    // The element belongs to the document and is const, so the swap is made on a copy. With
    // midiCtrl-1 at 90 and midiCtrl-11 at 127, the copy ends with 127 under 1 and 90 under 11.
    juce::XmlElement copy (insert);
    // Both go first, so that a value stored on one side only moves across: midiCtrl-11 alone at
    // 100 must leave midiCtrl-1 at 100 and no midiCtrl-11 behind.
    for (const char* name : { "midiCtrl-1", "midiCtrl-11" })
        copy.removeAttribute (name);
    // The values are read from the untouched original; reading them from the copy would find them
    // already removed.
    if (insert.hasAttribute ("midiCtrl-11"))
        copy.setAttribute ("midiCtrl-1", insert.getStringAttribute ("midiCtrl-11"));
    if (insert.hasAttribute ("midiCtrl-1"))
        copy.setAttribute ("midiCtrl-11", insert.getStringAttribute ("midiCtrl-1"));
    bus.ReadInsert (copy);
}

// Resized to "numInserts", but never past the records the document holds: a bus without a
// record would only be a reset one.
void ReadBusList (std::vector<TBus>& list, const juce::XmlElement* element, int type, int maxCount, bool swappedControllers)
{
    // A document without this element leaves the list as it is, with the buses LoadGraphState has
    // reset.
    if (element == nullptr)
        return;
    // With numInserts 40 and 12 records the list gets 12 buses; with numInserts 5 and 12 records
    // it gets 5 and the other 7 records are ignored. A negative or missing number gives 0, which
    // empties the list.
    const int count = std::clamp (element->getIntAttribute ("numInserts", 0), 0,
                                  std::min (maxCount, element->getNumChildElements()));
    // Shrinking drops buses from the end, and growing adds reset ones there, so the buses that
    // stay keep their index. The records are then read into them in document order.
    while ((int) list.size() > count)
        list.pop_back();
    while ((int) list.size() < count)
    {
        TBus bus;
        bus.ResetAs (type);
        list.push_back (bus);
    }
    int i = 0;
    for (const auto* insert : element->getChildIterator())
    {
        if (i >= count)
            break;
        ReadInsertOf (list[(size_t) i++], *insert, swappedControllers);
    }
}

void WriteBusList (juce::XmlElement& parent, const char* tag, const std::vector<TBus>& list)
{
    auto* e = parent.createNewChildElement (tag);
    e->setAttribute ("numInserts", (int) list.size());
    // release hands each record over to the parent element, which deletes its children.
    for (const auto& bus : list)
        e->addChildElement (bus.WriteInsert().release());
}
} // namespace

// Writes what LoadGraphState reads back. Nodes are gathered from the buses first, as both the
// NODES and the CONNECTIONS sections depend on that set of ids. A null score means the active one;
// with no score at all the track list is written empty. Without a parent or a graph nothing is
// written.
void CAudioEngine::SaveGraphState (juce::XmlElement* parent, CScore* score)
{
    if (score == nullptr)
        score = gActiveScore;
    CAudioProcessorGraph* g = m_curGraph;
    if (parent == nullptr || g == nullptr)
        return;
    AdvanceProgress (0.1f);
    // The version tells the loader that controllers 1 and 11 are stored under their own numbers;
    // below 2 it swaps them.
    parent->createNewChildElement ("Header")->setAttribute ("version", 2.0);

    // Only nodes that the output, the two player slots or a bus name are saved; any other node of
    // the graph is left out.
    std::vector<int> ids;
    // The slots hold 0 or -1 when no node is set, so ids below 1 are skipped.
    for (int id : { g->m_audioOutputNode, g->m_gmPlayerNodes[0], g->m_gmPlayerNodes[1] })
        if (id > 0 && HasNodeProcessor (id))
            ids.push_back (id);
    g->m_masterBus.CollectNodes (ids);
    for (const auto* list : { &g->m_groupBuses, &g->m_effectBuses })
        for (const auto& bus : *list)
            bus.CollectNodes (ids);
    // Track buses are reached through the score's tracks here, not through the graph's own track
    // list, and the same is done for TRACK_INSERTS below.
    if (score != nullptr)
        for (auto& track : score->Tracks())
            if (const TBus* bus = track.GetEngineInstrument())
                bus->CollectNodes (ids);
    // Buses can name the same node, which must be stored once. unique only removes neighbours, so
    // the sort has to come first, and the binary search over the connections needs the order too.
    std::sort (ids.begin(), ids.end());
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());

    auto* nodes = parent->createNewChildElement ("NODES");
    const int n = (int) ids.size();
    nodes->setAttribute ("numNodes", n);
    // Up to 4 nodes each advance the bar by 0.125; beyond that the share shrinks, so 16 nodes
    // advance it by 1/20 each.
    const float step = n + 4 <= 8 ? 0.125f : 1.0f / (float) (n + 4);
    for (int id : ids)
    {
        AdvanceProgress (step);
        auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (GetNodeProcessor (id));
        if (plugin == nullptr)
            continue;
        auto* filter = nodes->createNewChildElement ("FILTER");
        filter->setAttribute ("nodeId", id);
        // createXml makes the PLUGIN element that LoadFilter looks for.
        filter->addChildElement (plugin->getPluginDescription().createXml().release());
        filter->createNewChildElement ("STATE")->addTextElement (StateText (*plugin));
    }

    AdvanceProgress (0.05f);
    auto* connections = parent->createNewChildElement ("CONNECTIONS");
    int count = 0;
    for (const auto& c : g->getConnections())
    {
        // The search relies on ids being sorted and on nothing having been added to it since.
        if (! std::binary_search (ids.begin(), ids.end(), (int) c.source.nodeID.uid))
            continue;
        auto* e = connections->createNewChildElement ("CONNECTION");
        e->setAttribute ("srcFilter", (int) c.source.nodeID.uid);
        e->setAttribute ("srcChannel", c.source.channelIndex);
        e->setAttribute ("dstFilter", (int) c.destination.nodeID.uid);
        e->setAttribute ("dstChannel", c.destination.channelIndex);
        ++count;
    }
    connections->setAttribute ("numConnections", count);

    AdvanceProgress (0.05f);
    std::vector<TBus> trackBuses;
    if (score != nullptr)
        for (auto& track : score->Tracks())
        {
            const TBus* bus = track.GetEngineInstrument();
            // A track without a bus still gets a reset record, so that record number i belongs to
            // track number i. Leaving it out would shift the buses of all later tracks.
            if (bus != nullptr)
                trackBuses.push_back (*bus);
            else
            {
                trackBuses.emplace_back();
                trackBuses.back().ResetAs (TBus::kTrack);
            }
        }
    WriteBusList (*parent, "TRACK_INSERTS", trackBuses);
    AdvanceProgress (0.05f);
    // An empty list writes no element, which ReadBusList takes as a list to leave at its length.
    if (! g->m_groupBuses.empty())
        WriteBusList (*parent, "GROUP_INSERTS", g->m_groupBuses);
    AdvanceProgress (0.05f);
    if (! g->m_effectBuses.empty())
        WriteBusList (*parent, "EFFECT_INSERTS", g->m_effectBuses);
    AdvanceProgress (0.05f);
    parent->createNewChildElement ("MASTER_INSERT")->addChildElement (g->m_masterBus.WriteInsert().release());
    AdvanceProgress (0.0f);
}

// Replaces the current graph with the stored one. The order matters: nodes first, as connections
// and buses refer to them by id, then connections, then bus records, and last new nodes for
// whatever did not load. Missing sections are tolerated, and the graph still ends up with a master
// bus.
void CAudioEngine::LoadGraphState (const juce::XmlElement& parent)
{
    CAudioProcessorGraph* g = m_curGraph;
    if (g == nullptr)
        return;
    // The windows have to close before the graph is cleared, because clearing releases the
    // processors they were opened for.
    for (auto* n : g->getNodes())
        CPluginWindow::CloseFor (n->getProcessor());
    g->clear();
    // LoadFilter fills the first slot that is 0, so both must be emptied before the nodes load.
    g->m_gmPlayerNodes[0] = g->m_gmPlayerNodes[1] = 0;
    g->m_audioOutputNode = -1;
    // The buses named nodes of the cleared graph; a list the document leaves out keeps its
    // length, and its buses get new nodes below.
    for (auto* list : { &g->m_trackBuses, &g->m_groupBuses, &g->m_effectBuses })
        for (auto& bus : *list)
            bus.ResetAs (bus.type);
    g->m_masterBus.ResetAs (TBus::kMaster);
    // Mappings left from an earlier load would point at nodes that are gone; LoadFilter enters the
    // new ones.
    ClearNodeRemap();
    AdvanceProgress (0.0f);

    if (const auto* nodes = parent.getChildByName ("NODES"))
    {
        // The children present are counted and numNodes is not consulted, so a wrong number in the
        // document does no harm. With no children the loop body never runs, and the division by
        // count below is never reached.
        const int count = std::min (nodes->getNumChildElements(), kMaxLoadedNodes);
        int i = 0;
        for (const auto* filter : nodes->getChildIterator())
        {
            if (i++ >= count)
                break;
            // With -1 the node keeps its stored id. A filter that cannot be loaded is passed over
            // and the rest still load.
            LoadFilter (*filter, -1);
            AdvanceProgress (0.6f / (float) count);
        }
    }

    AdvanceProgress (0.1f);
    // The output node is recognised by the name in its description, and the first one found is
    // taken.
    for (auto* n : g->getNodes())
        if (auto* p = dynamic_cast<juce::AudioPluginInstance*> (n->getProcessor()))
            if (p->getPluginDescription().name == "Audio Output")
            {
                g->m_audioOutputNode = (int) n->nodeID.uid;
                break;
            }
    // No output came with the document, so one is made now, before the connections that may lead
    // to it.
    if (g->m_audioOutputNode == -1)
    {
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        // Id 1 is preferred; if a loaded node already has it, the default id lets the graph pick a
        // free one.
        const NodeID wanted { 1 };
        auto out = g->addNode (std::make_unique<IO> (IO::audioOutputNode),
                               g->getNodeForId (wanted) == nullptr ? wanted : NodeID {});
        if (out != nullptr)
            g->m_audioOutputNode = (int) out->nodeID.uid;
    }

    AdvanceProgress (0.1f);
    if (const auto* connections = parent.getChildByName ("CONNECTIONS"))
    {
        int i = 0;
        for (const auto* c : connections->getChildWithTagNameIterator ("CONNECTION"))
        {
            if (i++ >= kMaxLoadedConnections)
                break;
            // A missing node id reads as 0 and fails the test below, while a missing channel reads
            // as 0, which is a valid channel.
            const int src = c->getIntAttribute ("srcFilter", 0), dst = c->getIntAttribute ("dstFilter", 0);
            const int srcChannel = c->getIntAttribute ("srcChannel", 0), dstChannel = c->getIntAttribute ("dstChannel", 0);
            // A connection naming a node that did not load, or no channel, is skipped.
            if (src > 0 && dst > 0 && IsChannel (srcChannel) && IsChannel (dstChannel))
                Connect (src, srcChannel, dst, dstChannel);
        }
    }

    AdvanceProgress (0.1f);
    const auto* header = parent.getChildByName ("Header");
    // A document without a header, or a header without a version, counts as version 1 and gets its
    // controllers swapped.
    const bool swapped = header == nullptr || header->getDoubleAttribute ("version", 1.0) < 2.0;
    ReadBusList (g->m_trackBuses, parent.getChildByName ("TRACK_INSERTS"), TBus::kTrack, kMaxTrackBuses, swapped);
    ReadBusList (g->m_groupBuses, parent.getChildByName ("GROUP_INSERTS"), TBus::kGroup, kMaxOtherBuses, swapped);
    ReadBusList (g->m_effectBuses, parent.getChildByName ("EFFECT_INSERTS"), TBus::kEffect, kMaxOtherBuses, swapped);
    if (const auto* master = parent.getChildByName ("MASTER_INSERT"))
        if (const auto* insert = master->getFirstChildElement())
            ReadInsertOf (g->m_masterBus, *insert, swapped);
    // A bus whose output processor did not load gets a new one, so that it still sounds.
    if (g->m_masterBus.GetOutputProcessor() == nullptr)
    {
        // The new master starts without sources, so every bus whose output did load is attached to
        // it again. Buses without an output are left to the loop below.
        g->m_masterBus.ResetAs (TBus::kMaster);
        g->m_masterBus.CreateBusNodes();
        for (const auto* list : { &g->m_trackBuses, &g->m_groupBuses, &g->m_effectBuses })
            for (const auto& bus : *list)
                if (bus.GetOutputProcessor() != nullptr)
                    g->m_masterBus.AddSource (bus.outputNode, 0, 1);
    }
    for (auto* list : { &g->m_trackBuses, &g->m_groupBuses, &g->m_effectBuses })
        for (auto& bus : *list)
            if (bus.GetOutputProcessor() == nullptr)
                bus.CreateBusNodes();
    // This runs once the last nodes and connections are in place, so that it covers the ones made
    // for repaired buses as well.
    g->removeIllegalConnections();

    AdvanceProgress (0.1f);
    for (int i = 0; i < 2; ++i)
    {
        // A slot still at 0 got no player from the document and is given a new one. A player that
        // did load is sent program 0 on all 16 channels. With one stored player, slot 0 takes the
        // second path and slot 1 the first.
        const int id = g->m_gmPlayerNodes[i];
        if (id == 0)
            AddGMPlayer (i);
        else if (id > 0)
            if (auto* p = dynamic_cast<CPluginInstance*> (GetNodeProcessor (id)))
                for (int ch = 1; ch <= 16; ++ch)
                    p->addMidiMessage (0, juce::MidiMessage::programChange (ch, 0), 0);
    }
    AdvanceProgress (0.1f);
}

// Makes one node from a FILTER element and returns its id, or -1 when nothing was added. An
// idOverride other than -1 becomes the node's id in place of the stored one.
int CAudioEngine::LoadFilter (const juce::XmlElement& filter, int idOverride)
{
    CAudioProcessorGraph* g = m_curGraph;
    const auto* pluginXml = filter.getChildByName ("PLUGIN");
    juce::PluginDescription d;
    if (g == nullptr || pluginXml == nullptr || ! d.loadFromXml (*pluginXml))
        return -1;
    // A missing nodeId reads as 0 and is refused with everything else outside 1 to 4095.
    const int stored = filter.getIntAttribute ("nodeId", 0);
    if (stored < 1 || stored > kMaxStoredNodeId)
        return -1;

    // A graph that has not been prepared reports 0 for both, so usual values stand in until it is.
    const double rate = g->getSampleRate() > 0.0 ? g->getSampleRate() : 44100.0;
    const int block = g->getBlockSize() > 0 ? g->getBlockSize() : 512;
    // A score names plug-ins; only the program's own processors and entries of the known
    // list are made from it, never a file the document points at.
    const auto known = LoadableDescription (d, m_knownPlugins);
    if (! known.has_value())
        return -1;
    // From here on the description is the accepted one, so the instance, the format test and the
    // name test all use it.
    d = *known;
    const int id = idOverride != -1 ? idOverride : stored;
    // An id already in the graph is refused, so of two filters with the same nodeId only the first
    // loads.
    if (id < 1 || g->getNodeForId (NodeID { (juce::uint32) id }) != nullptr)
        return -1;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance = m_formatManager.createPluginInstance (d, rate, block, error);
    if (instance == nullptr)
        return -1;
    // a hosted plug-in takes the MIDI handed to its node through the program's layer
    if (d.pluginFormatName != "Internal")
        instance = std::make_unique<CHostedPlugin> (std::move (instance));
    const bool gmPlayer = d.name == "GM Player";
    if (gmPlayer)
        instance->setPlayConfigDetails (2, 2, rate, block);
    // The pointer is taken before the move, because afterwards instance is empty and the graph
    // owns the processor. It is the wrapper for a hosted plug-in, which is why it is read only
    // after the wrapping.
    auto* processor = instance.get();
    auto node = g->addNode (std::move (instance), NodeID { (juce::uint32) id });
    if (node == nullptr)
        return -1;
    if (gmPlayer)
    {
        // The first player loaded takes slot 0 and the second slot 1; a third would stay in the
        // graph without a slot.
        if (g->m_gmPlayerNodes[0] == 0)
            g->m_gmPlayerNodes[0] = id;
        else if (g->m_gmPlayerNodes[1] == 0)
            g->m_gmPlayerNodes[1] = id;
    }
    // Stored id 12 loaded with an override of 7 is entered as 12 to 7; without an override an id
    // maps to itself.
    SetNodeRemap (stored, id);
    if (const auto* state = filter.getChildByName ("STATE"))
        ApplyStateText (*processor, state->getAllSubText(), rate, block);
    return id;
}

// Takes the state from a file whose root is a FILTER element, the kind SaveGraphState writes for a
// node, and gives it to a node that already exists. The file's PLUGIN description is not read.
// False means that the node, the file or its STATE element was not there.
bool CAudioEngine::RestoreFilterState (const juce::File& file, int node)
{
    juce::AudioProcessor* p = node != -1 ? GetNodeProcessor (node) : nullptr;
    if (p == nullptr)
        return false;
    const auto xml = ParseXmlFileSafely (file);
    if (xml == nullptr || ! xml->hasTagName ("FILTER"))
        return false;
    const auto* state = xml->getChildByName ("STATE");
    if (state == nullptr)
        return false;
    ApplyStateText (*p, state->getAllSubText(), m_curGraph->getSampleRate(), m_curGraph->getBlockSize());
    return true;
}
