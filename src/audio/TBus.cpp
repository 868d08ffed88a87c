/*
 * Wires one mixer bus into the audio engine's graph and keeps its record in step with that wiring.
 * Sound runs from the source nodes through the inserts in use to the output node, then to the
 * master bus, or to the audio output for the master itself. Disconnect works out from the record
 * which links to take away, so a change to a source, insert or channel goes between Disconnect and
 * Connect. CreateBusNodes builds the output and the sends, and WriteInsert and ReadInsert carry
 * the record through XML. Node id -1 stands for none.
 */
#include "audio/TBus.h"
#include <algorithm>
#include "audio/CAudioEngine.h"
#include "audio/COutputProcessor.h"
#include "audio/CSendProcessor.h"

namespace
{
CAudioEngine* Engine() { return gAudioEngine; }

// The controller number each strip value is stored under: volume, pan, reverb, chorus,
// modulation, expression.
constexpr int kStoredControllers[6] = { 7, 10, 91, 93, 1, 11 };

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
float GetParam (juce::AudioProcessor* p, int index) { return p != nullptr ? p->getParameter (index) : 0.0f; }
void SetParam (juce::AudioProcessor* p, int index, float v)
{
    if (p != nullptr)
        p->setParameter (index, v);
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace

TBus::TBus()
{
    Reset();
    m_ctrlNumbers[6] = m_ctrlNumbers[7] = 0;
}

// Only the record is cleared: no link is removed and no node is freed, so a bus that is wired
// needs Disconnect first. The type stays as it was; ResetAs sets it afterwards.
void TBus::Reset()
{
    std::fill (std::begin (m_sources), std::end (m_sources), -1);
    outputNode = -1;
    leftChannel = 0;
    rightChannel = 1;
    name = {};
    std::fill (std::begin (m_inserts), std::end (m_inserts), -1);
    std::fill (std::begin (m_sends), std::end (m_sends), -1);
    static constexpr int32_t values[8] = { 90, 64, 0, 0, 0, 0, 0, 0 };
    static constexpr int32_t numbers[6] = { 7, 10, 91, 93, 11, 1 };
    std::copy (std::begin (values), std::end (values), m_ctrlValues);
    std::copy (std::begin (numbers), std::end (numbers), m_ctrlNumbers);
    m_volumeCtrl = 7;
    byPass = 0;
    m_deviceRouted = 0;
    m_outputSuspended = 0;
}

void TBus::ResetAs (int busType)
{
    Reset();
    type = busType;
}

// With inserts { -1, 12, 15, -1 } and 12 bypassed the answer is 15. The whole-chain byPass flag is
// not looked at here; Connect and Disconnect handle it themselves.
int TBus::GetInputNode (bool noOutput) const
{
    for (int i = 0; i < kNumInserts; ++i)
        if (m_inserts[i] != -1 && ! m_insertBypass[i])
            return m_inserts[i];
    return noOutput ? -1 : outputNode;
}

juce::AudioProcessor* TBus::GetOutputProcessor() const
{
    return outputNode != -1 && Engine() != nullptr ? Engine()->GetNodeProcessor (outputNode) : nullptr;
}

void TBus::Connect()
{
    auto* e = Engine();
    const int a = GetInputNode (false);
    if (e == nullptr || a == -1)
        return;
    const int to = byPass ? outputNode : a;
    // A GM Player is heard once, through its own connection into the master bus: tracks
    // that play it by device id share it and must not add its output once more each.
    if (m_deviceRouted == 0)
        for (int s : m_sources)
            if (s != -1)
            {
                e->Connect (s, leftChannel, to, 0);
                e->Connect (s, rightChannel, to, 1);
            }
    // the GM Players play straight into the master bus: through its inserts too
    if (type == kMaster)
        for (int p = 0; p < 2; ++p)
            if (const int gm = e->GetGMPlayerNode (p); gm > 0)
            {
                e->Connect (gm, 0, to, 0);
                e->Connect (gm, 1, to, 1);
            }
    if (byPass || a == outputNode)
        return;
    // Links are made from the end of the chain backwards, b being the node that the next one found
    // must feed. With inserts { 12, -1, 15, -1 } and output 9 this links 15 to 9, then 12 to 15;
    // empty and bypassed slots are stepped over.
    int b = outputNode;
    for (int i = kNumInserts - 1; i >= 0; --i)
        if (m_inserts[i] != -1 && ! m_insertBypass[i])
        {
            e->Connect (m_inserts[i], 0, b, 0);
            e->Connect (m_inserts[i], 1, b, 1);
            b = m_inserts[i];
        }
}

void TBus::Disconnect()
{
    auto* e = Engine();
    if (e == nullptr)
        return;
    // The target is worked out just as in Connect, so the source, channel and byPass fields must
    // still hold what they held when the links were made. Once they have changed, the old links
    // can no longer be named.
    const int a = GetInputNode (false);
    const int to = byPass ? outputNode : a;
    if (to != -1 && m_deviceRouted == 0)
        for (int s : m_sources)
            if (s != -1)
            {
                e->Disconnect (s, leftChannel, to, 0);
                e->Disconnect (s, rightChannel, to, 1);
            }
    if (to != -1 && type == kMaster)
        for (int p = 0; p < 2; ++p)
            if (const int gm = e->GetGMPlayerNode (p); gm > 0)
            {
                e->Disconnect (gm, 0, to, 0);
                e->Disconnect (gm, 1, to, 1);
            }
    for (int node : m_inserts)
        e->DisconnectNode (node);
}

// A node already in the table is not looked for, so adding it twice takes two slots; RemoveSource
// frees both.
void TBus::AddSource (int node, int left, int right)
{
    auto* free = std::find (std::begin (m_sources), std::end (m_sources), -1);
    if (free == std::end (m_sources))
        return;
    Disconnect();
    *free = node;
    // Disconnect above still needed the old channel pair, so the new one is stored only now. Buses
    // of other types ignore left and right and keep their own pair.
    if (type == kTrack)
    {
        leftChannel = left;
        rightChannel = right;
    }
    Connect();
}

void TBus::RemoveSource (int node)
{
    Disconnect();
    for (auto& s : m_sources)
        if (node == -1 || s == node)
            s = -1;
    Connect();
}

void TBus::SetInsertBypass (int i, bool on)
{
    if (i < 0 || i >= kNumInserts)
        return;
    m_insertBypass[i] = true;
    Disconnect();
    m_insertBypass[i] = on;
    Connect();
}

void TBus::SetChannelPair (int n)
{
    Disconnect();
    leftChannel = 2 * n;
    rightChannel = 2 * n + 1;
    Connect();
}

void TBus::SetOutputMode (bool suspend)
{
    m_outputSuspended = suspend ? 1 : 0;
    if (auto* p = GetOutputProcessor())
        p->suspendProcessing (suspend);
}

// The callers have checked that i is in range and the engine exists. The old node is removed after
// Disconnect, and the slot's bypass flag carries over, so an effect put into a bypassed slot
// starts bypassed.
void TBus::ReplaceInsert (int i, int node)
{
    Disconnect();
    if (m_inserts[i] != -1)
        Engine()->RemoveNode (m_inserts[i]);
    m_inserts[i] = node;
    Connect();
}

void TBus::SetInsertEffect (int i, int choice)
{
    if (i < 0 || i >= kNumInserts || Engine() == nullptr)
        return;
    // The new node is created before the old one is touched: when creation answers -1, the insert
    // in place stays as it is.
    const int node = Engine()->CreateEffectNode (choice);
    if (node != -1)
        ReplaceInsert (i, node);
}

void TBus::SetInsertClone (int i, int node)
{
    if (i < 0 || i >= kNumInserts || Engine() == nullptr)
        return;
    const int clone = Engine()->ClonePluginNode (node);
    if (clone != -1)
        ReplaceInsert (i, clone);
}

void TBus::RemoveInsert (int i)
{
    if (i < 0 || i >= kNumInserts || m_inserts[i] == -1 || Engine() == nullptr)
        return;
    Disconnect();
    const int node = m_inserts[i];
    // The slot is emptied before Connect, which would otherwise link the removed node back into
    // the chain.
    m_inserts[i] = -1;
    Engine()->RemoveNode (node);
    Connect();
}

// Without a COutputProcessor left and right are not written, so the caller sets them beforehand.
// Each value is read atomically by itself; the two need not belong to the same moment.
void TBus::GetLevels (float& left, float& right) const
{
    if (auto* out = dynamic_cast<COutputProcessor*> (GetOutputProcessor()))
    {
        __atomic_load (&out->m_levelLeft, &left, __ATOMIC_RELAXED);
        __atomic_load (&out->m_levelRight, &right, __ATOMIC_RELAXED);
    }
}

float TBus::GetVolume() const { return GetParam (GetOutputProcessor(), 0); }
void TBus::SetVolume (float v) { SetParam (GetOutputProcessor(), 0, v); }
float TBus::GetPan() const { return GetParam (GetOutputProcessor(), 1); }
void TBus::SetPan (float v) { SetParam (GetOutputProcessor(), 1, v); }

float TBus::GetSendLevel (int i) const
{
    if (i < 0 || i >= kNumSends || m_sends[i] == -1 || Engine() == nullptr)
        return 0.0f;
    return GetParam (Engine()->GetNodeProcessor (m_sends[i]), 0);
}

void TBus::SetSendLevel (int i, float v)
{
    if (i >= 0 && i < kNumSends && m_sends[i] != -1 && Engine() != nullptr)
        SetParam (Engine()->GetNodeProcessor (m_sends[i]), 0, v);
}

// Maps one index run onto three fields: 3 is m_ctrlValues[3], 10 is m_ctrlNumbers[2], 16 is
// m_volumeCtrl. Anything else gives null, which GetController turns into 0 and SetBusController
// ignores.
int32_t* TBus::ControlRun (int n)
{
    if (n >= 0 && n < 8)
        return &m_ctrlValues[n];
    if (n >= 8 && n < 16)
        return &m_ctrlNumbers[n - 8];
    return n == 16 ? &m_volumeCtrl : nullptr;
}

int TBus::GetController (int n) const
{
    const int32_t* v = const_cast<TBus*> (this)->ControlRun (n);
    return v != nullptr ? *v : 0;
}

void TBus::SetBusController (int n, int value)
{
    if (int32_t* v = ControlRun (n))
        *v = value;
}

// The master and the effect buses must exist before a track or group bus is built: the output
// joins the master's sources, and sends are made only for the effect buses counted at this moment.
void TBus::CreateBusNodes()
{
    auto* e = Engine();
    if (e == nullptr)
        return;
    auto* out = new COutputProcessor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    out->setParameter (0, 0.81f);
    out->setParameter (1, 0.5f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    outputNode = e->AddNode (out, 0);
    if (outputNode == -1)
        return;
    if (type == kMaster)
    {
        const int audioOut = e->GetAudioOutputNode();
        e->Connect (outputNode, 0, audioOut, 0);
        e->Connect (outputNode, 1, audioOut, 1);
        return;
    }
    if (TBus* master = e->GetMasterBus())
        master->AddSource (outputNode, 0, 1);
    if (type == kEffect)
        return;
    const int effects = std::min (e->CountEffectBuses(), kNumSends);
    for (int i = 0; i < effects; ++i)
    {
        auto* send = new CSendProcessor();
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        send->setParameter (0, 0.0f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        m_sends[i] = e->AddNode (send, 0);
        // A send that could not be added leaves its slot at -1, and the others are still tried.
        if (m_sends[i] == -1)
            continue;
        e->Connect (outputNode, 0, m_sends[i], 0);
        e->Connect (outputNode, 1, m_sends[i], 1);
        if (TBus* effect = e->GetEffectBus (i))
            effect->AddSource (m_sends[i], 0, 1);
    }
}

void TBus::Remove()
{
    auto* e = Engine();
    if (e == nullptr)
        return;
    // Links go first, while the record still names them. The ids stay in the record afterwards, so
    // the bus must not be connected again as it is.
    Disconnect();
    if (type == kTrack && m_sources[0] != -1)
        e->RemoveNode (m_sources[0]);
    for (int node : m_inserts)
        if (node != -1)
            e->RemoveNode (node);
}

void TBus::CollectNodes (std::vector<int>& list) const
{
    // The check runs over the whole list, so several buses can add to one list and a node they
    // share appears once.
    auto add = [&] (int node)
    {
        if (node > 0 && Engine() != nullptr && Engine()->HasNodeProcessor (node)
            && std::find (list.begin(), list.end(), node) == list.end())
            list.push_back (node);
    };
    for (int s : m_sources)
        add (s);
    add (outputNode);
    for (int n : m_inserts)
        add (n);
    for (int n : m_sends)
        add (n);
}

std::unique_ptr<juce::XmlElement> TBus::WriteInsert() const
{
    auto xml = std::make_unique<juce::XmlElement> ("INSERT");
    if (name.isNotEmpty())
        xml->setAttribute ("name", name);
    xml->setAttribute ("type", type);
    xml->setAttribute ("outputNode", outputNode);
    xml->setAttribute ("byPass", byPass ? 1 : 0);
    xml->setAttribute ("leftChannel", leftChannel);
    xml->setAttribute ("rightChannel", rightChannel);
    int count = 0;
    for (int s : m_sources)
        count += s != -1 ? 1 : 0;
    xml->setAttribute ("numSrcNodes", count);
    // Sources are written without gaps: slots { 5, -1, 8 } become srcNode-0 = 5 and srcNode-1 = 8
    // with a count of 2. Inserts and sends below keep their slot number, so empty ones are written
    // as -1.
    int k = 0;
    for (int s : m_sources)
        if (s != -1)
            xml->setAttribute ("srcNode-" + juce::String (k++), s);
    for (int i = 0; i < kNumInserts; ++i)
        xml->setAttribute ("effectNode-" + juce::String (i), m_inserts[i]);
    for (int i = 0; i < kNumInserts; ++i)
        xml->setAttribute ("effectbyPass-" + juce::String (i), m_insertBypass[i] ? 1 : 0);
    for (int i = 0; i < kNumSends; ++i)
        xml->setAttribute ("sendNode-" + juce::String (i), m_sends[i]);
    for (int i = 0; i < 6; ++i)
        xml->setAttribute ("midiCtrl-" + juce::String (kStoredControllers[i]), m_ctrlValues[i]);
    return xml;
}

void TBus::ReadInsert (const juce::XmlElement& element)
{
    if (! element.hasTagName ("INSERT"))
        return;
    Disconnect();
    auto remap = [] (int id) { return gAudioEngine != nullptr ? gAudioEngine->RemapNodeId (id) : -1; };
    name = element.getStringAttribute ("name");
    type = element.getIntAttribute ("type", -1);
    outputNode = remap (element.getIntAttribute ("outputNode", -1));
    byPass = element.getBoolAttribute ("byPass", false) ? 1 : 0;
    leftChannel = element.getIntAttribute ("leftChannel", 0);
    rightChannel = element.getIntAttribute ("rightChannel", 1);
    // A count from a file never reaches past the source table.
    const int count = std::clamp (element.getIntAttribute ("numSrcNodes", 0), 0, kMaxSources);
    for (int i = 0; i < kMaxSources; ++i)
        m_sources[i] = i < count ? remap (element.getIntAttribute ("srcNode-" + juce::String (i), -1)) : -1;
    for (int i = 0; i < kNumInserts; ++i)
    {
        m_inserts[i] = remap (element.getIntAttribute ("effectNode-" + juce::String (i), -1));
        m_insertBypass[i] = element.getBoolAttribute ("effectbyPass-" + juce::String (i), false);
    }
    for (int i = 0; i < kNumSends; ++i)
        m_sends[i] = remap (element.getIntAttribute ("sendNode-" + juce::String (i), -1));
    // A controller missing from the element keeps the value it had.
    for (int i = 0; i < 6; ++i)
        m_ctrlValues[i] = element.getIntAttribute ("midiCtrl-" + juce::String (kStoredControllers[i]), m_ctrlValues[i]);
    // A track's instrument id without a processor behind it is given back to the engine and
    // dropped before Connect, so nothing is wired to it.
    if (type == kTrack && m_sources[0] != -1 && (gAudioEngine == nullptr || ! gAudioEngine->HasNodeProcessor (m_sources[0])))
    {
        if (gAudioEngine != nullptr)
            gAudioEngine->ReleaseNode (m_sources[0]);
        m_sources[0] = -1;
    }
    Connect();
}
