#pragma once
#include "score/THeaderItem.h"
#include "tasks/TPageTextDrag.h"

// Drags a header (index 0, 1) or footer (2, 3) ("Drag Header Item").
class CDragHeaderTask : public TPageTextDrag<THeaderItem>
{
public:
    bool BeginItem (CScore* score, int index);

protected:
    void Read (THeaderItem& r) const override { m_pScore->GetHeaderFooter (m_index, &r); }
    void Write (const THeaderItem& r) override { m_pScore->SetHeaderFooter (m_index, r); }
};
