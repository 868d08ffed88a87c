/*
 * Drives the built-in General MIDI player and the queue that carries MIDI to it, with no audio
 * device involved. A typical test makes a player, sets rate and block size, queues messages, then
 * renders blocks, whose start is where queued messages take effect. Results are judged by level,
 * by pitch, or by sample-for-sample equality with a second render, so playback has to be
 * deterministic. Players share one bank image in memory, and several tests depend on which players
 * are alive at that moment. The queue tests use several producers but a single consumer.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "AudioTestSupport.h"
#include "audio/CGMCore.h"
#include "audio/CGMProcessor.h"
#include "synth/MWtblReader.h"

using namespace audiotest;

namespace
{
// Gives a player that is ready to render. The rate and block size are set before prepareToPlay,
// and the block size matches the kBlock samples that Render produces per block when no other size
// is passed.
std::unique_ptr<CGMProcessor> MakePlayer()
{
    auto p = std::make_unique<CGMProcessor> (0);
    p->setRateAndBufferSizeDetails (kRate, kBlock);
    p->prepareToPlay (kRate, kBlock);
    return p;
}

// Queues a message at position 0. Nothing sounds until the next processBlock takes it from the
// queue, so a Send before Render is heard from the first rendered sample block.
void Send (CGMProcessor& p, const juce::MidiMessage& m) { p.addMidiMessage (0, m, 0); }
} // namespace

TEST (GMPlayer, AnswersAsTheBuiltInInstrument)
{
    CGMProcessor p (1);
    // The indexed parameter and channel-name calls are deprecated in JUCE, so their warnings are
    // silenced just around these checks.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p.getName(), "GM Player");
    // Output names go by stereo pair while the index counts single channels from 0: index 3 is the
    // second half of pair 3+4, and 0 and 1 both answer 1+2. Input names are plain one-based
    // numbers.
    EXPECT_EQ (p.getOutputChannelName (3), "Out(3+4)");
    EXPECT_EQ (p.getOutputChannelName (0), "Out(1+2)");
    EXPECT_EQ (p.getOutputChannelName (1), "Out(1+2)");
    EXPECT_EQ (p.getInputChannelName (1), "2");
    EXPECT_EQ (p.getNumParameters(), 1056);
    EXPECT_EQ (p.getParameterText (5), "0.00");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_EQ (p.getProgramName (0), "Preset 1");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.GetIndex(), 1);

    // Describe needs no instance, and must agree with what a live player fills in. isDuplicateOf
    // compares identifying fields such as the unique id, so the format, instrument flag and
    // channel count are checked on their own below.
    juce::PluginDescription made, described = CGMProcessor::Describe();
    p.fillInPluginDescription (made);
    EXPECT_TRUE (made.isDuplicateOf (described));
    EXPECT_EQ (made.pluginFormatName, "Internal");
    EXPECT_TRUE (made.isInstrument);
    EXPECT_EQ (made.numOutputChannels, 2);
    // The id is the hash of the name, so renaming the player would change its id as well.
    EXPECT_EQ (made.uniqueId, juce::String ("GM Player").hashCode());
}

TEST (GMPlayer, WithoutTheBankRendersSilence)
{
    const auto empty = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("synth/no-bank");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    // Has to be in place before MakePlayer, because the player settles on its bank folder when it
    // is constructed.
    ScopedResources resources (empty);
    auto p = MakePlayer();
    Send (*p, juce::MidiMessage::programChange (1, 0));
    Send (*p, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    const auto out = Render (*p, 20);
    // Exactly zero, not merely quiet: a player with no bank must still clear the buffer and accept
    // messages.
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

TEST (GMPlayer, PlaysANoteHandedOverBeforeTheBlock)
{
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile()) << CGMCore::GetBankFile().getFullPathName();
    auto p = MakePlayer();
    // Blocks rendered without a note show that the player is silent by itself, so the level
    // measured below comes from the note.
    const auto silent = Render (*p, 4);
    EXPECT_EQ (silent.getMagnitude (0, silent.getNumSamples()), 0.0f);
    Send (*p, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    const auto out = Render (*p, 20);
    // Sound from the first block on: the message took effect at the block's start.
    EXPECT_GT (Rms (out, 0, 0, kBlock), 1e-4);
    EXPECT_EQ (p->GetPendingMidi().GetDropped(), 0);
}

// The synthesizer is made while the player is already in a graph: what the graph asks of it
// before then (the rate, the first notes) must come out as from a player made at once.
TEST (GMPlayer, PreparedAndPlayedAtOnceItSoundsAsAPlayerWhoseBankWasReady)
{
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile());
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    // Renders the same note from a fresh player. The two runs differ just in whether the bank has
    // been read before the rate and the note arrive.
    auto play = [&] (bool waitForTheBank)
    {
        CGMProcessor p (0);
        if (waitForTheBank)
        {
            // Asking for the image directly after construction must already yield it, so this call
            // holds the test until the read has finished.
            EXPECT_NE (p.GetCore()->GetBankImage(), nullptr);
        }
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
        Send (p, juce::MidiMessage::noteOn (1, 67, (uint8_t) 100));
        return Render (p, 40, block);
    };
    const auto atOnce = play (false);
    const auto ready = play (true);
    EXPECT_GT (Rms (atOnce, 0, 0, 2 * block), 1e-4) << "from the start";
    // Note 67 is G at 392 Hz, and the tolerance is about 7.8 Hz. A synthesizer left at 44100 while
    // the player runs at 48000 would sound near 427 Hz and fail. Measuring starts ten blocks in,
    // past the attack.
    EXPECT_NEAR (Pitch (atOnce, 10 * block, 8 * block, rate), 392.0, 392.0 * 0.02) << "at the rate it was given";
    // Sample equality also catches a note that arrives late by a single block, which the level and
    // pitch checks could let through.
    EXPECT_TRUE (SameSamples (atOnce, ready));
}

// The folder is read as the player is made, not when its bank is read.
TEST (GMPlayer, ReadsTheBankOfTheFolderAsItWasWhenMade)
{
    const auto empty = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("synth/no-bank-when-made");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile());
    std::unique_ptr<CGMProcessor> without;
    {
        // The empty folder is in force just while this first player is made; the closing brace
        // puts the usual folder back for the second one.
        ScopedResources resources (empty);
        without = MakePlayer();
    }
    auto with = MakePlayer();
    // From here on the empty folder is in force again, so a player that looked up its folder late
    // would find no bank. The one made with the bank must sound all the same.
    ScopedResources resources (empty);
    for (auto* p : { without.get(), with.get() })
        Send (*p, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    EXPECT_EQ (without->GetCore()->GetBankImage(), nullptr);
    EXPECT_EQ (Render (*without, 10).getMagnitude (0, 10 * kBlock), 0.0f);
    EXPECT_GT (Rms (Render (*with, 10), 0, 0, 10 * kBlock), 1e-3);
}

// Scores are closed while their players still read: nothing stays held (run under the
// sanitizers too), and the next player reads the bank anew.
TEST (GMPlayer, PlayersDroppedWhileReadingTheirBankLetItGo)
{
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile());
    // Each player is destroyed at the end of its own iteration, possibly while its bank is still
    // being read.
    for (int i = 0; i < 4; ++i)
        CGMProcessor dropped (i % 2);
    // The count is taken here instead of being assumed, since earlier tests and the dropped
    // players may have added to it.
    const int afterDropped = CGMCore::CountBankReads();
    CGMProcessor next (0);
    EXPECT_NE (next.GetCore()->GetBankImage(), nullptr);
    // Exactly one more read: had a dropped player kept the image alive, the new one would have
    // shared it and the count would not move.
    EXPECT_EQ (CGMCore::CountBankReads(), afterDropped + 1);
}

TEST (GMPlayer, PlayersShareOneBankImageThatOutlivesEachOfThem)
{
    ASSERT_TRUE (CGMCore::GetBankFile().existsAsFile());
    auto a = MakePlayer();
    auto b = MakePlayer();
    // A plain pointer that owns nothing; it stays valid as long as one of the players keeps the
    // image.
    const juce::MemoryBlock* image = a->GetCore()->GetBankImage();
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (b->GetCore()->GetBankImage(), image);
    // The SoundFont reader's data must begin at the image's own address, which shows that it works
    // on the shared memory and not on a copy. Freeing the image early would therefore pull the
    // samples from under the reader.
    EXPECT_EQ ((const void*) b->GetCore()->GetReader (0)->GetSf2()->GetData(), image->getData()) << "read in place";

    // The player that was made first goes away before the other one has played, so the image must
    // live on through the second player alone.
    a.reset();
    Send (*b, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    const auto heard = Render (*b, 20);
    auto c = MakePlayer();
    Send (*c, juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    EXPECT_GT (Rms (heard, 0, 0, 20 * kBlock), 1e-3);
    // A player made after the first one was dropped must sound the same as one that was there
    // throughout.
    EXPECT_TRUE (SameSamples (heard, Render (*c, 20)));
}

TEST (GMPlayer, ABankChangedOnDiskIsReadAgain)
{
    const auto folder = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile ("synth/changed-bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const juce::File bank = folder.getChildFile ("GM Sounds");
    // The copy is made before the resource folder is redirected; afterwards GetBankFile would
    // point into the new folder.
    ASSERT_TRUE (CGMCore::GetBankFile().copyFileTo (bank));
    ScopedResources resources (folder);
    auto a = MakePlayer();
    ASSERT_NE (a->GetCore()->GetBankImage(), nullptr);
    // The contents stay the same and just the modification time moves. Ten seconds is well above
    // the coarse time steps some file systems keep.
    bank.setLastModificationTime (bank.getLastModificationTime() + juce::RelativeTime::seconds (10));
    auto b = MakePlayer();
    ASSERT_NE (b->GetCore()->GetBankImage(), nullptr);
    // The first player is still alive and holds its image, so the second image cannot happen to
    // land at the same address.
    EXPECT_NE (b->GetCore()->GetBankImage(), a->GetCore()->GetBankImage());
}

TEST (GMPlayer, NoteOnWithVelocityZeroEndsTheNoteAsANoteOff)
{
    // Plays a note for ten blocks, sends the given message and returns what follows. The first ten
    // blocks are thrown away because they are the same in all runs.
    auto renderWith = [] (const juce::MidiMessage& end)
    {
        auto p = MakePlayer();
        Send (*p, juce::MidiMessage::noteOn (1, 64, (uint8_t) 100));
        auto a = Render (*p, 10);
        Send (*p, end);
        return Render (*p, 60);
    };
    const auto off = renderWith (juce::MidiMessage::noteOff (1, 64, (uint8_t) 0));
    const auto zero = renderWith (juce::MidiMessage::noteOn (1, 64, (uint8_t) 0));
    // The control run gets a message too, but one that leaves the note sounding, so the runs
    // differ in the kind of message and not in their number.
    const auto held = renderWith (juce::MidiMessage::controllerEvent (1, 91, 0));
    EXPECT_TRUE (SameSamples (off, zero));
    EXPECT_FALSE (SameSamples (off, held)); // the note really ended
}

TEST (GMPlayer, SystemExclusiveInTheBlockChangesNothing)
{
    // Written without the F0 and F7 framing bytes, which createSysExMessage adds.
    static const uint8_t gsReset[] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41 };
    auto renderWith = [] (bool sysex)
    {
        auto p = MakePlayer();
        // Program and volume are moved off their defaults first. If the message were obeyed as a
        // reset, the note below would sound with another program or volume and the two renders
        // would differ.
        Send (*p, juce::MidiMessage::programChange (1, 40));
        Send (*p, juce::MidiMessage::controllerEvent (1, 7, 50));
        juce::AudioBuffer<float> buf (2, kBlock);
        juce::MidiBuffer midi;
        // This message travels in the block's own MIDI buffer, the host's route, and not through
        // the queue that Send uses.
        if (sysex)
            midi.addEvent (juce::MidiMessage::createSysExMessage (gsReset, (int) sizeof (gsReset)), 0);
        p->processBlock (buf, midi);
        EXPECT_TRUE (midi.isEmpty()); // the player produces no MIDI
        Send (*p, juce::MidiMessage::noteOn (1, 60, (uint8_t) 90));
        return Render (*p, 20);
    };
    EXPECT_TRUE (SameSamples (renderWith (false), renderWith (true)));
}

TEST (GMPlayer, StateRoundTripAndForeignStatesChangeNothing)
{
    // Plays a fixed phrase on channel 2 and returns both halves, held and released, as one buffer
    // of sixteen blocks.
    auto sequence = [] (CGMProcessor& p)
    {
        Send (p, juce::MidiMessage::programChange (2, 24));
        Send (p, juce::MidiMessage::noteOn (2, 67, (uint8_t) 80));
        auto a = Render (p, 8);
        Send (p, juce::MidiMessage::noteOff (2, 67));
        auto b = Render (p, 8);
        // After growing, getNumSamples gives the new total, so the second half is copied to the
        // total minus its own length: with eight blocks each, it starts at sample 8 * kBlock.
        a.setSize (2, a.getNumSamples() + b.getNumSamples(), true);
        for (int c = 0; c < 2; ++c)
            a.copyFrom (c, a.getNumSamples() - b.getNumSamples(), b, c, 0, b.getNumSamples());
        return a;
    };
    auto first = MakePlayer();
    const auto reference = sequence (*first);
    juce::MemoryBlock state;
    first->getStateInformation (state);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("EQSettings"), foreign);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    std::vector<uint8_t> noise (300);
    for (auto& b : noise)
        b = (uint8_t) random.nextInt (256);
    struct Case { const char* name; const void* data; int size; };
    const Case cases[] = { { "own", state.getData(), (int) state.getSize() },
                           { "foreign", foreign.getData(), (int) foreign.getSize() },
                           { "empty", nullptr, 0 },
                           { "random", noise.data(), (int) noise.size() } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = MakePlayer();
        p->setStateInformation (c.data, c.size);
        EXPECT_TRUE (SameSamples (sequence (*p), reference));
    }
}

TEST (PendingMidi, MessagesFromTwoThreadsWhileTheConsumerRunsArriveOnceEach)
{
    TPendingMidi fifo;
    constexpr int kEach = 20000;
    std::atomic<bool> done { false };
    std::vector<int> seen (2 * kEach, 0);
    std::atomic<int> refused { 0 };
    auto producer = [&] (int base)
    {
        for (int i = 0; i < kEach; ++i)
        {
            const int id = base + i;
            // The id is spread over the three bytes: seven low bits in the velocity, seven in the
            // note, the rest in the channel. Id 20000 becomes channel 2, note 28, velocity 32. The
            // largest id, 39999, needs channel 3.
            const auto m = juce::MidiMessage::noteOn (1 + (id >> 14), (id >> 7) & 127, (uint8_t) (id & 127));
            // A full queue refuses the message, and the producer tries again after yielding. Each
            // refusal is counted here so that the total can be compared with the queue's own
            // count.
            while (! fifo.Add (id, m, 0))
            {
                refused.fetch_add (1);
                std::this_thread::yield();
            }
        }
    };
    std::thread consumer ([&]
    {
        TPendingMidi::TEvent e;
        for (;;)
        {
            // The flag is read before draining, not after. Otherwise a message added between the
            // last Take and the read of the flag would be left in the queue.
            const bool finished = done.load();
            while (fifo.Take (e))
            {
                const int id = ((e.bytes[0] & 15) << 14) | (e.bytes[1] << 7) | e.bytes[2];
                ASSERT_EQ (id, e.part);
                // Just the consumer thread writes this vector, and the main thread reads it after
                // joining, so plain ints are enough.
                ++seen[(size_t) id];
            }
            if (finished)
                break;
        }
    });
    std::thread second (producer, kEach);
    // The main thread acts as the first producer, with ids 0 to 19999, while the second thread
    // adds 20000 to 39999.
    producer (0);
    second.join();
    // Set once both producers are through, so the consumer's last drain is sure to find everything
    // that was added.
    done = true;
    consumer.join();
    for (int i = 0; i < 2 * kEach; ++i)
        ASSERT_EQ (seen[(size_t) i], 1) << i;
    EXPECT_EQ (fifo.GetDropped(), refused.load());
}

TEST (PendingMidi, AFullQueueDropsAndCountsAndTooLongMessagesAreRefused)
{
    TPendingMidi fifo;
    const auto m = juce::MidiMessage::noteOn (1, 60, (uint8_t) 1);
    for (int i = 0; i < TPendingMidi::kCapacity; ++i)
        ASSERT_TRUE (fifo.Add (0, m, 0));
    EXPECT_FALSE (fifo.Add (0, m, 0));
    EXPECT_EQ (fifo.GetDropped(), 1);
    std::vector<uint8_t> big (100, 1);
    EXPECT_FALSE (fifo.Add (0, juce::MidiMessage::createSysExMessage (big.data(), (int) big.size()), 0));
    EXPECT_EQ (fifo.GetDropped(), 2);
    juce::MidiBuffer out;
    fifo.DrainInto (out, 64);
    EXPECT_EQ (out.getNumEvents(), TPendingMidi::kCapacity);
    EXPECT_TRUE (fifo.Add (0, m, 900)); // room again; the position is kept inside the block
    // Emptied so that the first event found below is the late one.
    out.clear();
    fifo.DrainInto (out, 64);
    // Positions in a block of 64 run from 0 to 63, so the 900 passed in comes out as 63.
    EXPECT_EQ ((*out.begin()).samplePosition, 63);
}

TEST (GMPlayer, NotesFromAnotherThreadWhileRenderingAreAllTaken)
{
    auto p = MakePlayer();
    std::atomic<bool> stop { false };
    std::thread render ([&]
    {
        juce::AudioBuffer<float> buf (2, 128);
        juce::MidiBuffer midi;
        while (! stop.load())
            p->processBlock (buf, midi);
        // Runs after the loop has seen the flag, and the flag is set when both senders are done,
        // so this block empties the queue.
        p->processBlock (buf, midi); // takes what came last
    });
    std::thread other ([&]
    {
        for (int i = 0; i < 300; ++i)
            Send (*p, juce::MidiMessage::noteOn (2, 40 + i % 40, (uint8_t) 90));
    });
    for (int i = 0; i < 300; ++i)
        Send (*p, juce::MidiMessage::noteOff (1, 40 + i % 40));
    other.join();
    stop = true;
    render.join();
    TPendingMidi::TEvent e;
    // Taking from the main thread is allowed here because the render thread, the queue's consumer,
    // has been joined.
    EXPECT_FALSE (p->GetPendingMidi().Take (e));
    EXPECT_EQ (p->GetPendingMidi().GetDropped(), 0);
}
