#pragma once
#include <cstdint>
#include "tasks/CVoiceTask.h"

// "Change Voice" of a drum-map entry: the voice task, plus the entry's voice, which undo and
// redo exchange with the track bars (the task framework saves track bars, not track records).
class CTrack;

class CChangeDrumVoiceTask : public CVoiceTask
{
public:
    CChangeDrumVoiceTask (int track, int part, int oldVoice) : m_track (track), m_part (part), m_otherVoice (oldVoice) {}
    void UndoRedo() override;

private:
    int m_track;
    int m_part;
    int16_t m_otherVoice;
};

// The undoable "Change Voice" of the track's drum-map entry part (0-47) to voice (0-7): the
// entry and every note of its pitch change voice; nothing for other values. Message thread.
void ChangeDrumVoice (CTrack& track, int part, int voice);
