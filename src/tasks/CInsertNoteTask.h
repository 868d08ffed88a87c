#pragma once
#include "panels/tools/TToolState.h"
#include "tasks/CDragNoteTask.h"

// "Insert Note": the pencil's note tool. Begin inserts a note or rest at the score cursor (the
// click: slot, staff position, voice, staff row) with the note tool's value, dots, tuplet, grace
// flag and pitch; the same press then drags the new note like any other. Message thread only.
class CInsertNoteTask : public CDragNoteTask
{
public:
    // tool: the tool panel's choice the press took; hitPitch: the MIDI pitch of the pressed staff
    // position in its clef and key; pressHit: the page's hit test of the press. After Begin,
    // m_hit is the new note's.
    CInsertNoteTask (const TToolState& tool, int hitPitch, const THitInfo& pressHit) : m_tool (tool), m_hitPitch (hitPitch)
    {
        SetPressHit (pressHit);
    }

    // False when nothing could be inserted: the caller undoes and deletes the task.
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    // Undoable. Shift on a percussion track offers the drum map for the new note; with
    // AutoCorrect a note that overfills its voice asks first, and No takes it back (not undoable).
    void EndDrag (TDragInfo* info) override;

private:
    const TToolState m_tool;
    const int m_hitPitch;
    // The tool names no accidental: an earlier note on the same staff position carries its own.
    bool m_bCarryAccidental = false;
    bool m_bGrace = false;
    // With "Advance cursor when entering notes" the insertion point moves past the new note
    // (into the next measure at the end of this one).
    void AdvanceAfter (class CBarItem* item, TDragInfo* info);
};
