/*
 * Loads a MIDI file into memory and sends its notes as a timer steps through them. Start stores
 * the track's id and score, and Step turns elapsed time into ticks and sends the events that are
 * due. Stop runs at the end of the sequence, when the track is gone and before each new start.
 */
#include "panels/CPlayMidiFile.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "score/CTrack.h"

CPlayMidiFile* gMidiPreview = nullptr;

CPlayMidiFile::~CPlayMidiFile() { stopTimer(); }

CTrack* CPlayMidiFile::FindTrack() const
{
    if (m_score == nullptr)
        return nullptr;
    // Only the pointer is compared until it is found among the open scores, so a closed score is
    // never dereferenced.
    for (int i = 0; i < gDocManager.GetNumScores(); ++i)
        if (gDocManager.GetScore (i) == m_score)
            return m_score->FindTrackById (m_trackId);
    return nullptr; // the score was closed
}

void CPlayMidiFile::Stop()
{
    if (isTimerRunning())
    {
        stopTimer();
        // The track must be looked up before m_score and m_trackId are reset below.
        if (CTrack* track = FindTrack())
            track->SendShortMessage (0, 0xB0, 123, 0);
    }
    clear();
    m_sequence = nullptr;
    m_score = nullptr;
    m_trackId = -1;
}

CPlayMidiFile::EStart CPlayMidiFile::Start (const juce::File& file)
{
    Stop();
    CScore* s = gActiveScore;
    if (s == nullptr || ! file.hasFileExtension ("mid"))
        return kNotStarted;
    if (file.getSize() > kMaxFileBytes)
        return kTooLarge;
    juce::FileInputStream in (file);
    if (! in.openedOk() || ! readFrom (in) || getNumTracks() < 1)
    {
        clear();
        return kNotStarted;
    }
    // Read before setTicksPerQuarterNote, which replaces the format without rescaling the events.
    // Frame-based files have a negative format.
    const int format = getTimeFormat();
    m_division = format > 0 ? format : 480; // frame-based files play as if at 480 a quarter
    setTicksPerQuarterNote (480);
    CTrack* track = s->GetTrack (-1);
    if (track == nullptr)
    {
        clear();
        return kNotStarted;
    }
    CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    m_trackId = track->m_uniqueId;
    m_score = main->FindTrackById (m_trackId) != nullptr ? main : s;
    // Points into this object's own data and is valid only until clear(), so Stop resets it too.
    m_sequence = getTrack (0);
    m_eventIndex = 0;
    m_tick = 0;
    m_tempo = 110;
    m_accumulator = 0;
    startTimer (kStepMs);
    return kStarted;
}

void CPlayMidiFile::Step()
{
    if (m_sequence == nullptr || m_eventIndex >= m_sequence->getNumEvents())
    {
        Stop();
        return;
    }
    CTrack* track = FindTrack();
    if (track == nullptr)
    {
        Stop();
        return;
    }
    // A tick lasts 125 / m_tempo ms, since 60000 / 480 = 125. At 110, a step adds 1100: 8 ticks
    // with 100 left over, then 1200 gives 9 ticks with 75 left, so no time is lost to rounding.
    m_accumulator += m_tempo * kStepMs;
    while (m_accumulator >= 125)
    {
        ++m_tick;
        m_accumulator -= 125;
        // event times stay in the file's own ticks: scaled to 480 a quarter here
        while ((double) m_sequence->getEventPointer (m_eventIndex)->message.getTimeStamp() * 480.0 / m_division
               < (double) m_tick)
        {
            const juce::MidiMessage& m = m_sequence->getEventPointer (m_eventIndex)->message;
            if (m.isNoteOn (false))
                track->SendShortMessage (0, 0x90, m.getNoteNumber(), m.getVelocity());
            else if (m.isNoteOff (true))
                track->SendShortMessage (0, 0x80, m.getNoteNumber(), m.getVelocity());
            if (++m_eventIndex >= m_sequence->getNumEvents())
            {
                // Stop has cleared m_sequence, so the loops must not go on.
                Stop();
                return;
            }
        }
    }
}
