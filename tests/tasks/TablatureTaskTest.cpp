// "Notes to Tablature" on a one-track score: the question for a missing tablature track, the
// settings dialog, the string and fret of each head, what comes along with the spanner option,
// and the undo step.
#include "NoteTaskFixture.h"
#include "items/COttava.h"
#include "libraries/TabTunings.h"
#include "score/CTrack.h"
#include "tasks/CTabDlg.h"
#include "tasks/CTablatureTask.h"
#include "tasks/CTaskFactory.h"
#include "tasks/CTaskRunner.h"
#include <map>
#include "drawing/CArtist.h"
#include "formats/ReadMusicXMLFile.h"
#include "formats/WriteMusicXMLFile.h"
#include "score/CScore.h"

namespace
{
// Runs the conversion through its real questions and dialog. The choices made there are kept in
// gTab globals that outlive a score, so both SetUp and TearDown put values back, and the loops
// over cases call the pair again for a clean start.
struct TablatureTest : NoteTaskTest
{
    void SetUp() override
    {
        // The base class comes first because it makes the score whose track is tuned below.
        // Without the guitar tuning the dialog would open on another instrument and the expected
        // strings would not hold.
        NoteTaskTest::SetUp();
        gTabFingerSpan = 4;
        gTabShowStems = true;
        gTabIncludeSpanners = false;
        // the guitar's strings
        score->GetTrack (0)->SetDefaultTunings();
    }
    void TearDown() override
    {
        gTabIncludeSpanners = false;
        // SetUp does not touch the lowest fret, so a test that raises it relies on this line to
        // keep it from the next one.
        gTabLowestFret = 0;
        NoteTaskTest::TearDown();
    }

    // Runs the command answering the questions (Yes unless `no` holds for the question's
    // title) and the dialog (fill, then Done or Cancel). Answers how many questions came.
    int Convert (const std::function<void (CTabDlg&)>& fill, bool done = true,
                 const std::function<bool (const juce::String&)>& no = {})
    {
        int questions = 0;
        // One script serves both kinds of request. Message boxes are counted and recorded as title
        // and message joined by a bar; anything else has to be the settings dialog, and a wrong
        // one is turned down instead of being used through a null pointer.
        CScopedModalScript script ([&] (const TModalRequest& r) {
            if (r.kind == TModalRequest::kMessageBox)
            {
                ++questions;
                questionTexts.push_back (r.title + "|" + r.message);
                // Button 1 is Yes and button 2 is No. Without a predicate the answer is Yes, so a
                // caller names only the questions it wants refused.
                return TModalAnswer { r.Button (no && no (r.title) ? 2 : 1), {} };
            }
            auto* dlg = dynamic_cast<CTabDlg*> (r.component);
            EXPECT_NE (dlg, nullptr);
            if (dlg == nullptr)
                return TModalAnswer { 0, {} };
            ++dialogs;
            if (fill)
                fill (*dlg);
            dlg->buttonClicked (done ? &dlg->m_doneBtn : &dlg->m_cancelBtn);
            // The answer follows the dialog's own result, so a press of Done counts as accepted
            // only if the dialog itself ended with a positive result.
            return TModalAnswer { dlg->m_endResult > 0 ? 1 : 0, {} };
        });
        // The questions and the dialog are answered while this call runs, which is why the script
        // must still be in scope and the count is ready on return.
        gDocManager.DoNotesCommand (9666, 0);
        return questions;
    }
    // Fixed fret position `position` (1 = open strings allowed) and the capo.
    static std::function<void (CTabDlg&)> Fixed (int position, int capo)
    {
        // The values are captured by copy because the returned function is used after Fixed has
        // ended. The fixed choice is clicked first, as the fret field is disabled while the
        // floating position is chosen.
        return [=] (CTabDlg& d) {
            d.buttonClicked (&d.m_fixed);
            d.m_fixedFret.SetValue (position);
            d.m_capo.SetValue (capo);
        };
    }
    std::vector<CNote*> TabNotes (int bar) { return Notes (bar, 1); }
    // The score becomes the MusicXML text read as a file, laid out and active.
    bool Open (const juce::String& xml)
    {
        const juce::File file = juce::File::createTempFile ("musicxml");
        // This pointer serves as a scope guard: its deleter removes the file on every way out,
        // including the early returns. It holds the address of the local file object, so it has to
        // be declared after it.
        const std::unique_ptr<void, void (*) (void*)> cleanup (const_cast<juce::File*> (&file), [] (void* f) { static_cast<juce::File*> (f)->deleteFile(); });
        if (! file.replaceWithText (xml))
            return false;
        // The global is cleared before the assignment below destroys the old score, so it never
        // points at a dead one. It is set again only when reading and layout are done, and stays
        // null if reading fails.
        gActiveScore = nullptr;
        score = std::make_unique<CScore>();
        if (ReadMusicXMLFile (*score, &gScreenArtist, {}, file) != 0)
            return false;
        score->Recalc (ProgramLayoutContext (score.get()));
        gActiveScore = score.get();
        return true;
    }
    // String of a head on a six-line tablature staff (string 0 the top line).
    static int StringOf (const CHead* h) { return (4 - h->sPos) / 2; }

    // Both records add up over several conversions in one test; a test that looks at the second
    // run alone has to clear the texts or compare the difference.
    int dialogs = 0;
    std::vector<juce::String> questionTexts;
};
} // namespace

TEST_F (TablatureTest, TheCommandIsBuilt)
{
    EXPECT_TRUE (CTaskFactory::IsBuilt ("CTablatureTask"));
    EXPECT_TRUE (CDocManager::GetMissingWork (9666).isEmpty());
}

TEST_F (TablatureTest, ANewTrackIsMadeBelowAndTheHeadsGetStringsAndFrets)
{
    NoteIn (0, 0, 0, -2, 64);
    NoteIn (0, 0, 480, -1, 65);
    SelectAllNotes (0);
    const std::string before = Saved (*score);
    // The dialog is examined in its opening state and then accepted unchanged, so the checks below
    // also describe the default settings.
    EXPECT_EQ (Convert ([] (CTabDlg& d) {
                   EXPECT_EQ (d.m_frame.getHeight() - 50, 250) << "a new track offers the instruments";
                   EXPECT_EQ (d.m_instrument.getSelectedItemIndex(), 16);
                   EXPECT_EQ (d.m_instrument.getText(), "Guitar");
                   EXPECT_TRUE (d.m_floating.getToggleState());
                   EXPECT_FALSE (d.m_fixedFret.isEnabled());
                   // The fields for string pitches exist for more strings than six; those beyond
                   // the instrument's count are hidden, so the sixth shows and the seventh does
                   // not.
                   EXPECT_TRUE (d.m_pitches[5].isVisible());
                   EXPECT_FALSE (d.m_pitches[6].isVisible());
                   // Tunings are held at written pitch, an octave above the sound of a guitar: the
                   // top string sounds E4, 64, and is stored as 64 + 12 = 76.
                   EXPECT_EQ (d.m_pitches[0].GetValue(), 76);
               }),
               1);
    ASSERT_EQ (questionTexts.size(), 1u);
    EXPECT_EQ (questionTexts[0], "Problem|There is no tablature track below current track!\nDo you want to create one now?");
    ASSERT_EQ (score->GetNumTracks(), 2);
    const CTrack* tab = score->GetTrack (1);
    EXPECT_EQ (tab->m_trackType, 4);
    EXPECT_EQ (tab->GetName (true), "Tablature");
    EXPECT_EQ (tab->GetAbbr (true), "Tab.");
    EXPECT_EQ (tab->m_tablatureSize, 30);
    EXPECT_EQ (tab->m_numStrings, 6);
    // 2016 is six neighbouring bits set, 32 up to 1024, matching the six strings.
    EXPECT_EQ (tab->m_lineMap, 2016);
    const auto notes = TabNotes (0);
    ASSERT_EQ (notes.size(), 2u);
    for (CNote* n : notes)
    {
        EXPECT_TRUE (n->IsTablature());
        EXPECT_FALSE (n->StemIsUp());
    }
    // floating position: pitches 64 and 65 lie on the fourth string at frets 2 and 3
    EXPECT_EQ (StringOf (notes[0]->GetHead (0)), 3);
    // A fret number is stored as a head type starting at 32, so 34 is fret 2 and 35 is fret 3. The
    // fourth string is open at 62, hence 64 - 62 = 2.
    EXPECT_EQ (notes[0]->GetHead (0)->GetHeadType(), 34);
    EXPECT_EQ (notes[1]->GetHead (0)->GetHeadType(), 35);
    EXPECT_EQ (CTaskRunner::GetUndoText (*score), "Undo Tablature Settings");
    const std::string after = Saved (*score);
    // Undo has to remove the new track together with its notes, as the document before the command
    // had one track.
    CTaskRunner::Undo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));
    CTaskRunner::Redo (*score);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), after));
}

TEST_F (TablatureTest, StringChoiceByPitchCapoAndFretPosition)
{
    const struct
    {
        // With open strings 76, 71, 67, 62, 57 and 52, pitch 64 could be fret 2, 7 or 12, and 2
        // wins. With the capo on 2 that fret shows as 0. Pitch 62 would then need the open string,
        // which the capo covers, so it goes to the string at 57 as fret 5, shown as 5 - 2 = 3.
        int pitch, capo, string, headType;
    } cases[] = {
        { 64, 0, 3, 34 },  // the lowest fret wins
        { 64, 2, 3, 32 },  // the fret counts from the capo
        { 62, 2, 4, 35 },  // the open string lies below the capo
        { 101, 0, 0, 57 }, // fret 25 is the last
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitch * 100 + c.capo);
        // A new score per case also brings back the single track, so every round goes through
        // making the tablature track.
        SetUp();
        NoteIn (0, 0, 0, 0, c.pitch);
        SelectAllNotes (0);
        Convert (Fixed (1, c.capo));
        const auto notes = TabNotes (0);
        ASSERT_EQ (notes.size(), 1u);
        // The lines of the strings lie two staff positions apart from 4 downwards, so the string
        // is (4 - position) / 2: position -2 gives string 3.
        EXPECT_EQ (StringOf (notes[0]->GetHead (0)), c.string);
        EXPECT_EQ (notes[0]->GetHead (0)->GetHeadType(), c.headType);
        EXPECT_EQ (score->GetTrack (1)->m_capo, c.capo);
        TearDown();
    }
}

TEST_F (TablatureTest, AHeadNoStringTakesIsAskedAboutAndNoLeavesTheDocument)
{
    // fret 26 with the capo on 2 would be 24 above it: still past the last fret
    ChordIn (0, 0, 0, { { 6, 101 }, { 5, 100 } });
    // Pitch 103 would need fret 103 - 76 = 27 on the top string. In the chord, 101 and 100 both
    // fit the top string alone, at frets 25 and 24, so one of them is left over and the first
    // measure raises a question too.
    NoteIn (0, 1, 0, 0, 103);
    SelectAllNotes (0);
    SelectAllNotes (1);
    const std::string before = Saved (*score);
    const int undo = score->GetUndoCount();
    // Only the range question is refused. The question about the missing track still gets Yes, so
    // the track has been agreed to by the time the command is called off.
    const auto isRange = [] (const juce::String& title) { return title.startsWith ("There is a note"); };
    EXPECT_EQ (Convert (Fixed (1, 2), true, isRange), 2);
    ASSERT_EQ (questionTexts.size(), 2u);
    EXPECT_EQ (questionTexts[1],
               "There is a note in measure 1\nthat is not in the string range specified!|Do you want to continue?");
    // The refusal comes after the new track was accepted, so the track must be withdrawn again and
    // no step may remain.
    EXPECT_EQ (score->GetNumTracks(), 1);
    EXPECT_EQ (score->GetUndoCount(), undo);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));

    // "Yes" passes over the heads that fit nowhere: they keep their notation head
    questionTexts.clear();
    SelectAllNotes (0);
    SelectAllNotes (1);
    // Three questions: one for the new track, one for the chord in the first measure and one for
    // the high note in the second.
    EXPECT_EQ (Convert (Fixed (1, 2)), 3);
    const auto chord = TabNotes (0);
    ASSERT_EQ (chord.size(), 1u);
    ASSERT_EQ (chord[0]->GetNumParts(), 2);
    int onString = 0;
    for (int p = 0; p < 2; ++p)
        if (chord[0]->GetHead (p)->GetHeadType() >= 32)
        {
            ++onString;
            EXPECT_EQ (StringOf (chord[0]->GetHead (p)), 0);
        }
    EXPECT_EQ (onString, 1) << "the first head visited takes the only string";
    const auto high = TabNotes (1);
    ASSERT_EQ (high.size(), 1u);
    // A head type under 32 is an ordinary notation head, which shows that the note was copied
    // without a string.
    EXPECT_LT (high[0]->GetHead (0)->GetHeadType(), 32);
}

TEST_F (TablatureTest, TheDefaultLowestFretPlacesTheNotesAsFarAsTheLowestNoteReaches)
{
    const struct
    {
        // The dialog counts positions from 1 for open strings, so a lowest fret of 5 shows as 6.
        // Pitch 64 then leaves the string at 62, where it would be fret 2, for the one at 57 as
        // fret 7. Pitch 53 can only be fret 1 on the lowest string, so the start falls back to 1
        // and shows as 2.
        int low, high, lowestFret, dialogFret, string, lowHead, highHead;
    } cases[] = {
        { 64, 65, 0, 1, 3, 34, 35 }, // no default: the fourth string at frets 2 and 3
        { 64, 65, 5, 6, 4, 39, 40 }, // from fret 5: the fifth string at frets 7 and 8
        { 53, 55, 5, 2, 5, 33, 35 }, // the low F is fret 1 on the lowest string: no higher
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.low * 100 + c.lowestFret);
        SetUp();
        // This follows SetUp and precedes the command, because the dialog takes its starting fret
        // from the global when it opens.
        gTabLowestFret = c.lowestFret;
        NoteIn (0, 0, 0, -2, c.low);
        NoteIn (0, 0, 480, -1, c.high);
        SelectAllNotes (0);
        int shown = 0;
        // The field is only read. The dialog stays on the floating position, so the placement
        // comes from the global and not from a typed fret.
        Convert ([&shown] (CTabDlg& d) { shown = d.m_fixedFret.GetValue(); });
        EXPECT_EQ (shown, c.dialogFret) << "the dialog's fixed position starts there";
        const auto notes = TabNotes (0);
        ASSERT_EQ (notes.size(), 2u);
        EXPECT_EQ (StringOf (notes[0]->GetHead (0)), c.string);
        EXPECT_EQ (notes[0]->GetHead (0)->GetHeadType(), c.lowHead);
        EXPECT_EQ (notes[1]->GetHead (0)->GetHeadType(), c.highHead);
        TearDown();
    }
}

TEST_F (TablatureTest, UnderAnOttavaTheFretComesFromTheSoundingPitch)
{
    NoteIn (0, 0, 0, 0, 76);
    SelectAllNotes (0);
    Run (13569, "Edit Ottava", -1, true); // 8vb over the note
    ASSERT_EQ (Items<COttava> (0, OTTAVA_OBJ).size(), 1u);
    // The written 76 sounds as 76 - 12 = 64. Taken as written it would be the open top string,
    // head type 32 on string 0, so the expected string 3 and fret 2 tell the two readings apart.
    ASSERT_EQ (Items<COttava> (0, OTTAVA_OBJ)[0]->m_pitchOffset, -12);
    SelectAllNotes (0);
    Convert (Fixed (1, 0));
    const auto notes = TabNotes (0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0]->GetHead (0)->pitch, 64) << "the copy holds the sounding pitch";
    EXPECT_EQ (notes[0]->GetHead (0)->GetHeadType(), 34);
    EXPECT_EQ (StringOf (notes[0]->GetHead (0)), 3);
}

TEST_F (TablatureTest, ATrackMatchingNoRowOpensOnTheDulcimer)
{
    score->GetTrack (0)->SetTuning (0, 77);
    // The premise is checked first: raising the top string from 76 to 77 must leave no row in the
    // table that fits, or the test would not reach the fallback.
    ASSERT_EQ (FindTabTuning (*score->GetTrack (0)), -1);
    NoteIn (0, 0, 0, 0, 69);
    SelectAllNotes (0);
    Convert ([] (CTabDlg& d) {
        EXPECT_EQ (d.m_instrument.getSelectedItemIndex(), 15);
        EXPECT_TRUE (d.m_pitches[2].isVisible());
        EXPECT_FALSE (d.m_pitches[3].isVisible());
        // The box grows with the strings shown: three rows of 24 plus 40 make 112.
        EXPECT_EQ (d.m_tuningBox.getHeight(), 3 * 24 + 40);
    });
    ASSERT_EQ (score->GetNumTracks(), 2);
    // The new track follows the instrument accepted in the dialog, so it has three strings
    // although the track above keeps its guitar tuning.
    EXPECT_EQ (score->GetTrack (1)->m_numStrings, 3);
    EXPECT_EQ (score->GetTrack (1)->GetTuning (2), 74);
}

TEST_F (TablatureTest, WithoutSpannersATiedContinuationIsDeletedAndNoTieCopied)
{
    NoteIn (0, 0, 0, -2, 64);
    NoteIn (0, 0, 960, -2, 64);
    // the first note moves when the second goes in: both are looked up again
    TieIn (0, 0, Notes (0)[0], 0, Notes (0)[1]);
    SelectAllNotes (0);
    Convert (Fixed (1, 0));
    EXPECT_TRUE (Items (0, TIE_OBJ, 1).empty());
    int deleted = 0, live = 0;
    // Walks the raw records up to the end marker, status 255, so that deleted ones are seen as
    // well. The copied continuation of the tie remains in the measure as a deleted record, and a
    // list of live notes alone could not show that.
    for (CBarItem* it = Bar (0, 1)->GetFirstItem(); it->GetStatus() != 255; it = it->NextItem())
        if (it->GetStatus() == NOTE_OBJ)
            ++(it->IsDeleted() ? deleted : live);
    EXPECT_EQ (live, 1);
    EXPECT_EQ (deleted, 1);
    // With no tie copied, the surviving head must not claim an outgoing one.
    for (CNote* n : TabNotes (0))
        EXPECT_FALSE (n->GetHead (0)->Has (CHead::kTieOut));
}

TEST_F (TablatureTest, WithSpannersTheTieIsCopiedOntoTheStringLine)
{
    NoteIn (0, 0, 0, -2, 64);
    NoteIn (0, 0, 960, -2, 64);
    // the first note moves when the second goes in: both are looked up again
    TieIn (0, 0, Notes (0)[0], 0, Notes (0)[1]);
    SelectAllNotes (0);
    Convert ([] (CTabDlg& d) {
        Fixed (1, 0) (d);
        // The box is ticked without a notification, so no click handler runs; the choice is picked
        // up when Done is pressed, as the global shows afterwards.
        d.m_spanners.setToggleState (true, juce::dontSendNotification);
    });
    EXPECT_TRUE (gTabIncludeSpanners);
    const auto ties = Items<CTie> (0, TIE_OBJ, 1);
    ASSERT_EQ (ties.size(), 1u);
    // Position -2 is string (4 + 2) / 2 = 3, the same line as the two fret numbers it joins.
    EXPECT_EQ (ties[0]->GetStartSPos(), -2) << "the fourth string's line";
    EXPECT_EQ (ties[0]->GetEndSPos(), -2);
    EXPECT_EQ (ties[0]->m_startHOffset, 0);
    EXPECT_EQ (ties[0]->m_endHOffset, -25);
    // With the tie present the continuation is kept as a note of its own, where the conversion
    // without spanners deletes it.
    EXPECT_EQ (TabNotes (0).size(), 2u);
}

TEST_F (TablatureTest, AnExistingTracksStringsComeBackOnUndoAndOnNo)
{
    NoteIn (0, 0, 0, 0, 64);
    SelectAllNotes (0);
    // The first conversion makes the track, so the ones below meet an existing track and edit its
    // strings.
    Convert (Fixed (1, 0));
    ASSERT_EQ (score->GetNumTracks(), 2);
    // Even on the top string it would be fret 110 - 76 = 34, past the limit of 25, which forces
    // the range question.
    NoteIn (0, 1, 0, 0, 110); // fits no string
    SelectAllNotes (1);
    const std::string before = Saved (*score);
    const int undo = score->GetUndoCount();
    Convert ([] (CTabDlg& d) {
        // The dialog is lower than the 250 seen for a new track, since an existing track is not
        // offered the instruments.
        EXPECT_EQ (d.m_frame.getHeight() - 50, 210);
        d.m_capo.SetValue (3);
        d.m_pitches[0].SetValue (75);
    }, true, [] (const juce::String&) { return true; });
    // The dialog's new capo and pitch were accepted before the range question came, so No has to
    // restore the track's strings as well as leave out the notes.
    EXPECT_EQ (score->GetUndoCount(), undo);
    EXPECT_EQ (score->GetTrack (1)->m_capo, 0);
    EXPECT_EQ (score->GetTrack (1)->GetTuning (0), 76);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before));

    NoteIn (0, 2, 0, 0, 67);
    SelectAllNotes (2);
    const std::string before2 = Saved (*score);
    Convert ([] (CTabDlg& d) { d.m_capo.SetValue (3); });
    EXPECT_EQ (score->GetTrack (1)->m_capo, 3);
    // The capo belongs to the same step as the notes, so one undo takes back both.
    CTaskRunner::Undo (*score);
    EXPECT_EQ (score->GetTrack (1)->m_capo, 0);
    EXPECT_TRUE (TaskCheck::SameDocument (Saved (*score), before2));
}

TEST_F (TablatureTest, ASpannerIsCopiedAtItsOwnLengthAndALongerOneIsRefused)
{
    NoteIn (0, 0, 0, -2, 64);
    NoteIn (0, 0, 960, -2, 64);
    CTie* tie = TieIn (0, 0, Notes (0)[0], 0, Notes (0)[1]);
    std::vector<CTablatureTask::TCopy> copies;
    // The second argument is the length proper to the spanner's class; a good record is copied
    // byte for byte and added to the list.
    ASSERT_TRUE (CTablatureTask::CopySpanner (tie, CTie::kLength, copies, Bar (0)));
    ASSERT_EQ (copies.size(), 1u);
    EXPECT_EQ (copies[0].bytes.size(), (size_t) CTie::kLength);
    EXPECT_EQ (std::memcmp (copies[0].bytes.data(), tie->Bytes(), CTie::kLength), 0);

    // a damaged record claiming more bytes than its class has
    alignas (8) uint8_t damaged[CTie::kLength + 40] {};
    std::memcpy (damaged, tie->Bytes(), CTie::kLength);
    reinterpret_cast<CTie*> (damaged)->SetLength (CTie::kLength + 40);
    EXPECT_FALSE (CTablatureTask::CopySpanner (reinterpret_cast<CTie*> (damaged), CTie::kLength, copies, Bar (0)));
    // A refused spanner adds nothing, so the one copy from before is still alone in the list.
    EXPECT_EQ (copies.size(), 1u);
}

TEST (TabStrings, SixteenLineBitsGiveEightStrings)
{
    CTrack t;
    // Sixteen lines are two for each string, and the result array has room for eight. The
    // positions fall from 14 to 0 over seven steps, two staff positions each.
    t.m_lineMap = 0xFFFF;
    int8_t pos[8];
    EXPECT_EQ (t.GetStringSPositions (pos), 8);
    EXPECT_EQ (pos[0], 14);
    EXPECT_EQ (pos[7], 0);
}

// Notes converted to tablature and exported as MusicXML: every tablature note is written in the
// octave of the staff's tuning (its string's open pitch plus its fret), and the file reads back
// with the same strings, frets and tuning.
TEST_F (TablatureTest, ExportedTablatureNotesLieAtTheirStringsTuningPlusTheFret)
{
    NoteIn (0, 0, 0, -2, 64);   // E4 written: the D string, fret 2
    NoteIn (0, 0, 480, -7, 55); // G3: the low E string, fret 3
    NoteIn (0, 0, 960, 4, 72);  // C5: the B string, fret 1
    SelectAllNotes (0);
    Convert ({});
    ASSERT_EQ (score->GetNumTracks(), 2);
    ASSERT_EQ (TabNotes (0).size(), 3u);
    const juce::File dir = juce::File::createTempFile ("tabexport");
    ASSERT_TRUE (dir.createDirectory());
    // The guard deletes the directory with the exported file in it, also when an assertion ends
    // the test early.
    const std::unique_ptr<void, void (*) (void*)> cleanup (const_cast<juce::File*> (&dir), [] (void* d) {
        static_cast<juce::File*> (d)->deleteRecursively();
    });
    const juce::File file = dir.getChildFile ("tab.musicxml");
    ASSERT_TRUE (WriteMusicXMLFile (score.get(), &gScreenArtist, file));
    const auto doc = juce::parseXML (file);
    ASSERT_NE (doc, nullptr);
    // The first part is the notation, so the next element with the same name is the tablature.
    auto* part = doc->getChildByName ("part")->getNextElementWithTagName ("part");
    ASSERT_NE (part, nullptr);
    auto* measure = part->getChildByName ("measure");
    auto* details = measure->getChildByName ("attributes")->getChildByName ("staff-details");
    ASSERT_NE (details, nullptr);
    // Turns a step, an alteration and an octave into a MIDI number. For E2 the letter gives 4, the
    // missing alteration counts as 0 and the octave adds 12 * 3, which makes 40.
    const auto midi = [] (const juce::XmlElement& e, const char* step, const char* alter, const char* octave) {
        const int letter = juce::String ("CDEFGAB").indexOf (e.getChildElementAllSubText (step, {}));
        static const int kClass[7] = { 0, 2, 4, 5, 7, 9, 11 };
        return kClass[letter] + e.getChildElementAllSubText (alter, "0").getIntValue() + 12 * (e.getChildElementAllSubText (octave, {}).getIntValue() + 1);
    };
    std::map<int, int> open; // string number (1 the highest) -> MIDI pitch
    for (auto* t : details->getChildWithTagNameIterator ("staff-tuning"))
        open[7 - t->getIntAttribute ("line")] = midi (*t, "tuning-step", "tuning-alter", "tuning-octave");
    ASSERT_EQ (open.size(), 6u);
    EXPECT_EQ (open[6], 40) << "the low string: E2";
    juce::StringArray written, expected;
    // Elements without a pitch, such as rests, are passed over, since they have neither string nor
    // fret.
    for (auto* note : measure->getChildWithTagNameIterator ("note"))
        if (auto* pitch = note->getChildByName ("pitch"))
        {
            auto* technical = note->getChildByName ("notations")->getChildByName ("technical");
            const int string = technical->getChildElementAllSubText ("string", {}).getIntValue();
            const int fret = technical->getChildElementAllSubText ("fret", {}).getIntValue();
            written.add (juce::String (string) + "/" + juce::String (fret) + ":" + juce::String (midi (*pitch, "step", "alter", "octave")));
            // The expected pitch is worked out from the tuning found in the same file, so notes
            // and tuning must agree with each other. The fixed text below then pins both down:
            // string 4 is open at 50, and 50 + 2 = 52.
            expected.add (juce::String (string) + "/" + juce::String (fret) + ":" + juce::String (open[string] + fret));
        }
    ASSERT_EQ (written.size(), 3);
    EXPECT_EQ (written.joinIntoString (" "), expected.joinIntoString (" ")) << "string/fret:pitch, the pitch against the tuning";
    EXPECT_EQ (written.joinIntoString (" "), "4/2:52 6/3:43 2/1:60");

    CScore back;
    ASSERT_EQ (ReadMusicXMLFile (back, &gScreenArtist, {}, file), 0);
    ASSERT_EQ (back.GetNumTracks(), 2);
    const CTrack* tab = back.GetTrack (1);
    ASSERT_EQ (tab->m_trackType, CTrack::kTablature);
    // The strings are compared by their pitch, so the tuning that was read may be stored
    // differently as long as it means the same.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tab->GetStringPitch (i), score->GetTrack (1)->GetStringPitch (i)) << i;
    juce::StringArray read;
    // GetNextItem starts at the first note when given null, moves the pointer on and returns false
    // at the end, so the loop needs no step of its own. Strings are counted from 0 here and from 1
    // in the text, hence the added one.
    for (CScoreItem* it = nullptr; back.GetTrkBar (1, 0)->GetNextItem (it, NOTE_OBJ);)
        read.add (juce::String (StringOf (static_cast<CNote*> (it)->GetHead (0)) + 1) + "/"
                  + juce::String (static_cast<CNote*> (it)->GetHead (0)->GetHeadType() - 32));
    EXPECT_EQ (read.joinIntoString (" "), "4/2 6/3 2/1");
}

#include "drawing/CRecordingArtist.h"
#include "support/DrawingFixture.h"
#include "score/CPage.h"
#include "score/CLine.h"
#include "score/CStaff.h"

// Eighths and quarters converted to tablature, as the page draws them: each fret number stands
// on a white knock-out of its string at a size taken from the string spacing, and the stems
// hang below the strings to one line, where the beams of the eighths lie.
TEST_F (TablatureTest, FretNumbersKnockOutTheirStringsAndBeamsLieUnderTheStems)
{
    // Eight eighths 240 clocks apart fill the measure of 1920. The two quarters in the next
    // measure make ten notes with stems, of which just the eighths carry beams.
    for (int k = 0; k < 8; ++k)
        NoteIn (0, 0, 240 * k, -7 + k, 55 + 2 * k, 4);
    NoteIn (0, 1, 0, -2, 64, 3);
    NoteIn (0, 1, 480, -2, 64, 3);
    SelectAllNotes (0);
    SelectAllNotes (1);
    Convert ({});
    ASSERT_EQ (score->GetNumTracks(), 2);
    CScore& s = *score;
    const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
    // This artist keeps a list of drawing calls with their arguments, so the test can examine the
    // order and position of what the page draws.
    CRecordingArtist artist (w, h);
    s.GetPage (0)->Draw (PageDrawContext (artist, s, { 0, 0, w, h }));
    const CStaff* tab = s.GetLine (0)->GetStaff (1);
    const float top = (float) tab->GetTopLineY (s.GetPage (0), 0), bottom = (float) tab->GetBottomLineY (s.GetPage (0), 0);
    // Six lines have five gaps between them.
    const float spacing = (bottom - top) / 5.0f;
    ASSERT_GT (spacing, 2.0f);

    const auto& calls = artist.Calls();
    int frets = 0;
    // Beams are recognised as filled paths and stems as filled rectangles less than 2 wide that
    // reach below the bottom string. The limits on height around the tablature staff keep out the
    // same shapes drawn for the notation above.
    std::vector<float> beamYs, stemEnds;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto& c = calls[i];
        // Only text made of digits and placed within one string spacing of the staff is taken as a
        // fret number, which leaves out numbers drawn elsewhere on the page.
        if (c.name == "TextCenter" && c.text.containsOnly ("0123456789") && c.args[1] > top - spacing && c.args[1] < bottom + spacing)
        {
            ++frets;
            // the size set for it, and the knock-out drawn just before it over the string
            float size = 0;
            // Goes back from the number to the nearest font set before it, as that is the one in
            // force. The index is tested before it is lowered, so the loop ends cleanly at the
            // first call.
            for (size_t k = i; k-- > 0 && size == 0;)
                if (calls[k].name == "SetFont")
                    size = (float) calls[k].args[2];
            EXPECT_GE (size, 0.75f * spacing) << c.text << ": font " << size << ", strings " << spacing << " apart";
            // The erasing must be the call directly before the number: later it would wipe out the
            // digits, and missing it would leave the string running through them.
            ASSERT_EQ (calls[i - 1].name, "EraseRect") << c.text << " at " << c.args[0];
            const auto& erase = calls[i - 1];
            // The text is placed below its string by 0.45 of the font size, so for a size of 10
            // the string lies 4.5 above the text's position. The erased rectangle has to span that
            // height, and its width has to cover the middle of the number.
            const float string = (float) c.args[1] - 0.45f * size;
            EXPECT_LE (erase.args[1], string) << c.text;
            EXPECT_GE (erase.args[1] + erase.args[3], string) << c.text;
            EXPECT_LE (erase.args[0], c.args[0]) << c.text;
            EXPECT_GE (erase.args[0] + erase.args[2], c.args[0]) << c.text;
        }
        else if (c.name == "FillPath" && c.args[1] > top - 4 * spacing && c.args[1] < bottom + 6 * spacing && c.args[0] > 100)
            beamYs.push_back ((float) c.args[1]);
        else if (c.name == "FillRectF" && c.args.size() >= 4 && c.args[2] < 2.0 && c.args[1] + c.args[3] > bottom && c.args[1] < bottom + 6 * spacing)
            stemEnds.push_back ((float) (c.args[1] + c.args[3]));
    }
    EXPECT_EQ (frets, 10);
    ASSERT_EQ (beamYs.size(), 2u) << "two beams of four eighths";
    ASSERT_EQ (stemEnds.size(), 10u) << "a stem for each note";
    for (const float y : beamYs)
        EXPECT_GT (y, bottom + spacing) << "a beam above the stems' ends, the strings at " << top << ".." << bottom;
    // Every stem is measured against the first, so notes on different strings must have stems of
    // different lengths to end together.
    for (const float y : stemEnds)
        EXPECT_NEAR (y, stemEnds.front(), spacing / 2) << "the stems end on one line";
    EXPECT_NEAR (beamYs.front(), stemEnds.front(), spacing);
}

// A guitar part read from MusicXML on a notation and a tablature staff, written an octave above
// its sound: each tablature note read is its string's open pitch plus its fret, as a fret edit
// makes it, and Notes to Tablature on the notation above gives every note the string and fret
// the file gave it.
TEST_F (TablatureTest, ImportedTablatureAgreesWithItsStringsAndWithNotesToTablature)
{
    // The list runs from the bottom line upwards, the order in which MusicXML numbers staff lines.
    // A name is split into its letter and its octave; none needs an alteration.
    static const char* const kTunings[6] = { "E2", "A2", "D3", "G3", "B3", "E4" };
    juce::String tunings;
    for (int line = 1; line <= 6; ++line)
        tunings << "<staff-tuning line=\"" << line << "\"><tuning-step>" << juce::String (kTunings[line - 1]).substring (0, 1)
                << "</tuning-step><tuning-octave>" << juce::String (kTunings[line - 1]).substring (1) << "</tuning-octave></staff-tuning>";
    // written pitch, string (1 the highest), fret
    const struct
    {
        // The transposition lowers these by an octave. A4 is written as 69 and sounds as 57, which
        // is the G string at 55 plus fret 2.
        const char* step;
        int octave, string, fret;
    } notes[] = { { "E", 3, 6, 0 }, { "B", 3, 5, 2 }, { "A", 4, 3, 2 }, { "G", 5, 1, 3 } };
    juce::String staff1, staff2;
    for (const auto& n : notes)
    {
        // Both staves get the same pitches, and the backup of four quarters between them returns
        // to the start of the measure, so the notes line up.
        const juce::String pitch = juce::String ("<pitch><step>") + n.step + "</step><octave>" + juce::String (n.octave) + "</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>";
        staff1 << "<note>" << pitch << "<staff>1</staff></note>";
        staff2 << "<note>" << pitch << "<staff>2</staff><notations><technical><string>" << n.string
               << "</string><fret>" << n.fret << "</fret></technical></notations></note>";
    }
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"4.0\"><part-list><score-part id=\"P1\"><part-name>Guitar</part-name></score-part></part-list>"
                             "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                             "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>TAB</sign><line>5</line></clef>"
                             "<staff-details number=\"2\"><staff-lines>6</staff-lines>"
                             + tunings + "</staff-details><transpose><diatonic>0</diatonic><chromatic>0</chromatic><octave-change>-1</octave-change></transpose></attributes>"
                             + staff1 + "<backup><duration>4</duration></backup>" + staff2 + "</measure></part></score-partwise>";
    ASSERT_TRUE (Open (xml));
    ASSERT_EQ (score->GetNumTracks(), 2);
    ASSERT_EQ (score->GetTrack (1)->m_trackType, CTrack::kTablature);
    // Describes each tablature note as string and fret, adding a remark if its pitch is not the
    // string's open pitch plus the fret. One comparison of text thus checks the place and the
    // pitch.
    const auto read = [&] {
        const CTrack* tab = score->GetTrack (1);
        juce::StringArray out;
        for (CNote* n : TabNotes (0))
        {
            const CHead* h = n->GetHead (0);
            const int string = tab->GetStringForSPos (h->sPos);
            out.add (juce::String (string + 1) + "/" + juce::String (h->GetHeadType() - 32) + (h->pitch == tab->GetStringPitch (string) + h->GetHeadType() - 32 ? "" : " off its string"));
        }
        return out.joinIntoString (" ");
    };
    EXPECT_EQ (read(), "6/0 5/2 3/2 1/3");
    SelectAllNotes (0);
    ASSERT_EQ (Notes (0).size(), 4u);
    // The tablature track from the file is already there, so no question about a new one comes
    // either.
    EXPECT_EQ (Convert ({}), 0) << "no note out of the strings' range";
    EXPECT_EQ (dialogs, 1);
    // The same text as before the conversion is wanted, so the strings worked out from the
    // notation must match those the file gave.
    EXPECT_EQ (read(), "6/0 5/2 3/2 1/3");
}

// A guitar part in the treble clef with the 8 below holds its notes at the pitch they sound: the
// guitarist reads them an octave higher, where the tunings are, and plays those frets. Both
// tracks go on sounding what the file wrote.
TEST_F (TablatureTest, AGuitarInTheOctaveClefGetsTheFretsAGuitaristPlays)
{
    // sounding pitch, string (1 the highest), fret
    const struct
    {
        const char* step;
        // The key is the sounding MIDI pitch: E2 is 40, the open sixth string.
        int octave, string, fret, key;
    } notes[] = { { "E", 2, 6, 0, 40 }, { "B", 2, 5, 2, 47 }, { "A", 3, 3, 2, 57 }, { "G", 4, 1, 3, 67 } };
    juce::String staff;
    for (const auto& n : notes)
        staff << "<note><pitch><step>" << n.step << "</step><octave>" << n.octave << "</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type></note>";
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"4.0\"><part-list><score-part id=\"P1\"><part-name>Guitar</part-name></score-part></part-list>"
                             "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
                             "<clef><sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change></clef></attributes>"
                             + staff + "</measure></part></score-partwise>";
    ASSERT_TRUE (Open (xml));
    ASSERT_EQ (score->GetNumTracks(), 1);
    // The file names no tuning, so the track is given the guitar's before the conversion looks for
    // strings.
    score->GetTrack (0)->SetDefaultTunings();
    SelectAllNotes (0);
    ASSERT_EQ (Notes (0).size(), 4u);
    EXPECT_EQ (Convert ({}), 1) << "only the question for the new track: every note lies on the strings";
    ASSERT_EQ (score->GetNumTracks(), 2);
    const CTrack* notation = score->GetTrack (0);
    const CTrack* tab = score->GetTrack (1);
    const auto tabNotes = TabNotes (0);
    const auto written = Notes (0);
    ASSERT_EQ (tabNotes.size(), 4u);
    ASSERT_EQ (written.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (notes[i].key);
        const CHead* h = tabNotes[i]->GetHead (0);
        EXPECT_EQ (tab->GetStringForSPos (h->sPos) + 1, notes[i].string);
        EXPECT_EQ (h->GetHeadType() - 32, notes[i].fret);
        // The two tracks may store different pitches for one sound. Adding the pitch offset of the
        // track's voice makes them comparable, so the first note has to come to 40 on both.
        EXPECT_EQ (h->pitch + tab->GetVoicePitch (0), notes[i].key) << "the tablature sounds the file's pitch";
        EXPECT_EQ (written[i]->GetHead (0)->pitch + notation->GetVoicePitch (0), notes[i].key) << "so does the notation";
    }
}
