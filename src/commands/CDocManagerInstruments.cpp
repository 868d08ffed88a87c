// Track, instrument and library commands of the document layer: tracks inserted with their
// instruments, deleted and re-instrumented, instrument presets applied, the mixer buses
// routed to the tracks' instruments and the expression library's definitions edited.
#include <algorithm>
#include "app/CommandIds.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include <cstring>
#include <vector>
#include <memory>
#include <optional>
#include "app/AppGlobals.h"
#include "app/SafeXml.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "audio/CDevices.h"
#include "audio/CTrackDevice.h"
#include "libraries/CSoundMaps.h"
#include "audio/TBus.h"
#include "libraries/TSoundMapEntry.h"
#include "commands/CDocManager.h"
#include "commands/TTrackRequest.h"
#include "controls/CYesNoWithArrow.h"
#include "dialogs/CEditExprDlg.h"
#include "dialogs/CPickInstrument.h"
#include "libraries/CExpressionLib.h"
#include "score/CLine.h"
#include "score/CLineArray.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CChangeTrackDeviceTask.h"
#include "tasks/CDeleteTrackTask.h"
#include "tasks/CInsertTrackTask.h"
#include "tasks/CRemapSoundsTask.h"
#include "tasks/CTaskRunner.h"
#include "views/CMainView.h"
#include "views/CScoreViewPort.h"
#include "views/CTransport.h"

namespace
{
// Both ways of adding tracks cut their count to this limit: with 126 tracks present, a request for
// 4 adds 2.
constexpr int kMaxTracks = 128;

// Device ids from 2000 to 2999 ask for a plug-in to be made; 3000 plus an instance number names
// one that exists already. So 2004 is new and 3004 is not.
bool IsNewPlugin (int device) { return device >= 2000 && device < 3000; }

// The first free channel of a device in the main score; 0 when none is free.
int FreeChannel (CScore* score, int device)
{
    // FindFreeChannel fills this array, which is not read here. Its negative answer becomes 0, so
    // callers cannot tell "none free" from "channel 0 free".
    bool free[16];
    return std::max (0, score->FindFreeChannel (device, free));
}

// Where a question about the current track points: the centre of its track bar on the page
// while the page view shows it; none (a centred modal run) otherwise.
std::optional<juce::Point<int>> CurrentTrackAnchor (CScore* score)
{
    // Each missing piece, from the view to an empty score, ends in nullopt, which makes the
    // callers open a centred window instead.
    if (gMainView == nullptr || score == nullptr || score->IsEmpty() || ! gMainView->IsPageViewShown())
        return std::nullopt;
    const TScoreCursor* c = score->ValidateCurrent();
    CScoreViewPort* port = gMainView->GetScoreViewPort();
    juce::Component* view = port != nullptr ? port->getViewedComponent() : nullptr;
    if (c->m_pTrkBar == nullptr || view == nullptr || ! view->isShowing())
        return std::nullopt;
    const TRect r = c->m_pTrkBar->GetRect();
    // The centre is taken in the view's coordinates and then turned into screen coordinates: a bar
    // at 100, 200 that is 80 wide and 40 high gives the point 140, 220.
    const auto screen = view->localPointToGlobal (juce::Point<int> (r.x + r.w / 2, r.y + r.h / 2));
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // A bar scrolled out of sight can lie outside the screen, and so can one on a second display,
    // as the primary one is tested. No anchor is given then.
    if (display == nullptr || ! display->userArea.contains (screen))
        return std::nullopt;
    return screen;
}

// The index of the library instrument named name; -1 when the library has none.
int FindInstrumentIndex (int device, int library, const juce::String& name)
{
    // A quick test for the name comes first, as the walk below has to read the entries one by one
    // to learn the index.
    if (name.isEmpty() || ! gSoundMaps.FindInstrument (device, library, name, nullptr))
        return -1;
    TSoundMapEntry e {};
    // The walk ends when GetInstrument fails. The name is measured with strnlen because a name
    // that fills its field need not end in a zero byte.
    for (int i = 0; gSoundMaps.GetInstrument (device, library, i, &e, false); ++i)
        if (juce::String::fromUTF8 (e.name, (int) strnlen (e.name, sizeof e.name)) == name)
            return i;
    return -1;
}

// ---- brackets of equal neighbours

bool IsGroup (const TBracket& b) { return b.type != 0 && b.type != 7; }

// Two adjacent tracks that would read as one instrument: one staff each, the same voice-0
// sound id. An empty id names no instrument, so two tracks without one are not alike.
bool SameSingleStaffInstrument (const CTrack* a, const CTrack* b)
{
    // Null is allowed, since a neighbour may not exist at either end of the score. The first
    // element tells whether there is an id at all; the comparison then covers the whole id of
    // voice 0.
    return a != nullptr && b != nullptr && a->GetNumStaves() == 1 && b->GetNumStaves() == 1
           && a->m_soundIds[0][0] != 0 && std::memcmp (a->m_soundIds[0], b->m_soundIds[0], sizeof a->m_soundIds[0]) == 0;
}

// Staves a and b (a < b) lie in one bracket group of the system.
bool ShareGroup (CLine& line, int a, int b)
{
    // staffSpan counts the staves below the first: a group at staff 1 with span 2 covers staves 1
    // to 3. For a = 2 and b = 3 it is shared; with span 1 it would end at staff 2 and not be.
    for (int i = 0; i <= a && i < line.m_numStaves; ++i)
        for (const TBracket& g : line.GetStaff (i)->m_brackets)
            if (IsGroup (g) && b <= i + g.staffSpan)
                return true;
    return false;
}

// Makes the entry for a staff that a group covers without starting there. It has no span and is
// not a group to IsGroup, but its type is not 0, so the slot counts as taken.
TBracket MarkerOf (const TBracket& group)
{
    TBracket m {};
    m.type = 7;
    m.width = group.width;
    m.hOffset = group.hOffset;
    return m;
}

// A group starting at staff t + 1 starts at t instead.
bool ExtendGroupUp (CLine& line, int t)
{
    // Staff t + 1 must exist in this system; the caller makes sure of that before it comes here.
    CStaff* below = line.GetStaff (t + 1);
    CStaff* self = line.GetStaff (t);
    // The group has to keep its slot, so staff t needs the same one of the four free. If no slot
    // fits, false makes the caller draw a new bracket.
    for (int k = 0; k < 4; ++k)
        if (IsGroup (below->m_brackets[k]) && self->m_brackets[k].type == 0)
        {
            // The group moves up by one staff and grows by one, so its lower end stays: a group at
            // staff 5 with span 1, extended to staff 4, starts at 4 with span 2 and still ends at
            // 6. The old first staff is left with a marker.
            TBracket g = below->m_brackets[k];
            ++g.staffSpan;
            self->m_brackets[k] = g;
            below->m_brackets[k] = MarkerOf (g);
            return true;
        }
    return false;
}

// A group ending at staff t - 1 reaches t.
bool ExtendGroupDown (CLine& line, int t)
{
    CStaff* self = line.GetStaff (t);
    for (int i = 0; i < t; ++i)
        for (int k = 0; k < 4; ++k)
        {
            // A reference, so that the span grows in the staff where the group starts. A group at
            // staff 1 with span 2 ends at 3; for t = 4 its span becomes 3, and staff 4 gets the
            // marker in the same slot.
            TBracket& g = line.GetStaff (i)->m_brackets[k];
            if (IsGroup (g) && i + g.staffSpan == t - 1 && self->m_brackets[k].type == 0)
            {
                ++g.staffSpan;
                self->m_brackets[k] = MarkerOf (g);
                return true;
            }
        }
    return false;
}

// A new track t joins an equal neighbour's bracket in every system, or the two get a new one.
void BracketWithEqualNeighbours (CScore& score, int t)
{
    const CTrack* self = score.GetTrack (t);
    // Both neighbours are judged once, before the systems are gone through, as the tracks are the
    // same in each of them.
    const bool next = SameSingleStaffInstrument (self, score.GetTrack (t + 1));
    const bool previous = t > 0 && SameSingleStaffInstrument (self, score.GetTrack (t - 1));
    for (CLine& line : score.Lines())
    {
        // A system without staff t, or without t + 1 when that one is needed, is left as it is.
        if (t + (next ? 1 : 0) >= line.m_numStaves)
            continue;
        // Three steps in order: nothing to do if both staves share a group, else the neighbour's
        // group is extended, else a new bracket of type 2 joins the two.
        if (next && ! ShareGroup (line, t, t + 1) && ! (line.IsInBracket (t + 1) && ExtendGroupUp (line, t)))
            line.SetBracket (ProgramLayoutContext (line.m_pScore), 2, t, t + 1);
        // Tested after the step above, so a group that this step has just made or extended is seen
        // by ShareGroup.
        if (previous && ! ShareGroup (line, t - 1, t) && ! (line.IsInBracket (t - 1) && ExtendGroupDown (line, t)))
            line.SetBracket (ProgramLayoutContext (line.m_pScore), 2, t - 1, t);
    }
}

// Tracks the program named alike (the new track t's name or abbreviation, bare or numbered
// as "Pno. 2") are told apart as engravers do: numbered from 1 in score order. A name that
// differs, as one the user typed, stays.
void NumberEqualNames (CScore& score, int t)
{
    // Names and abbreviations are numbered in separate rounds, since tracks may agree in one and
    // differ in the other.
    for (const bool abbr : { false, true })
    {
        const auto label = [abbr] (const CTrack& k) { return abbr ? k.GetAbbr (true) : k.GetName (true); };
        // The base is the new track's bare name, so the track must have its instrument before this
        // runs.
        const juce::String base = label (*score.GetTrack (t));
        if (base.isEmpty())
            continue;
        std::vector<CTrack*> alike;
        for (int k = 0; k < score.GetNumTracks(); ++k)
        {
            CTrack* other = score.GetTrack (k);
            const juce::String n = label (*other);
            // With the base "Pno.", the label "Pno. 2" gives "2" and is counted in, while "Pno.
            // solo" gives "solo" and is left alone.
            const juce::String number = n.startsWith (base + " ") ? n.substring (base.length() + 1) : juce::String();
            if (n == base || (number.isNotEmpty() && number.containsOnly ("0123456789")))
                alike.push_back (other);
        }
        // A name that stands alone gets no number. When a second "Piano" is inserted the two
        // become "Piano 1" and "Piano 2"; a third renumbers all of them from the top.
        for (size_t i = 0; alike.size() > 1 && i < alike.size(); ++i)
        {
            const juce::String numbered = base + " " + juce::String ((int) i + 1);
            if (abbr)
                alike[i]->SetAbbr (numbered);
            else
                alike[i]->SetName (numbered);
        }
    }
}

// Linked parts for count new tracks from first: a score that had one track (or no list)
// gets the default list, one part per track; otherwise each new track gets its own part.
void AddPartsForNewTracks (CScore& score, int tracksBefore, int first, int count)
{
    // The default list is built from the tracks as they are now, so the new tracks must already be
    // in the score.
    if (tracksBefore == 1 || score.m_pParts == nullptr)
    {
        score.MakeDefaultParts();
        return;
    }
    for (int i = 0; i < count; ++i)
        score.AddPartForTrack (first + i);
}

// After the track list changed: the name column, the pages, the parts button.
void RelayoutTracks (CScore* score)
{
    score->RecalcNameOffsets (ProgramLayoutContext (score), true);
    score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    if (gTransport != nullptr)
        gTransport->UpdatePartsButton();
}

void RepaintMainView()
{
    if (gMainView != nullptr)
    {
        // The mixer strips and the track view both depend on the number of tracks, so they are
        // brought up to date before the repaint.
        gMainView->RebuildMixer();
        gMainView->ResizeTrackView();
        gMainView->repaint();
    }
}
} // namespace

// ---- inserting tracks

void CDocManager::InsertInstrumentTrack()
{
    CScore* score = gActiveScore;
    // Tracks are inserted in a main score; while a part is shown the command does nothing.
    if (score == nullptr || score->m_pMainScore != nullptr)
        return;
    TTrackRequest request;
    request.track = score->IsEmpty() ? 0 : score->ValidateCurrent()->m_track;
    request.libraryIndex = 0;
    // Kept in a variable of its own because ChooseInstrument gets a pointer into it, which must
    // stay valid while the window is open.
    const auto anchor = CurrentTrackAnchor (score);
    if (ChooseInstrument (request, true, anchor ? &*anchor : nullptr))
        InsertTracks (request);
}

// The request goes both ways: its track and voice choose what the window shows first, and the
// user's choice is written back. On cancel the result is false, but device, libraryIndex and
// number have by then been set to the starting values.
bool CDocManager::ChooseInstrument (TTrackRequest& request, bool insert, const juce::Point<int>* anchor)
{
    CScore* main = gMainScore;
    juce::String name;
    if (main == nullptr || main->IsEmpty())
    {
        request.device = 0;
        request.libraryIndex = 0;
    }
    else
    {
        // The track index is forced into range, so a position just past the last track shows the
        // last track's instrument.
        CTrack* track = main->GetTrack (std::clamp (request.track, 0, main->GetNumTracks() - 1));
        const int voice = std::clamp (request.voice, 0, 7);
        // The device is read from voice 0 whichever voice is asked for; the library and the name
        // come from the voice itself.
        request.device = track->m_voices[0].deviceId;
        request.libraryIndex = track->GetLibraryIndex (voice);
        name = track->GetVoiceName (voice);
        if (name.isEmpty())
            name = track->GetName (true);
    }
    // This is -1 when the library has no instrument of that name.
    request.number = FindInstrumentIndex (request.device, request.libraryIndex, name);
    CPickInstrument chooser (request, name, insert);
    const juce::String title = insert ? TRANS ("Insert Instrument") : TRANS ("Choose Instrument");
    const int result = anchor != nullptr ? chooser.RunAtPoint (title, *anchor) : chooser.RunModal (title);
    if (result != 1)
        return false;
    chooser.GetChoice (request);
    return true;
}

// Runs the chooser for one voice of a main-score track, settles the channel and passes the request
// on. False means that the track does not exist or that the user cancelled.
bool CDocManager::ChooseTrackInstrument (int track, int voice, const juce::Point<int>* anchor)
{
    CScore* main = gMainScore;
    if (main == nullptr || main->GetTrack (track) == nullptr)
        return false;
    TTrackRequest request;
    request.track = track;
    request.voice = voice;
    if (! ChooseInstrument (request, false, anchor))
        return false;
    request.optionA = 1;
    const CTrack* t = main->GetTrack (track);
    const int current = t->m_voices[0].deviceId;
    // An instance is compared as 3000 plus its number: a track with instance 5 that is given
    // device 3005 keeps its channel. A plug-in still to be made starts at channel 0, and another
    // device gets its first free channel.
    const int instance = t->GetInstrumentId();
    // the track's own device keeps its channel
    if ((request.device == current && current < 2000) || (instance != -1 && request.device == 3000 + instance))
        request.channel = t->GetChannel (0);
    else
        request.channel = IsNewPlugin (request.device) ? 0 : FreeChannel (main, request.device);
    ChangeTrackInstrument (request);
    return true;
}

void CDocManager::ChangeTrackInstrument (const TTrackRequest& request)
{
    CChangeTrackDeviceTask::Run (request);
    RepaintMainView();
}

// The task inserts bare tracks, and the loop after it gives them devices, names and brackets.
// Returns how many tracks were inserted, or 0 when it refuses or the task fails.
int CDocManager::InsertTracks (const TTrackRequest& request)
{
    CScore* score = gMainScore;
    if (score == nullptr || score->m_pMainScore != nullptr)
        return 0;
    // An empty score counts as having no tracks; AddPartsForNewTracks needs this earlier number
    // too.
    const int before = score->IsEmpty() ? 0 : score->GetNumTracks();
    const int n = std::min (request.TrackCount(), kMaxTracks - before);
    if (n <= 0)
        return 0;
    int channel = request.channel;
    // A channel of -1 leaves the choice to this method; another value is used as given.
    if (channel == -1)
        channel = IsNewPlugin (request.device) ? 0 : FreeChannel (score, request.device);

    auto* task = new CInsertTrackTask();
    task->BeginCruise (score, TRANS ("Insert Track"), kCmdInsertTrack, 0);
    task->SetInsert (request.track, request.insertAfter != 0, n);
    // Cleared first, because the error code left by DoTask is how a failure is noticed below.
    gLastError = 0;
    CTaskRunner::DoTask (*score, task);
    // a task that failed is gone (DoTask undid and deleted it)
    if (gLastError != 0 || score->GetCurrentTask() != task || task->GetFirstNew() < 0)
        return 0;
    const int first = task->GetFirstNew();
    const int inserted = task->GetInserted();

    // A copy, as it can change after the first track: if device 2004 became instance 7, the others
    // use 3007. That is no new plug-in to IsNewPlugin, so a single one is made and handed to the
    // task.
    int device = request.device;
    for (int i = 0; i < inserted; ++i)
    {
        const int t = first + i;
        CTrack* track = score->GetTrack (t);
        // Name and abbreviation are emptied before the instrument is set, so none left from the
        // insertion takes part in the numbering below.
        track->SetName ({});
        track->SetAbbr ({});
        CTrackDevice::ChangeDevice (*track, device, request.libraryIndex, channel, request.voice);
        // The new plug-in's node is registered with the task, which ties it to the undo of this
        // insertion.
        if (IsNewPlugin (device))
            task->AddOrphanNode (track->GetInstrumentId());
        CTrackDevice::SetVoiceInstrument (*track, device, request.voice, request.number, request.optionB != 0, request.optionA != 0);
        if (score->m_bTransposed)
            score->SetTrackTransposed (ProgramLayoutContext (score), t, true);
        // This step and the next compare names and sound ids, so they must follow
        // SetVoiceInstrument.
        NumberEqualNames (*score, t);
        BracketWithEqualNeighbours (*score, t);
        // the parts of a multi-part instrument take channels 0, 1, 2 ...
        if (inserted > 1)
            track->SetChannel (request.voice, i);
        // and share the plug-in made for the first of them
        if (i == 0 && device >= 2000 && track->GetInstrumentId() != -1)
            device = 3000 + track->GetInstrumentId();
    }

    // Runs after the loop, when the new tracks have their names and instruments.
    AddPartsForNewTracks (*score, before, first, inserted);

    // The staves' extents are refreshed from the first new track on before the score is
    // recalculated and the pages laid out.
    for (CLine& line : score->Lines())
        line.CalcStaffExtents (ProgramLayoutContext (score), first, false);
    score->Recalc (ProgramLayoutContext (score));
    MarkModified (score);
    RelayoutTracks (score);
    SetCurrentPosition (true, first, -1, -1);
    if (gMainView != nullptr)
        gMainView->SelectTrack (first, true);
    RepaintMainView();
    return inserted;
}

// Inserts a track with the source's device and then copies the settings over it. Returns the index
// of the copy, or -1 when nothing was duplicated.
int CDocManager::DuplicateTrack (int track, bool below)
{
    CScore* score = gMainScore;
    if (score == nullptr || score->m_pMainScore != nullptr || score->GetTrack (track) == nullptr)
        return -1;
    CTrack* source = score->GetTrack (track);
    TTrackRequest request;
    request.track = track;
    request.insertAfter = below ? 1 : 0;
    request.device = source->m_voices[0].deviceId;
    // a plug-in the track made for itself is shared by its copy, not made again
    if (request.device >= 2000 && request.device < 3000 && source->GetInstrumentId() != -1)
        request.device = 3000 + source->GetInstrumentId();
    request.libraryIndex = source->GetLibraryIndex (0);
    request.channel = source->m_voices[0].channel;
    // Anything but exactly one new track means that there is no copy to fill.
    if (InsertTracks (request) != 1)
        return -1;
    // A copy below lands at track + 1 and the source stays; a copy above takes the source's index
    // and pushes the source down. For track 3 the pair is copy 4, source 3, or copy 3, source 4.
    const int copy = below ? track + 1 : track;
    // Both tracks are looked up anew, because the insertion has changed the track list since the
    // source was read.
    CTrack* from = score->GetTrack (below ? track : track + 1);
    CTrack* to = score->GetTrack (copy);
    from->CopySettings (to);
    // the systems' staves of the copy take its type, clefs, lines and size
    to->UpdateStaffType (to->m_trackType, true);
    to->SetClef (to->GetClef(), true);
    to->SetTransposeClef (to->m_transposeClef, true);
    to->SetLineMap (to->m_lineMap, true);
    to->SetStaffSize (to->m_staffSize, true);
    for (int l = 0; l < score->GetLineCount(); ++l)
    {
        CLine* line = score->GetLine (l);
        // The first system keeps its offset; those after it get the engraver's system distance
        // before their staves are spaced anew.
        if (l > 0)
            line->SetVOffset (score->m_engraver.systemSpace);
        line->ResetStaffSpacing (-1);
    }
    SetCurrentPosition (true, copy, -1, -1);
    score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    RepaintMainView();
    return copy;
}

// ---- deleting tracks

void CDocManager::DeleteTrack()
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->m_pMainScore != nullptr || score->IsEmpty())
        return;
    // The index is read before the question, so the track that is named in it is the one deleted.
    const int t = score->ValidateCurrent()->m_track;
    const CTrack* track = score->GetTrack (t);
    if (track == nullptr)
        return;
    CYesNoWithArrow question (TRANS ("Are you sure you want to delete the track named") + " " + track->GetName (false) + "?",
                              TRANS ("Cancel"), TRANS ("Yes"));
    const auto anchor = CurrentTrackAnchor (score);
    const juce::String title = TRANS ("Delete Track");
    // Result 1 is the one that deletes; any other, such as closing the window, leaves the score as
    // it is.
    const int result = anchor ? question.RunAtPoint (title, *anchor) : question.RunModal (title);
    if (result == 1)
        DeleteTrackAt (t);
}

// Works on the shown score, which may be a part. For a main score the track is taken out of the
// parts list as well.
bool CDocManager::DeleteTrackAt (int track)
{
    CScore* score = gActiveScore;
    if (score == nullptr || score->GetTrack (track) == nullptr)
        return false;
    const bool isMain = score->m_pMainScore == nullptr;
    // Read while the track still exists. The parts are told the id and not the index, since after
    // the deletion the index names the track that moved up.
    const int uniqueId = score->GetTrack (track)->m_uniqueId;
    auto* task = new CDeleteTrackTask();
    task->BeginCruise (score, TRANS ("Delete Track"), 0, 0);
    task->m_curTrack = track;
    task->SetUpdateAll (true);
    gLastError = 0;
    CTaskRunner::DoTask (*score, task);
    if (gLastError != 0)
        return false;
    if (isMain)
        score->RemoveTrackFromParts (uniqueId);
    score->RecalcNameOffsets (ProgramLayoutContext (score), true);
    score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    // The cursor goes to the track above the deleted one: deleting track 5 selects 4, and deleting
    // 0 or 1 selects 0.
    const int cursorTrack = track <= 1 ? 0 : track - 1;
    SetCurrentPosition (true, cursorTrack, -1, -1);
    if (gMainView != nullptr)
        gMainView->SelectTrack (cursorTrack, true);
    if (isMain)
    {
        score->SortParts();
        if (gTransport != nullptr)
            gTransport->UpdatePartsButton();
    }
    RepaintMainView();
    return true;
}

// ---- instrument presets

bool CDocManager::RemapSounds (int firstTrack, const char* presetXml, bool replace, bool after)
{
    // Applies a preset with one child per track, either to existing tracks from firstTrack on or
    // to tracks inserted for it. The work is all or nothing: the task saves the old state first
    // and puts it back if a patch cannot be read.
    CScore* score = gMainScore;
    if (score == nullptr || score->m_pMainScore != nullptr || presetXml == nullptr)
        return false;
    // The text is checked in full before the score is touched: it must parse within the size
    // limit, have the root tag "Patches" and hold at least one child.
    const auto preset = ParseXmlSafely (presetXml, std::strlen (presetXml), kMaxSettingsXmlBytes);
    if (preset == nullptr || ! preset->hasTagName ("Patches") || preset->getNumChildElements() == 0)
        return false;
    const bool empty = score->IsEmpty();
    const int before = empty ? 0 : score->GetNumTracks();
    // An empty score has nothing to replace, so it gets new tracks even when replacing was asked
    // for.
    const bool inserting = ! replace || empty;
    int count = preset->getNumChildElements();
    // a score holds at most 128 tracks: the children that do not fit are left out
    if (inserting)
        count = std::min (count, kMaxTracks - before);
    if (count <= 0 || (! inserting && score->GetTrack (firstTrack) == nullptr))
        return false;

    // Held here until the end, so the early return after a failure frees it.
    auto task = std::make_unique<CRemapSoundsTask>();
    task->Begin (score, TRANS ("Change Track's Instrument"));
    task->SetUpdateAll (true);
    // the track records change, and when inserting the track and measure arrays too
    task->SavePages();
    task->SaveLines();
    task->SaveTracks();
    task->SaveGroupNames();
    AdvanceProgress (0.0f);

    int first = firstTrack;
    if (inserting)
    {
        // From here on count is the number of tracks really inserted, and first tells where they
        // begin. A count of 0 makes ok false below and leads to the undo.
        count = score->InsertTracks (ProgramLayoutContext (score), firstTrack, after, count, first);
        score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    }
    AdvanceProgress (0.1f);

    bool ok = count > 0;
    // Set when tracks were inserted or when a replaced one changes its number of staves; otherwise
    // the pages need no new layout.
    bool reformat = false;
    int newTracks = 0;
    // The patches share 0.8 of the progress: four of them advance it by 0.2 each. The max keeps
    // the division from meeting a count of 0.
    const float step = 0.8f / (float) std::max (1, count);
    int i = 0;
    for (const juce::XmlElement* patch : preset->getChildIterator())
    {
        const int t = first + i;
        // When replacing, a preset with more patches than tracks left ends at the last track, and
        // the rest are not used.
        if (i >= count || t >= score->GetNumTracks())
            break;
        CTrack* track = score->GetTrack (t);
        const int staves = track->GetNumStaves();
        // Kept because the mixer slot belongs to the track and not to the patch; it is put back
        // once the patch has been read.
        const int slot = track->m_engineSlot;
        const int instance = track->GetInstrumentId();
        if (replace && score->m_bTransposed)
            score->SetTrackTransposed (ProgramLayoutContext (score), t, false);
        // Reading the patch may change these. A replaced track gets them back, so its clefs, size
        // and staff lines stay as they were, while an inserted track takes those of the patch.
        const uint8_t clef = track->m_clef, tclef = track->m_transposeClef, staffSize = track->m_staffSize;
        const int32_t trackType = track->m_trackType;
        const uint16_t lineMap = track->m_lineMap, staffFlags = track->m_staffFlags;
        if (! CTrackDevice::ReadPatch (*track, patch))
        {
            ok = false;
            break;
        }
        track->m_flags &= (uint16_t) ~CTrack::kTransposed;
        // the instrument brings no measure numbers; a new top staff keeps those it took over
        track->m_staffFlags = (uint16_t) ((track->m_staffFlags & ~CTrack::kDrawBarNumbers) | (staffFlags & CTrack::kDrawBarNumbers));
        // A different id means that the patch brought its own plug-in, so its node is registered
        // with the task.
        if (track->GetInstrumentId() != instance)
            task->AddOrphanNode (track->GetInstrumentId());
        if (! inserting)
        {
            if (score->m_bTransposed)
                score->SetTrackTransposed (ProgramLayoutContext (score), t, true);
            track->m_clef = clef;
            track->m_transposeClef = tclef;
            track->m_staffSize = staffSize;
            track->m_trackType = trackType;
            track->m_lineMap = lineMap;
            track->m_staffFlags = (uint16_t) (staffFlags & ~CTrack::kDrawBarNumbers);
            reformat = reformat || track->GetNumStaves() != staves;
        }
        else
        {
            reformat = true;
            ++newTracks;
        }
        score->ApplyTrackArticulations (t, false, task.get());
        track->m_engineSlot = slot;
        AdvanceProgress (step);
        ++i;
    }
    // Two or more new tracks are taken as one group and bracketed together: four from track 3 on
    // get a bracket from 3 to 6.
    if (ok && newTracks >= 2)
        for (CLine& line : score->Lines())
            line.SetBracket (ProgramLayoutContext (line.m_pScore), 2, first, first + newTracks - 1);
    AdvanceProgress (0.0f);

    if (! ok)
    {
        // put back what the task saved; the undo list stays as it was
        task->UndoRedo();
        // The task is deleted on return, so the score must not go on pointing to it.
        if (score->GetCurrentTask() == task.get())
            score->SetCurrentTask (nullptr);
        Repaint (true);
        return false;
    }
    // new tracks get their parts, like inserted ones
    if (newTracks > 0)
        AddPartsForNewTracks (*score, before, first, newTracks);
    MarkModified (score);
    // The left edge is needed as soon as a system has more than one staff: several tracks, or a
    // single track with more than one.
    score->m_bLeftEdge = score->GetNumTracks() > 1 || (score->GetTrack (0) != nullptr && score->GetTrack (0)->GetNumStaves() != 1);
    score->RecalcNameOffsets (ProgramLayoutContext (score), true);
    if (reformat)
        score->FormatPages (ProgramLayoutContext (score), true, false, nullptr);
    if (gTransport != nullptr)
        gTransport->UpdatePartsButton();
    // The task enters the undo list at the very end, after every step that can fail, and from here
    // on the score holds it.
    score->AddTask (task.release());
    // The tracks may have new instruments, so their buses are connected again.
    RebuildTrackRouting();
    SetCurrentPosition (true, -1, -1, -1);
    RepaintMainView();
    if (auto* top = gMainView != nullptr ? gMainView->getTopLevelComponent() : nullptr)
        top->toFront (true);
    return true;
}

// ---- routing, expressions

void CDocManager::RebuildTrackRouting()
{
    // Goes over the main score's tracks and connects each bus to what its track plays through.
    // Tracks without a bus are passed over.
    CScore* score = gMainScore;
    if (score == nullptr)
        return;
    for (int t = 0; t < score->GetNumTracks(); ++t)
    {
        CTrack* track = score->GetTrack (t);
        TBus* bus = track->GetEngineInstrument();
        if (bus == nullptr)
            continue;
        const int instance = track->GetInstrumentId();
        if (instance == -1)
        {
            // Without a plug-in instance the track plays through its device, and the device list
            // does the connecting.
            bus->m_deviceRouted = 1;
            gDevices.SetTrackDevice (track, track->m_voices[0].deviceId);
        }
        else
        {
            // With an instance the bus is fed straight from that plug-in's node; the old source
            // goes first so that the two do not add up.
            bus->m_deviceRouted = 0;
            bus->RemoveSource (-1);
            bus->AddSource (instance, 0, 1);
            bus->m_device = instance;
        }
    }
    if (gMainView != nullptr)
        gMainView->RebuildMixer();
}

// A negative index starts a new definition; otherwise the one at index is edited. Returns the
// entry to select afterwards, or -1 when the user cancelled.
int CDocManager::EditExpressionDef (juce::Component* anchor, int index)
{
    TExpressionDef def;
    juce::String title;
    if (index < 0)
    {
        title = TRANS ("New Expression");
        def.bDefault = 0; // the user's own
    }
    else
    {
        title = TRANS ("Edit Expression");
        GetExpressionDef (def, gExpressionLib, index);
    }
    const int16_t noSound[8] = {};
    CEditExprDlg dlg (0, 0, 0, noSound, &def, false);
    const int result = anchor != nullptr ? dlg.RunNextTo (anchor, title) : dlg.RunModal (title);
    int chosen = -1;
    if (result == 1)
    {
        if (index < 0)
            chosen = AddExpressionDef (gExpressionLib, def);
        else
        {
            ReplaceExpressionDef (gExpressionLib, index, def);
            // Looked up by name, since the edited definition need not be at its old index any
            // more.
            chosen = FindExpressionDef (gExpressionLib, def.GetName());
        }
    }
    else if (result == CEditExprDlg::kDelete && index >= 0)
    {
        RemoveExpressionDef (gExpressionLib, index);
        // The entry before the deleted one is selected: deleting 5 gives 4, and deleting 0 leaves
        // no selection.
        chosen = index - 1;
    }
    else
        return -1;
    // Reached after adding, changing and deleting; a cancelled window has returned above without
    // writing.
    SaveUserExpressions (gExpressionLib, false);
    return chosen;
}
