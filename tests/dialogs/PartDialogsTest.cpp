// The part voicing and part name dialogs on a part definition, and part definitions read
// from damaged documents.
#include <gtest/gtest.h>
#include <cstring>
#include "DialogSnapshot.h"
#include "app/Helpers.h"
#include "dialogs/CEditPartNameDlg.h"
#include "dialogs/CPartVoicingDlg.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/TPartInfo.h"

namespace
{
TPartInfo ThreeTrackPart()
{
    TPartInfo p;
    StringCopyStr (p.m_name, "Strings", 64);
    p.m_numTracks = 3;
    for (int i = 0; i < 3; ++i)
        StringCopyStr (p.m_trackNames[i], juce::String ("Desk ") + juce::String (i + 1), 64);
    // This name lies past the three tracks in use, so a test can see whether Done blanks the
    // unused names.
    StringCopyStr (p.m_trackNames[5], "left over", 64);
    return p;
}

template <class D>
int RunWith (const std::function<bool()>& run, const std::function<void (D&)>& work, juce::String* title = nullptr)
{
    // Packs two results into one number: the size is how many times a D dialog was shown, the sign
    // is what run() returned. So 1 means shown once and accepted, -1 shown once and refused, and 0
    // that no D dialog appeared.
    int runs = 0;
    CScopedModalScript script ([&] (const TModalRequest& r) {
        auto* d = dynamic_cast<D*> (r.component);
        // A modal request from another kind of dialog gets the default answer and is not counted.
        if (d == nullptr)
            return TModalAnswer {};
        ++runs;
        if (title != nullptr)
            *title = r.title;
        work (*d);
        // The script answers with the result that work left in the dialog by pressing a button; a
        // negative m_endResult is answered as 0.
        return TModalAnswer { juce::jmax (0, d->m_endResult), {} };
    });
    return run() ? runs : -runs;
}
} // namespace

TEST (PartVoicingDlg, OnlyVoiceNoteBoxesAndCancel)
{
    TPartInfo part = ThreeTrackPart();
    // A split into 3 voices makes the dialog open with the only-voice button on and 3 in the
    // number box.
    part.m_tracks[1].splitVoices = 3;
    juce::String title;
    bool onlyVoice = false;
    int shownVoice = 0, typed = 0;
    EXPECT_EQ (RunWith<CPartVoicingDlg> ([&] { return RunPartVoicingDlg (&part, 1); },
                                         [&] (CPartVoicingDlg& d) {
                                             onlyVoice = d.m_onlyVoiceBtn.getToggleState();
                                             shownVoice = d.m_voiceNum.GetValue();
                                             // dontSendNotification keeps the label silent, so the
                                             // listener method is called by hand, as it is for the
                                             // toggle buttons below. The typed 12 ends up as 8 in
                                             // m_partTrack.
                                             d.m_voiceNum.setText ("12", juce::dontSendNotification);
                                             d.labelTextChanged (&d.m_voiceNum);
                                             typed = d.m_partTrack.splitVoices;
                                             d.m_noteBoxes[3].setToggleState (true, juce::dontSendNotification);
                                             d.buttonClicked (&d.m_noteBoxes[3]);
                                             WriteDialogSnapshot (d, "part-voicing");
                                             d.buttonClicked (&d.m_doneBtn);
                                         },
                                         &title),
               1);
    EXPECT_EQ (title, "Set Divisi Settings for Strings");
    EXPECT_TRUE (onlyVoice);
    EXPECT_EQ (shownVoice, 3);
    EXPECT_EQ (typed, 8);
    EXPECT_EQ (part.m_tracks[1].splitVoices, 8);
    // Ticking note box 3 sets diviSelection[3] and leaves the divisi type at 3.
    EXPECT_EQ (part.m_tracks[1].divisiType, 3);
    EXPECT_EQ (part.m_tracks[1].diviSelection[3], 1);

    // many clicks, then Cancel: the record's bytes stay
    const TPartTrack before = part.m_tracks[1];
    EXPECT_EQ (RunWith<CPartVoicingDlg> ([&] { return RunPartVoicingDlg (&part, 1); },
                                         [] (CPartVoicingDlg& d) {
                                             d.buttonClicked (&d.m_allVoicesBtn);
                                             d.buttonClicked (&d.m_divisiBtns[1]);
                                             d.m_unisonBoxes[2].setToggleState (true, juce::dontSendNotification);
                                             d.buttonClicked (&d.m_unisonBoxes[2]);
                                             EXPECT_EQ (d.m_partTrack.divisiType, 1);
                                             // Box 3 was stored by the first run. Switching to
                                             // divisi type 1 and ticking a unison box must not
                                             // wipe the note selection, since the two sets of
                                             // boxes are kept apart.
                                             EXPECT_EQ (d.m_partTrack.diviSelection[3], 1) << "the note boxes keep theirs";
                                             d.buttonClicked (&d.m_cancelBtn);
                                         }),
               -1);
    // Comparing the whole record also catches a change in a field that no other line here looks
    // at.
    EXPECT_EQ (std::memcmp (&before, &part.m_tracks[1], sizeof before), 0);
}

TEST (PartVoicingDlg, AOneTrackPartHasNoStaffName)
{
    TPartInfo part = ThreeTrackPart();
    part.m_numTracks = 1;
    int height = 0;
    RunWith<CPartVoicingDlg> ([&] { return RunPartVoicingDlg (&part, 0); },
                              [&] (CPartVoicingDlg& d) {
                                  // The height is read inside the callback, while the dialog is
                                  // known to exist.
                                  height = d.getHeight();
                                  // A label without a parent was not added to the dialog, which is
                                  // how a row left out of the layout shows up.
                                  EXPECT_EQ (d.m_staffLabel.getParentComponent(), nullptr);
                              });
    EXPECT_EQ (height, 330 + 6);
    EXPECT_FALSE (RunPartVoicingDlg (&part, 5)) << "no such track";
}

TEST (EditPartNameDlg, BoxesPerTrackAndNamesCutAtACodePoint)
{
    TPartInfo part = ThreeTrackPart();
    part.m_numTracks = 12; // damaged: only eight names exist
    int shown = 0;
    RunWith<CEditPartNameDlg> ([&] { return RunEditPartNameDlg (&part); },
                               [&] (CEditPartNameDlg& d) {
                                   // The dialog owns a fixed set of boxes and adds those it needs,
                                   // so having a parent marks a box as shown. With m_numTracks at
                                   // 12 the count must stop at 8, the number of names in the
                                   // record.
                                   for (auto& box : d.m_trackNameBoxes)
                                       shown += box.getParentComponent() != nullptr ? 1 : 0;
                                   d.buttonClicked (&d.m_cancelBtn);
                               });
    EXPECT_EQ (shown, 8);

    part.m_numTracks = 3;
    // 35 two-byte characters: 70 bytes, cut to 62 so that no character is split
    const juce::String longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 35);
    // The counter adds up across runs, so it starts again from 0.
    shown = 0;
    EXPECT_EQ (RunWith<CEditPartNameDlg> ([&] { return RunEditPartNameDlg (&part); },
                                          [&] (CEditPartNameDlg& d) {
                                              for (auto& box : d.m_trackNameBoxes)
                                                  shown += box.getParentComponent() != nullptr ? 1 : 0;
                                              EXPECT_EQ (d.m_trackNameBoxes[2].getText(), "Desk 3");
                                              d.m_partNameBox.setText (longName, juce::dontSendNotification);
                                              WriteDialogSnapshot (d, "edit-part-name");
                                              d.buttonClicked (&d.m_doneBtn);
                                          }),
               1);
    EXPECT_EQ (shown, 3);
    // The name buffer holds 64 bytes, which leaves 63 for text beside the terminator. With two
    // bytes per character, 63 would cut the 32nd character in half, so 31 characters or 62 bytes
    // remain. The bounded strnlen cannot run past the buffer if the terminator is absent.
    const size_t bytes = strnlen (part.m_name, 64);
    EXPECT_EQ (bytes, 62u);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (part.m_name, (int) bytes));
    EXPECT_EQ (std::string (part.m_trackNames[1]), "Desk 2");
    // Done empties the names from the track count up to 8, which includes "left over" at index 5.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ (part.m_trackNames[i][0], 0) << i;
}

TEST (PartInfoRead, TwelveTracksReadAsEight)
{
    juce::XmlElement e ("part");
    e.setAttribute ("name", "Big");
    auto* tracks = e.createNewChildElement ("tracks");
    for (int i = 0; i < 12; ++i)
        tracks->createNewChildElement ("track")->setAttribute ("trackId", i);
    TPartInfo p = TPartInfo::MakeNew (gPrefs.m_engraver);
    TPartInfo::ReadXml (p, e);
    EXPECT_EQ (p.m_numTracks, 8);
    // The id equals the position in the document, so 7 in the last slot shows that the first eight
    // tracks were kept in order. Keeping the last eight would give 11.
    EXPECT_EQ (p.m_tracks[7].trackId, 7);
}
