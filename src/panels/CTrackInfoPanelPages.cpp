// The track inspector's Settings, Show, Tuning and Drum Map pages: their construction and the
// handlers of their controls.
#include "panels/CTrackInfoPanel.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "tasks/CChangeDrumVoiceTask.h"
#include <cmath>
#include <functional>
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CColorListenerList.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "dialogs/CChooseClef.h"
#include "drawing/SymbolTables.h"
#include "items/CAutoBeam.h"
#include <cstddef>
#include "items/CHead.h"
#include "items/CPitchUtil.h"
#include "items/CRawNote.h"
#include "panels/CTrackInfoTask.h"
#include "libraries/TabTunings.h"
#include "platform/CModalSeam.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CTablatureTask.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"

namespace
{
const juce::Colour kTuningTabColour = juce::Colours::grey;

// Flags the main score as modified and due for an autosave, whichever score is on show; without a
// main score it does nothing.
void MarkMainChanged()
{
    if (CScore* main = gMainScore)
    {
        main->m_bModified = true;
        main->m_bAutoSaveDirty = true;
    }
}

// Every fretted head of a tablature track put on a string of the track's present tuning: its
// old string (by its staff position among oldPos) when the pitch still fits there, else the
// first string it fits on. False, with nothing changed, when some head fits on no string.
bool RefretTabNotes (CTrack& t, const int8_t oldPos[8], int oldCount, bool apply)
{
    int8_t pos[8];
    const int n = t.GetStringSPositions (pos);
    // The fret is what remains of the pitch above the open string and the capo: pitch 64 on a
    // string tuned to 50 with the capo on 2 gives fret 12. A negative result means the string is
    // too high for the note; frets 0 to 26 are accepted below.
    const auto fretOn = [&t] (int string, int pitch) { return pitch - t.GetTuning (string) - t.m_capo; };
    for (int b = 0; b < t.GetNumTrkBars(); ++b)
    {
        CTrkBar* tb = t.GetTrkBar (b);
        for (CScoreItem* item = nullptr; tb != nullptr && tb->GetNextItem (item, NOTE_OBJ);)
        {
            auto* note = static_cast<CRawNote*> (item);
            for (int part = 0; part < note->GetNumParts(); ++part)
            {
                CHead* h = note->GetHead (part);
                // Only head types from 32 up carry a fret, as 32 plus the fret number; other heads
                // are passed over and can't make the change fail.
                if (h == nullptr || h->GetHeadType() < 32)
                    continue;
                int string = -1;
                // Tries to keep the note where it was: the head's staff position names its old
                // string, which must still exist (k < n) and still reach the pitch. After a cut
                // from 6 strings to 4, a head on string index 5 fails here and goes to the search
                // below.
                for (int k = 0; k < oldCount && string < 0; ++k)
                    if (oldPos[k] == h->sPos && k < n && fretOn (k, h->pitch) >= 0 && fretOn (k, h->pitch) <= 26)
                        string = k;
                for (int k = 0; k < n && string < 0; ++k)
                    if (fretOn (k, h->pitch) >= 0 && fretOn (k, h->pitch) <= 26)
                        string = k;
                // With apply set, heads met before this one would already be rewritten, so a
                // caller has to make a run with apply false first and go on only if that succeeds.
                if (string < 0)
                    return false;
                if (apply)
                {
                    // Position and head type change together, since the position tells the string
                    // and the type tells the fret. Fret 5 is stored as type 37.
                    h->sPos = pos[string];
                    h->SetHeadTypeBits (32 + fretOn (string, h->pitch));
                }
            }
        }
    }
    return true;
}

// A copy of what a tuning change may overwrite: the string count, the open pitches and the line
// map. The capo is not in it.
struct TTuning
{
    int numStrings;
    uint8_t pitches[8];
    uint16_t lineMap;
};

TTuning TuningOf (const CTrack& t)
{
    TTuning r { t.m_numStrings, {}, t.m_lineMap };
    std::copy (std::begin (t.m_tunings), std::end (t.m_tunings), r.pitches);
    return r;
}

// Puts back what TuningOf copied. It does not touch notes, so it is enough only while no head has
// been refretted.
void RestoreTuning (CTrack& t, const TTuning& was)
{
    std::copy (std::begin (was.pitches), std::end (was.pitches), t.m_tunings);
    t.m_numStrings = (uint8_t) was.numStrings;
    t.SetLineMap (was.lineMap, true);
}

// Applies a tuning change to a track; a tablature track's notes follow it onto their strings.
// False, with the track as it was, when a note would be left without a string.
bool ChangeTuning (CTrack* t, const std::function<void (CTrack&)>& change)
{
    // A null track counts as success, so TuningFieldChanged can pass the result of
    // TablatureCompanion without testing it.
    if (t == nullptr)
        return true;
    const TTuning was = TuningOf (*t);
    int8_t oldPos[8];
    // The old positions have to be read before the change runs, because RefretTabNotes finds each
    // head's old string by them. Other track types have no strings to match and use a count of 0.
    const int oldCount = t->m_trackType == CTrack::kTablature ? t->GetStringSPositions (oldPos) : 0;
    t->m_numStrings = (uint8_t) was.numStrings; // reading the positions recounts the strings
    change (*t);
    if (t->m_trackType != CTrack::kTablature)
        return true;
    // The first pass only tests. A failure in a late bar therefore leaves every head as it was,
    // and restoring the tuning undoes the whole change; the second pass then writes the heads.
    if (! RefretTabNotes (*t, oldPos, oldCount, false))
    {
        RestoreTuning (*t, was);
        return false;
    }
    RefretTabNotes (*t, oldPos, oldCount, true);
    return true;
}
} // namespace

// Stacks three groups, each placed from the bottom edge of the one above, so a change of height in
// one moves those below it. With the sizes here the transposition group starts at 8 + 108 + 6 =
// 122 and the stems group at 122 + 146 + 6 = 274, ending at 430 inside the page height of 438.
void CTrackInfoPanel::BuildSettingsPage()
{
    SetPageBox (m_settingsPage, 2, 284, 438);
    CTPGroupBox& p = m_settingsPage;
    p.AddGroupBox (&m_styleGroup, { 8, 8, 268, 108 }, false, TRANS ("Staff Style"));
    p.AddButton (&m_normalBtn, this, { 16, 30, 120, 16 }, false, TRANS ("Normal staff"));
    p.AddButton (&m_pianoBtn, this, { 16, 48, 120, 16 }, false, TRANS ("Piano system"));
    p.AddButton (&m_organBtn, this, { 16, 66, 120, 16 }, false, TRANS ("Organ system"));
    p.AddButton (&m_percBtn, this, { 184, 30, 100, 16 }, false, TRANS ("Percussive"));
    p.AddButton (&m_tabBtn, this, { 184, 48, 100, 16 }, false, TRANS ("Tablature"));
    m_normalBtn.setToggleState (true, juce::dontSendNotification);
    // A click must not flip a radio by itself: SetStaffStyle sets the state of all five together,
    // so exactly the chosen one is lit.
    for (auto* r : { &m_normalBtn, &m_pianoBtn, &m_organBtn, &m_percBtn, &m_tabBtn })
        r->setClickingTogglesState (false);
    p.AddLabel (&m_pointSizeLabel, { 16, 90, 106, 19 }, false, TRANS ("Point size") + ":", 2);
    p.AddNumeric (&m_pointSizeNum, this, { 126, 90, 36, 19 }, false, false);
    m_pointSizeNum.SetRange (6, 64);

    const int top = m_styleGroup.getBottom() + 6;
    p.AddGroupBox (&m_transGroup, { 8, top, 268, 146 }, false, TRANS ("Transposition"));
    // The centre lines of the group's left and right halves, 8 + 67 = 75 and 8 + 201 = 209. The
    // controls of each half are placed by offsets from its line.
    const int left = 8 + 268 / 4, right = 8 + 3 * 268 / 4;
    p.AddLabel (&m_startClefLabel, { left - 50, top + 18, 100, 19 }, false, TRANS ("Starting"), 0);
    p.AddButton (&m_startClefBtn, this, { left - 25, top + 38, 50, 40 }, false, {});
    p.AddLabel (&m_rangeLabel, { left - 50, top + 80, 100, 19 }, false, TRANS ("Note Range"), 0);
    p.AddLabel (&m_lowLabel, { left - 40, top + 98, 36, 19 }, false, TRANS ("Low"), 0);
    p.AddLabel (&m_highLabel, { left + 4, top + 98, 36, 19 }, false, TRANS ("High"), 0);
    p.AddNumeric (&m_lowNum, this, { left - 40, top + 118, 36, 19 }, false, false);
    p.AddNumeric (&m_highNum, this, { left + 4, top + 118, 36, 19 }, false, false);
    m_lowNum.SetPitchMode (true);
    m_highNum.SetPitchMode (true);
    m_lowNum.SetRangeAndValue (0, 0, 127);
    m_highNum.SetRangeAndValue (127, 0, 127);
    p.AddLabel (&m_transClefLabel, { right - 50, top + 18, 100, 19 }, false, TRANS ("Transposed"), 0);
    p.AddButton (&m_transClefBtn, this, { right - 25, top + 38, 50, 40 }, false, {});
    m_transClefBtn.m_bTransposed = true;
    p.AddLabel (&m_transposeLabel, { right - 50, top + 80, 100, 19 }, false, TRANS ("Transpose"), 0);
    p.AddLabel (&m_partLabel, { right - 46, top + 98, 44, 19 }, false, TRANS ("Part"), 0);
    p.AddLabel (&m_playbackLabel, { right - 2, top + 98, 60, 19 }, false, TRANS ("Playback"), 0);
    p.AddNumeric (&m_partTransNum, this, { right - 40, top + 118, 36, 19 }, false, false);
    p.AddNumeric (&m_playTransNum, this, { right + 4, top + 118, 36, 19 }, false, false);
    m_partTransNum.SetRange (-36, 36);
    m_playTransNum.SetRange (-36, 36);

    const int stems = m_transGroup.getBottom() + 6;
    p.AddGroupBox (&m_stemsGroup, { 8, stems, 268, 156 }, false, TRANS ("Stems"));
    p.AddButton (&m_stemPanel, this, { 16, stems + 14, 254, 136 }, false, {});
}

// Fills m_showBoxes so that it can be indexed by show flag, while m_showChecks follows the order
// of the rows on the page. The ten rows cover flags 0 to 8 and 11, and the two accidental boxes
// add 9 and 10, so all twelve slots are set.
void CTrackInfoPanel::BuildShowPage()
{
    SetPageBox (m_showPage, 3, 284, 372);
    CTPGroupBox& p = m_showPage;
    p.AddChildInRect (&m_staffBox, { 16, 10, 252, 140 });
    p.AddGroupBox (&m_showGroup, { 8, 158, 268, 204 }, false, TRANS ("Show"));
    const int rightX = gPrefs.m_language == 8 ? 146 : gPrefs.m_language == 9 ? 151 : 166;
    struct TShowRow
    {
        int flag;
        const char* caption;
        int y;
        bool right;
    };
    // The flag ties a box to its option, and the row's place in the table does not matter. The
    // fourth row has flag 7, so m_showBoxes[7] points to m_showChecks[3]. A new row needs a flag
    // of its own and a larger array.
    static const TShowRow kRows[10] = {
        { 0, "Bar lines", 176, false },      { 1, "Clefs", 176, true },          { 3, "Key signature", 194, false },
        { 7, "Staff clefs", 194, true },     { 4, "Time signature", 212, false }, { 2, "Leger lines", 212, true },
        { 6, "Flat beams", 230, false },     { 5, "Filled rests", 230, true },   { 11, "Stems outside staff", 248, false },
        { 8, "Key signatures on all staves", 266, false },
    };
    for (int i = 0; i < 10; ++i)
    {
        const auto& row = kRows[i];
        CCheckBox& box = m_showChecks[i];
        p.AddButton (&box, this, { row.right ? rightX : 16, row.y, row.right ? 120 : 240, 16 }, false, TRANS (row.caption));
        m_showBoxes[row.flag] = &box;
    }
    p.AddLabel (&m_ksLabel1, { 16, 288, 250, 16 }, false, TRANS ("Change key signatures on"), 1);
    p.AddLabel (&m_ksLabel2, { 16, 302, 250, 16 }, false, TRANS ("transposing instruments from"), 1);
    for (int i = 0; i < 2; ++i)
    {
        m_acciBoxes[i].m_flag = 9 + i;
        p.AddButton (&m_acciBoxes[i], this, { 16, 322 + 18 * i, 240, 16 }, false, {});
        m_showBoxes[9 + i] = &m_acciBoxes[i];
    }
}

// Sets up the scrolling drum staff above the panel for the selected entry. Both also listen for
// colour changes.
void CTrackInfoPanel::BuildDrumPage()
{
    SetPageBox (m_drumPage, 4, 284, 290);
    CTPGroupBox& p = m_drumPage;
    m_drumStaff.setSize (CDrumStaff::kWidth, CDrumStaff::kHeight);
    // The false keeps ownership with this class: the staff is a member, and a viewport that
    // deleted it would free it twice.
    m_drumStaffView.setViewedComponent (&m_drumStaff, false);
    m_drumStaffView.setScrollBarThickness (12);
    // The component does not own its look, so the look has to be detached before m_scrollLF is
    // destroyed.
    m_drumStaffView.setLookAndFeel (&m_scrollLF);
    m_drumStaffView.setWantsKeyboardFocus (false);
    p.AddChildInRect (&m_drumStaffView, { 10, 10, 260, 112 });
    p.AddGroupBox (&m_noteGroup, { 8, 132, 268, 130 }, false, TRANS ("Note Settings"));
    p.AddButton (&m_drumPanel, this, { 10, 150, 254, 200 }, false, {});
    CColorListenerList::Get().AddColorListener (&m_drumStaff);
    CColorListenerList::Get().AddColorListener (&m_drumPanel);
}

// Lays out the tuning controls with a pitch field for each of the eight possible strings;
// UpdateTypePage later hides the ones the track does not use.
void CTrackInfoPanel::BuildTuningPage()
{
    SetPageBox (m_tuningPage, 4, 284, 410);
    CTPGroupBox& p = m_tuningPage;
    p.AddLabel (&m_instrumentLabel, { 10, 17, 70, 19 }, false, TRANS ("Instrument") + ":", 1);
    p.AddComboBox (&m_tuningCombo, this, { 90, 17, 170, 20 }, false);
    m_tuningCombo.setWantsKeyboardFocus (false);
    // Item ids start at 1 because JUCE keeps id 0 for "nothing selected". UpdateTypePage selects
    // by row + 1, and comboBoxChanged reads the zero-based index, so the items must stay in table
    // order.
    for (int i = 0; i < kNumTabTunings; ++i)
        m_tuningCombo.addItem (gTabTunings[i].name, i + 1);
    p.AddLabel (&m_numStringsLabel, { 10, 47, 110, 19 }, false, TRANS ("Number of strings"), 1);
    p.AddNumeric (&m_numStringsNum, this, { 130, 46, 30, 19 }, false, false);
    m_numStringsNum.SetRangeAndValue (1, 1, 8);
    p.AddButton (&m_tabFontBtn, this, { 190, 46, 70, 21 }, false, TRANS ("Font") + "...");
    p.AddLabel (&m_capoLabel, { 10, 67, 110, 19 }, false, TRANS ("Capo is on fret"), 1);
    p.AddNumeric (&m_capoNum, this, { 130, 66, 30, 19 }, false, false);
    m_capoNum.SetRangeAndValue (0, 0, 20);
    p.AddLabel (&m_lowFretLabel, { 10, 87, 110, 19 }, false, TRANS ("Default lowest fret"), 1);
    p.AddNumeric (&m_lowFretNum, this, { 130, 86, 30, 19 }, false, false);
    m_lowFretNum.SetRangeAndValue (0, 0, 26);
    p.AddLabel (&m_tabSizeLabel, { 10, 117, 110, 19 }, false, TRANS ("Spacing Point Size"), 1);
    p.AddNumeric (&m_tabSizeNum, this, { 130, 116, 30, 19 }, false, false);
    m_tabSizeNum.SetRangeAndValue (24, 6, 64);
    p.AddButton (&m_tabRhythmsBox, this, { 10, 146, 270, 16 }, false, TRANS ("Beam, Stems, Ties, etc."));
    p.AddButton (&m_transparentTabBox, this, { 10, 166, 270, 16 }, false, TRANS ("Transparent tablature numbers"));
    p.AddButton (&m_showTuningBox, this, { 10, 186, 270, 16 }, false, TRANS ("Show tuning above staff"));
    p.AddLabel (&m_stringHeader, { 50, 222, 50, 19 }, false, TRANS ("String"), 1);
    p.AddLabel (&m_pitchHeader, { 200, 222, 50, 19 }, false, TRANS ("Pitch"), 1);
    for (int k = 0; k < 8; ++k)
    {
        p.AddLabel (&m_stringLabels[k], { 60, 242 + 24 * k, 10, 19 }, false, juce::String (k + 1), 1);
        p.AddNumeric (&m_stringPitchNums[k], this, { 200, 242 + 24 * k, 30, 19 }, false, false);
        m_stringPitchNums[k].SetPitchMode (true);
        m_stringPitchNums[k].SetRangeAndValue (0, 0, 127);
    }
    p.AddButton (&m_tabStaff, this, { 85, 251, 104, 192 }, false, {});
    // The tablature picture is for display only: with both flags false, mouse clicks pass through
    // it and its children.
    m_tabStaff.setInterceptsMouseClicks (false, false);
}

// Rebuilds the tabs after the three fixed ones and loads the tuning fields from the current track.
// Without a track only the fixed tabs remain.
void CTrackInfoPanel::UpdateTypePage()
{
    // Remembered now because removing a tab can change the current one; the last line of the
    // method selects it again.
    const int selected = m_tabs->getCurrentTabIndex();
    // The higher index goes first, since removing tab 3 would move tab 4 down into its place.
    if (m_tabs->getNumTabs() > 4)
        m_tabs->removeTab (4);
    if (m_tabs->getNumTabs() > 3)
        m_tabs->removeTab (3);
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    if (t->m_trackType == CTrack::kOneStaff || t->m_trackType == CTrack::kTablature)
    {
        // a track never tuned gets the default tuning when the inspector shows it
        if (t->GetTuning (0) == 0 && isShowing())
            t->SetDefaultTunings();
        const int row = FindTabTuning (*t);
        // No notification may be sent here: comboBoxChanged would take the refresh for a user's
        // choice, push an edit step, retune the track and call this method again.
        if (row >= 0)
            m_tuningCombo.setSelectedId (row + 1, juce::dontSendNotification);
        m_numStringsNum.SetValue (t->m_numStrings);
        m_capoNum.SetValue (t->m_capo);
        m_lowFretNum.SetValue (gTabLowestFret);
        // The final false means that the tabs do not own the page, which is a member and is added
        // and removed many times. Its index is 3, as the tabs from 3 up were removed above; the
        // next line relies on that.
        m_tabs->addTab (TRANS ("Tuning"), kTuningTabColour, &m_tuningPage, false);
        m_tabs->setTabBackgroundColour (3, juce::Colours::steelblue.withAlpha (0.5f));
        for (int k = 0; k < 8; ++k)
        {
            // Rows from the string count up are hidden: with 6 strings, k = 6 and k = 7 disappear
            // and their fields keep their old values.
            const bool shown = k < t->m_numStrings;
            if (shown)
                m_stringPitchNums[k].SetValue (t->GetTuning (k));
            m_stringPitchNums[k].setVisible (shown);
            m_stringLabels[k].setVisible (shown);
        }
        m_tabStaff.repaint();
    }
    else if (t->m_trackType == CTrack::kPercussion)
    {
        m_tabs->addTab (TRANS ("Drum Map"), kTuningTabColour, &m_drumPage, false);
        m_tabs->setTabBackgroundColour (3, juce::Colours::steelblue.withAlpha (0.5f));
    }
    // Stays on the tab that was open if it still exists. If the fourth tab was open and the new
    // track type has none, 3 < 3 fails and the first tab is chosen; an index of -1 also gives the
    // first.
    m_tabs->setCurrentTabIndex (selected >= 0 && selected < m_tabs->getNumTabs() ? selected : 0, true);
}

// Converts the edited track to another style: it reads the old clef and type, opens the edit step,
// removes items from staves the new style lacks, sets the new type and clefs, then lays out the
// scores again. The old values must be read first, because SetStaffType is given new ones for
// both.
void CTrackInfoPanel::SetStaffStyle (int style)
{
    CScore* s = gActiveScore;
    CTrack* t = EditedTrack();
    if (s == nullptr || t == nullptr)
        return;
    int c = t->GetClef();
    const int old = t->m_trackType;
    const int n = t->m_number;
    CScore* owner = s; // by value: the track's member is packed
    if (t->m_pScore != nullptr)
        owner = t->m_pScore;
    // This has to come before dropStaves, which deletes items that the step needs to give back.
    BeginTrackEdit (true, -1);
    CRadioBtn* radios[5] = { &m_normalBtn, &m_pianoBtn, &m_organBtn, &m_percBtn, &m_tabBtn };
    for (int i = 0; i < 5; ++i)
        radios[i]->setToggleState (i == style, juce::dontSendNotification);
    // Removes the items of staves that the new style does not have. Style 2 has staves 0 to 2 and
    // style 1 has 0 and 1; the others have a single staff and lose nothing. From organ to piano
    // only staff 2 is emptied, from organ to normal staff 2 and then staff 1.
    const auto dropStaves = [&] (bool keepSecond) {
        if (old == 2)
        {
            owner->DeleteStaffItems (n, 2);
            if (! keepSecond)
                owner->DeleteStaffItems (n, 1);
        }
        else if (old == 1 && ! keepSecond)
            owner->DeleteStaffItems (n, 1);
    };
    switch (style)
    {
        case 0:
        {
            int tc = t->GetTransposedClef();
            // Clefs 0 to 2 survive on a normal staff together with their transposed clef. A higher
            // one, such as the 11 of a percussion track, belongs to another style, so both clefs
            // fall back to 0 and the head bits are cleared.
            if (c >= 3)
            {
                t->ClearHeadBits();
                c = tc = 0;
            }
            owner->m_bLeftEdge = true;
            dropStaves (false);
            // A track leaving tablature gets the staff size 24 again, here and in the other
            // styles.
            if (old == 4)
                t->SetStaffSize (24, true);
            t->SetStaffType (0, c, tc, true);
            break;
        }
        case 1:
            if (c >= 3)
                t->ClearHeadBits();
            owner->m_bLeftEdge = true;
            dropStaves (true);
            if (old == 4)
                t->SetStaffSize (24, true);
            t->SetStaffType (1, 0, 0, true);
            break;
        case 2:
            // Nothing is dropped here, because three staves have room for the items of every other
            // style.
            if (old == 4)
                t->SetStaffSize (24, true);
            t->SetStaffType (2, 0, 0, true);
            break;
        case 3:
        {
            dropStaves (false);
            if (old == 4)
                t->SetStaffSize (24, true);
            // A percussion track keeps clef 11 or 12, and any other clef becomes 11: 12 stays 12,
            // 0 turns into 11.
            const int p = c == 11 || c == 12 ? c : 11;
            t->SetStaffType (3, p, p, true);
            break;
        }
        default:
            dropStaves (false);
            t->SetStaffType (4, 13, 13, true);
            // Choosing tablature on a track that already is tablature keeps its tuning and size;
            // only a change from another style brings the defaults.
            if (old != 4)
            {
                t->SetDefaultTunings();
                t->m_tablatureSize = 30;
            }
            break;
    }
    // The track's own score and the score on show can be two objects, and each needs its own
    // layout. Refresh follows, since the clefs and the type page may have changed.
    owner->Relayout (ProgramLayoutContext (owner));
    if (s != owner)
        s->Relayout (ProgramLayoutContext (s));
    Refresh();
    if (gMainView != nullptr)
    {
        gMainView->RepaintGraphicData();
        gMainView->RepaintGraphicInfo(); // the lane names follow the staff style
    }
}

// Lets the user choose a clef in a modal dialog that opens at the middle of the clicked box and
// writes its result into clef.
void CTrackInfoPanel::ClefClicked (bool transposed)
{
    CTrack* t = EditedTrack();
    if (t == nullptr)
        return;
    CClefBox& box = transposed ? m_transClefBtn : m_startClefBtn;
    const int old = transposed ? t->GetTransposedClef() : t->GetClef();
    int clef = old;
    const auto at = box.localPointToGlobal (box.getLocalBounds().getCentre());
    // The step is pushed only after the dialog was accepted with a different clef, so cancelling
    // or choosing the same one leaves nothing to undo. Percussion tracks pass false as the last
    // argument.
    if (RunChooseClef (&at, &clef, t->m_trackType != CTrack::kPercussion) && clef != old)
    {
        BeginTrackEdit (true, -1);
        gDocManager.SetTrackClef (gDocManager.GetCurrentTrackIndex(), clef, ! transposed);
        Refresh();
        m_startClefBtn.repaint();
        m_transClefBtn.repaint();
    }
}

void CTrackInfoPanel::StemClicked (juce::Point<int> p)
{
    int voice = 0, dir = 0;
    CTrack* t = gDocManager.GetCurrentTrack();
    // A press that hits no stem cell returns here, before any step is pushed.
    if (t == nullptr || ! CStemPanel::StemHit (p, voice, dir))
        return;
    // the notes already entered take the new direction: the step keeps their measures
    BeginTrackEdit (true, -1);
    // Goes through each bar of the track in the track's own score, redoing the stems of every
    // staff before it repairs the beams, because beams depend on where the stems end up.
    const auto restem = [] (CTrack& track) {
        CScore* s = track.m_pScore;
        if (s == nullptr)
            return;
        for (int b = 0; b < s->GetNumBars(); ++b)
            if (CTrkBar* tb = s->GetTrkBar (track.m_number, b))
            {
                for (int staff = 0; staff < track.GetNumStaves(); ++staff)
                    tb->RedoStems (ProgramLayoutContext (s), staff, true);
                tb->RepairBeams (ProgramLayoutContext (s), 0);
            }
    };
    t->SetStemDir (voice, dir);
    restem (*t);
    // When a part is shown, its track and the main score's track are separate objects, and both
    // need the new direction. The comparison keeps a shared track from being done twice.
    if (CTrack* main = EditedTrack(); main != nullptr && main != t)
    {
        main->SetStemDir (voice, dir);
        restem (*main);
    }
    m_stemPanel.repaint();
    RepaintScore();
}

// Sets one option on the shown tracks and on their counterparts in the main score. Flag 6 also
// changes notes, as every bar is beamed again, so it alone needs bars saved in the step.
void CTrackInfoPanel::ShowFlagAllTracks (int flag, bool on, bool allTracks)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const int current = gDocManager.GetCurrentTrackIndex();
    // one step for the click, however many tracks it changes
    if (flag == 6 && ! allTracks)
        BeginTrackEdit (true, -1);
    else if (flag == 6)
    {
        // Saves all bars of each track, from 0 to GetNumBars() - 1, into the single step just
        // pushed. If no step was made, the option is still applied.
        if (CTrackInfoTask* task = CTrackInfoTask::Push())
            for (int i = 0; i < gMainScore->GetNumTracks(); ++i)
                task->SaveTrkBars (i, 0, i, gMainScore->GetNumBars() - 1);
    }
    else
        CTrackInfoTask::Push();
    for (int i = 0; i < s->GetNumTracks(); ++i)
    {
        if (i != current && ! allTracks)
            continue;
        CTrack* shown = s->GetTrack (i);
        CTrack* main = s->GetMainTrack (i);
        // The second entry is null when the shown track is the main one, so no track is beamed
        // twice.
        for (CTrack* t : { shown, main != shown ? main : nullptr })
        {
            if (t == nullptr)
                continue;
            t->SetStaffOption (flag, on);
            if (flag != 6 || t->m_pScore == nullptr)
                continue;
            CScore* owner = t->m_pScore;
            for (int b = 0; b < owner->GetNumBars(); ++b)
                if (CTrkBar* tb = owner->GetTrkBar (t->m_number, b))
                {
                    CAutoBeam beam;
                    beam.Init (ProgramLayoutContext (owner), tb, true, 0, false);
                    beam.BeamVoice (t->m_number, TItemSV { -1, -1 }, 0, 0x7fff);
                }
        }
    }
    MarkMainChanged();
}

// Applies the tuning row chosen in the combo box; other combo boxes only give up the keyboard
// focus.
void CTrackInfoPanel::comboBoxChanged (juce::ComboBox* c)
{
    juce::Component::unfocusAllComponents();
    if (c != &m_tuningCombo)
        return;
    const int row = m_tuningCombo.getSelectedItemIndex();
    CTrack* t = gDocManager.GetCurrentTrack();
    if (row < 0 || t == nullptr)
        return;
    int32_t pitches[8] {}, octave = 0;
    GetTabTuning (row, pitches, octave);
    const int n = GetTabTuningStrings (row);
    CTrackInfoTask* task = BeginTrackEdit (true, -1);
    // The string count is set before the pitches, so the pitches are written for strings the track
    // already has.
    const bool ok = ChangeTuning (t, [&] (CTrack& track) {
        track.SetNumStrings (n);
        for (int k = 0; k < n; ++k)
            track.SetTuning (k, pitches[k]);
    });
    // ChangeTuning has already put the track back. The step pushed for the attempt is taken off
    // again, or the user would have an undo that does nothing.
    if (! ok)
    {
        Beep();
        if (task != nullptr && gMainScore != nullptr)
            gMainScore->DeleteLastTask();
    }
    else if (CTrack* main = EditedTrack(); main != nullptr && main != t)
    {
        main->SetNumStrings (n);
        for (int k = 0; k < n; ++k)
            main->SetTuning (k, pitches[k]);
    }
    MarkMainChanged();
    // This also runs after a refused change, so the string fields show the tuning that the track
    // really has.
    UpdateTypePage();
    LayoutPlaybackPage();
    RepaintScore();
}

// Handles every number field of the tuning page. The fret setting, capo and size are dealt with
// first and return; string count and string pitches share one path, as either can move notes to
// other strings.
void CTrackInfoPanel::TuningFieldChanged (CNumeric* field)
{
    CScore* s = gActiveScore;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (field == nullptr || s == nullptr || t == nullptr)
        return;
    CTrack* u = TablatureCompanion (t);
    const int v = field->GetValue();
    if (field == &m_lowFretNum)
    {
        // a setting of the conversion to tablature, not of the score
        gTabLowestFret = v;
        return;
    }
    if (field == &m_capoNum)
    {
        // The capo is tested before the step is pushed, so a refusal needs no step taken back,
        // only the old value in the field.
        if (t->CanSetCapo (v))
        {
            BeginTrackEdit (true, -1);
            t->SetCapo (v, true);
            if (CTrack* main = EditedTrack(); main != nullptr && main != t)
                main->SetCapo (v, true);
            MarkMainChanged();
            UpdateTypePage();
            LayoutPlaybackPage();
            RepaintScore();
        }
        else
        {
            Beep();
            m_capoNum.SetValue (t->m_capo);
        }
        return;
    }
    if (field == &m_tabSizeNum)
    {
        BeginTrackEdit (true, -1);
        t->m_tablatureSize = v;
        // The staves already laid out hold their own copy of the size, so they are updated along
        // with the track before the new layout.
        for (int i = 0; i < s->GetLineCount(); ++i)
            if (CLine* line = s->GetLine (i))
                if (CStaff* staff = line->GetStaff (t->m_number))
                    staff->m_tablatureSize = v;
        s->Relayout (ProgramLayoutContext (s));
        RepaintScore();
        return;
    }
    // Stays empty when the field is none of those below, or belongs to a string beyond the track's
    // count; the method then returns before pushing a step. The functions capture their values by
    // copy, since they run after the loop has ended.
    std::function<void (CTrack&)> change;
    bool bars = true;
    if (field == &m_numStringsNum)
    {
        change = [v] (CTrack& track) { track.SetNumStrings (v); };
        // Bars are saved only if notes can move, which needs a tablature track or a tablature
        // companion; otherwise the string count is a setting of the track alone.
        bars = t->m_trackType == CTrack::kTablature || u != nullptr;
    }
    else
        for (int k = 0; k < 8; ++k)
            if (field == &m_stringPitchNums[k] && k < t->m_numStrings)
                change = [k, v] (CTrack& track) { track.SetTuning (k, juce::jlimit (0, 127, v)); };
    if (! change)
        return;
    CTrackInfoTask* task = BeginTrackEdit (bars, -1);
    // ChangeTuning restores only the track it was given. If the track accepts the change but its
    // companion refuses, the track has to be put back from this copy. Restoring the tuning is
    // enough, because a track with a companion is not tablature itself and had no heads refretted.
    const TTuning was = TuningOf (*t);
    if (! ChangeTuning (t, change) || ! ChangeTuning (u, change))
    {
        // a note left without a string: the track keeps its tuning
        RestoreTuning (*t, was);
        Beep();
        if (task != nullptr && gMainScore != nullptr)
            gMainScore->DeleteLastTask();
    }
    else if (gActiveScore != gMainScore)
        if (CTrack* main = EditedTrack(); main != nullptr && main != t)
        {
            change (*main);
            if (CTrack* mu = TablatureCompanion (main))
                change (*mu);
        }
    MarkMainChanged();
    UpdateTypePage();
    LayoutPlaybackPage();
    RepaintScore();
}

// If no entry has the pitch, the selection and the scroll position stay as they are.
void CTrackInfoPanel::SelectDrumPitch (int pitch)
{
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    for (int i = 0; i < CTrack::kNumDrumParts; ++i)
        if (t->GetDrumPitch (i) == pitch)
        {
            m_curDrumPart = i;
            m_drumPanel.repaint();
            m_drumStaff.repaint();
            // Entries are 24 pixels apart, and this brings the left edge of the chosen one to the
            // middle of the view: entry 10 in a view 260 wide gives 240 - 130 = 110. For early
            // entries the result is negative, and the viewport stops at its left end.
            m_drumStaffView.setViewPosition (24 * i - m_drumStaffView.getWidth() / 2, m_drumStaffView.getViewPositionY());
            return;
        }
}

// Finds the cell under the press point: one of eight voices is applied at once, while the pitch
// and notehead cells open a menu for the current entry.
void CTrackInfoPanel::DrumPanelClicked (juce::Point<int> p)
{
    CTrack* t = EditedTrack();
    if (t == nullptr)
        return;
    for (int i = 0; i < 8; ++i)
        if (m_drumPanel.m_voiceCells[i].contains (p))
        {
            ChangeDrumVoice (*t, m_curDrumPart, i);
            if (gActiveScore != gMainScore)
                gMainScore->UpdatePartsPanel (ProgramLayoutContext (gMainScore));
            m_drumPanel.repaint();
            gDocManager.Repaint (true);
            return;
        }
    // Gives the menu a target of one pixel at the cell's bottom left corner, in screen
    // coordinates, so that it opens from there.
    const auto below = [this] (const juce::Rectangle<int>& cell) {
        const auto corner = m_drumPanel.localPointToGlobal (cell.getBottomLeft());
        return juce::PopupMenu::Options().withTargetScreenArea ({ corner.x, corner.y, 1, 1 });
    };
    if (m_drumPanel.m_pitchCell.contains (p))
    {
        juce::PopupMenu menu;
        const int current = t->GetDrumPitch (m_curDrumPart);
        for (int pitch = 0; pitch < 128; ++pitch)
        {
            juce::String text = gPitchUtil.GetPitchText (pitch, 0, 0, gPrefs.m_middleC) + " - " + t->GetDrumName (pitch, 0);
            // Ids are the pitch plus 1 because a dismissed menu returns 0, which would otherwise
            // look like pitch 0. Pitch 60 has id 61, and r - 1 turns it back.
            menu.addItem (pitch + 1, text, true, pitch == current);
        }
        // The square root of 128 is about 11.3, half of it about 5.7, cut to 5. As minimum and
        // maximum are equal, the menu has five columns.
        const int columns = (int) (std::sqrt (128.0) * 0.5);
        const int r = CModalSeam::PopupMenu (menu, below (m_drumPanel.m_pitchCell).withMinimumNumColumns (columns).withMaximumNumColumns (columns));
        if (r > 0)
            SetDrumPitch (m_curDrumPart, r - 1);
    }
    else if (m_drumPanel.m_headCell.contains (p))
    {
        // Kept as a member because the menu only refers to its look and does not own it.
        if (m_drumLF == nullptr)
            m_drumLF = std::make_unique<CDrumLF>();
        juce::PopupMenu menu;
        menu.setLookAndFeel (m_drumLF.get());
        for (int h = 0; h < 18; ++h)
            menu.addItem (h + 1, juce::String::charToString ((juce::juce_wchar) GetNoteheadGlyph (h, false, true))
                                     + juce::String::charToString ((juce::juce_wchar) GetNoteheadGlyph (h, true, true)));
        const int r = CModalSeam::PopupMenu (menu, below (m_drumPanel.m_headCell).withMinimumNumColumns (2).withMaximumNumColumns (2));
        if (r > 0)
            SetDrumHead (m_curDrumPart, r - 1);
    }
}

void CTrackInfoPanel::SetDrumPitch (int entry, int pitch)
{
    CTrack* t = EditedTrack();
    if (t == nullptr || entry < 0 || entry >= CTrack::kNumDrumParts)
        return;
    BeginTrackEdit (true, entry);
    // Pitches are swapped, not just overwritten. If entry 3 holds 38 and entry 7 holds 42, setting
    // entry 3 to 42 gives 38 to entry 7.
    const int old = t->GetDrumPitch (entry);
    if (old != pitch)
    {
        // an entry holding that pitch takes the old one: no two entries share a pitch
        for (int j = 0; j < CTrack::kNumDrumParts; ++j)
            if (j != entry && t->m_drumParts[j].pitch == pitch)
            {
                t->m_drumParts[j].pitch = (int16_t) old;
                break;
            }
        t->m_drumParts[entry].pitch = (int16_t) pitch;
        // Called once both entries are written, so that the map is applied without a duplicate
        // pitch in it.
        t->ApplyDrumMap (ProgramLayoutContext (t->m_pScore), false);
    }
    MarkMainChanged();
    if (gActiveScore != gMainScore)
        gMainScore->UpdatePartsPanel (ProgramLayoutContext (gMainScore));
    m_drumPanel.repaint();
    m_drumStaff.repaint();
    gDocManager.Repaint (true);
}

// The entry must be a valid index into the drum map, as it goes to the track unchanged; the menu
// in DrumPanelClicked passes the current entry and a head from 0 to 17.
void CTrackInfoPanel::SetDrumHead (int entry, int head)
{
    CTrack* t = EditedTrack();
    if (t == nullptr)
        return;
    BeginTrackEdit (true, m_curDrumPart);
    t->SetDrumHead (entry, head);
    MarkMainChanged();
    if (gActiveScore != gMainScore)
        gMainScore->UpdatePartsPanel (ProgramLayoutContext (gMainScore));
    m_drumPanel.repaint();
    m_drumStaff.repaint();
    gDocManager.Repaint (true);
}
