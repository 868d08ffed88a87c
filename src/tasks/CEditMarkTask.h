#pragma once
#include <cstdint>
#include <vector>
#include "score/CTrack.h"
#include "tasks/CCruise.h"
#include "tasks/TMarkEditInfo.h"

class CRawHead;
struct TMark;

// "Edit Mark": edits one mark of a note or rest in the dialog of its kind (trill, fermata,
// mordent or turn, any other articulation) and, when the dialog asks for it, every mark of the
// same type in the cursor's track or in the score together with the tracks' articulation
// playback table. The dialogs edit a byte copy of the item; Execute writes it back. It never
// walks the selection. Message thread.
class CEditMarkTask : public CCruise
{
public:
    // Copies the item, runs the dialog of the hit mark's type; false (Cancel) drops the task.
    bool DoDialog() override;
    void Execute() override;
    // The tracks' articulation tables are exchanged with the saved ones too.
    void UndoRedo() override;

    // A trill's new values; changing the interval, the auxiliary-first flag or raising the
    // style re-notates the tie chain (the hidden trill heads go, the ties sound again).
    void ApplyTrill();
    void ApplyMordent();

    bool m_bTrill = false;
    bool m_bMordent = false;
    TMarkEditInfo m_info {};
    alignas (8) uint8_t m_copy[4096] {}; // the item's bytes, dispatch pointer included
    CRawHead* m_pItem = nullptr;         // the live note or rest; set by its creator
    CTrkBar* m_pItemTrkBar = nullptr;    // the hit test's track bar of the item, when known
    int m_markIndex = 0;                 // the mark hit; set by its creator

private:
    TMark* CopiedMark();
    TMark* LiveMark();
    // Removes the hidden heads of a note, the first head lasting to the latest end of them.
    void RemoveHiddenHeads (class CTrkBar* tb, CRawHead* note);
    void SaveArticulationTables();
    // Every other mark of `type` (the edited mark's before the edit) takes the edited values.
    void ApplyToOtherMarks (const TMark& edited, int type);

    struct TSavedTable
    {
        int uniqueId;
        TPlaybackTable table;
    };
    std::vector<TSavedTable> m_savedTables;
};

// The glyph last chosen for the choosable jazz mark (type 82).
extern int32_t gLastJazzChoice;
