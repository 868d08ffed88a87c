// The Notes palette's step input: chords played on a MIDI keyboard and notes typed on the
// computer keyboard, entered at the cursor with the palette's note value.
#include <algorithm>
#include <cstdlib>
#include "drawing/CArtist.h"
#include "app/CommandIds.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "commands/CurrentRecords.h"
#include "commands/TNoteEvents.h"
#include "items/CPitchUtil.h"
#include "panels/tools/CNoteTools.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TScoreCursor.h"
#include "score/CSelect.h"

namespace
{
// The letter's pitch class in the key in force at the cursor (0-11).
int TypedPitchClass (int step)
{
    // Without an active score, a valid cursor or a bar under it, the clef and key stay 0 and the
    // letter is still resolved.
    int clef = 0, key = 0;
    if (CScore* s = gActiveScore)
    {
        TScoreCursor* c = s->ValidateCurrent();
        if (c != nullptr && c->m_pTrkBar != nullptr)
        {
            c->m_pTrkBar->FindClefAndKey (c->m_slot, c->m_staffRow, &clef, &key, nullptr);
        }
    }
    const int code = gPitchUtil.GetKeyStepAccidental (step, key);
    // The second modulo folds a negative result back into 0-11: -1, as a flattened C could give,
    // becomes 11.
    return ((gPitchUtil.StepToPitchClass (step, code) % 12) + 12) % 12;
}
} // namespace

// Sorts the chord in place and marks the lower-staff notes with flag 1. The flags are cleared
// before the early return, so on a single-staff track, or with splitting off, the whole chord
// stays on the upper staff.
void CNoteTools::SplitHands (TChordNote* notes, int count)
{
    count = juce::jlimit (0, CQueue::kMaxChord, count);
    CQueue::SortChordNotes (notes, count, true);
    for (int i = 0; i < count; ++i)
        notes[i].flag = 0;
    CScore* s = gActiveScore;
    const TScoreCursor* c = s != nullptr ? s->ValidateCurrent() : nullptr;
    const CTrack* track = c != nullptr ? c->m_pTrack : nullptr;
    if (gToolState.m_bSplitStaves == 0 || track == nullptr || track->GetNumStaves() < 2)
        return;
    int split = gPrefs.m_splitPitch;
    // A wide gap in the chord overrides the preferred split pitch: more than an octave anywhere,
    // or at least 5 semitones from the fourth note down. With 79, 76, 72, 67 the gaps are 3, 4 and
    // 5; the last one counts, the split becomes 68 and 67 goes to the lower staff.
    for (int i = 1; i < count; ++i)
    {
        const int gap = notes[i - 1].note - notes[i].note;
        if (gap > 12 || (i >= 3 && gap >= 5))
        {
            split = notes[i].note + 1;
            break;
        }
    }
    for (int i = 0; i < count; ++i)
        if (notes[i].note < split)
            notes[i].flag = 1;
}

void CNoteTools::FollowCursorStaff()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const TScoreCursor& c = s->GetCursor();
    if (c.m_pTrack == nullptr || c.m_pTrkBar == nullptr)
        return;
    // The pitch is adjusted once per change of score, track or staff row. Without this test the
    // next poll would undo octave moves the user makes while staying on one staff.
    if (m_pitchScore == s && m_pitchTrack == c.m_track && m_pitchRow == c.m_staffRow)
        return;
    m_pitchScore = s;
    m_pitchTrack = c.m_track;
    m_pitchRow = c.m_staffRow;
    // The staff has been remembered by now, so a percussion or tablature staff is skipped without
    // being looked at again on the next poll.
    if (c.m_pTrack->m_trackType == CTrack::kPercussion || c.m_pTrack->m_trackType == CTrack::kTablature)
        return;
    int clef = 0, key = 0;
    c.m_pTrkBar->FindClefAndKey (c.m_slot, c.m_staffRow, &clef, &key, nullptr);
    const int sPos = gPitchUtil.PitchToSPos (gToolState.m_stepPitch, clef, key);
    // middle C stays on either staff of a piano: within a ledger line is the staff's own
    if (std::abs (sPos) <= 6)
        return;
    // Seven staff steps make an octave, and adding 3 before the division rounds to the nearest
    // one. A position of 10 gives 13 / 7 = 1 octave down, 11 gives 14 / 7 = 2; negative positions
    // mirror this and move the pitch up.
    const int octaves = (sPos + (sPos > 0 ? 3 : -3)) / 7;
    gToolState.m_stepPitch = juce::jlimit (0, 127, gToolState.m_stepPitch - 12 * octaves);
    repaint();
}

void CNoteTools::StepInputPoll()
{
    if (gFlags[kFlagSeqRunning] != 0)
        return;
    // This comes before the step-input test, so the step pitch follows the cursor even while step
    // input is off.
    FollowCursorStaff();
    if (gFlags[kFlagStepInput] == 0 || gCursorMode != kPencil)
    {
        // Resetting the queue while step input is off or another tool is in use keeps keys played
        // in that time from being entered later as a chord.
        gCurMidiQueue->Reset();
        return;
    }
    TNoteEvents ev;
    ev.count = gCurMidiQueue->GetChord (ev.events);
    if (ev.count <= 0 || gActiveScore == nullptr)
        return;
    SplitHands (ev.events, ev.count);
    const bool shift = gFlags[kFlagShift] != 0;
    if (shift)
        gActiveScore->SelectNeighbourNote (false, false, true, gArtist);
    // spelling: 1 sharps, 2 flats; the entry reads 2 and 3 for them
    ev.accidentalMode = gStepSpelling == 1 ? 2 : gStepSpelling == 2 ? 3 : 0;
    gDocManager.InsertNoteOrRest (ev, true, ! shift);
    // The accidental is cleared after the insertion, so one picked on the palette does not carry
    // over to the next chord.
    ClearAccidentals();
    gToolState.m_accidental = 0;
}

// Builds a one-note chord from the step pitch and passes it to the same insertion call as the MIDI
// chords. A rest takes the same path but returns before any neighbour is selected or a note is
// sounded.
bool CNoteTools::InsertTyped (bool rest, bool selectPrevious)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return false;
    gDocManager.DeselectAll();
    TScoreCursor* c = s->ValidateCurrent();
    if (c == nullptr || c->m_pTrack == nullptr)
        return false;
    TNoteEvents ev;
    ev.count = 1;
    ev.written = true; // the pitch box shows the written pitch
    TChordNote& n = ev.events[0];
    n.note = (uint8_t) juce::jlimit (0, 127, gToolState.m_stepPitch);
    // The velocity is at least 1, because a MIDI note-on with velocity 0 means note-off.
    n.velocity = n.release = (uint8_t) juce::jlimit (1, 127, gToolState.m_stepVelocity);
    // A note-on status byte with the voice's channel in the low four bits: channel 3 gives 0x93.
    n.kind = (uint8_t) (0x90 | (c->m_pTrack->GetChannel (c->m_voice) & 15));
    // The same staff flag that SplitHands sets: 0 for the upper staff, 1 for the lower.
    n.flag = (uint8_t) juce::jlimit (0, 1, c->m_staffRow);
    if (rest)
        return gDocManager.InsertNoteOrRest (ev, false, false);
    bool forceNew = true;
    // With Shift the neighbouring note is selected first and a new entry is not forced; if there
    // is no neighbour, the note is entered as a new one.
    if (selectPrevious)
        forceNew = s->SelectNeighbourNote (false, false, true, gArtist) == nullptr;
    // Voice and track are read before the insertion, so the note sounds with the ones it was
    // entered for even if the cursor moves.
    const int voice = c->m_voice;
    CTrack* track = c->m_pTrack;
    const bool ok = gDocManager.InsertNoteOrRest (ev, true, forceNew);
    CTrackDevice::PlayNote (*track, n.note, n.velocity, voice, true);
    return ok;
}

bool CNoteTools::KeyPressed (const juce::KeyPress& key)
{
    auto& ts = gToolState;
    // Letters are compared in upper case, so Shift does not change which key is recognised; it is
    // read separately as a modifier.
    const auto ch = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    const bool shift = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    auto movePitch = [this, &ts] (int by) {
        ts.m_stepPitch = juce::jlimit (0, 127, ts.m_stepPitch + by);
        repaint();
        return true;
    };
    // the octave keys move the pitch of the next note: the note entered last stays selected
    // (Leave inserted symbol selected), and moving it too would put it in the octave of the next
    if (ch == 'O')
        return movePitch (shift ? -12 : 12);
    if (ch == ';')
    {
        gDocManager.DoNotesCommand (kCmdTie, -1);
        return true;
    }
    if (ch == '+' || ch == '-')
        return movePitch (ch == '+' ? 1 : -1);
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        return movePitch (code == juce::KeyPress::upKey ? 1 : -1);
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        gDocManager.DeselectAll();
        gDocManager.MoveInsertionPoint (code == juce::KeyPress::rightKey);
        return true;
    }
    bool insertNote = code == juce::KeyPress::returnKey;
    if (ch >= 'A' && ch <= 'G')
    {
        static constexpr int kSteps[7] = { 5, 6, 0, 1, 2, 3, 4 }; // A B C D E F G
        const int pc = TypedPitchClass (kSteps[ch - 'A']);
        const int from = ts.m_stepPitch;
        // The typed letter goes to its nearest octave, upwards on a tie. From 60, pitch class 11
        // is 11 up or 1 down and gives 59; pitch class 6 is 6 either way and gives 66. The same
        // pitch class stays where it is.
        const int up = ((pc - from % 12) + 12) % 12, down = 12 - up;
        int pitch = up == 0 ? from : up <= down ? from + up : from - down;
        if (ts.m_accidental == 2)
            --pitch;
        else if (ts.m_accidental == 1)
            ++pitch;
        movePitch (pitch - from);
        // With this preference off a letter just moves the step pitch, and Return enters it.
        if (gPrefs.m_bStepEnterTypedPitch == 0)
            return true;
        insertNote = true;
    }
    if (code == juce::KeyPress::spaceKey || ch == 'R')
    {
        // The key counts as used even when nothing could be inserted, so it is not passed on as
        // some other command.
        InsertTyped (true, false);
        return true;
    }
    if (insertNote)
    {
        InsertTyped (false, shift);
        return true;
    }
    return false;
}
