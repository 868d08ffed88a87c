#pragma once
#include "score/TInstrumentNameItem.h"
#include "tasks/TPageTextDrag.h"

// Drags the title page's instrument list ("Drag Header Item").
class CDragInstrumentNameTask : public TPageTextDrag<TInstrumentNameItem>
{
public:
    bool BeginItem (CScore* score);

protected:
    void Read (TInstrumentNameItem& r) const override { m_pScore->GetInstrumentNameItem (&r); }
    void Write (const TInstrumentNameItem& r) override { m_pScore->SetInstrumentNameItem (r); }
};
