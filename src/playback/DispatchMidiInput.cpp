/*
 * Passes incoming MIDI messages to the current hub and notes which input device was active. The
 * overload for a juce::MidiInput wraps the device name in a TMidiSource and calls the other, which
 * looks the name up in a cached list. Without a hub, messages are dropped.
 */
#include "playback/DispatchMidiInput.h"
#include "playback/CMidi.h"
#include "audio/MidiDeviceSeam.h"

std::atomic<int32_t> gRemoteAction { 0 }, gRemoteValue { 0 };
std::atomic<bool> gRemoteShift { false }, gRemoteMuteMode { false };
TThruTarget gThruNoteTarget, gThruTarget;
const char* const kControllerKeyboardName = "Impact LX61";

namespace
{
// The input list is asked of the system at most once a second: this runs for every message.
int InputIndex (const juce::String& name)
{
    static juce::SpinLock lock;
    static juce::StringArray names;
    static juce::uint32 listedAt = 0;
    const juce::SpinLock::ScopedLockType hold (lock);
    const auto last = [&name] {
        for (int i = names.size(); --i >= 0;)
            if (names[i] == name)
                return i;
        return -1;
    };
    int found = last();
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // A listed name is answered from the cache; only an unknown one causes a new listing. The
    // unsigned difference stays right when the millisecond counter wraps.
    if (found < 0 && (listedAt == 0 || now - listedAt > 1000))
    {
        names.clear();
        for (const auto& d : GetMidiInputDevices())
            names.add (d.name);
        listedAt = now;
        found = last();
    }
    return found;
}
} // namespace

void DispatchMidiInput (const TMidiSource* source, const juce::MidiMessage& message)
{
    CMidi* hub = gCurMidi;
    if (hub == nullptr)
        return;
    if (source != nullptr)
    {
        const int i = InputIndex (source->name);
        if (i >= 0)
        {
            // the index first: the settings' timer reads it after seeing the flag
            hub->m_inputIndex = i;
            hub->m_inputActivity = true;
        }
    }
    // The hub takes a message it may change, so the caller's stays untouched.
    juce::MidiMessage copy (message);
    hub->HandleIncomingMessage (const_cast<TMidiSource*> (source), copy);
}

void DispatchMidiInput (juce::MidiInput* source, const juce::MidiMessage& message)
{
    if (source == nullptr)
    {
        DispatchMidiInput ((const TMidiSource*) nullptr, message);
        return;
    }
    // Lives only for this call, so the pointer must not be kept.
    const TMidiSource named { source->getName() };
    DispatchMidiInput (&named, message);
}
