// The tool panel's Chords page: typed names, played chords on the MIDI input, the root and
// bass menus, the interval chooser, the keyboard and the chord-symbol settings.
#include "../views/PageMouseFixture.h"
#include <functional>
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNameLookup.h"
#include "panels/CChordPanel.h"
#include "tasks/CGuitarFrameDlg.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "support/ToolPanelPageFixture.h"
#include "panels/tools/TToolState.h"

namespace
{
// Finds a chord kind by its library name with blanks, brackets and commas taken out, so the tests
// need not know the kinds' numbers. Case counts, and an unknown name gives -1.
int KindOf (const juce::String& name)
{
    for (int k = 0; k < kNumChordKinds; ++k)
        if (GetChordTypeName (k).removeCharacters (" (),") == name)
            return k;
    return -1;
}

class ChordPanelTest : public ToolPanelPageTest<PageMouseTest, CChordPanel, &gChordPanel, 2>
{
protected:
    void SetUp() override
    {
        ToolPanelPageTest::SetUp();
        // The order matters: TearDown puts index 0 back into the interval and index 1 into the
        // play state.
        m_saved = { gChordInterval, gPlayState };
        // a small library: C, D minor, G, C over E, Eb minor seventh over Gb, G seventh
        m_libraryCount = gGuitarLib.GetCount();
        // Root, kind, bass, with the notes as semitones above C: { 3, minor7, 6 } is Eb minor
        // seventh over Gb. The frets are left at their defaults, and the voicing grid test knows
        // this G by its fret 0.
        for (auto [root, kind, bass] : { std::tuple { 0, 0, 0 }, { 2, 1, 2 }, { 7, 0, 7 }, { 0, 0, 4 }, { 3, KindOf ("minor7"), 6 },
                                         { 7, KindOf ("7"), 7 } })
        {
            CGuitarFrame f;
            f.root = (uint8_t) root;
            f.type = (uint8_t) kind;
            f.bass = (uint8_t) bass;
            f.tuning = 0;
            gGuitarLib.SetChordUniqueId (f);
            gGuitarLib.AddFrame (f);
        }
        gChordRootEnharmonic = gChordBassEnharmonic = false;
        gChordKeyBuffer.clear();
        // A deadline of 0 has long passed, so the first key typed in a test starts a new name.
        gChordKeyDeadline = 0;
        gCurMidiQueue->Reset();
        // The tests reach the page both through gChordPanel and through the tool panel, so the two
        // must be the same object.
        ASSERT_EQ (gChordPanel, &gToolPanel->GetChordPanel());
    }
    void TearDown() override
    {
        // A test may end with notes still queued, and the next poll would read them as part of a
        // chord.
        gCurMidiQueue->Reset();
        gChordInterval = m_saved[0];
        gPlayState = m_saved[1];
        gChordRootEnharmonic = gChordBassEnharmonic = false;
        gChordKeyBuffer.clear();
        ToolPanelPageTest::TearDown();
        // the records added here and the blank voicings the page added for chords it lacked
        while (gGuitarLib.GetCount() > m_libraryCount)
            gGuitarLib.DeleteItem (gGuitarLib.GetCount() - 1);
    }
    static const CChordView& Chord() { return gChordPanel->m_frameView; }

    // Keys as the tool panel hands them on (pencil, Chords page shown).
    static void TypeKeys (const juce::String& keys)
    {
        // The character serves as key code and as text. ASSERT_TRUE leaves this helper alone, not
        // the calling test, so a refused key marks a failure and the test goes on.
        for (auto c : keys)
            ASSERT_TRUE (gToolPanel->KeyPressed (juce::KeyPress (c, {}, c)));
    }
    // Notes pressed together and released on the MIDI input.
    static void Play (std::initializer_list<int> notes)
    {
        // The note-ons all go in before the first note-off, so the keys count as held together.
        // Three notes leave six events in the queue.
        for (int n : notes)
            gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOn (1, n, (uint8_t) 100));
        for (int n : notes)
            gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOff (1, n, (uint8_t) 64));
    }
    // Brings the page to the state in which played notes are read: pencil mode, page shown, MIDI
    // button on. The button is a toggle, so it is pressed just when the input is off.
    void MidiOn()
    {
        gCursorMode = kPencil;
        ShowPanel();
        if (! Panel().IsMidiInputOn())
            Panel().buttonClicked (&Panel().m_midiBtn);
        ASSERT_TRUE (Panel().IsMidiInputOn());
        ASSERT_TRUE (Panel().m_midiBtn.getToggleState());
    }

    std::array<int32_t, 2> m_saved {};
    // Library size before SetUp added its records. TearDown deletes from the end down to this
    // size, which spares the earlier records as long as new ones are appended.
    int m_libraryCount = 0;
};
} // namespace

TEST (ChordNameParts, ReadsRootBassAndKindText)
{
    struct Case
    {
        const char* text;
        bool hasRoot;
        // Semitones above C, 0 to 11, after the accidental is applied.
        int root;
        bool rootFlat;
        int bass; // -1 none
        // Expected kind text after the short forms are spelled out ("m7" becomes "minor7") and
        // brackets are dropped; empty when the name gives no kind.
        const char* kind;
    };
    // Worked cases: "Cb" is 0 - 1, wrapped to 11; in "bb7" the first b is the root 11 and the
    // second lowers it to 10. In "c6/9" the slash is followed by a digit and belongs to the kind,
    // while in "c/e" it starts the bass. In "c(b5)" the b is part of the kind, not a flat on the
    // root.
    const Case cases[] = {
        { "c", true, 0, false, -1, "" },
        { "Cb", true, 11, true, -1, "" },
        { "Fb", true, 4, true, -1, "" },
        { "bb7", true, 10, true, -1, "7" },
        { "F#m7", true, 6, false, -1, "minor7" },
        { "c6/9", true, 0, false, -1, "6/9" },
        { "c/e", true, 0, false, 4, "" },
        { "Ebm7/Gb", true, 3, true, 6, "minor7" },
        { "cM7", true, 0, false, -1, "major7" }, // an upper-case M is major, before lowering
        { "CMaj7", true, 0, false, -1, "major7" },
        { "CMA7", true, 0, false, -1, "major7" },
        { "cm7", true, 0, false, -1, "minor7" },
        { "CMin7", true, 0, false, -1, "minor7" },
        { "c(b5)", true, 0, false, -1, "b5" },
        { "Cmaj7", true, 0, false, -1, "major7" },
        { "Co7", true, 0, false, -1, "dim7" },
        { "Comit3", true, 0, false, -1, "omit3" }, // "o" is diminished, "omit" is not
        { "C+", true, 0, false, -1, "aug" },
        { "Caugmented", true, 0, false, -1, "aug" },
        { "N.C.", false, 0, false, -1, "n.c." },
        { "m7", false, 0, false, -1, "minor7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const TChordNameParts p = ParseChordNameParts (c.text);
        EXPECT_EQ (p.hasRoot, c.hasRoot);
        // Without a root the root and its spelling carry no meaning, so they are not compared.
        if (c.hasRoot)
        {
            EXPECT_EQ (p.root, c.root);
            EXPECT_EQ (p.rootFlat, c.rootFlat);
        }
        EXPECT_EQ (p.hasBass, c.bass >= 0);
        if (c.bass >= 0)
        {
            EXPECT_EQ (p.bass, c.bass);
        }
        EXPECT_EQ (p.kindText, c.kind);
        // No kind text gives -1, not 0, since 0 is a real kind. That lets the panel tell "no kind
        // named" from a named one.
        EXPECT_EQ (p.kind, juce::String (c.kind).isEmpty() ? -1 : KindOf (c.kind));
    }
}

TEST_F (ChordPanelTest, ATypedNameBecomesTheCurrentChordAndItsLibraryVoicing)
{
    // The pitch numbers are the same for D# and Eb, so the flat spelling is held in the two
    // enharmonic flags. The buttons show both spellings whichever flag is set.
    ASSERT_TRUE (Panel().ParseChordName ("Ebm7/Gb"));
    EXPECT_EQ (Chord().m_root, 3);
    EXPECT_EQ (Chord().m_bass, 6);
    EXPECT_EQ (Chord().m_suffix, KindOf ("minor7"));
    EXPECT_TRUE (gChordRootEnharmonic);
    EXPECT_TRUE (gChordBassEnharmonic);
    EXPECT_EQ (Panel().m_rootBtn.getButtonText(), "D#/Eb");
    EXPECT_EQ (Panel().m_bassBtn.getButtonText(), "F#/Gb");
    // The box lists the kinds in library order, so its item index is the kind's number.
    EXPECT_EQ (Panel().m_suffixBox.getSelectedItemIndex(), KindOf ("minor7"));

    ASSERT_TRUE (Panel().ParseChordName ("c"));
    EXPECT_EQ (Chord().m_root, 0);
    EXPECT_EQ (Chord().m_bass, 0) << "a new root resets the bass";
    EXPECT_EQ (Chord().m_suffix, 0);
    EXPECT_FALSE (gChordRootEnharmonic);
    // gCurChordIndex refers to a library record, while gCurChordFrame is a frame of its own. Both
    // have to follow the name.
    const CGuitarFrame* v = gGuitarLib.GetFrame (gCurChordIndex);
    ASSERT_NE (v, nullptr);
    EXPECT_EQ (v->root, 0);
    EXPECT_EQ (v->type, 0);
    EXPECT_EQ (gCurChordFrame.root, 0);
    EXPECT_EQ (gCurChordFrame.type, 0);

    // a kind the library does not know keeps the kind; without a root only the kind is read
    EXPECT_FALSE (Panel().ParseChordName ("dxyz")) << "D major has no voicing here";
    // False means that no voicing was found, not that the name was refused: root and kind are set
    // all the same, and index -1 stands for the missing voicing.
    EXPECT_EQ (gCurChordIndex, -1);
    EXPECT_EQ (Chord().m_root, 2);
    EXPECT_EQ (Chord().m_suffix, 0);
    // D is kept from the failed name before. D minor is among the records of SetUp, so this call
    // succeeds.
    ASSERT_TRUE (Panel().ParseChordName ("m"));
    EXPECT_EQ (Chord().m_root, 2);
    EXPECT_EQ (Chord().m_suffix, KindOf ("minor"));
}

TEST_F (ChordPanelTest, AFailedNameDoesNotMakeTheNextOneFail)
{
    // a chord without any voicing: the library has C and C over E, not C over C# (a name with a
    // kind would not do: choosing the kind gives the chord a blank voicing)
    const int count = gGuitarLib.GetCount();
    EXPECT_FALSE (Panel().ParseChordName ("C/C#"));
    EXPECT_EQ (gGuitarLib.GetCount(), count);
    EXPECT_EQ (gCurChordIndex, -1);
    // The failure left gCurChordIndex at -1; the next name must be looked up afresh. G seventh is
    // the last record SetUp adds.
    EXPECT_TRUE (Panel().ParseChordName ("G7"));
    EXPECT_GE (gCurChordIndex, 0);
    EXPECT_EQ (LookupChordName ("G7"), gCurChordIndex);
}

TEST_F (ChordPanelTest, KeysTypedQuicklyBuildOneNameAndAPauseStartsANewOne)
{
    gCursorMode = kPencil;
    ShowPanel();
    // The keys add to one name: e, then b as its flat, then m7 as the kind. The case of a letter
    // matters from here on.
    TypeKeys ("ebm7");
    EXPECT_EQ (gChordKeyBuffer, "ebm7");
    EXPECT_EQ (Chord().m_root, 3);
    EXPECT_EQ (Chord().m_suffix, KindOf ("minor7"));
    // The slash is not typed; the page puts it in before the upper-case letter.
    TypeKeys ("G");
    EXPECT_EQ (gChordKeyBuffer, "ebm7/G") << "upper case names the bass";
    EXPECT_EQ (Chord().m_bass, 7);

    // Eb had set the root's flag, so h clears it; H does the same for the bass, whose flag goes
    // on. TypeKeys also checks that both keys count as used though the buffer stays as it was.
    TypeKeys ("h");
    EXPECT_EQ (gChordKeyBuffer, "ebm7/G") << "h switches the spelling, it is not typed";
    EXPECT_FALSE (gChordRootEnharmonic);
    TypeKeys ("H");
    EXPECT_TRUE (gChordBassEnharmonic);

    // The deadline is an absolute time in milliseconds, so moving it into the past stands in for
    // the pause without a wait.
    gChordKeyDeadline = juce::Time::currentTimeMillis() - 1; // more than 750 ms passed
    TypeKeys ("a");
    EXPECT_EQ (gChordKeyBuffer, "a");
    EXPECT_EQ (Chord().m_root, 9);

    // backspace clears and counts as used; Ctrl keys and other pages are left alone
    EXPECT_TRUE (gToolPanel->KeyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (gChordKeyBuffer.isEmpty());
    // A plain d would name a chord here. With Ctrl held it must be reported as unused, so that a
    // shortcut can still get it.
    EXPECT_FALSE (gToolPanel->KeyPressed (juce::KeyPress ('d', juce::ModifierKeys::commandModifier, 'd')));
    gToolPanel->SelectTab (3, false);
    EXPECT_FALSE (gToolPanel->KeyPressed (juce::KeyPress ('d', {}, 'd')));
    EXPECT_TRUE (gChordKeyBuffer.isEmpty());
}

TEST_F (ChordPanelTest, APlayedChordBecomesTheCurrentChordOnceEveryKeyIsUp)
{
    // Starts from C, so that root 0 after the first poll shows that nothing has changed yet.
    ASSERT_TRUE (Panel().ParseChordName ("c"));
    MidiOn();
    gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOn (1, 62, (uint8_t) 100));
    gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOn (1, 65, (uint8_t) 100));
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 0) << "keys still held: nothing yet";
    // A goes down and up while D and F are still held. It counts all the same, because the chord
    // gathers the notes from the first key down to the last key up: 62, 65, 69 is D minor.
    Play ({ 69 });
    gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOff (1, 62, (uint8_t) 64));
    gMidi.HandleIncomingMessage (nullptr, juce::MidiMessage::noteOff (1, 65, (uint8_t) 64));
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 2);
    EXPECT_EQ (Chord().m_bass, 2);
    EXPECT_EQ (Chord().m_suffix, KindOf ("minor"));
    EXPECT_EQ (gCurChordFrame.root, 2);
    // A recognised chord uses up its events, otherwise the next poll would see them again.
    EXPECT_EQ (gCurMidiQueue->GetQueuedEvents(), 0);

    // an inversion names its bass
    Play ({ 64, 67, 72 });
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 0);
    EXPECT_EQ (Chord().m_suffix, 0);
    EXPECT_EQ (Chord().m_bass, 4);
}

TEST_F (ChordPanelTest, APlayedChordTheLibraryDoesNotKnowChangesNothing)
{
    ASSERT_TRUE (Panel().ParseChordName ("g"));
    // Kept to show that the voicing, too, stays as it was.
    const int index = gCurChordIndex;
    MidiOn();
    // Three neighbouring semitones form no chord of the library. Their events must still leave the
    // queue, or they would mix with the D minor played next; that chord also clears the status
    // text.
    Play ({ 60, 61, 62 });
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 7);
    EXPECT_EQ (gCurChordIndex, index);
    EXPECT_EQ (gCurChordFrame.root, 7);
    EXPECT_EQ (Panel().m_midiStatus.getText(), "not recognised");
    EXPECT_EQ (gCurMidiQueue->GetQueuedEvents(), 0);
    Play ({ 62, 65, 69 });
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 2);
    EXPECT_EQ (Panel().m_midiStatus.getText(), "");
}

TEST_F (ChordPanelTest, ATypedNameIsBoundedInLength)
{
    gCursorMode = kPencil;
    ShowPanel();
    // The keys follow one another too fast for a new name to start, so one name keeps growing.
    // TypeKeys expects keys beyond the limit to count as used as well.
    for (int i = 0; i < 200; ++i)
        TypeKeys ("7");
    EXPECT_LE (gChordKeyBuffer.length(), 64);
}

TEST_F (ChordPanelTest, PlayedChordsWaitWhilePlayingAndAreDroppedWithMidiOff)
{
    ASSERT_TRUE (Panel().ParseChordName ("c"));
    MidiOn();
    gPlayState = 1;
    // G, B, D: three note-ons and three note-offs make the six events checked below. While
    // gPlayState is set the poll leaves them alone, and the first poll after it is cleared reads
    // the chord from them.
    Play ({ 67, 71, 74 });
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 0);
    EXPECT_EQ (gCurMidiQueue->GetQueuedEvents(), 6) << "kept for the next poll that runs";
    gPlayState = 0;
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 7);

    // The same button switches the input off again.
    Panel().buttonClicked (&Panel().m_midiBtn);
    EXPECT_FALSE (Panel().IsMidiInputOn());
    Play ({ 62, 66, 69 });
    // With the input off the poll empties the queue without reading a chord, so old notes cannot
    // turn up when the input is switched on later.
    Panel().PollMidiChord();
    EXPECT_EQ (Chord().m_root, 7);
    EXPECT_EQ (gCurMidiQueue->GetQueuedEvents(), 0);
}

TEST_F (ChordPanelTest, TheRootAndBassMenusSetTheChordAndItsSpelling)
{
    // Clicks a menu button and answers its menu with the given item. The script has to outlive the
    // click and ends with the lambda. Items are the pitch plus 1, as 0 means dismissed: item 11 is
    // pitch 10, B flat.
    auto choose = [] (CMenuButton& button, int item) {
        CScopedModalScript script ([item] (const TModalRequest&) { return TModalAnswer { item, {} }; });
        gChordPanel->buttonClicked (&button);
    };
    choose (Panel().m_rootBtn, 11); // B flat
    EXPECT_EQ (Chord().m_root, 10);
    EXPECT_EQ (Chord().m_bass, 10) << "a root resets the bass";
    EXPECT_TRUE (gChordRootEnharmonic);
    EXPECT_EQ (Panel().m_rootBtn.getButtonText(), "A#/Bb");
    // Each note brings its own usual spelling: 10 set the flag as B flat, 1 clears it as C sharp.
    choose (Panel().m_rootBtn, 2); // C sharp
    EXPECT_FALSE (gChordRootEnharmonic);

    choose (Panel().m_rootBtn, 4); // E flat
    ASSERT_TRUE (gChordRootEnharmonic);
    // Set by hand so that the root's spelling differs from the one the menu gives. The bass must
    // then copy this flag and not go by its own pitch.
    gChordRootEnharmonic = false;  // spelled D sharp
    choose (Panel().m_bassBtn, 7); // G flat follows the root's spelling
    EXPECT_EQ (Chord().m_bass, 6);
    EXPECT_FALSE (gChordBassEnharmonic);
    // Item 1000 is no pitch: it switches the spelling of the bass and leaves the bass at 6.
    choose (Panel().m_bassBtn, 1000);
    EXPECT_TRUE (gChordBassEnharmonic);
    choose (Panel().m_bassBtn, 0); // dismissed: nothing changes
    EXPECT_EQ (Chord().m_bass, 6);
}

TEST_F (ChordPanelTest, TheIntervalChooserSetsTheChordInterval)
{
    auto& b = Panel().m_intervalBtns;
    b.setBounds (0, 0, 156, 26);
    // Puts the mouse-down point in the middle of a cell. Neighbouring cells share a one-pixel
    // border, so they lie c - 1 apart: at width 156, c is 26 with no margin, and cell 3 is hit at
    // 3 * 25 + 13 = 88.
    auto click = [&] (int cell) {
        const auto r = b.getLocalBounds();
        const int c = r.getWidth() / 6;
        b.m_mouseDownPos[0] = (r.getWidth() - 6 * c) / 2 + cell * (c - 1) + c / 2;
        b.m_mouseDownPos[1] = 10;
        Panel().buttonClicked (&b);
    };
    // Interval, selection and dot are set to "none" together, since the chooser holds the last two
    // itself and the sums below build on them.
    gChordInterval = -1;
    b.m_selection = -1;
    b.m_bDotted = false;
    click (3);
    EXPECT_EQ (gChordInterval, 3);
    // Cell 5 is the dot, not an interval: 3 + 8 = 11.
    click (5);
    EXPECT_EQ (gChordInterval, 11) << "the dot adds 8";
    // No cell counts as -1, and the dot still adds 8, hence 7. Taking the dot away in the next
    // click leaves -1.
    click (3);
    EXPECT_EQ (gChordInterval, 7) << "the selected cell again clears it; the dot stays";
    click (5);
    EXPECT_EQ (gChordInterval, -1);
}

TEST_F (ChordPanelTest, TheKeyboardDotsTheChordsPitchesInItsThreeOctaves)
{
    // The tunings are shared by all tests, so tuning 0 is put back at the end.
    const TTuning saved = gGuitarLib.tunings[0];
    gGuitarLib.tunings[0] = { 6, { 64, 59, 55, 50, 45, 40 }, "Guitar" };
    gCurChordFrame.SetDefaults();
    gCurChordFrame.tuning = 0;
    gCurChordFrame.numStrings = 6;
    int pitches[16] {};
    // a C major shape: x 3 2 0 1 0 on standard tuning sounds 48 52 55 60 64
    const int8_t frets[6] = { 0, 1, 0, 2, 3, -1 }; // highest string first
    // Pitch is open string plus fret: 64 + 0, 59 + 1, 55 + 0, 50 + 2, 45 + 3. Fret -1 is a string
    // not played, which leaves five pitches out of six strings.
    for (int i = 0; i < 6; ++i)
        gCurChordFrame.fretPos[i] = frets[i];
    const int n = gCurChordFrame.GetPitches (pitches);
    ASSERT_EQ (n, 5);
    auto& kb = Panel().m_keyboard;
    kb.setSize (232, 56);
    juce::Image img (juce::Image::RGB, 232, 56, true);
    {
        juce::Graphics g (img);
        kb.paint (g);
    }
    // White keys are 11 pixels wide; the pixel tested is in the middle of the key, 8 above the
    // lower edge. Key 2, for example, is read at x = 27.
    auto dot = [&] (int whiteKey) { return img.getPixelAt (11 * whiteKey + 5, 56 - 8) == juce::Colours::skyblue; };
    std::vector<int> dotted;
    // 21 white keys are three octaves of seven.
    for (int k = 0; k < 21; ++k)
        if (dot (k))
            dotted.push_back (k);
    // The keyboard starts at pitch 48: 48, 52 and 55 are keys 0, 2 and 4, and an octave up 60 and
    // 64 are keys 7 and 9.
    EXPECT_EQ (dotted, (std::vector<int> { 0, 2, 4, 7, 9 })) << "C E G of the first octave, C E of the second";
    gGuitarLib.tunings[0] = saved;
}

TEST_F (ChordPanelTest, TheSettingsPageWritesTheScoresChordOptions)
{
    OpenNotes();
    auto& p = Panel();
    // Item 1 is the minor group, and the other boxes then act on that group. The synchronous
    // notification runs the page's handler inside the call, so the next line already sees the
    // refilled spelling box.
    p.m_typeBox.setSelectedItemIndex (1, juce::sendNotificationSync);
    ASSERT_EQ (p.m_spellingBox.getNumItems(), 4);
    EXPECT_EQ (p.m_spellingBox.getItemText (2), "Cmin");
    p.m_spellingBox.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (gDocManager.GetChordSpelling (1), 2);
    EXPECT_EQ (gDocManager.GetChordSpelling (0), 0) << "the minor group only";
    // The first size is 50 percent; item 2, used in the next test, is 60.
    p.m_sizeBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (gDocManager.GetChordScale (1), 50);

    // A real click changes the toggle before buttonClicked is called, so the test does both in
    // that order. Choosing a style also switches "bass below" on and clears the other two style
    // buttons.
    p.m_belowStyleBtn[2].setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (&p.m_belowStyleBtn[2]);
    EXPECT_TRUE (p.m_bassBelowBox.getToggleState());
    EXPECT_TRUE (gDocManager.GetChordBassBelow());
    EXPECT_EQ (gDocManager.GetChordBelowStyle(), 2);
    EXPECT_FALSE (p.m_belowStyleBtn[0].getToggleState());
    EXPECT_FALSE (p.m_belowStyleBtn[1].getToggleState());
    EXPECT_TRUE (p.m_belowStyleBtn[2].getToggleState());
}

// Each size and position field of the settings and font pages marks the score as changed, so
// that closing it asks to save.
TEST_F (ChordPanelTest, TheSizeFieldsMarkTheScoreModified)
{
    CScore* s = OpenNotes();
    auto& p = Panel();
    const juce::File f = File ("sizes.kstx");
    // The value has to differ from the current one, because a ComboBox sends no change when the
    // same item is chosen again.
    const int position = 1 - gDocManager.GetChordBaseline (0); // the other of base line and superscript
    struct Field
    {
        const char* name;
        std::function<void()> change;
        // Reads the value back from the document, so a field that marks the score without storing
        // anything fails too.
        std::function<bool()> stored;
    };
    const Field fields[] = {
        { "chord font size", [&] { p.m_fontSize[0].setText ("20", juce::sendNotificationSync); },
          [] { return gDocManager.GetGuitarFont().size == 20; } },
        { "fret font size", [&] { p.m_fontSize[1].setText ("11", juce::sendNotificationSync); },
          [] { return gDocManager.GetGuitarFretFont().size == 11; } },
        { "size", [&] { p.m_sizeBox.setSelectedItemIndex (2, juce::sendNotificationSync); },
          [] { return gDocManager.GetChordScale (0) == 60; } },
        { "position", [&] { p.m_positionBox.setSelectedItemIndex (position, juce::sendNotificationSync); },
          [&] { return gDocManager.GetChordBaseline (0) == position; } },
    };
    // Done before the first save, so that the size and position fields act on group 0, the one
    // read back above.
    p.m_typeBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    for (const Field& field : fields)
    {
        SCOPED_TRACE (field.name);
        // Saving clears the modified flag before each field. Otherwise the first change would hide
        // a later field that does not set it.
        ASSERT_EQ (s->Save (f.getFullPathName()), 0);
        ASSERT_FALSE (s->IsModified());
        field.change();
        EXPECT_TRUE (field.stored());
        EXPECT_TRUE (s->IsModified());
    }
}

TEST_F (ChordPanelTest, TheSettingsPageShowsTheShownScoresOptions)
{
    // The options go straight into the score, not through the page, so what the page shows must
    // have been read from there. The type box starts at group 0, whose spelling was set.
    OpenNotes (2, [] (CScore& s) {
        s.m_chordSpelling[0] = 3;
        s.m_bBassBelow = true;
    });
    EXPECT_EQ (Panel().m_typeBox.getSelectedItemIndex(), 0);
    EXPECT_EQ (Panel().m_spellingBox.getSelectedItemIndex(), 3);
    EXPECT_TRUE (Panel().m_bassBelowBox.getToggleState());
}

TEST_F (ChordPanelTest, TheVoicingGridChoosesRemovesAndReordersTheChordsVoicings)
{
    // three more shapes of G, user records after the one of SetUp
    for (int fret : { 3, 5, 7 })
    {
        CGuitarFrame f;
        f.root = f.bass = 7;
        f.type = 0;
        f.tuning = 0;
        // The fret on the highest string marks each shape: 3, 5 and 7 here, 0 for the G of SetUp.
        f.fretPos[0] = (int8_t) fret;
        gGuitarLib.SetChordUniqueId (f);
        ASSERT_NE (gGuitarLib.AddFrame (f), nullptr);
    }
    ASSERT_TRUE (Panel().ParseChordName ("g"));
    auto& grid = Panel().m_frameView;
    // Room for four cells across and five down, plus a border of 4 pixels.
    grid.setSize (4 * grid.m_cellSize + 4, 5 * grid.m_cellSize + 4);
    grid.Refill (false);
    ASSERT_EQ (grid.m_numMatches, 4);
    // Builds a single click at the centre of a cell. The events go straight to the grid, so no
    // window or real mouse is needed.
    auto at = [&] (int cell, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
        const auto p = grid.CellRect (cell).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &grid, &grid, now, p, now, 1, false);
    };
    auto fretOf = [] (int libraryIndex) { return (int) gGuitarLib.GetFrame (libraryIndex)->fretPos[0]; };

    // The cells start in library order, frets 0, 3, 5, 7, so cell 2 is fret 5. The choice must
    // reach the grid, the current index and the current frame.
    grid.mouseDown (at (2));
    EXPECT_EQ (grid.m_selIndex, 2);
    EXPECT_EQ (fretOf (gCurChordIndex), 5);
    EXPECT_EQ (gCurChordFrame.fretPos[0], 5);
    grid.mouseUp (at (2));

    // an empty cell: no voicing, the chord's default frame
    grid.mouseDown (at (6));
    EXPECT_EQ (gCurChordIndex, -1);
    EXPECT_EQ (gCurChordFrame.root, 7);
    grid.mouseUp (at (6));

    // the voicing of cell 3 dropped on cell 0 goes first
    grid.mouseDown (at (3));
    grid.mouseUp (at (3));
    grid.itemDropped ({ "FrameDrop", &grid, grid.CellRect (0).getCentre() });
    ASSERT_EQ (grid.m_numMatches, 4);
    EXPECT_EQ (fretOf (grid.m_matches[0]), 7);
    EXPECT_EQ (fretOf (grid.m_matches[1]), 0);
    EXPECT_EQ (fretOf (grid.m_matches[3]), 5);
    // The grid takes a drop by its description, even when the source is the grid itself.
    EXPECT_FALSE (grid.isInterestedInDragSource ({ "Something", &grid, {} }));

    // "Remove Frame" from the menu of a cell
    {
        // Answer 2 is the menu's "Remove Frame". Cell 0 now holds fret 7, so 0, 3, 5 remain.
        CScopedModalScript script ([] (const TModalRequest&) { return TModalAnswer { 2, {} }; });
        grid.mouseDown (at (0, juce::ModifierKeys::rightButtonModifier));
    }
    EXPECT_EQ (grid.m_numMatches, 3);
    EXPECT_EQ (fretOf (grid.m_matches[0]), 0);

    // the user chord file holds the library as the grid left it
    CGuitarLib stored;
    // A new library object is filled from the file, so the check cannot be met by changes that
    // exist just in memory.
    ASSERT_TRUE (stored.LoadChordLibrary (false));
    std::vector<int> frets;
    // The kind is part of the filter because G seventh has the same root and bass. The frets are
    // collected in file order, so the order is tested along with the contents.
    for (int i = 0; i < stored.GetCount(); ++i)
        if (const CGuitarFrame* f = stored.GetFrame (i))
            if (f->root == 7 && f->bass == 7 && f->type == 0 && f->tuning == 0)
                frets.push_back (f->fretPos[0]);
    EXPECT_EQ (frets, (std::vector<int> { 0, 3, 5 })) << "7 removed, the rest in the grid's order";
}

TEST_F (ChordPanelTest, PaintingTheVoicingGridLeavesTheScoreUnmodified)
{
    CScore* s = OpenNotes();
    ASSERT_NE (s, nullptr);
    // Cleared before the name is parsed, so neither choosing the chord nor painting may set it.
    s->m_bModified = false;
    ASSERT_TRUE (Panel().ParseChordName ("g"));
    auto& grid = Panel().m_frameView;
    grid.setSize (4 * grid.m_cellSize + 4, 5 * grid.m_cellSize + 4);
    juce::Image image (juce::Image::ARGB, grid.getWidth(), grid.getHeight(), true);
    juce::Graphics g (image);
    // Draws into the image through the component's normal paint path, without a window.
    grid.paintEntireComponent (g, false);
    EXPECT_FALSE (s->IsModified());
}

// The Chords page's preview draws the chord inside its box, with or without the panel's
// frames, whether the document shows frames or not.
TEST_F (ChordPanelTest, PreviewKeepsTheChordInsideItsBox)
{
    ASSERT_NE (OpenNotes(), nullptr);
    ASSERT_TRUE (Panel().ParseChordName ("g"));
    // The panel setting and the document setting are switched independently, giving four cases,
    // and both are put back at the end.
    const uint8_t savedFrames = gPrefs.m_bChordPanelFrames;
    const bool savedShow = gDocManager.GetShowGuitarFrames();
    auto& box = Panel().m_entryPreview;
    int cases = 0;
    for (const bool panelFrames : { true, false })
        for (const bool shown : { true, false })
        {
            SCOPED_TRACE (juce::String ("panel frames ") + (panelFrames ? "on" : "off") + ", document frames " + (shown ? "on" : "off"));
            gPrefs.m_bChordPanelFrames = panelFrames ? 1 : 0;
            gDocManager.SetShowGuitarFrames (shown);
            juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
            juce::Graphics g (image);
            box.paintEntireComponent (g, false);
            // the rows just inside the bevel hold nothing but the box's fill
            const juce::Colour fill = image.getPixelAt (box.getWidth() / 4, box.getHeight() / 2);
            int inked = 0;
            for (int y = 2; y < 4; ++y)
                for (int x = 2; x < box.getWidth() - 2; ++x)
                    inked += image.getPixelAt (x, y) != fill;
            EXPECT_EQ (inked, 0);
            ++cases;
        }
    EXPECT_EQ (cases, 4);
    gPrefs.m_bChordPanelFrames = savedFrames;
    gDocManager.SetShowGuitarFrames (savedShow);
}

TEST_F (ChordPanelTest, EditFrameOnAnEmptyCellAddsTheConfirmedVoicing)
{
    ASSERT_TRUE (Panel().ParseChordName ("g"));
    auto& grid = Panel().m_frameView;
    grid.setSize (4 * grid.m_cellSize + 4, 5 * grid.m_cellSize + 4);
    grid.Refill (false);
    ASSERT_EQ (grid.m_numMatches, 1);
    const int count = gGuitarLib.GetCount();
    // A click count of 2 in a mouse-down is what the grid takes as a double-click.
    auto doubleClick = [&] (int cell) {
        const auto p = grid.CellRect (cell).getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        grid.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                          juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, now,
                                          p, now, 2, false));
    };
    int dialogs = 0;
    // Makes a script that edits the frame as a user would and then closes the dialog with the
    // given result. Counting the dialogs proves that the editor really came up, since another
    // request would get the same answer uncounted.
    auto answer = [&dialogs] (int result) {
        return [&dialogs, result] (const TModalRequest& r) {
            if (auto* dlg = dynamic_cast<CGuitarFrameDlg*> (r.component))
            {
                ++dialogs;
                EXPECT_EQ (dlg->m_pFrame->root, 7) << "a frame of the current chord";
                dlg->m_pFrame->fretPos[0] = 9;
            }
            return TModalAnswer { result, {} };
        };
    };
    {
        CScopedModalScript script (answer (0)); // cancelled: nothing added
        // One voicing matches, so cell 5 is empty. The script sets fret 9 here too, and cancelling
        // has to discard it.
        doubleClick (5);
    }
    EXPECT_EQ (dialogs, 1);
    EXPECT_EQ (gGuitarLib.GetCount(), count);
    {
        CScopedModalScript script (answer (1));
        doubleClick (5);
    }
    EXPECT_EQ (dialogs, 2);
    ASSERT_EQ (gGuitarLib.GetCount(), count + 1);
    // The new voicing takes the next free place, cell 1, not the cell that was clicked.
    ASSERT_EQ (grid.m_numMatches, 2);
    EXPECT_EQ (grid.m_selIndex, 1) << "the new voicing is the chosen one";
    EXPECT_EQ (gGuitarLib.GetFrame (grid.m_matches[1])->fretPos[0], 9);
    EXPECT_EQ (gCurChordFrame.fretPos[0], 9);

    // kept in the user chord file at once
    CGuitarLib stored;
    ASSERT_TRUE (stored.LoadChordLibrary (false));
    int found = 0;
    // Exactly one record with fret 9 shows that the cancelled edit was not stored and the
    // confirmed one was not stored twice.
    for (int i = 0; i < stored.GetCount(); ++i)
        if (const CGuitarFrame* f = stored.GetFrame (i))
            found += f->root == 7 && f->type == 0 && f->fretPos[0] == 9 ? 1 : 0;
    EXPECT_EQ (found, 1);
}
