#pragma once
#include <vector>
#include "app/CommandIds.h"
#include "tasks/CCruise.h"

class CNote;
class CRawHead;

// "Notate As" (9648-9651, 9653-9656): re-notates the selected notes of each voice pass without
// changing what they play. Each head keeps its played time and length; the kind's rule runs
// at the end of the pass. 9649 ("Reduced Rests") is also run directly, off the undo list, on
// freshly transcribed notes.
class CNotateAsTask : public CCruise
{
public:
    enum
    {
        kArpeggio = kCmdNotateAsArpeggio,
        kReducedRests = kCmdNotateAsReducedRests,
        kSwing = kCmdNotateAsSwingEighths,
        kTrill = kCmdNotateAsTrill,
        kTurn = kCmdNotateAsTurn,
        kCue = kCmdNotateAsCueNotes,
        kSingleNote = kCmdNotateAsSingleNote,
        kTiedNotes = kCmdNotateAsTwoTiedNotes
    };
    // One played trill note's clocks as the trill mark stores them (one byte).
    static constexpr int kMaxTrillNoteLength = 255;

    // "Reduced Rests" over the score's selection, off the undo list: what it changes is saved
    // into host when given (the caller's undo step), else nowhere.
    static void ReduceRests (CScore* score, const juce::String& name, CScoreTask* host);

    // The next insertion of a new note fails after `inserts` more succeed, as when its track
    // bar cannot grow (std::bad_alloc); -1 never. Tests use it to show that the run undoes the task whole.
    static void FailInsertAfter (int inserts);

    void Execute() override;
    void DoItem() override;
    void EndVoice() override;

    bool m_bTurnSection = false;
    int m_endingClock = -1;
    int m_trillNoteLength = 0;
    // the pass's notes and rests in walk order, and the ties at them; a pass may hold any number
    std::vector<CRawHead*> m_items;
    std::vector<CBarItem*> m_tiesIn;
    std::vector<CBarItem*> m_tiesOut;

private:
    bool IsCombining() const { return m_cmd == kArpeggio || m_cmd == kTrill || m_cmd == kTurn; }
    int MarkType() const;
    void CombineNotes();
    void CollectTies();
    void NotateReducedRests();
    bool MergeWithNext (CRawHead* a, CRawHead* b);
    // The note tied on from `first` (all its heads) joins it: lengths added when bAddLengths,
    // the ties between them go, the ties leaving `second` leave `first`; `second` is deleted.
    void AbsorbTiedNote (CNote* first, CNote* second, bool bAddLengths);
    void NotateSwing();
    void NotateSingleNote();
    void NotateCue();
    void NotateTiedNotes();
    // An eighth tied to the note an eighth later on the off-beat becomes a quarter.
    void CleanUpSwing (CNote* note);
    int BeatClocks() const;
};
