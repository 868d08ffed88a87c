/*
 * Blanks the instrument names on the title page, keeping the old record in m_item. UndoRedo swaps
 * that copy with the live record, so the same call serves both directions.
 */
#include "tasks/CEraseInstrumentNameTask.h"
#include "score/CScore.h"

void CEraseInstrumentNameTask::Erase()
{
    if (m_pScore == nullptr)
        return;
    m_pScore->GetInstrumentNameItem (&m_item);
    SetUpdatePage (true);
    TInstrumentNameItem cleared = m_item;
    TInstrumentNameItem::SetText (cleared, {});
    m_pScore->SetInstrumentNameItem (cleared);
}

void CEraseInstrumentNameTask::UndoRedo()
{
    if (m_pScore == nullptr)
        return;
    TInstrumentNameItem live {};
    m_pScore->GetInstrumentNameItem (&live);
    m_pScore->SetInstrumentNameItem (m_item);
    m_item = live;
    Update();
}
