// The second pass of a MIDI file import: the conversion of the chosen slots into a score.
#include "playback/ImportMidiFile.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/AppGlobals.h"
#include "app/TError.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "libraries/CSoundMaps.h"
#include "dialogs/CImportDlg.h"
#include "dialogs/CProgressDlg.h"
#include "dialogs/ImportTrackAnalysis.h"
#include "items/CDurationUtil.h"
#include "items/CExpression.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTranscriber.h"
#include "items/TExprPlayback.h"
#include "libraries/InstrumentTable.h"
#include "libraries/TSoundMapReader.h"
#include "playback/ReadMidiFile.h"
#include "score/TPendingNote.h"
#include "score/AddRecordedNote.h"
#include "score/CBar.h"
#include "score/CData.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TTitleItem.h"
#include "score/TLayoutContext.h"

namespace
{
// Turns the events of a Standard MIDI File into bars, notes, texts and controllers of a score.
// ImportMidiScore loads the file, ImportMidiFile reads the header, runs the analysing pass and the
// dialog, and ConvertMidiImport does the conversion. Tracks are created first, then file track 0
// supplies tempo, meter and key, then the chosen slots are read one by one and notated, and layout
// comes last. CMidiFile carries the reading state between the steps and TImportInfo the user's
// choices. Results are 0 for success, 1 for cancelled, 2 when something could not be made and 3
// when a header or track could not be read.
constexpr uint32_t kPedalDown = 0xE650, kPedalUp = 0xE655;

// A progress point; false once the window was cancelled.
bool Progress (const juce::String& message, double value)
{
    gProgress = value;
    // Without a window nothing can be cancelled, so the caller is told to go on; the global value
    // has been stored by then in either case.
    if (gProgressDlg == nullptr)
        return true;
    gProgressDlg->SetTitle (message);
    gProgressDlg->SetProgress (value);
    return gProgressDlg->Pump (20);
}

// Moves the event's bar on along the score's bars, appending bars as needed; false when a
// bar cannot be made or the import's bar limit is passed.
bool FollowBars (CScore& s, TMidiEvent& e, int limit, bool endsNote)
{
    // a note ending on a bar line belongs to the bar before it
    const int64_t tick = endsNote && e.tick > 0 ? e.tick - 1 : e.tick;
    // The position moves forward only, so callers reset the event once before reading a track.
    // With bars of 1920 clocks, tick 4000 passes bar starts 1920 and 3840 and ends in bar 2 at
    // clock 160. A note off at tick 1920 is looked up as 1919, stays in bar 0 and gets clock 1920
    // there.
    for (;;)
    {
        CBar* bar = s.GetBar (e.bar);
        const int64_t length = std::max (1, bar != nullptr ? bar->GetTotalClocks() : 1920);
        if (tick < e.barStart + length)
            return true;
        // Bar indexes stay below the limit. The callers treat false as the end of reading, not as
        // a failed import, so what was read up to here is kept.
        if (e.bar + 1 >= limit)
            return false;
        e.barStart += length;
        ++e.bar;
        if (e.bar >= s.GetNumBars())
        {
            // every measure the event still needs, made at once: one at a time, each insertion
            // formatting the whole score, a far event took minutes
            const CBar* prev = s.GetBar (e.bar - 1);
            const TMeter meter = prev != nullptr ? prev->m_meter : TMeter {};
            const auto tempo = prev != nullptr ? prev->m_tempo : 0;
            const auto tempoHead = prev != nullptr ? prev->m_tempoNoteHead : 0;
            const auto tempoDot = prev != nullptr ? prev->m_tempoNoteDot : 0;
            const bool copyPrev = prev != nullptr; // read before the insertion moves the measures
            const int64_t step = copyPrev ? std::max (1, (int) meter.barClocks) : 1920;
            // Counted from the start of the first bar to be added. With one bar of 1920 clocks and
            // tick 10000, barStart is now 1920, so (10000 - 1920) / 1920 + 1 gives 5 bars, the
            // last spanning 9600 to 11520. The count is then cut so that the bar limit holds.
            const int64_t needed = (tick - e.barStart) / step + 1;
            const int count = (int) std::min<int64_t> (needed, (int64_t) limit - e.bar);
            const int first = s.GetNumBars();
            const bool wasScroll = s.m_bScrollMode;
            s.m_bScrollMode = false;
            const bool made = s.InsertBars (ProgramLayoutContext (&s), first, count, true) != nullptr;
            // Put back before the result is tested, so the failing path leaves the score's scroll
            // mode as it was too.
            s.m_bScrollMode = wasScroll;
            if (! made)
                return false;
            if (copyPrev)
                for (int b = first; b < first + count; ++b)
                {
                    CBar* added = s.GetBar (b);
                    added->m_meter = meter;
                    added->m_actualClocks = meter.barClocks;
                    // The previous bar may be the one that displays a time signature. The copies
                    // take over its meter but not the display, so both the meter's flag and the
                    // bar's flag are cleared.
                    added->m_meter.flags &= (uint16_t) ~TMeter::kShowMain;
                    added->m_flags &= (uint16_t) ~CBar::kShowMeter;
                    added->m_tempo = tempo;
                    added->m_tempoNoteHead = tempoHead;
                    added->m_tempoNoteDot = tempoDot;
                }
        }
    }
}

// A text item at a clock: boxed for markers of the first track.
bool ImportMarker (CTrkBar* tb, CBar* bar, int clock, const juce::String& text, bool boxed)
{
    // Having nothing to insert counts as success; false is kept for an insertion that failed,
    // which ends the whole import with 2.
    if (tb == nullptr || bar == nullptr || text.isEmpty())
        return true;
    // The text and the font follow the item's fixed part, so the item is constructed in a buffer
    // with room behind it and not as a plain local variable. The same pattern serves lyrics and
    // program changes below.
    alignas (8) uint8_t room[CText::kFixedLength + 64 + sizeof (TFontInfo) + 8] {};
    auto* t = new (room) CText();
    t->IBarItem (0, clock, bar->ClockToSlot (clock, false));
    t->m_vOffset = -600;
    t->m_lineSpacing = 100;
    t->m_sequenceStart = -1;
    t->SetText (text.substring (0, 60));
    TFontInfo font = gPrefs.m_fonts[boxed ? kFontRehearsalText : kFontBarText];
    t->AddFont (font);
    return tb->InsertItem (t, true) != nullptr;
}

// Adds one controller, pressure or pitch bend item. The status doubles as the item's type when it
// is created, and is then stored in the item together with the two raw data bytes. False means
// that the item could not be created.
bool AddDataItem (CTrkBar* tb, int status, int clock, int voice, int d1, int d2)
{
    auto* d = static_cast<CData*> (tb->CreateItem (status, clock, true));
    if (d == nullptr)
        return false;
    d->IBarItem (voice, clock, tb->ClockToSlotOf (clock));
    d->SetStatus (status);
    d->SetData (d1, d2);
    return true;
}

// The lyric before this one in the track bar's voice, or null.
CLyric* PreviousLyric (CTrkBar* tb, int voice)
{
    CLyric* last = nullptr;
    // The search stays inside this one track bar. A syllable that opens a bar therefore finds no
    // predecessor, and the last lyric of the bar before keeps its dash and underline settings.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
        if (static_cast<CBarItem*> (it)->GetVoice() == voice)
            last = static_cast<CLyric*> (it);
    return last;
}

// Makes one lyric item from a text event and works out how it joins its neighbours. A text without
// a trailing space is a syllable whose word goes on and gets a dash; "ria " ends its word and is
// stored as "ria". Text that leaves nothing to insert returns true, and false means a failed
// insertion.
bool ImportLyric (CMidiFile& f, CTrkBar* tb, CBar* bar, int clock, const TMidiEvent& e)
{
    juce::String text = f.GetText (e, 255);
    bool extender = text.containsChar ('_');
    const bool joined = text.isNotEmpty() && text.getLastCharacter() != ' ';
    // The search starts at the second character, so a leading space survives to be handled as a
    // word start below: " la" stays whole here, while "la la" is cut to "la".
    const int space = text.indexOfChar (1, ' ');
    if (space > 0)
        text = text.substring (0, space);
    const int voice = 0;
    // An event without text adds no syllable; it draws out the one before it with an underline.
    if (text.isEmpty())
    {
        if (CLyric* prev = PreviousLyric (tb, voice))
            prev->Set (CLyric::kHasUnderline, true);
        return true;
    }
    if (text[0] == '\r')
        return true;
    // A leading space or slash begins a new word or line, so the syllable before it was the end of
    // its word and loses its dash. The mark is then removed. A lone space does just this and
    // leaves an empty text, which inserts nothing.
    if (text[0] == ' ' || text[0] == '/' || text[0] == '\\')
    {
        if (CLyric* prev = PreviousLyric (tb, voice))
            prev->Set (CLyric::kIsDash, false);
        text = text.substring (1);
    }
    if (f.m_bKaraoke)
    {
        if (text.startsWithChar ('@'))
            return true;
        // a syllable held over the next notes: 0x89 0x00 follows the event
        const size_t next = f.GetPosition();
        // Both bytes must lie before the track's end, so a lyric that closes the track reads
        // nothing beyond it. A syllable that ends its word is not tested at all.
        if (joined && next + 2 <= f.GetTrackEnd() && f.Data()[next] == 0x89 && f.Data()[next + 1] == 0x00)
            extender = true;
    }
    if (text.isEmpty())
        return true;
    alignas (8) uint8_t room[CLyric::kFixedLength + CLyric::kMaxText + 8] {};
    auto* l = new (room) CLyric();
    l->IBarItem (voice, clock, bar->ClockToSlot (clock, false));
    l->Set (CLyric::kIsDash, joined);
    l->Set (CLyric::kHasUnderline, extender);
    l->SetTextFont (gPrefs.m_fonts[kFontLyricText]);
    l->SetText (text);
    return tb->InsertItem (l, true) != nullptr;
}

// Stores a program change that comes after the track's first note as a visible expression which
// also carries the change for playback. Programs before the first note do not come here; they
// become the patches of the track's voices.
bool ImportProgramChange (CTrkBar* tb, CBar* bar, int clock, int program)
{
    alignas (8) uint8_t room[CExpression::kFixedLength + CExpression::kMaxText + 8] {};
    auto* x = new (room) CExpression();
    TExprPlayback playback;
    playback.Reset();
    // Held one higher than the MIDI program number, so program 0 is stored as 1.
    playback.prgChg = (uint8_t) (program + 1);
    x->IBarItem (0, clock, bar->ClockToSlot (clock, false));
    x->Init (2, playback);
    x->m_vOffset = -400;
    x->m_font = gPrefs.m_fonts[kFontBarText];
    x->Set (CExpression::kHasText, true);
    const juce::String text = program == 45 ? juce::String ("pizz")
                              : program == 44 ? juce::String ("Tremolo")
                                              : "PC:" + juce::String (juce::MidiMessage::getGMInstrumentName (program));
    x->SetText (text);
    x->Set (CExpression::kPrintText, true);
    // The item first claims the whole room so that its length covers the text, and is then trimmed
    // to the length it works out for itself.
    x->SetLength (CExpression::kFixedLength + CExpression::kMaxText);
    x->SetLength (x->CalcLength());
    return tb->InsertItem (x, true) != nullptr;
}

// Writes the sustain pedal as a symbol that also plays. The symbol knows two states: playback
// sends 127 or 0, so intermediate pedal values from the file are not kept.
bool ImportPedal (CTrkBar* tb, CBar* bar, int clock, bool down, int staff)
{
    CSymbol sym;
    sym.IBarItem (0, clock, bar->ClockToSlot (clock, false));
    sym.SetStaff (staff);
    sym.m_vOffset = 600;
    sym.Set (CSymbol::kIsMusicChar, true);
    sym.m_data = (uint16_t) (down ? kPedalDown : kPedalUp);
    sym.m_font = tb->m_pScore != nullptr ? tb->m_pScore->MusicFont() : gDefaultMusicFont;
    sym.m_playback.ctrlNum0 = 65; // controller 64, stored one higher
    sym.m_playback.ctrlValue0 = (uint8_t) (down ? 127 : 0);
    return tb->InsertItem (&sym, false) != nullptr;
}

// The previous bar's bar line becomes a double bar before a key change.
void MarkDoubleBar (CScore& s, int bar)
{
    if (gPrefs.m_bDoubleBar && bar > 0)
        if (CBar* prev = s.GetBar (bar - 1))
            prev->SetRightType (1);
}

bool AddKey (CScore& s, int track, int bar, int key)
{
    CTrkBar* tb = s.GetTrkBar (track, bar);
    // A track without this bar has nothing to receive the signature, which is no failure; false is
    // left for a signature that could not be added.
    if (tb == nullptr)
        return true;
    // applied to this bar only: later key changes of the file keep their own signatures
    return tb->AddKeySig (ProgramLayoutContext (tb->m_pScore), 0, bar, key, false, 0, false, 0, false, false, 0);
}

// Gives the track's voices one channel. With onlyUnset, channel 0 counts as not yet set, and a
// voice that already has another channel keeps it.
void SetVoiceChannels (CTrack* t, int channel, bool onlyUnset)
{
    for (auto& v : t->m_voices)
        if (! onlyUnset || v.channel == 0)
            v.channel = (uint8_t) channel;
}

// One hand of a keyboard: a one-staff track of a keyboard's program.
bool IsHand (CScore& s, int track)
{
    const CTrack* t = s.GetTrack (track);
    return t != nullptr && t->m_trackType == CTrack::kOneStaff && IsKeyboardProgram (t->GetProgram (0));
}
} // namespace

juce::StringArray SplitTitleLines (const juce::String& text)
{
    juce::StringArray lines;
    juce::String rest = text;
    while (rest.isNotEmpty() && lines.size() < 4)
    {
        int end = rest.indexOfAnyOf (";\r\n");
        juce::String line = end >= 0 ? rest.substring (0, end) : rest;
        rest = end >= 0 ? rest.substring (end + 1) : juce::String();
        if (line.length() >= 64)
        {
            // A long line is broken at the last space among its first 32 characters, or after 63
            // characters when there is none. For 100 characters with that space at index 28, the
            // line keeps 28 and the rest goes round again. The semicolon put back before the
            // remaining text keeps the next line from running into this one.
            const int cut = line.substring (0, 32).lastIndexOfChar (' ');
            const int at = cut > 0 ? cut : 63;
            rest = line.substring (at).trimStart() + (rest.isNotEmpty() ? ";" + rest : juce::String());
            line = line.substring (0, at);
        }
        lines.add (line.substring (0, 63));
    }
    return lines;
}

// Runs the import up to the conversion. The analysing pass has to come before the dialog and the
// conversion, because both work from the slots it leaves in info.
int ImportMidiFile (TImportInfo& info, CMidiFile& file, const juce::String& name, bool showDialog)
{
    info.file = &file;
    info.score = file.m_pScore;
    if (! file.ReadHeader (info.header))
        return 3;
    // Kept before the next lines replace a count out of range: a header of format 1 that names 300
    // tracks is read with 129, while declaredTracks still says 300.
    info.declaredTracks = info.header.numTracks;
    if (info.header.numTracks > 128 || info.header.numTracks < 0)
        info.header.numTracks = info.header.format == 1 ? 129 : 128;
    file.m_bKaraoke = false;
    if (const int r = ReadMidiFile (info))
        return r;
    info.fileName = name.substring (0, 1024);
    // Without the dialog the import ends after the analysing pass: info is filled, but no event
    // has been written into the score.
    if (! showDialog)
        return 0;
    // without a screen there is no window to ask in: the options keep their defaults
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        CImportDlg dlg (info);
        if (! dlg.RunImportDialog (name))
            return 1;
    }
    CProgressDlg progress (TRANS ("Converting") + " " + name);
    // The global points at a local window, so it must be cleared before this function returns. The
    // handlers below catch whatever the conversion throws, and so the clearing is reached on those
    // paths as well.
    gProgressDlg = &progress;
    gProgress = 0;
    progress.Pump (100);
    int result;
    try
    {
        result = ConvertMidiImport (info);
    }
    catch (TError e)
    {
        // A code that was already recorded says more than the thrown value, so it wins; the thrown
        // value serves when none was set.
        result = gLastError != 0 ? gLastError : (int) e;
    }
    catch (...)
    {
        result = 2;
    }
    gProgressDlg = nullptr;
    return result;
}

// Carries the import from the chosen slots to a laid-out score. Tracks must exist before events
// are read into them, and all events must be in before the layout, because reading can still
// append bars. A cancel or failure returns at once and leaves the score as far as it had got.
int ConvertMidiImport (TImportInfo& info)
{
    // the chosen slots to the front; each takes the first volume of its own channel
    int n = 0;
    // Packed in place: n never runs ahead of i, so a slot is read before anything is copied over
    // it. With slots 1 and 3 chosen, they end up as 0 and 1.
    for (int i = 0; i < info.slotCount; ++i)
        if (info.slots[i].import)
            info.slots[n++] = info.slots[i];
    // With nothing chosen the first slot is imported anyway. The loop above has copied nothing in
    // that case, so slot 0 is still the original one.
    if (n == 0)
    {
        info.slots[0].import = 1;
        n = 1;
    }
    info.slotCount = n;
    for (int i = 0; i < n; ++i)
    {
        TImportTrack& s = info.slots[i];
        s.volume = -1;
        // The lowest used channel decides. A volume left at -1 is replaced by 96 when the slot's
        // voices are set up.
        for (const auto& ch : s.channels)
            if (ch.used)
            {
                s.volume = ch.volume;
                break;
            }
    }
    if (info.score == nullptr)
        return 2;
    CScore& s = *info.score;
    // later meters may make shorter bars than the pre-scan counted with, never 64 times shorter
    info.file->m_barLimit = std::min<int> (CMidiFile::kMaxBars, info.barCount * 64 + 1);
    if (! Progress (TRANS ("Importing Conductor Track"), 0))
        return 1;
    if (! CreateImportTracks (info))
        return 2;
    if (const int r = ConvertImportTracks (info))
        return r;
    // The systems are justified many times over below, each time asking every measure's
    // courtesy width of every track; only the measure pass deletes key signatures (it forgets
    // their measures).
    const CCourtesyWidthCache courtesy;
    s.Recalc (ProgramLayoutContext (&s));
    s.RecalcSystemWidths (ProgramLayoutContext (&s));

    if (! Progress (TRANS ("Justifying Measures"), 0.1))
        return 1;
    const int numBars = s.GetNumBars();
    // Set after all tracks were read, because a late event may have appended bars and another bar
    // would then be the last.
    if (numBars > 0)
        s.GetBar (numBars - 1)->SetRightType (4);
    // These are the charts the transcriber was told to leave for later. Each covers a bar with all
    // its tracks, so one pass here replaces a rebuild after each track.
    for (int b = 0; b < numBars; ++b)
        if (! s.GetBar (b)->BuildBeatChart (ProgramLayoutContext (&s), true))
            return 2;

    // instruments; the families bracket their tracks below (-1: none, never bracketed)
    std::vector<int> families ((size_t) s.GetNumTracks(), -1);
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        CTrack* track = s.GetTrack (t);
        if (track->m_trackType == CTrack::kPercussion)
        {
            // Neighbouring percussion tracks share this number and are bracketed together below;
            // they skip the instrument search, since their drum map was loaded when the track was
            // made.
            families[(size_t) t] = 3;
            continue;
        }
        const int p = track->GetProgram (0);
        if (p >= 0)
        {
            int index = 0;
            juce::String familyName;
            GetGMFamily (p, families[(size_t) t], index, familyName);
        }
        int16_t ids[8] = {};
        const juce::String entry = p >= 0 ? gSoundMaps.FindGMInstrument (p, track->GetName (true), ids) : juce::String();
        // General MIDI has one tremolo program, 44, and one pizzicato program, 45, for all
        // strings, so the track's name picks the player: "Cello" with program 45 takes the sound
        // ids of 42. Just the ids are replaced; the entry found for the program itself stays in
        // use.
        if (p == 44 || p == 45)
        {
            const juce::String name = track->GetName (true);
            const int other = name.contains ("Viola") || name.contains ("Viole") ? 41
                              : name.contains ("Cello")                          ? 42
                              : name.contains ("Bass")                           ? 43
                                                                                 : -1;
            if (other >= 0)
                gSoundMaps.FindGMInstrument (other, name, ids);
        }
        if (entry.isEmpty())
        {
            SetVoiceChannels (track, 0, false);
            continue;
        }
        for (int v = 0; v < 8; ++v)
            track->SetSoundId (v, ids);
        // The notes were read at the file's pitches: whatever the entry and the guitars' octave
        // make the track play, the written notes move against it so that it still sounds the file.
        const int soundedBefore = track->GetVoicePitch (0) + track->GetPlaybackTranspose();
        TSoundMapEntry record {};
        if (gSoundMaps.FindInstrument (0, 0, entry, &record))
        {
            // The track's own name and its staff layout go into the record before it is applied,
            // so that the names and the staves already chosen are what the record brings along.
            if (const juce::String own = track->GetName (true); own.isNotEmpty())
                CopyTextField (record.title, (int) sizeof record.title, own.toRawUTF8());
            record.grandStaff = track->m_trackType == CTrack::kTwoStaves ? 1 : 0;
            // the dialog's clef stays
            int32_t patches[8];
            for (int v = 0; v < 8; ++v)
                patches[v] = track->m_voices[v].patchId;
            CTrackDevice::ApplyInstrument (*track, -1, false, record);
            // a document that names no patches takes them away; the file's programs stay
            for (int v = 0; v < 8; ++v)
                if (track->m_voices[v].patchId == -1)
                    track->m_voices[v].patchId = patches[v];
        }
        // Programs 24 to 39 are the guitars and basses, written an octave above their sound. If
        // the rest of the sum stays at 0, it falls from 0 to -12, the shift becomes 12, and file
        // pitch 40 is written as 52 and still sounds as 40.
        if (p >= 24 && p <= 39)
            track->SetVoicePitch (-1, -12);
        if (const int shift = soundedBefore - (track->GetVoicePitch (0) + track->GetPlaybackTranspose()); shift != 0)
            CTrackDevice::RepairForInstrument (*track, track->m_clef, track->m_clef, shift, 0);
    }

    if (! Progress (TRANS ("Formatting Score"), 0.3))
        return 1;
    // A score of up to eight bars is put into one system that holds them all; from nine bars on
    // the systems are worked out by the formatter.
    if (numBars >= 9)
        s.FormatSystems (ProgramLayoutContext (&s), false, false, 0, nullptr);
    else
        s.ApplySystemBreaks (ProgramLayoutContext (&s), false, { std::max (1, numBars) });
    const TLayoutContext lc = ProgramLayoutContext (&s);
    for (int l = 0; l < s.GetLineCount(); ++l)
    {
        CLine* line = s.GetLine (l);
        for (int first = 0, tracks = s.GetNumTracks(); first < tracks;)
        {
            int last = first;
            // Gathers neighbours of one family. Families 5, 5, -1, 3, 3 give the groups 0 to 1 and
            // 3 to 4 with track 2 alone, since -1 does not join even another -1. A group of one
            // track gets no bracket.
            while (last + 1 < tracks && families[(size_t) first] != -1 && families[(size_t) (last + 1)] == families[(size_t) first])
                ++last;
            if (last == first + 1 && IsHand (s, first) && IsHand (s, last))
            {
                // the two hands of one keyboard: a grand staff's brace and barlines
                line->SetBracket (127, first, last);
                line->SetBracket (1, first, last);
            }
            else if (last > first)
                line->SetBracket (2, first, last);
            first = last + 1;
        }
        if (info.hideEmptyStaves)
            line->HideEmptyStaves();
        line->CalcNameWidth (lc);
        if (! line->Respace (ProgramLayoutContext (line->m_pScore), false, true))
            return 2;
        const int tracks = s.GetNumTracks();
        for (int t = 0; t < tracks; ++t)
            line->ResetStaffSpacing (t, t == tracks - 1);
    }
    s.FormatPages (ProgramLayoutContext (&s), false, false, nullptr);
    s.Renumber (false);
    s.Recalc (ProgramLayoutContext (&s));
    if (! Progress (TRANS ("Formatting Score"), 0.9))
        return 1;
    for (int b = 0; b < s.GetNumBars(); ++b)
        if (! s.GetBar (b)->BuildBeatChart (ProgramLayoutContext (&s), true))
            return 2;
    // The answer is not used: the score is complete here, so a cancel has nothing left to stop.
    Progress (TRANS ("Formatting Score"), 1.0);
    return 0;
}

// Sets up one score track for each chosen slot, with channel, key, staff type and clef, before any
// event is read. The key put on the staves here is the opening one; the readers add signatures
// just for changes at later bars.
bool CreateImportTracks (TImportInfo& info)
{
    CScore& s = *info.score;
    if (! s.SetupNewScore (ProgramLayoutContext (&s), info.slotCount, std::max (1, info.barCount), false))
        return false;
    // Translates the dialog's clef choice, 0 to 4, into the score's clef numbers. Choice 4 also
    // makes the track a percussion staff.
    static const int kClefs[5] = { 0, 1, 2, 3, 11 };
    for (int i = 0; i < info.slotCount && i < s.GetNumTracks(); ++i)
    {
        const TImportTrack& slot = info.slots[i];
        CTrack* t = s.GetTrack (i);
        // In these two cases the slot names its channel itself. Otherwise the first channel that
        // has notes is taken, so one that carries just controllers does not decide.
        if (info.format == 0 || info.mapChannelsToStaves)
            SetVoiceChannels (t, slot.channel, false);
        else
            for (int c = 0; c < 16; ++c)
                if (slot.channels[c].used && slot.channels[c].notes > 0)
                {
                    SetVoiceChannels (t, c, true);
                    break;
                }
        t->SetKey (slot.key);
        const int clef = kClefs[std::clamp (slot.clef, 0, 4)];
        // A split note above 0 means two staves. Their clefs come from the staff type, which is
        // why the loop over the systems leaves the clef of a split track alone.
        if (slot.split > 0)
            t->SetStaffType (1, 0, 0, false);
        else if (slot.clef == 4 || (info.mapChannelsToStaves && slot.channel == 9))
            t->SetStaffType (3, clef, clef, false);
        else
            t->SetStaffType (0, clef, clef, false);
        if (t->m_trackType == CTrack::kPercussion)
        {
            t->LoadDefaultDrumMap();
            for (int v = 0; v < 8; ++v)
                t->SetStemDir (v, 1);
        }
        // every system's staff of the track takes its clef and key
        for (int l = 0; l < s.GetLineCount(); ++l)
            if (CStaff* st = s.GetLine (l)->GetStaff (i))
            {
                st->SetKey (slot.key);
                if (slot.split <= 0)
                    s.GetLine (l)->SetStaffClef (i, clef);
            }
    }
    s.InitAudioEngine (true);
    return true;
}

// Reads the conductor track, then each slot, and notates the slots that ask for it. The order
// matters: a note's bar and clock depend on the bar lengths, which come from the time signatures
// of the conductor track.
int ConvertImportTracks (TImportInfo& info)
{
    CScore& s = *info.score;
    CMidiFile& f = *info.file;
    juce::String title, copyright;
    if (const int r = ImportConductor (f, title, copyright))
        return r;
    // An empty text leaves the score's title item untouched; otherwise the item is read first, so
    // that lines beyond the new ones keep their content.
    const auto store = [&s] (int kind, const juce::String& text) {
        const juce::StringArray lines = SplitTitleLines (text);
        if (lines.isEmpty())
            return;
        TTitleItem item;
        s.GetTitleItem (kind, &item);
        for (int i = 0; i < lines.size(); ++i)
            TTitleItem::SetLines (item, i, lines[i]);
        s.SetTitleItem (kind, item);
    };
    store (0, title);
    store (3, copyright);

    for (int i = 0; i < info.slotCount; ++i)
    {
        TImportTrack& slot = info.slots[i];
        const int number = info.mapChannelsToStaves ? slot.channel + 1 : info.format == 1 ? slot.fileTrack : 1;
        if (! Progress (TRANS ("Converting Track") + " " + juce::String (number), (double) i / info.slotCount))
            return 1;
        CTrack* t = s.GetTrack (i);
        for (auto& v : t->m_voices)
            v.volume = (int8_t) (slot.volume >= 0 ? slot.volume : 96);
        // With channels mapped to staves, one file track is read again for each slot and this
        // picks the slot's channel out of it; -1 lets all channels through.
        const int filter = info.mapChannelsToStaves ? slot.channel : -1;
        if (const int r = ImportTrack (f, slot.fileTrack, i, filter, slot.split, slot.sustainAsPedal != 0, slot.volumeOption != 0))
            return r;
        t = s.GetTrack (i);
        // Comes after the reading on purpose: ImportTrack may have taken a name from the file, and
        // the slot's name replaces it.
        t->SetName (slot.GetName());
        t->SetAbbr (slot.GetName());
        // the track's picture: on the drum channel the highest drum sound names the kit piece
        const int drumKey = slot.channel == 9 && slot.channels[9].used != 0 ? slot.channels[9].highest : -1;
        t->m_imageIndex = FindInstrumentByName (t->GetName (true), t->GetProgram (0), drumKey);
        if (slot.transcribe)
        {
            const int grid = std::max (2, gDurationUtil.GetClocks (std::clamp (slot.quantize, 0, 8)));
            // Zero voices leaves the choice to the notes. The test looks at raw notes, so it has
            // to run before they are notated; if it finds no need, the count stays 0 and the
            // transcriber is set up without the extra voice.
            if (slot.voices == 0 && NeedsTwoVoices (info, i, grid))
                slot.voices = 2;
            const bool perc = t->m_trackType == CTrack::kPercussion;
            gTranscriber.Init (ProgramLayoutContext (&s), grid, true, true, ! perc && slot.voices > 0);
            gTranscriber.SetChartsLater (true); // built below, once every track is in
            gTranscriber.SetReadNearValues (true);
            const int last = s.GetNumBars() - 1;
            const int staves = t->GetNumStaves();
            // Percussion is notated one voice at a time, voices 0 to 3 on the first staff. Other
            // tracks take a single call that covers all their staves.
            if (perc)
            {
                for (int v = 0; v < 4; ++v)
                    if (const int r = gTranscriber.Notate (i, 0, last, 0, 0, v))
                        return r;
            }
            else if (const int r = gTranscriber.Notate (i, 0, last, 0, staves - 1, 0))
                return r;
        }
    }
    s.Renumber (false);
    return 0;
}

// Reads the meta events of file track 0 that apply to the whole score and skips channel events.
// For a file with a single track, the same data is read again later by ImportTrack for its notes.
int ImportConductor (CMidiFile& f, juce::String& title, juce::String& copyright)
{
    CScore& s = *f.m_pScore;
    if (! f.SeekTrack (0))
        return 3;
    TMidiEvent e;
    e.Reset();
    CBar* first = s.GetBar (0);
    if (first == nullptr)
        return 2;
    // MIDI's tempo when a file sets none: 120 quarters a minute, held in hundredths as 12000. Note
    // head 3 is the quarter, as the conversion below also finds for a denominator of 4.
    first->m_tempo = 12000;
    first->m_tempoNoteHead = 3;
    first->m_tempoNoteDot = 0;
    int lastKey = -1;
    while (f.ReadEvent (e))
    {
        if (! FollowBars (s, e, f.m_barLimit, false))
            break;
        if (e.status != 0xff)
            continue;
        CBar* bar = s.GetBar (e.bar);
        const int clock = (int) (e.tick - e.barStart);
        switch (e.metaType)
        {
            case 0x02: copyright = f.GetText (e, 255); break;
            case 0x03: title = f.GetText (e, 255); break;
            case 0x06:
            case 0x07:
                if (! ImportMarker (s.GetTrkBar (0, e.bar), bar, clock, f.GetText (e, 60), true))
                    return 2;
                break;
            case 0x51:
            {
                // A tempo event that is too short, or that holds zero and would divide by zero, is
                // passed over, and the tempo in force stays.
                if (e.length < 3)
                    break;
                const uint8_t* b = f.Data() + e.dataOffset;
                const int us = (b[0] << 16) | (b[1] << 8) | b[2];
                if (us == 0)
                    break;
                // 64 bits: a tempo of one or two microseconds a quarter passes an int
                const int64_t quarter = 600000000 / us * int64_t (10);
                // the mark counts the meter's denominator note, so its figure is converted
                const int den = std::max<int> (1, bar->m_meter.botNum);
                // The note head is the power of two of the denominator plus one: 4 gives 3 and 8
                // gives 4.
                int beat = 1;
                while ((1 << (beat - 1)) < den && beat < 8)
                    ++beat;
                const bool dotted = false;
                // With 500000 microseconds a quarter, quarter is 12000. In 4/4 the figure stays
                // 12000; in 6/8 it becomes 24000, because eighths pass twice as fast. The value is
                // made even and held between 10 and 300 beats a minute.
                const int value = (int) std::clamp<int64_t> ((quarter * den / 4) & ~int64_t (1), 1000, 30000);
                CTempo t (value, beat, dotted);
                t.TakeFontsOf (*bar->m_pScore);
                t.IBarItem (0, clock, bar->ClockToSlot (clock, false));
                t.SetValue (value);
                t.Set2 (CTempo::kIsReal, true);
                // The opening tempo is printed; later changes play but stay hidden, so a file with
                // many small changes does not fill the page with marks.
                if (e.tick != 0)
                    t.SetHidden (true);
                if (bar->AddItem (&t) == nullptr)
                    return 2;
                // a bar's own tempo is the one at its start: a change inside the bar holds from the next
                for (int b2 = clock == 0 ? e.bar : e.bar + 1; b2 < s.GetNumBars(); ++b2)
                {
                    CBar* later = s.GetBar (b2);
                    later->m_tempo = (uint16_t) value;
                    later->m_tempoNoteHead = beat;
                    later->m_tempoNoteDot = dotted ? 1 : 0;
                }
                break;
            }
            case 0x58:
            {
                TMeter m = bar->m_meter;
                if (! ReadTimeSignature (f, e, m, e.multiplier))
                    break;
                m.flags |= TMeter::kShowMain;
                m.SetDefaultBeamPattern();
                // The meter is carried to the end of the existing bars, and a later signature
                // overwrites its own stretch. Bars that FollowBars appends afterwards copy it from
                // the bar before them. Their lengths must be right at once, since the next event
                // is placed by them.
                for (int b2 = e.bar; b2 < s.GetNumBars(); ++b2)
                {
                    CBar* later = s.GetBar (b2);
                    later->m_meter = m;
                    later->m_actualClocks = m.barClocks;
                    if (b2 > e.bar)
                        later->m_meter.flags &= (uint16_t) ~TMeter::kShowMain;
                }
                bar->m_flags |= CBar::kShowMeter;
                bar->InitBeatChart (m.numPulses, true);
                break;
            }
            case 0x59:
            {
                const int key = ReadKeyCode (f, e);
                if (key < 0)
                    break;
                // A key in bar 0 is just remembered, because the tracks already got their opening
                // key. A later one is added at the start of a bar and when it differs from the
                // last, so a repeated event gives no second signature or double bar.
                if (e.bar > 0 && clock == 0 && key != lastKey)
                {
                    MarkDoubleBar (s, e.bar);
                    for (int t = 0; t < s.GetNumTracks(); ++t)
                    {
                        const CTrack* track = s.GetTrack (t);
                        if (track->m_trackType != CTrack::kPercussion && track->m_trackType != CTrack::kTablature && ! AddKey (s, t, e.bar, key))
                            return 2;
                    }
                }
                lastKey = key;
                break;
            }
            default: break;
        }
    }
    return 0;
}

// Reads one file track into one score track, optionally for a single channel. A note is held as
// pending from its note on and written when its note off arrives, because the length is not known
// before; one that gets no note off is not written. Splitting and sorting wait until the track is
// complete.
int ImportTrack (CMidiFile& f, int fileTrack, int scoreTrack, int channel, int split, bool sustain, bool volume)
{
    CScore& s = *f.m_pScore;
    f.m_fileTrack = fileTrack;
    f.m_scoreTrack = scoreTrack;
    f.m_channelFilter = channel;
    f.m_split = split;
    f.m_bSustain = sustain;
    f.m_bVolume = volume;
    f.m_curBar = 0;
    f.m_lastProgram = -1;
    f.m_noteCount = 0;
    f.m_lastKey = -1;
    f.m_lastChannel = channel;
    // 255 marks an entry that no channel has taken yet. This and the other fields are reset on
    // each call because several slots may read through the same CMidiFile, or even the same file
    // track.
    std::fill (std::begin (f.m_channelMap), std::end (f.m_channelMap), 255);
    for (auto& p : f.m_pending)
        p = CMidiFile::TPending {};
    if (! f.SeekTrack (fileTrack))
        return 3;
    CTrack* track = s.GetTrack (scoreTrack);
    if (track == nullptr)
        return 2;
    const bool format1 = f.m_format == 1;
    // The track may sound at another pitch than written. Notes are stored without this amount and
    // compared with it added: with a shift of -12, file note 60 is stored as 72.
    const int pitchShift = track->m_voices[0].pitch;
    TMidiEvent e;
    e.Reset();
    while (f.ReadEvent (e))
    {
        if (! FollowBars (s, e, f.m_barLimit, IsNoteOff (e)))
            break;
        CBar* bar = s.GetBar (e.bar);
        CTrkBar* tb = s.GetTrkBar (scoreTrack, e.bar);
        if (bar == nullptr || tb == nullptr)
            return 2;
        const int clock = (int) (e.tick - e.barStart);
        f.m_curBar = e.bar;
        f.m_clock = clock;
        if (e.status == 0xff)
        {
            switch (e.metaType)
            {
                case 0x01:
                    // Outside format 1 a text belongs to the slot whose channel spoke last. Before
                    // the first channel event the last channel equals the filter, so opening texts
                    // are accepted.
                    if (format1 || f.m_lastChannel == channel)
                    {
                        const bool ok = f.m_bKaraoke ? ImportLyric (f, tb, bar, clock, e)
                                                     : ImportMarker (tb, bar, clock, f.GetText (e, 60), false);
                        if (! ok)
                            return 2;
                    }
                    break;
                case 0x03:
                    if (format1)
                    {
                        const juce::String name = f.GetText (e, 31);
                        track->SetName (name);
                        track->SetAbbr (name);
                    }
                    break;
                case 0x04:
                    for (auto& v : track->m_voices)
                        v.deviceId = 0;
                    break;
                case 0x05:
                    if ((format1 || channel == 3) && ! ImportLyric (f, tb, bar, clock, e))
                        return 2;
                    break;
                case 0x06:
                case 0x07:
                    if ((scoreTrack == 0 || format1) && ! ImportMarker (tb, bar, clock, f.GetText (e, 60), scoreTrack == 0))
                        return 2;
                    break;
                case 0x20:
                    // A channel prefix at the very start names the channel for the whole track,
                    // unless the slot has been given one by the filter.
                    if (e.tick == 0 && channel < 0 && e.length >= 1)
                        SetVoiceChannels (track, f.Data()[e.dataOffset] & 15, false);
                    break;
                case 0x59:
                    if (track->m_trackType != CTrack::kPercussion && track->m_trackType != CTrack::kTablature)
                    {
                        const int key = ReadKeyCode (f, e);
                        if (key >= 0 && clock == 0 && key != f.m_lastKey)
                        {
                            MarkDoubleBar (s, e.bar);
                            if (! AddKey (s, scoreTrack, e.bar, key))
                                return 2;
                        }
                        if (key >= 0)
                            f.m_lastKey = key;
                    }
                    break;
                default: break;
            }
            continue;
        }
        if (e.status < 0x80 || e.status > 0xef)
            continue;
        const int c = e.status & 15;
        const int kind = e.status & 0xf0;
        // Noted before the filter drops the event, because the text test above must also see when
        // another channel spoke last.
        f.m_lastChannel = c;
        if (channel >= 0 && c != channel)
            continue;
        // A note on with velocity 0 is a note off by the MIDI standard, and IsNoteOff must agree
        // with this when the bar is chosen.
        const bool noteOn = kind == 0x90 && e.data2 > 0;
        const bool noteOff = kind == 0x80 || (kind == 0x90 && e.data2 == 0);
        if (noteOn)
        {
            ++f.m_noteCount;
            int voice = 0;
            if (channel < 0)
            {
                // Without a filter, channels become voices in the order they first sound: channels
                // 5, 2, 5 give voices 0, 1, 0. The first seven channels get voices 0 to 6 and all
                // further ones share voice 7.
                voice = 7;
                for (int k = 0; k < 7; ++k)
                    if (f.m_channelMap[k] == c || f.m_channelMap[k] == 255)
                    {
                        f.m_channelMap[k] = (uint8_t) c;
                        voice = k;
                        break;
                    }
            }
            // The note takes the first free entry. When none is free it is not recorded, and its
            // note off then finds nothing to end.
            for (auto& p : f.m_pending)
                if (! p.used)
                {
                    p.used = true;
                    p.bar = e.bar;
                    p.clock = clock;
                    p.startTick = e.tick;
                    p.voice = voice;
                    p.channel = c;
                    p.note = (uint8_t) std::clamp (e.data1 - pitchShift, 0, 127);
                    p.velocity = e.data2;
                    break;
                }
        }
        else if (noteOff)
        {
            for (auto& p : f.m_pending)
                if (p.used && p.note + pitchShift == e.data1 && p.channel == c)
                {
                    p.used = false;
                    const int64_t duration = e.tick - p.startTick;
                    // The entry is already freed here, so a note without length is dropped without
                    // blocking the entry for later notes.
                    if (duration <= 0)
                        break;
                    TPendingNote rec {};
                    rec.track = scoreTrack;
                    rec.bar = p.bar;
                    rec.clock = p.clock;
                    rec.startTick = (int32_t) std::min<int64_t> (p.startTick, INT32_MAX);
                    rec.duration = (int32_t) std::min<int64_t> (duration, INT32_MAX);
                    rec.flags = TPendingNote::kUsed;
                    rec.note = p.note;
                    rec.velocity = p.velocity;
                    // A release velocity comes just from a true note off that carries one; a note
                    // on with velocity 0 has none, so 64, the middle value, is used.
                    rec.releaseVelocity = e.data2 != 0 && kind == 0x80 ? e.data2 : 64;
                    rec.voice = (uint8_t) p.voice;
                    rec.channel = (uint8_t) p.channel;
                    // The note goes into the bar where it began, not the one being read, and its
                    // duration may reach past that bar's end.
                    CTrkBar* start = s.GetTrkBar (scoreTrack, p.bar);
                    if (start == nullptr || ! AddRecordedNote (*start, &rec, -1))
                        return 2;
                    break;
                }
        }
        else if (kind == 0xb0)
        {
            if (e.data1 == 64 && sustain)
            {
                if (! ImportPedal (tb, bar, clock, e.data2 != 0, track->GetNumStaves() == 2 ? 1 : 0))
                    return 2;
            }
            else if (e.data1 != 0 && e.data1 != 32 && e.data1 != 6 && e.data1 != 38)
            {
                // Reached also by controller 64 when the pedal is not wanted as a symbol. Bank
                // select (0 and 32) and data entry (6 and 38) are left out.
                if (! AddDataItem (tb, CONTROLLER_OBJ, clock, 0, e.data1, e.data2))
                    return 2;
            }
        }
        else if (kind == 0xc0)
        {
            if (f.m_noteCount == 0)
            {
                const int program = c == 9 ? 0 : e.data1;
                // Before the first note a program sets the track's sound, and the last of several
                // wins. The low byte holds the program and the upper bits are all set, so 45
                // becomes 0xffffff2d. Channel 9 stores 0 whatever program it names.
                for (auto& v : track->m_voices)
                    v.patchId = (int32_t) (0xffffff00u | (uint32_t) program);
                f.m_lastProgram = e.data1;
            }
            else if (e.data1 != f.m_lastProgram)
            {
                if (! ImportProgramChange (tb, bar, clock, e.data1))
                    return 2;
                f.m_lastProgram = e.data1;
            }
        }
        else
        {
            // aftertouch, channel pressure, pitch bend
            if (! AddDataItem (tb, 160 + (kind >> 4), clock, 0, e.data1, e.data2))
                return 2;
        }
    }
    for (int b = 0; b < s.GetNumBars(); ++b)
        if (CTrkBar* tb = track->GetTrkBar (b))
        {
            if (tb->HoldsNoItems())
                continue; // nothing to split or sort (most bars of a wide file)
            if (split > 0)
                tb->SplitStaves (split);
            // Notes were added when they ended, so a long note may stand behind shorter ones that
            // began later; sorting comes after the split, which may change the staff they are on.
            tb->SortItems();
        }
    return 0;
}

// Tells whether a track holds at least two places where a note begins under a clearly longer or
// shorter one that still sounds. Each bar is looked at by itself, and a missing track gives false.
bool NeedsTwoVoices (TImportInfo& info, int slot, int grid)
{
    CScore& s = *info.score;
    int cases = 0;
    grid = std::max (1, grid);
    struct TSounding
    {
        int start, end, length;
    };
    std::vector<TSounding> sounding; // of one bar
    CTrack* track = s.GetTrack (slot);
    for (int b = 0; track != nullptr && b < s.GetNumBars(); ++b)
    {
        CTrkBar* tb = track->GetTrkBar (b);
        if (tb == nullptr || tb->HoldsNoItems())
            continue;
        sounding.clear();
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, RAWNOTE_OBJ);)
        {
            const auto* n = static_cast<CRawNote*> (it);
            const int start = n->GetClock();
            const int length = n->GetHead (0)->clocks;
            // The start is rounded to the grid so that small overlaps do not count. With grid 120,
            // a note starting at 235 rounds to 240; an earlier one ending at 238 is over by then,
            // one ending at 250 is not.
            const int q = (start + grid / 2) / grid * grid;
            // Lengths must differ by more than a factor of two: 960 against 240 counts, 480
            // against 240 does not. Notes that start together are a chord and are passed over. One
            // new note adds at most one case, however many others sound.
            for (const auto& o : sounding)
                if (o.start < start && o.end > q && (o.length > 2 * length || 2 * o.length < length))
                {
                    if (++cases >= 2)
                        return true;
                    break;
                }
            sounding.push_back ({ start, start + length, length });
        }
    }
    return false;
}

// Loads the file and imports it into the given score. The result is also left in gLastError, which
// is cleared first so that an older error cannot be taken for one of this import. With convert
// false the score gets no music, but its name and title are still set.
int ImportMidiScore (CScore& score, const juce::File& file, bool convert)
{
    gLastError = 0;
    CMidiFile midi (&score);
    if (! midi.LoadFile (file))
        return gLastError = kErrOutOfMemory;
    auto info = std::make_unique<TImportInfo>();
    info->notes.reserve (128);
    const juce::String name = file.getFileNameWithoutExtension();
    gLastError = ::ImportMidiFile (*info, midi, file.getFileName(), convert);
    if (gLastError == 0)
    {
        TTitleItem title;
        score.GetTitleItem (0, &title);
        // A title found in the file is kept; the file's name without its extension fills in just
        // where the first title line is empty. The score's own name is taken from the file name in
        // either case.
        if (TTitleItem::GetLine (title, 0).isEmpty())
        {
            TTitleItem::SetLines (title, 0, name);
            score.SetTitleItem (0, title);
        }
        score.SetName (name);
    }
    return gLastError;
}
