// A track's messages to the MIDI hub: single controllers and messages, the whole set-up and
// the switches of playback records.
#include <algorithm>
#include <juce_audio_basics/juce_audio_basics.h>
#include "app/TPreferences.h"
#include "libraries/CSoundMaps.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
constexpr int kKeySwitchMs = 10;  // a key switch is held this long
// Equals 0xffffff00: the three bank bytes are all ones and the program byte is zero.
constexpr int kNoBank = -256;

int Library (int index) { return index > 1000 ? 0 : index; }
} // namespace

// Drops the message when the value or the controller is -1, the mark for not set. Only controller
// 7 is passed through the sound map's value mapping, and the device for that lookup is the one of
// voice 0.
void CTrack::SendController (int voice, int controller, int value)
{
    if (value == -1 || controller == -1 || ! DocumentHost().HasMidiHub())
        return;
    const TTrackVoice& tv = m_voices[std::clamp (voice, 0, 7)];
    if (controller == 7)
        value = gSoundMaps.MapControllerValue (m_voices[0].deviceId, Library (tv.libraryIndex), value);
    // The stored channel counts from 0, while JUCE counts channels from 1. Values are masked, not
    // clamped, so 128 would go out as 0.
    DocumentHost().SendMidi (GetOutputDevice(), tv.port,
                           juce::MidiMessage::controllerEvent ((tv.channel & 15) + 1, controller & 127, value & 127));
}

// The status must come with its low four bits clear, since the voice's channel is added to it:
// 0xB0 on channel 2 gives 0xB2.
void CTrack::SendShortMessage (int voice, int status, int data1, int data2)
{
    if (! DocumentHost().HasMidiHub())
        return;
    const TTrackVoice& tv = m_voices[std::clamp (voice, 0, 7)];
    DocumentHost().SendMidiShort (GetOutputDevice(), tv.port, status + (tv.channel & 15), data1, data2);
}

// For each voice the patch goes out first, then volume and effects. The engine bus, if there is
// one, gets its four effect values from voice 0 only.
void CTrack::SendSetup()
{
    if (! DocumentHost().HasMidiHub())
        return;
    const int device = GetOutputDevice();
    for (int v = 0; v < 8; ++v)
    {
        const TTrackVoice& tv = m_voices[v];
        if (tv.patchId != -1)
        {
            // A patch already sent for an earlier voice with the same channel and patch is not
            // repeated.
            bool sent = false;
            for (int u = 0; u < v && ! sent; ++u)
                sent = m_voices[u].channel == tv.channel && m_voices[u].patchId == tv.patchId;
            if (! sent)
            {
                int32_t word = tv.patchId;
                // the GM Players take programs only
                if (m_voices[0].deviceId < 2)
                    word = (int32_t) ((uint32_t) word | 0xffffff00u);
                DocumentHost().SendMidiPatch (device, tv.port, tv.channel, word, false);
            }
        }
        // A volume controller set on the track wins over the one the sound map gives for this
        // voice.
        const int controller = m_volumeController != -1
                                   ? m_volumeController
                                   : gSoundMaps.GetVolumeController (m_voices[0].deviceId, Library (tv.libraryIndex),
                                                                     GetVoiceNameForLookup (v), m_soundIds[0]);
        SendController (v, controller, tv.volume == -1 ? 100 : tv.volume);
        SendEffectControllers (v);
    }
    if (TBus* bus = GetEngineInstrument())
    {
        DocumentHost().SetBusController (bus, 2, m_voices[0].reverb);
        DocumentHost().SetBusController (bus, 3, m_voices[0].chorus);
        DocumentHost().SetBusController (bus, 4, m_voices[0].modulation);
        DocumentHost().SetBusController (bus, 5, m_voices[0].expression);
    }
}

// Effects that are -1 are left out by SendController, so the instrument keeps its own setting.
void CTrack::SendEffectControllers (int voice)
{
    const TTrackVoice& tv = m_voices[std::clamp (voice, 0, 7)];
    SendController (voice, 91, tv.reverb);
    SendController (voice, 93, tv.chorus);
    SendController (voice, 1, tv.modulation);
    SendController (voice, 11, tv.expression);
}

// Sends what the record holds in a fixed order: bank, program, key switch, controller. These
// numbers are stored one higher than sent, so that 0 can mean none: a keySwitch0 of 25 plays note
// 24. Without a record the track's own expression of that index is used.
void CTrack::SendExpressionSwitch (int index, const TPlayback* pb)
{
    TPlayback own {};
    if (pb == nullptr)
    {
        if (! GetExpression (index, &own))
            return;
        pb = &own;
    }
    if (! DocumentHost().HasMidiHub())
        return;
    const int voice = std::clamp (DocumentHost().GetCurrentVoice(), 0, 7);
    const TTrackVoice& tv = m_voices[voice];
    const int chosen = m_pScore != nullptr ? m_pScore->m_channelOverride : -1;
    // The record's own channel comes first, then the one remembered in the score, then the
    // voice's. The result is remembered for the next switch: after a record with channelNumber 3
    // has used channel 2, one with channelNumber 0 goes to channel 2 as well.
    int channel = pb->channelNumber > 0 ? pb->channelNumber - 1 : (chosen != -1 ? chosen : tv.channel);
    channel &= 15;
    if (m_pScore != nullptr)
        m_pScore->m_channelOverride = channel;
    DocumentHost().OutputChannelUsed (channel);
    const int device = GetOutputDevice();
    if (pb->bankIndex0 > 0)
    {
        int32_t word = 0xffffff00;
        if (m_voices[0].deviceId >= 2)
        {
            // the library's bank of that number; none gives no bank bytes
            int bank = kNoBank, found = 0;
            juce::String name;
            if (pb->bankIndex0 - 1 < 128
                && gSoundMaps.GetBank (m_voices[0].deviceId, Library (tv.libraryIndex), pb->bankIndex0 - 1, found, name))
                bank = found;
            word = (int32_t) ((uint32_t) bank & 0xffffff00u);
        }
        DocumentHost().SendMidiPatch (device, tv.port, channel, word, true);
    }
    if (pb->prgSwitch0 > 0)
        DocumentHost().SendMidiShort (device, tv.port, 0xC0 + channel, pb->prgSwitch0 - 1, 0);
    if (pb->keySwitch0 > 0)
    {
        DocumentHost().SendMidiShort (device, tv.port, 0x90 + channel, pb->keySwitch0 - 1, 100);
        // The note-off is queued behind the note-on. It is built by JUCE, which counts channels
        // from 1, while the short messages above add the channel from 0 to the status byte.
        DocumentHost().SendMidiLater (device, tv.port, juce::MidiMessage::noteOff (channel + 1, pb->keySwitch0 - 1, (juce::uint8) 100), kKeySwitchMs);
    }
    if (pb->ctrlNum0 > 0)
        DocumentHost().SendMidiShort (device, tv.port, 0xB0 + channel, pb->ctrlNum0 - 1, pb->ctrlValue0);
}
