// "KT Sine": a VST3 instrument the tests play. One sine per held note at the note's pitch,
// scaled by a level kept in the plug-in's state; it has no editor, so a host shows its
// generic one.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Note messages switch entries of a fixed voice array on and off, and render adds one sine per
// active entry to the output. processBlock alternates between the two, so notes start and stop on
// their exact sample. The level parameter scales the sound and is all that the saved state holds.
// prepareToPlay has to run before notes start, since each note's phase step is worked out from the
// sample rate when it begins.
class KTSineProcessor final : public juce::AudioProcessor
{
public:
    KTSineProcessor()
        : AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter(level = new juce::AudioParameterFloat(juce::ParameterID("level", 1), "Level",
                                                           0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "KT Sine"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void prepareToPlay(double sampleRate, int) override
    {
        rate = sampleRate;
        // Voices started at the old rate would have the wrong step, so all are dropped.
        for (auto& v : voices)
            v = {};
    }
    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // render adds to the buffer, so whatever the host left there has to go first.
        buffer.clear();
        int pos = 0;
        for (const auto meta : midi)
        {
            // Sound up to the event is made with the voices as they were before it. With events at
            // samples 100 and 300 of a 512-sample block, the pieces are 0-100, 100-300 and, after
            // the loop, 300-512.
            render(buffer, pos, meta.samplePosition);
            pos = meta.samplePosition;
            const auto msg = meta.getMessage();
            // A note-on with velocity 0 counts as a note-off in JUCE. The velocity of other notes
            // has no effect on loudness.
            if (msg.isNoteOn())
                start(msg.getNoteNumber());
            else if (msg.isNoteOff())
                stop(msg.getNoteNumber());
            else if (msg.isAllNotesOff() || msg.isAllSoundOff())
                for (auto& v : voices)
                    v.note = -1;
        }
        render(buffer, pos, buffer.getNumSamples());
    }

    void getStateInformation(juce::MemoryBlock& dest) override
    {
        juce::XmlElement xml("KTSine");
        xml.setAttribute("level", (double)level->get());
        copyXmlToBinary(xml, dest);
    }
    void setStateInformation(const void* data, int size) override
    {
        // State with another tag, or none that can be read, changes nothing; a missing level falls
        // back to 0.5, the parameter's default.
        if (auto xml = getXmlFromBinary(data, size); xml != nullptr && xml->hasTagName("KTSine"))
            *level = (float)juce::jlimit(0.0, 1.0, xml->getDoubleAttribute("level", 0.5));
    }

private:
    struct Voice
    {
        // -1 marks a free voice, as MIDI notes start at 0.
        int note = -1;
        double phase = 0.0, step = 0.0;
    };

    // The note takes the first free voice; when all 16 are busy it is dropped and no sounding note
    // is cut. The same note started twice occupies two voices.
    void start(int note)
    {
        for (auto& v : voices)
            if (v.note < 0)
            {
                v.note = note;
                v.phase = 0.0;
                // Radians per sample: 440 Hz at 44100 gives about 0.0627.
                v.step = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz(note) / rate;
                return;
            }
    }
    // Frees every voice holding this note, so one note-off ends repeated starts as well. The sound
    // stops at once, without a fade.
    void stop(int note)
    {
        for (auto& v : voices)
            if (v.note == note)
                v.note = -1;
    }
    void render(juce::AudioBuffer<float>& buffer, int from, int to)
    {
        // Read once per piece, so the level stays constant within it.
        const float gain = level->get();
        for (auto& v : voices)
        {
            if (v.note < 0)
                continue;
            for (int i = from; i < to; ++i)
            {
                const float s = gain * (float)std::sin(v.phase);
                v.phase += v.step;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.addSample(ch, i, s);
            }
            // Wrapping keeps the phase small, so a long note does not lose precision; the sine
            // carries on unbroken in the next piece.
            v.phase = std::fmod(v.phase, juce::MathConstants<double>::twoPi);
        }
    }

    // Owned by the processor through addParameter; this pointer is only for access.
    juce::AudioParameterFloat* level = nullptr;
    double rate = 44100.0;
    Voice voices[16];
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new KTSineProcessor(); }
