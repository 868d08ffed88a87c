#pragma once
#include "score/CScore.h"
#include "tasks/CDragTask.h"

// What the drags of the title-page texts, headers and footers and the instrument list share:
// the score's record (xOffset, yOffset in page units) is read, moved and stored back at each
// step; the record as it was before the drag is kept for undo, and each undo or redo swaps it
// with the score's. Nothing else of the score is saved. In a linked part the release records
// the offsets against the main score. Message thread.
template <typename Record>
class TPageTextDrag : public CDragTask
{
public:
    void Drag (TDragInfo* info) override
    {
        Record r {};
        Read (r);
        if (! MoveLine (r, info))
        {
            r.xOffset += info->dx;
            r.yOffset += info->dy;
        }
        Write (r);
        Moved (info);
        AddUpdateKind (m_updateKind, m_index, 0);
        Update();
    }
    void EndDrag (TDragInfo* info) override
    {
        HideBubble();
        CDragTask::EndDrag (info);
        m_bUpdateAll = true;
        if (m_pScore->GetMainScore() != nullptr)
        {
            Record r {};
            Read (r);
            m_pScore->SetPartAlteration (m_alterKind, m_index, 0, &r, 0);
        }
    }
    void UndoRedo() override
    {
        Record now {};
        Read (now);
        Write (m_savedItem);
        m_savedItem = now;
        m_bUpdateAll = true;
    }

protected:
    // The base begin under the task's own name, without an item; the record as it is now.
    bool BeginRecord (CScore* score, const juce::String& name, int index, int updateKind, int alterKind)
    {
        if (! CDragTask::Begin (score, name, nullptr))
            return false;
        m_index = index;
        m_updateKind = updateKind;
        m_alterKind = alterKind;
        Read (m_savedItem);
        AddUpdateKind (updateKind, index, 0);
        return true;
    }
    virtual void Read (Record& r) const = 0;
    virtual void Write (const Record& r) = 0;
    // A drag of one line of the text instead of all of it: true when it moved that line.
    virtual bool MoveLine (Record&, const TDragInfo*) { return false; }
    virtual void Moved (const TDragInfo*) {}

    int m_index = 0;
    Record m_savedItem {};

private:
    int m_updateKind = 0, m_alterKind = 0;
};
