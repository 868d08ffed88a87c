#pragma once
#include "score/TTitleItem.h"
#include "tasks/TPageTextDrag.h"

// Drags one of the four title-page texts ("Drag Title Item"). A bubble below the text shows
// its position on the paper. In a linked part a drag that began on one line of the text (the
// hit test names it while Control is held) moves that line only; line 0 moves with the text.
class CDragTitleTask : public TPageTextDrag<TTitleItem>
{
public:
    bool BeginItem (CScore* score, int index);

protected:
    void Read (TTitleItem& r) const override { m_pScore->GetTitleItem (m_index, &r); }
    void Write (const TTitleItem& r) override { m_pScore->SetTitleItem (m_index, r); }
    bool MoveLine (TTitleItem& r, const TDragInfo* info) override;
    void Moved (const TDragInfo* info) override;

private:
    // The bottom centre of the text as last drawn, page-pane pixels.
    TPoint BubblePoint() const;
};
