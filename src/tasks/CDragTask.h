#pragma once
#include <memory>
#include "tasks/CScoreTask.h"
#include "score/TDragInfo.h"
#include "score/ScoreGlobals.h"

// An edit made by dragging on a page: receives the press, the moves and the release (points in
// page-pane pixels) and hands the drag to the item through TDragInfo. The page view makes it
// (or NewItemDragTask does), calls Begin, then MouseDown, MouseDrag ... MouseUp, and
// afterwards pushes it on the main score's undo list when it is undoable, else deletes it and
// runs m_nextCmd. A drag task never passes through CScore::DoTask. Message thread only.
class CRawNote;

class CDragTask : public CScoreTask
{
public:
    CDragTask();
    ~CDragTask() override;

    // Saves the cursor's track bar (SaveRange), takes the press's hit (the one handed in, else
    // none), prepares the copy-drag and the companion task of a linked part.
    // False refuses the drag.
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    // Clefs and key signatures save to the score's end; a dragged track name, page item or
    // staff renames the task and saves what it changes.
    bool SaveRange (int firstTrack, int firstBar, int lastTrack, int lastBar) override;

    virtual void MouseDown (TPoint p);
    // Ignored until the pointer leaves the 2-pixel threshold; then fixes the direction,
    // applies the Shift lock, finds the target staff and calls Drag.
    virtual void MouseDrag (TPoint p);
    // EndDrag, then the task is undoable when the release point differs from the press.
    virtual void MouseUp (TPoint p);
    virtual void StartDrag (TDragInfo* info);
    virtual void Drag (TDragInfo* info);
    virtual void EndDrag (TDragInfo* info);
    // The system under the pointer changed.
    virtual void TargetChanged() {}
    // The rubber band a selecting drag spans on its page (m_curPage); empty for other drags.
    virtual TRect GetBand() const { return {}; }

    // The position bubble of a layout drag: made once, shown at a page-pane point (placement
    // flags of the bubble: 1 above, 2 below, 4 left, 8 right) with the distance from the page's
    // left (or right) edge and top, hidden at the release.
    void CreateBubble();
    void ShowBubble (TPoint p, int placement, bool fromLeft);
    void HideBubble();

    // Fills drag's score and the records of the dragged item's place: a bar item's are its
    // track bar's; another item's are those of the press's track bar or page.
    void TakeRecords (TDragInfo& drag) const;

    // x limited to the task's page.
    int ClampToPage (int x) const;
    const TDragInfo& GetInfo() const { return m_info; }
    // The hit of the press that makes the task; its maker hands it before Begin.
    void SetPressHit (const THitInfo& hit) { m_pressHit = hit; }
    const THitInfo& GetPressHit() const { return m_pressHit; }
    CScoreItem* GetItem() const { return m_pCurItem; }

    bool m_bBarAttached = false;
    bool m_bLockAllowed = true;
    bool m_bAwaitThreshold = true;
    bool m_bCopyOnDrag = false;
    bool m_bAutoScroll = true;
    int m_lastSystem = 0;
    int m_toolId = 0;       // palette id of an insertion tool
    TRect m_pageRect {};
    TDragInfo m_info {};
    THitInfo m_hit {};      // the press's hit at Begin

protected:
    THitInfo m_pressHit {};
    // The target staff of a bar item while dragging: refused moves put the hit cursor back.
    void ChooseTargetStaff (const TScoreCursor& old);
    // A vertical drag's pointer travel as staff-position steps: one once the pointer has gone
    // half a space (view pixels) up or down since the last step, whatever the size of its moves
    // and the zoom; 1 up, -1 down, 0 none. `travel` carries the rest to the next move.
    static int StaffStepFromTravel (const TDragInfo& info, float& travel, float halfSpace);
    // A note's place among the notes and raw notes of its track bar (-1 when not there), and the
    // note at a place: a drag finds its note again by it after the bar's records moved.
    static int NoteIndex (CTrkBar* tb, const CScoreItem* note);
    static CRawNote* NoteAtIndex (CTrkBar* tb, int index);
    // Copy on the first step of an option-drag (not notes and rests).
    void CopyItemOnce();
    bool m_bWholeScore = false;
    std::unique_ptr<class CBubble> m_pBubble;
};
