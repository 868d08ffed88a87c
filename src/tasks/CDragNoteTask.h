#pragma once
#include <cstdint>
#include <vector>
#include "items/TAttachedItems.h"
#include "tasks/CDragTask.h"

class CRawNote;

// In "Edit MIDI data" and for raw notes: a press in the right half of a head's played bar (or
// anywhere on a very short one) drags its end, any other its start. Sets the drag cursor's clock
// to that edge and its follow flag (start), and selects the head.
void ChooseDraggedEdge (CRawNote* note, int part, CTrkBar* trkBar, TPoint press, TScoreCursor& at);
// The clocks a horizontal step of dx pixels spans in a track bar's measure (0 for no width).
int PlayTimeChange (CScore* score, CTrkBar* trkBar, int dx);
// One step of a played-time drag of a head by `change` clocks: the start (the length shrinks,
// with Shift the whole played note moves) or the end (the length grows, with Shift the start
// moves); a length would-be under 16 clocks refuses the step. Returns the dragged edge's clock.
int DragHeadPlayTime (CRawNote* note, int part, int change, bool dragStart, bool shift);

// Dragging a note, raw note or rest on a page. A vertical drag steps the pitch of the selected
// heads (the whole tied chain on its first step) once the pointer has travelled about half a
// staff space; a horizontal drag moves the note through the distinct slots of its bar, or, in
// the "Edit MIDI data" mode and for raw notes, changes the hit head's play start or length.
class CDragNoteTask : public CDragTask
{
public:
    void StartDrag (TDragInfo* info) override;
    void Drag (TDragInfo* info) override;
    void EndDrag (TDragInfo* info) override;

    // Play start (the hit cursor follows the item) or play end of the hit head by the pointer's
    // horizontal step, at the bar's clocks per pixel. Nothing for a bar of no width.
    void DragPlayTime (TDragInfo* info, CRawNote* note);

protected:
    // A head tied after the dragged one. In "Edit MIDI data" the chain is dragged as one played
    // note: these heads are marked as continuations while the first head holds the whole length.
    struct TTiedHead
    {
        int part;
        CRawNote* note;
        CTrkBar* trkBar;
        bool wasHidden;       // the head's own hidden flag, given back with the mark
        uint8_t continuation; // the head's own continuation byte, given back likewise
    };

    // Adds the tied chain of the hit head to the selection: its bars widen m_firstBar..m_lastBar.
    // A chain entered in its middle is dragged from its first note.
    void SelectTiedChain();
    // The chain's heads take back their marks and share the dragged length out again: the last
    // heads grow or shrink (a head left shorter than half the quantize value goes). Returns how
    // many clocks the chain's end moved.
    int SplitTiedChain();
    // The rests of the dragged note's voice that a chain ending at oldEnd covers once it is
    // `change` clocks longer (clocks from the start of the note's bar, up to lastBar) join the
    // selection, so that the transcription drops them.
    void SelectRestsCovered (int lastBar, int oldEnd, int change);
    void Finish (bool horizontal);
    // The dragged note is the first with a selected head again (its record may have moved).
    void FollowSelectedNote();
    // The Option copy, made at the first step: sideways the note is copied and the copy stays
    // behind, up or down a copy of the pressed head joins the chord and moves. False when the
    // record could not grow (the step then does nothing).
    bool CopyOnDrag (TDragInfo* info);
    bool IsTablature() const;
    // A Command drag on a tablature note: the pressed head one fret up or down (frets 0 to 26).
    void StepFret (CRawNote* note, bool up);
    // The items hanging on a stepped note are saved and marked for rebuilding; their bars join
    // those repaired after each step.
    void MarkAttached (CTrkBar* tb, CRawNote* note);
    // Starts (on) or stops the sounding heads: the selected ones, or the chord's with the
    // "DragChord" preference.
    void Sound (bool on);
    // Puts the pointer on the hit head's new height, at the press's x.
    void WarpToHead();

    int m_startClock = 0;
    int m_chainLength = 0;
    int m_headLength = 0;
    float m_vAccum = 0.0f;
    CBarItem* m_pNote = nullptr;
    // The items hanging on the note (its slurs, ties, beams ...) at the start and after each
    // step; only their track bars are used later, the item pointers go stale once a bar is
    // repaired.
    TAttachedItems m_attached;
    bool m_bTied = false;
    int m_firstBar = 0, m_lastBar = 0;
    bool m_bWarpAtEnd = false;
    bool m_bCopied = false;
    bool m_bFirstStep = true;
    std::vector<TTiedHead> m_tiedHeads;
    int m_chainOffset = 0; // the first head's play-start offset when the chain was joined
};
