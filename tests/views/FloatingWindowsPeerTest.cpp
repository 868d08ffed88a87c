// The on-screen keyboard and video windows under the test display: mouse and keys through their
// peers, the thru hand-over, hiding with the program and always-on-top under dialogs.
#include "MainWindowPeerFixture.h"
#include "commands/CurrentRecords.h"
#include "controls/CDialog.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "playback/CTapeDeck.h"
#include "playback/DispatchMidiInput.h"
#include "views/CListWnd.h"
#include "views/CMIDIkeyboard.h"
#include "views/CMidiKeyboardComponent.h"
#include "views/CTransport.h"
#include "views/CVideoWindow.h"
#include "TestPaths.h"
#include "platform/CMpvPlayer.h"
#include "views/CVideo.h"
#include "views/TransportControl.h"

namespace
{
// A hub that keeps what enters the input entry and what it sends, and otherwise handles input
// as the program does.
class CInputLog : public CMidi
{
public:
    // One call of the input entry. The bytes are copied out of the message, so an entry can still
    // be read after the message itself is gone.
    struct TEntry
    {
        bool fromDevice;
        std::vector<uint8_t> bytes;
    };
    void HandleIncomingMessage (void* source, const juce::MidiMessage& m) override
    {
        // Logged before the base class handles the message, so the entries stand in order of
        // arrival even if handling one leads to another. A null source is stored as fromDevice
        // false.
        input.push_back ({ source != nullptr, { m.getRawData(), m.getRawData() + m.getRawDataSize() } });
        CMidi::HandleIncomingMessage (source, m);
    }
    bool SendMessage (int, int, const juce::MidiMessage& m) override
    {
        // The base class is not called, so a message ends in this list, and true tells the caller
        // that it went out. The two numbers are dropped: a test can check what was sent but not
        // where to.
        sent.push_back ({ m.getRawData(), m.getRawData() + m.getRawDataSize() });
        return true;
    }
    std::vector<TEntry> input;
    std::vector<std::vector<uint8_t>> sent;
};

class FloatingWindowsPeerTest : public MainWindowPeerTest
{
protected:
    void SetUp() override
    {
        MainWindowPeerTest::SetUp();
        // Read before the next line constructs another CMidi, so that TearDown can put back the
        // pointer that stood here.
        m_savedHub = gCurMidi;
        m_hub = std::make_unique<CInputLog>();
        m_savedThru = gPrefs.m_bThruOn;
        std::copy (std::begin (gPrefs.m_thruRouting), std::end (gPrefs.m_thruRouting), m_savedRouting);
        // A test that wants incoming notes passed on turns thru on and fills in the routing
        // itself; TearDown restores both.
        gPrefs.m_bThruOn = 0;
        // Tests compare the number of queued events with a fixed count, so the queue has to start
        // empty.
        gMidiQueue.Reset();
        CreateFloatingWindows();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use both
        // windows without checking them for null.
        ASSERT_NE (gKeyboardWindow, nullptr);
        ASSERT_NE (gVideoWindow, nullptr);
    }
    void TearDown() override
    {
        // The windows go while the hub still exists, and the base class comes last, the reverse of
        // SetUp.
        DestroyFloatingWindows();
        m_hub.reset();
        // Assigned after the hub is destroyed, so this is the value that stays, whatever the hub's
        // destructor leaves in the global.
        gCurMidi = m_savedHub;
        gPrefs.m_bThruOn = m_savedThru;
        std::copy (std::begin (m_savedRouting), std::end (m_savedRouting), gPrefs.m_thruRouting);
        gMidiQueue.Reset();
        MainWindowPeerTest::TearDown();
    }

    CMidiKeyboardComponent& Keys() { return gKeyboardWindow->GetKeyboard(); }

    // A press (and with release, its release) on the lower half of a white key, through the
    // keyboard window's peer.
    void ClickKey (int note, juce::ModifierKeys button, bool release = true)
    {
        gKeyboardWindow->setVisible (true);
        const auto r = Keys().getRectangleForKey (note);
        // Ten pixels above the key's lower edge is clear of the black keys, which overlap only the
        // upper part. The peer takes positions relative to its window, hence the conversion from
        // the keyboard's coordinates.
        const auto at = gKeyboardWindow->getLocalPoint (&Keys(), juce::Point<float> (r.getCentreX(), r.getBottom() - 10.0f));
        auto* peer = gKeyboardWindow->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto send = [&] (juce::ModifierKeys mods) {
            // The clock moves on 20 ms with each event, so move, press and release carry rising
            // times.
            m_mouse.time += 20;
            // JUCE code may ask for the current modifiers instead of reading the event, so both
            // must show the same buttons.
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, m_mouse.time);
        };
        // The move without a button puts the pointer over the key first, so that the press begins
        // there.
        send ({});
        send (button);
        // Without the release the button stays down after the return, in currentModifiers too.
        if (release)
            send ({});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::unique_ptr<CInputLog> m_hub;
    CMidi* m_savedHub = nullptr;
    uint8_t m_savedThru = 0;
    // SetUp copies as many entries as the preference has, so this array must not be shorter than
    // gPrefs.m_thruRouting.
    int32_t m_savedRouting[6] = {};
};
} // namespace

TEST_F (FloatingWindowsPeerTest, StartUpMakesBothHiddenWithTheirTitlesAndSizes)
{
    EXPECT_FALSE (gVideoWindow->isVisible());
    EXPECT_FALSE (gKeyboardWindow->isVisible());
    EXPECT_EQ (gVideoWindow->getName(), "Video Window");
    EXPECT_EQ (gKeyboardWindow->getName(), "Keyboard Window");
    EXPECT_TRUE (gVideoWindow->isAlwaysOnTop());
    EXPECT_TRUE (gKeyboardWindow->isAlwaysOnTop());
    EXPECT_EQ (gKeyboardWindow->getHeight(), 200); // until a key width is chosen
    EXPECT_EQ (Keys().getKeyWidth(), 25.0f);
}

TEST_F (FloatingWindowsPeerTest, ALeftClickOnAKeyEntersANoteFromNoDevice)
{
    ClickKey (60, juce::ModifierKeys::leftButtonModifier);
    // One entry for the press and one for the release. Fatal on failure, since the lines below
    // index both.
    ASSERT_EQ (m_hub->input.size(), 2u);
    const auto on = juce::MidiMessage (m_hub->input[0].bytes.data(), (int) m_hub->input[0].bytes.size());
    const auto off = juce::MidiMessage (m_hub->input[1].bytes.data(), (int) m_hub->input[1].bytes.size());
    EXPECT_FALSE (m_hub->input[0].fromDevice);
    EXPECT_TRUE (on.isNoteOn());
    EXPECT_EQ (on.getNoteNumber(), 60);
    // JUCE's isNoteOff also accepts a note-on with velocity 0 by default, so either form of
    // release passes.
    EXPECT_TRUE (off.isNoteOff());
    EXPECT_EQ (off.getNoteNumber(), 60);
    EXPECT_EQ (off.getVelocity(), 0);
    EXPECT_FALSE (m_hub->input[1].fromDevice);
}

TEST_F (FloatingWindowsPeerTest, TheRightButtonOpensTheKeyWidthMenuAndPlaysNothing)
{
    struct TCase
    {
        // The item number the menu is answered with, and the key width and window height expected
        // afterwards.
        int choice, keyWidth, windowHeight;
    };
    // The height is eight times the key width: 40 gives 320 and 15 gives 120. The rows depend on
    // their order, as each starts from the width the one before left: 25, then 40, then 15.
    const TCase cases[] = { { 40, 40, 320 }, { 15, 15, 120 }, { 0, 15, 120 } }; // 0: no choice changes nothing
    for (const auto& c : cases)
    {
        std::vector<std::pair<juce::String, bool>> items;
        // Stands in for the user at the menu. Texts and ticks are copied here because the menu is
        // reached through the request; the returned choice then closes it.
        answer = [&] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kPopupMenu && r.menu != nullptr)
                for (juce::PopupMenu::MenuItemIterator it (*r.menu); it.next();)
                    items.push_back ({ it.getItem().text, it.getItem().isTicked });
            return TModalAnswer { c.choice, {} };
        };
        // Taken before the click, because the tick marks the width in force when the menu opens,
        // not the one chosen from it. The ticks thus fall on Medium, Large and Small in the three
        // rounds.
        const int widthBefore = juce::roundToInt (Keys().getKeyWidth());
        ClickKey (62, juce::ModifierKeys::rightButtonModifier);
        ASSERT_EQ (items.size(), 3u) << c.choice;
        EXPECT_EQ (items[0].first, "Small key width");
        EXPECT_EQ (items[1].first, "Medium key width");
        EXPECT_EQ (items[2].first, "Large key width");
        static const int kWidths[] = { 15, 25, 40 };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (items[(size_t) i].second, kWidths[i] == widthBefore) << i;
        EXPECT_EQ (Keys().getKeyWidth(), (float) c.keyWidth);
        EXPECT_EQ (gKeyboardWindow->getHeight(), c.windowHeight);
    }
    EXPECT_TRUE (m_hub->input.empty());
}

TEST_F (FloatingWindowsPeerTest, MiddleCIsLabelledByThePreferenceAndAloneTinted)
{
    // The label's octave is the preference plus three: 2 gives C5 and 0 gives C3.
    gKeyboardWindow->SetMiddleCOctave (2);
    EXPECT_EQ (Keys().getWhiteNoteText (60), "C5");
    gKeyboardWindow->SetMiddleCOctave (0);
    EXPECT_EQ (Keys().getWhiteNoteText (60), "C3");
    // The colours are read from this picture, so it is taken after the last change of the octave.
    const juce::Image shot = Keys().createComponentSnapshot (Keys().getLocalBounds());
    const auto colourOf = [&] (int note) {
        const auto r = Keys().getRectangleForKey (note);
        return shot.getPixelAt ((int) r.getCentreX(), (int) r.getBottom() - 30); // below the black keys
    };
    // the other C keys carry a label like middle C, so they are its fair comparison
    EXPECT_NE (colourOf (60), colourOf (48));
    // Two other C keys matching each other shows that the tint belongs to note 60 and not to C
    // keys in general.
    EXPECT_EQ (colourOf (72), colourOf (48));
    for (int note : { 64, 65, 67 })
        EXPECT_EQ (colourOf (note), colourOf (62)) << note;
    EXPECT_NE (colourOf (60), colourOf (62));
}

TEST_F (FloatingWindowsPeerTest, ThruNotesGoRoundTheShownKeyboardAndAreSentOnce)
{
    gPrefs.m_bThruOn = 1;
    const int32_t routing[6] = { 5, 0, 0, 0, -1, 0 };
    std::copy (std::begin (routing), std::end (routing), gPrefs.m_thruRouting);
    // Its address is passed as the sender of the notes below, so they arrive with a source, unlike
    // those clicked on the keyboard.
    const TMidiSource keys { "Keys" };

    gKeyboardWindow->setVisible (true);
    DispatchMidiInput (&keys, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    EXPECT_TRUE (gKeyboardWindow->GetState().isNoteOn (1, 64));
    // A note sent on directly and then again by way of the keyboard would make two entries here.
    ASSERT_EQ (m_hub->sent.size(), 1u);
    // In a note message byte 0 is the status, byte 1 the note number and byte 2 the velocity.
    EXPECT_EQ (m_hub->sent[0][1], 64);
    EXPECT_EQ (m_hub->sent[0][2], 100);
    EXPECT_EQ (gMidiQueue.GetQueuedEvents(), 1); // recorded once, not twice
    DispatchMidiInput (&keys, juce::MidiMessage::noteOff (1, 64));
    EXPECT_FALSE (gKeyboardWindow->GetState().isNoteOn (1, 64));
    ASSERT_EQ (m_hub->sent.size(), 2u);
    // Masking off the channel leaves the kind of message, and 0x80 is a true note-off, not a
    // note-on with velocity 0.
    EXPECT_EQ (m_hub->sent[1][0] & 0xf0, 0x80);

    // a note-off whose note-on came while the window was hidden still reaches the output
    gKeyboardWindow->setVisible (false);
    DispatchMidiInput (&keys, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 90));
    EXPECT_FALSE (gKeyboardWindow->GetState().isNoteOn (1, 67));
    // Shown again between the two halves of the note, so the release meets a keyboard state that
    // never had note 67 down. A release passed on only through that state would be lost.
    gKeyboardWindow->setVisible (true);
    DispatchMidiInput (&keys, juce::MidiMessage::noteOff (1, 67));
    // The count runs on from above: on and off for 64, then on and off for 67, so index 3 is the
    // last release.
    ASSERT_EQ (m_hub->sent.size(), 4u);
    EXPECT_EQ (m_hub->sent[3][0] & 0xf0, 0x80);
    EXPECT_EQ (m_hub->sent[3][1], 67);
}

TEST_F (FloatingWindowsPeerTest, SpaceTypedInTheKeyboardWindowStartsPlayback)
{
    gKeyboardWindow->setVisible (true);
    // Cleared so that the time of a space key in an earlier test has no say in how this one is
    // taken.
    gLastSpacePlayTime = 0;
    ASSERT_EQ (gTransportState, 0);
    EXPECT_TRUE (gKeyboardWindow->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (gTransportState, 1);
    CTransport::DoCommand (12291);
    EXPECT_TRUE (m_hub->input.empty()); // typed keys play no notes
}

TEST_F (FloatingWindowsPeerTest, TheBackgroundHidesExactlyTheShownWindows)
{
    // Shift+V toggles the video window, so the keyboard window stays hidden and the test has one
    // window of each kind.
    Key (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V'));
    ASSERT_TRUE (IsVideoWindowVisible());
    ASSERT_FALSE (gKeyboardWindow->isVisible());
    HideFloatingWindows (true);
    EXPECT_FALSE (gVideoWindow->isVisible());
    EXPECT_FALSE (gKeyboardWindow->isVisible());
    HideFloatingWindows (false);
    EXPECT_TRUE (gVideoWindow->isVisible());
    EXPECT_FALSE (gKeyboardWindow->isVisible());
    // The toggle must still find the window shown after the hiding and return; otherwise this
    // press would not hide it.
    Key (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V'));
    EXPECT_FALSE (IsVideoWindowVisible());
}

// Dialogs come and go over a shown keyboard window: it keeps its window (X11 cannot change
// always-on-top in place, and a new window took the focus and the next click whenever a dialog
// closed), stays shown and on top, and each dialog is a temporary window that stands above it.
TEST_F (FloatingWindowsPeerTest, DialogsLeaveTheFloatingWindowsTheirOwnWindows)
{
    gKeyboardWindow->setVisible (true);
    ASSERT_NE (gKeyboardWindow->getPeer(), nullptr);
    ASSERT_NE (gVideoWindow->getPeer(), nullptr);
    // A component can get a new native window while its own pointer stays the same, so the native
    // handles are what is compared at the end.
    void* const keyboard = gKeyboardWindow->getPeer()->getNativeHandle();
    void* const video = gVideoWindow->getPeer()->getNativeHandle();
    for (int round = 0; round < 2; ++round)
    {
        // Two dialogs are open at once and close one after the other, so a round passes through
        // one closing with another still up and through the last one closing.
        auto first = std::make_unique<CDialog> ("One");
        auto second = std::make_unique<CDialog> ("Two");
        ASSERT_NE (first->getTopLevelComponent()->getPeer(), nullptr);
        EXPECT_NE (first->getTopLevelComponent()->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
        first.reset();
        second.reset();
        // Work posted by the closing dialogs runs here, before the next round or the final checks.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    ASSERT_NE (gKeyboardWindow->getPeer(), nullptr);
    EXPECT_EQ (gKeyboardWindow->getPeer()->getNativeHandle(), keyboard) << "the keyboard window was made anew";
    EXPECT_EQ (gVideoWindow->getPeer()->getNativeHandle(), video) << "the video window was made anew";
    EXPECT_TRUE (gKeyboardWindow->isVisible());
    EXPECT_TRUE (gKeyboardWindow->isAlwaysOnTop());
    EXPECT_TRUE (gVideoWindow->isAlwaysOnTop());
}

TEST_F (FloatingWindowsPeerTest, TheVideoWindowStopsAt320By200)
{
    gVideoWindow->setVisible (true);
    // Unlike setBounds, this call goes through the window's constrainer. Both sides asked for, 120
    // and 90, lie below the minimum.
    gVideoWindow->setBoundsConstrained ({ 100, 100, 120, 90 });
    EXPECT_EQ (gVideoWindow->getWidth(), 320);
    EXPECT_EQ (gVideoWindow->getHeight(), 200);
}

TEST_F (FloatingWindowsPeerTest, DraggingThePositionSliderMovesTheScoreCursor)
{
    // Set before the clip is loaded, so that mpv plays into its null output and needs no sound
    // device; it is put back at the end.
    CMpvPlayer::sAudioOutput = "null";
    // requests that earlier playback posted must not start the movie under the drag
    gVideo.TakePlayRequest();
    gVideo.TakeStopRequest();
    gVideo.TakeSeekTime();
    const juce::File clip = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("video/frames-640x360.mkv");
    ASSERT_TRUE (gVideo.LoadVideo (clip.getFullPathName()));
    ShowVideoWindow();
    auto& slider = gTransportControl->m_positionSlider;
    auto* peer = gVideoWindow->getPeer();
    ASSERT_NE (peer, nullptr);
    // Turns a fraction of the slider's width into a point of the window, halfway down the slider:
    // 0.5 is its centre.
    const auto at = [&] (float fraction) {
        const auto r = slider.getLocalBounds().toFloat();
        return gVideoWindow->getLocalPoint (&slider, juce::Point<float> (r.getX() + r.getWidth() * fraction, r.getCentreY()));
    };
    const auto send = [&] (juce::Point<float> p, juce::ModifierKeys mods) {
        m_mouse.time += 20;
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, m_mouse.time);
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    send (at (0.05f), {});
    send (at (0.05f), left);
    // The drag passes 0.1, 0.2 and 0.3 and ends near 0.4, where the release below also falls, so
    // letting go adds no further movement.
    for (float f = 0.1f; f < 0.5f; f += 0.1f)
        send (at (f), left);
    // Read with the button still down, so it is the position the drag set, before anything can
    // move the slider again.
    const double value = slider.getValue();
    send (at (0.4f), {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Shows that the drag really moved the slider. Near zero, the comparison below could pass with
    // a cursor that never left the start.
    ASSERT_GT (value, 1.0);
    const auto& c = gActiveScore->GetCursor();
    // The cursor's bar and clock are turned back into a time and compared in thousandths of the
    // slider's unit. A value of 2.0 accepts 1750 to 2250, which leaves room for a cursor that does
    // not land exactly on the slider's time.
    EXPECT_NEAR (gActiveScore->GetTimeAt (c.m_bar, (int) c.m_clock), value * 1000.0, 250.0);
    CMpvPlayer::sAudioOutput = {};
}

// Shift+F1 typed into the main window shows the item list where it belongs and a second one
// hides it; the main window keeps the keys.
TEST_F (FloatingWindowsPeerTest, ShiftF1ShowsTheListWindowAndHidesItAgain)
{
    // Constructing the window makes it the one gListWnd points to, as the next line checks, so the
    // key press acts on it. Being local, it is destroyed before TearDown runs.
    CListWnd list;
    ASSERT_EQ (gListWnd, &list);
    ASSERT_FALSE (list.isVisible());
    Key (juce::KeyPress (juce::KeyPress::F1Key, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (list.isVisible());
    EXPECT_EQ (list.getName(), "List Window");
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (800, 100, 800, 400));
    EXPECT_TRUE (list.isAlwaysOnTop());
    Key (juce::KeyPress (juce::KeyPress::F1Key, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_FALSE (list.isVisible());
}
