/*
 * Copies the selected notes of a notation track to the tablature track below it, giving each head
 * a string and a fret. DoDialog finds or offers the track, reads its strings through a scratch
 * track and runs the settings dialog. Execute then saves, creates or retunes the track and starts
 * the walk, in which CruiseTrkBar prepares each measure and DoItem converts each note. Slurs,
 * glissandos and ties are gathered during the walk and inserted after it. The string tuning, the
 * low fret and the last string position are shared by all these steps.
 */
#include "tasks/CTablatureTask.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "items/CGlissando.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "libraries/TabTunings.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CTabDlg.h"
#include "tasks/TabStringChoice.h"
#include "score/TRecordChain.h"
#include "score/ScoreGlobals.h"
#include "drawing/CArtist.h"

// These settings outlive the task, so the dialog opens with the last span, stem and spanner
// choices. gTabLowestFret is a floor for the low fret in CalcFretRange.
int gTabFingerSpan = 4;
int gTabLowestFret = 0;
bool gTabShowStems = true;
bool gTabIncludeSpanners = false;
CTrack gTabScratchTrack;

namespace
{
constexpr int kTabClef = 13;
constexpr int kDulcimerRow = 15;

bool IsTablatureTrack (const CTrack* t) { return t != nullptr && t->m_trackType == CTrack::kTablature; }

// The octave a clef's 8 moves its notes on the staff: the notes under the treble or bass clef
// with the 8 below are held where they sound, and read (as the tunings are) an octave higher.
int ClefOctave (int clef)
{
    switch (clef)
    {
        case 7: case 8: return -12; // the 8 above
        case 9: case 10: return 12; // the 8 below
        default: return 0;
    }
}

// The octave of the clef in force at a note of `tb`.
int ClefOctaveAt (CTrkBar& tb, const CRawNote& note)
{
    int clef = 0, key = 0;
    tb.FindClefAndKey (note.GetSlot(), note.GetStaff(), &clef, &key, nullptr);
    return ClefOctave (clef);
}
} // namespace

// Gives the order in which the heads of a note choose their strings. Three heads are taken as 0,
// 1, 2, or as 2, 1, 0 when the stem is up. Both passes in DoItem use the same order.
std::vector<int> CTablatureTask::HeadOrder (const CRawNote* note)
{
    std::vector<int> order;
    for (int p = 0; p < note->GetNumParts(); ++p)
        order.push_back (p);
    if (note->StemIsUp())
        std::reverse (order.begin(), order.end());
    return order;
}

// The pitch must already be in the octave of the tunings. Strings marked in `used` belong to other
// heads of the same chord; the caller marks the one it accepts. A negative result means that no
// string fits.
int CTablatureTask::ChooseString (int pitch, const bool used[8]) const
{
    return ChooseTabString (pitch, m_numStrings, m_stringPitch, m_stringSPos, used, m_capo, m_lowFret, m_refSPos);
}

// Gives the lowest and highest selected pitch of one measure in the first track, moved into the
// octave of the tunings. A measure that is absent or has no selected notes gives 127 and 0, which
// change nothing when the caller merges them with min and max.
void CTablatureTask::PitchRangeOfBar (int bar, int& low, int& high) const
{
    low = 127;
    high = 0;
    CTrkBar* tb = m_pScore->GetTrkBar (m_firstTrack, bar);
    if (tb == nullptr)
        return;
    for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
    {
        auto* note = static_cast<CRawNote*> (it);
        if (! note->HasSelection())
            continue;
        const int octave = ClefOctaveAt (*tb, *note);
        for (int p = 0; p < note->GetNumParts(); ++p)
        {
            low = std::min<int> (low, note->GetHead (p)->pitch + octave);
            high = std::max<int> (high, note->GetHead (p)->pitch + octave);
        }
    }
}

// Sets the low fret from the pitches between firstBar and the end of the selection. With a span of
// 4, strings from 40 to 64 and pitches from 55 to 76, the reach is 55 - 40 = 15 and the low fret
// is 76 - 4 - 64 = 8. Were the lowest pitch 45, the reach of 5 would hold the low fret at 5.
// String pitches must be filled in first. With no selected notes the low fret comes from the
// clamps alone.
void CTablatureTask::CalcFretRange (int firstBar)
{
    m_minPitch = 127;
    m_maxPitch = 0;
    const int first = std::max (0, firstBar), last = std::min (m_end.bar, m_pScore->GetNumBars() - 1);
    // An index outside the stored ranges, or an empty store, falls through to the full scan.
    const int cached = first - m_suffixFirstBar;
    if (cached >= 0 && cached < (int) m_suffixLow.size())
    {
        // the walk asks again at every measure: the ranges from each measure on were taken once
        m_minPitch = m_suffixLow[(size_t) cached];
        m_maxPitch = m_suffixHigh[(size_t) cached];
    }
    else
        for (int b = first; b <= last; ++b)
        {
            int low, high;
            PitchRangeOfBar (b, low, high);
            m_minPitch = std::min (m_minPitch, low);
            m_maxPitch = std::max (m_maxPitch, high);
        }
    const int lowest = m_stringPitch[std::clamp (m_numStrings - 1, 0, 7)];
    m_reachFret = std::max (0, m_minPitch - lowest);
    m_lowFret = std::max (0, std::min (m_maxPitch - gTabFingerSpan - m_stringPitch[0], m_reachFret));
    // never so high that the lowest note leaves the lowest string
    m_lowFret = std::max (m_lowFret, std::min (gTabLowestFret, m_reachFret));
}

// Stores, for each measure, the pitch range from there to the end of the selection, working
// backwards so that each measure is read once. Measure lows of 60, 55 and 62 become 55, 55 and 62.
// It must run before the walk, since DoItem deselects the notes that are counted here.
void CTablatureTask::TakeSuffixRanges()
{
    m_suffixLow.clear();
    m_suffixHigh.clear();
    m_suffixFirstBar = std::max (0, m_start.bar);
    const int last = std::min (m_end.bar, m_pScore->GetNumBars() - 1);
    if (last < m_suffixFirstBar)
        return;
    const size_t n = (size_t) (last - m_suffixFirstBar + 1);
    m_suffixLow.assign (n, 127);
    m_suffixHigh.assign (n, 0);
    int low = 127, high = 0;
    for (int b = last; b >= m_suffixFirstBar; --b)
    {
        int l, h;
        PitchRangeOfBar (b, l, h);
        low = std::min (low, l);
        high = std::max (high, h);
        m_suffixLow[(size_t) (b - m_suffixFirstBar)] = low;
        m_suffixHigh[(size_t) (b - m_suffixFirstBar)] = high;
    }
}

// Prepares everything Execute needs and changes no track of the score: the strings are read into
// gTabScratchTrack and from there into the task. False means that the score is empty, or that the
// user declined the new track or cancelled the settings.
bool CTablatureTask::DoDialog()
{
    CScore* s = m_pScore;
    if (s == nullptr || s->IsEmpty())
        return false;
    // nothing selected: the cursor's track gets its strings set, no note is converted
    const int t1 = m_start.track >= 0 && m_start.track < s->GetNumTracks() ? m_start.track : s->ValidateCurrent()->m_track;
    m_firstTrack = t1;
    m_bFloating = false;
    m_bNewTrack = false;
    const CTrack* current = s->GetTrack (s->ValidateCurrent()->m_track);
    m_tuningIndex = current != nullptr ? FindTabTuning (*current) : -1;
    // The dialog needs a valid row to start from, so an unknown tuning falls back to this one.
    if (m_tuningIndex < 0)
        m_tuningIndex = kDulcimerRow;

    CTrack* below = s->GetTrack (t1 + 1);
    if (t1 + 1 >= s->GetNumTracks() || ! IsTablatureTrack (below))
    {
        m_bNewTrack = true;
        const int answer = CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, TRANS ("Problem"),
                                                   TRANS ("There is no tablature track below current track!") + "\n"
                                                       + TRANS ("Do you want to create one now?"),
                                                   TRANS ("Yes"), TRANS ("No"));
        if (answer != 1)
            return false;
    }
    // the prepare step reads the tablature track through a stand-in: nothing in the score
    // changes before the snapshots
    CTrack& tab = gTabScratchTrack;
    const CTrack* notation = s->GetTrack (t1);
    if (m_bNewTrack)
    {
        tab.Init (s, t1 + 1);
        tab.SetStaffType (CTrack::kTablature, kTabClef, kTabClef, false);
        tab.SetStaffSize (24, false);
        const bool plain = notation->m_trackType == CTrack::kPercussion || notation->m_trackType == CTrack::kTablature;
        tab.SetLineMap (! plain && notation->GetClef() == 1 ? 960 : 2016, false);
        tab.SetDefaultTunings();
    }
    else
    {
        tab.m_trackType = CTrack::kTablature;
        tab.m_clef = below->m_clef;
        tab.m_lineMap = below->m_lineMap;
        tab.m_capo = below->m_capo;
        for (int i = 0; i < 8; ++i)
            tab.SetTuning (i, below->GetTuning (i));
    }
    // A first string at pitch 0 counts as a track that was never tuned.
    if (tab.GetTuning (0) == 0)
        tab.SetDefaultTunings();
    m_capo = tab.m_capo;
    m_numStrings = tab.GetStringSPositions (m_stringSPos);
    for (int i = 0; i < 8; ++i)
        m_stringPitch[i] = tab.GetTuning (i);
    // Needs the string pitches read just above; its low fret and reach set the value and limit of
    // the dialog's fret field.
    CalcFretRange (m_start.bar);

    CTabDlg dlg (this);
    dlg.CreateControls();
    return dlg.RunModal (TRANS ("Tablature Settings")) > 0;
}

// Carries out the settings. Saves come before any change, and a failed one ends the task with an
// error. A new track is created and laid out first, so that the walk finds a measure to write to.
// The copied spanners go in last, when the notes at both of their ends have been converted.
void CTablatureTask::Execute()
{
    CScore* s = m_pScore;
    const int t1 = m_firstTrack;
    int octave = -12;
    int32_t rowPitches[8] {};
    GetTabTuning (m_tuningIndex, rowPitches, octave);
    if (m_bNewTrack)
    {
        // the whole track and measure arrays, and the systems and pages the new staff joins
        if (! SavePages() || ! SaveLines() || ! SaveTracks())
            ThrowMemError();
        if (s->InsertTrack (ProgramLayoutContext (s), t1, true, 0) < 0)
            ThrowMemError();
        CTrack* tab = s->GetTrack (t1 + 1);
        tab->SetStaffType (CTrack::kTablature, kTabClef, kTabClef, true);
        tab->SetName ("Tablature");
        tab->SetAbbr ("Tab.");
        tab->SetDefaultTunings();
        tab->m_tablatureSize = 30;
        tab->SetNumStrings (m_numStrings);
        tab->SetVoicePitch (-1, octave);
        tab->GetStringSPositions (m_stringSPos);
        tab->SetCapo (m_capo, false);
        for (int i = 0; i < m_numStrings; ++i)
            tab->SetTuning (i, m_stringPitch[i]);
        tab->GetStringSPositions (m_stringSPos);
        CTrack* notation = s->GetTrack (t1);
        notation->SetNumStrings (m_numStrings);
        // With an octave of -12 and a clef of +12 the voice pitch comes to 0.
        notation->SetCapo (m_capo, false);
        // a notation under a clef with its 8 below already sounds where it is held
        notation->SetVoicePitch (-1, octave + ClefOctave (notation->GetClef()));
        for (int i = 0; i < m_numStrings; ++i)
            notation->SetTuning (i, m_stringPitch[i]);
        SetUpdateAll (true);
        SetLayoutChanged (true);
        s->Recalc (ProgramLayoutContext (s));
        s->FormatPages (ProgramLayoutContext (s), true, false, nullptr);
    }
    else if (! SaveTracks())
        ThrowMemError(); // the track's strings and capo change below
    CTrack* tab = s->GetTrack (t1 + 1);
    if (IsTablatureTrack (tab))
    {
        // The string count is read from the track itself and replaces the dialog's, so tunings are
        // set only for strings the track has.
        m_numStrings = tab->GetStringSPositions (m_stringSPos);
        tab->SetCapo (m_capo, false);
        for (int i = 0; i < m_numStrings; ++i)
            tab->SetTuning (i, m_stringPitch[i]);
    }
    // No string has been used yet; DoItem takes its first reference from an earlier note in the
    // tablature, if there is one.
    m_bFirstNote = true;
    m_refSPos = kNoTabRef;
    // the walk deselects each measure after its range was asked for: the ranges of the
    // measures still ahead stay as they are now
    if (m_bFloating)
        TakeSuffixRanges();
    Cruise();
    // Only the slur list may pass true, because fitting casts each item to CSlur. The others get
    // fixed offsets at their two ends.
    InsertCopies (m_slurCopies, 0, 0, true);
    InsertCopies (m_glissCopies, 100, -50, false);
    InsertCopies (m_tieCopies, 0, -25, false);
    SetChanged (true);
}

// Inserts each gathered copy into the measure noted with it. The items are deselected, so that the
// new spanners do not join the selection.
void CTablatureTask::InsertCopies (std::vector<TCopy>& list, int startHOffset, int endHOffset, bool fit)
{
    for (TCopy& c : list)
    {
        CScoreItem* in = c.dest->InsertItem (c.Item(), false);
        if (in == nullptr)
            ThrowMemError();
        auto* item = static_cast<CTieType*> (in);
        if (fit)
            static_cast<CSlur*> (item)->FitToNotes (PlaceOf (ChainOf (*c.dest), gArtist), true, true);
        else
        {
            item->SetHOffset (startHOffset);
            item->SetEndHOffset (endHOffset);
        }
        item->DeSelect();
        AddItemRect (item, c.dest);
    }
}

void CTablatureTask::UndoRedo()
{
    CCruise::UndoRedo();
    // Undo and redo take the added track out or put it back, so the score is calculated anew.
    if (m_bNewTrack && m_pScore != nullptr)
        m_pScore->Recalc (ProgramLayoutContext (m_pScore));
}

// Converts one measure. The fret range comes first, while the notes are still selected, then the
// save of the tablature measure, then the base walk that calls DoItem. Gaps and beams follow, as
// they depend on all the copied notes. In a new track the measure needs no save of its own here.
void CTablatureTask::CruiseTrkBar()
{
    // the ranges taken before the walk hold while it is in the first track, which it
    // deselects as it goes
    if (m_curTrack != m_firstTrack)
    {
        m_suffixLow.clear();
        m_suffixHigh.clear();
    }
    if (m_bFloating)
        CalcFretRange (m_curBar);
    CScore* s = m_pScore;
    if (m_curTrack + 1 >= s->GetNumTracks())
        return;
    if (! m_bNewTrack && ! SaveTrkBar (m_curTrack + 1, m_curBar))
        ThrowMemError();
    CCruise::CruiseTrkBar();
    CTrkBar* dest = s->GetTrkBar (m_curTrack + 1, m_curBar);
    if (! IsTablatureTrack (s->GetTrack (m_curTrack + 1)) || dest == nullptr)
        return;
    // Voices go to staff 0 of the tablature, and only those the walk has used are filled and
    // beamed.
    for (int v = 0; v < 8; ++v)
        if (m_voiceUsed[v])
        {
            dest->FillGaps (ProgramLayoutContext (dest->m_pScore), { 0, v }, -1, false, true, 0x7FFF);
            dest->AutoBeam (ProgramLayoutContext (dest->m_pScore), { 0, v }, 0);
        }
    // The rests, including those that fill the gaps, keep the timing but are not shown.
    for (CScoreItem* it = nullptr; dest->GetNextItem (it, REST_OBJ);)
        static_cast<CBarItem*> (it)->SetHidden (true);
    AddTrkBarRect (dest);
}

// Keeps a byte copy of a spanner for InsertCopies. False means that nothing was added, and the
// caller must then clear the matching flag on the note or head. The lower length limit ensures
// that the fields reached through CTieType lie within the copied bytes.
bool CTablatureTask::CopySpanner (const CScoreItem* item, int maxLength, std::vector<TCopy>& list, CTrkBar* dest)
{
    // a record longer than its class is damaged: it is not copied, never cut
    if (item == nullptr || item->GetLength() > maxLength || item->GetLength() < (int) sizeof (CTieType))
        return false;
    TCopy c;
    c.bytes.assign (item->Bytes(), item->Bytes() + item->GetLength());
    c.dest = dest;
    list.push_back (std::move (c));
    return true;
}

// Converts one note in two passes over its heads. The first only tests whether every head finds a
// string, and asks the user if one does not, before this note or the tablature is touched. Then
// old items at the same clock are removed, a copy is inserted, and the second pass gives the copy
// its pitches, frets and string positions. The notation note keeps its content and only loses its
// selection.
void CTablatureTask::DoItem()
{
    CScore* s = m_pScore;
    if (m_curTrack + 1 >= s->GetNumTracks())
        return;
    if (! IsTablatureTrack (s->GetTrack (m_curTrack + 1)) || m_pCurItem == nullptr || m_pCurItem->GetStatus() != NOTE_OBJ)
        return;
    CTrkBar* src = m_pTrkBar;
    CTrkBar* dest = s->GetTrkBar (m_curTrack + 1, m_curBar);
    if (dest == nullptr)
        return;
    auto* note = static_cast<CRawNote*> (m_pCurItem);
    const TItemSV sv = note->GetItemSV();

    // When no earlier note exists the flag stays set, and the next note looks again. The bar goes
    // in as a local copy because the search takes its address.
    if (m_bFirstNote)
    {
        int bar = m_curBar;
        if (CBarItem* prev = dest->FindPrevNote (sv, note->GetSlot(), &bar))
        {
            if (const CHead* h = static_cast<CRawNote*> (prev)->GetHead (0))
            {
                m_refSPos = h->sPos;
                m_bFirstNote = false;
            }
        }
    }

    // the pitch read in the tunings' octave: the clef's 8 and an ottava over the note
    const int shift = src->GetOttavaShift (note) + ClefOctaveAt (*src, *note);
    const std::vector<int> order = HeadOrder (note);
    bool used[8] {};
    for (int p : order)
    {
        const int string = ChooseString (note->GetHead (p)->pitch + shift, used);
        if (string >= 0)
        {
            used[string] = true;
            continue;
        }
        const int answer = CModalSeam::MessageBox (
            juce::MessageBoxIconType::NoIcon,
            TRANS ("There is a note in measure ") + juce::String (m_curBar + 1) + "\n"
                + TRANS ("that is not in the string range specified!"),
            TRANS ("Do you want to continue?"), TRANS ("Yes"), TRANS ("No"));
        // Answering No stops the whole task with the cancel error. After Yes the head is copied
        // all the same and keeps its notation look.
        if (answer != 1)
            ThrowOnError (kErrCancelled);
    }

    note->DeSelect();
    // Clears what an earlier conversion left at this clock in the same voice, so that running the
    // command again replaces notes instead of doubling them.
    for (int type : { (int) NOTE_OBJ, (int) SLUR_OBJ, (int) GLISSANDO_OBJ, (int) TIE_OBJ })
        if (CBarItem* old = dest->FindItemAtClock (sv, note->GetClock(), type, -1))
            old->Delete (ProgramLayoutContext (dest->m_pScore), dest);

    // the copy goes in without its marks
    const int length = CRawNote::kFixedLength + 16 * note->GetNumParts();
    // Only the fixed part and 16 bytes for each head are taken, so three heads add 48 bytes. Count
    // and length must then be set to match the shortened record.
    std::vector<uint8_t> bytes (note->Bytes(), note->Bytes() + length);
    auto* proto = reinterpret_cast<CRawNote*> (bytes.data());
    proto->SetNumMarks (0);
    proto->SetLength (length);
    auto* copy = static_cast<CRawNote*> (dest->InsertItem (proto, false));
    if (copy == nullptr)
        ThrowMemError();
    copy->DeSelect();

    if (gTabIncludeSpanners)
    {
        // The end-slur flag goes here with a slur that starts at this note. If no slur could be
        // copied the flag is cleared, so that the note does not claim one.
        if (copy->HasEndSlur())
        {
            if (! CopySpanner (src->FindSpannerStartingAt (note, SLUR_OBJ), CSlur::kLength, m_slurCopies, dest))
                copy->SetEndSlur (false);
        }
    }
    else
    {
        copy->SetStartSlur (false);
        copy->SetEndSlur (false);
    }

    // The test pass has filled the marks, so they are cleared before the strings are chosen for
    // good.
    std::fill (std::begin (used), std::end (used), false);
    for (int p : order)
    {
        CHead* h = copy->GetHead (p);
        // The copy holds the shifted pitch, so the string choice and the fret below need no
        // further shift.
        h->pitch = (uint8_t) std::clamp (h->pitch + shift, 0, 127);
        // Kept from before the change, because a glissando copied earlier still ends at the
        // notation position.
        const int oldSPos = h->sPos;
        if (! gTabIncludeSpanners)
        {
            // a tied-over note is not repeated in tablature
            if (h->Has (CHead::kTieIn))
                copy->m_flags |= CBarItem::kDeleted;
            h->Set (CHead::kGlissIn | CHead::kGlissOut | CHead::kTieIn | CHead::kTieOut, false);
        }
        else
        {
            if (h->Has (CHead::kTieOut)
                && ! CopySpanner (src->FindTieFrom (note, p, false), CTie::kLength, m_tieCopies, dest))
                h->Set (CHead::kTieOut, false);
            if (h->Has (CHead::kGlissOut)
                && ! CopySpanner (src->FindGlissandoFrom (note, p), CGlissando::kLength, m_glissCopies, dest))
                h->Set (CHead::kGlissOut, false);
        }
        // Each placed head moves m_refSPos, so the next head, and later the next note, is judged
        // from the string just used.
        const int string = ChooseString (h->pitch, used);
        if (string < 0)
            continue; // keeps its notation head and place
        used[string] = true;
        // The head type is 32 plus the fret counted from the capo: pitch 67 on a string tuned to
        // 64 gives 35 without a capo, and 33 with a capo on fret 2.
        copy->SetHeadType (p, 32 + h->pitch - m_stringPitch[string] - m_capo, CTrack::kTablature);
        h = copy->GetHead (p);
        h->sPos = m_stringSPos[string];
        h->SetHOffset (0);
        m_refSPos = h->sPos;
        if (gTabIncludeSpanners)
        {
            // A flag still set here means that this head's spanner was added a moment ago, so the
            // last entry in the list is its own. A tie stays on one string, so both ends get the
            // same position.
            if (h->Has (CHead::kTieOut) && ! m_tieCopies.empty())
            {
                m_tieCopies.back().Item()->SetSPos (h->sPos);
                m_tieCopies.back().Item()->SetEndSPos (h->sPos);
            }
            if (h->Has (CHead::kGlissOut) && ! m_glissCopies.empty())
                m_glissCopies.back().Item()->SetSPos (h->sPos);
            // The far end is set when the target note is reached. The search runs from the newest
            // copy back and matches the slot and the old notation position, which tells the heads
            // of a chord apart.
            if (h->Has (CHead::kGlissIn))
                for (auto c = m_glissCopies.rbegin(); c != m_glissCopies.rend(); ++c)
                    if (c->Item()->GetEndSlot() == note->GetSlot() && c->Item()->GetEndSPos() == oldSPos)
                    {
                        c->Item()->SetEndSPos (h->sPos);
                        break;
                    }
        }
    }
    if (gTabIncludeSpanners && copy->GetNumParts() > 0)
    {
        const int first = copy->GetHead (0)->sPos;
        // Slurs follow the first head only, and this waits until all heads have their final
        // positions. A slur's start is set at its first note and its end when the walk reaches its
        // last.
        for (TCopy& c : m_slurCopies)
        {
            if (copy->HasEndSlur() && c.Item()->m_slot == note->GetSlot())
                c.Item()->SetSPos (first);
            if (copy->HasStartSlur() && c.Item()->GetEndSlot() == note->GetSlot())
                c.Item()->SetEndSPos (first);
        }
    }

    // The beam itself is not copied, so the note starts unbeamed and AutoBeam groups the voice
    // once the measure is done.
    copy->SetBeamed (false);
    copy->SetStemDir (ChainOf (*dest), 2, false);
    if (! gTabShowStems)
        copy->m_shapeByte |= CRawNote::kHideStem;
    AddItemRect (copy, dest);
    SetChanged (true);
}
