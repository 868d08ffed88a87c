/*
 * Supplies the defaults of a processor without parts and the helpers that read stored plug-in
 * state. State arrives as base-64 text or as a binary block: DecodeStateText turns the text into
 * bytes, and ReadStateXml unwraps a block and parses its XML. CheckHostedState builds on
 * ReadStateXml and rewrites the result for the framework's host.
 */
#include "audio/CPluginInstance.h"
#include "app/AppGlobals.h"
#include <cstdint>
#include <limits>
#include "app/SafeXml.h"
#include "app/XmlHelpers.h"

CPluginInstance::CPluginInstance() = default;
CPluginInstance::~CPluginInstance() = default;

void CPluginInstance::prepareToPlay (double sampleRate, int)
{
    m_sampleRate = sampleRate;
}

bool CPluginInstance::getMidiControllerAssignment (int, int16_t, int16_t, int32_t&) { return false; }
int CPluginInstance::getNumParts() { return 0; }
juce::String CPluginInstance::getPartName (int) { return {}; }

void CPluginInstance::addMidiMessage (int part, const juce::MidiMessage& message, int sampleNumber)
{
    m_pendingMidi.Add (part, message, sampleNumber);
}

void CPluginInstance::FillInternalDescription (juce::PluginDescription& d, const juce::String& name,
                                               const juce::String& category)
{
    d.name = name;
    d.descriptiveName = name;
    d.pluginFormatName = "Internal";
    d.category = category;
    d.manufacturerName = gMakerName;
    d.version = "1.00";
    // The id follows from the name alone, so renaming an internal processor also changes its id.
    d.uniqueId = name.hashCode();
    d.isInstrument = false;
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
}

bool CPluginInstance::DecodeStateText (const juce::String& text, juce::MemoryBlock& out)
{
    // an empty state is no state
    return DecodeCountedBase64 (text.trim(), out) && out.getSize() > 0;
}

std::unique_ptr<juce::XmlElement> CPluginInstance::ReadStateXml (const void* data, int size, bool asLargeAsAScore)
{
    // The framework's wrapping: a magic number, the text's length, the text.
    constexpr juce::uint32 kMagic = 0x21324356;
    // Rejecting 8 bytes or fewer also keeps the subtraction of the header size below from
    // wrapping.
    if (data == nullptr || size <= 8)
        return nullptr;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return nullptr;
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The declared length is capped by what is there: a block of 108 bytes that declares 500
    // yields 100.
    auto text = std::min (length, (size_t) size - 8);
    // The writer ends the text with a NUL, which the checked parser would refuse.
    while (text > 0 && bytes[8 + text - 1] == 0)
        --text;
    return text > 0 ? ParseXmlSafely (bytes + 8, text, asLargeAsAScore ? kMaxXmlBytes : kMaxSettingsXmlBytes) : nullptr;
}

bool CPluginInstance::CheckHostedState (const void* data, int size, juce::MemoryBlock& out)
{
    const auto xml = ReadStateXml (data, size, true);
    if (xml == nullptr)
        return false;
    // the two chunks the framework's VST3 host decodes, when they hold a count
    for (auto* chunk : xml->getChildIterator())
    {
        // A chunk without a dot has no byte count and stays as it is.
        if (! (chunk->hasTagName ("IComponent") || chunk->hasTagName ("IEditController")) || ! chunk->getAllSubText().containsChar ('.'))
            continue;
        juce::MemoryBlock bytes;
        if (! DecodeCountedBase64 (chunk->getAllSubText().trim(), bytes))
            return false;
        // Only the chunk's own children change, so the loop over its siblings stays valid.
        chunk->deleteAllTextElements();
        chunk->addTextElement (bytes.toBase64Encoding());
    }
    juce::MemoryBlock checked;
    copyXmlToBinary (*xml, checked);
    // Assigned only after the last failure return, which is what keeps out untouched on false.
    out = std::move (checked);
    return true;
}
