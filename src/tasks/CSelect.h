#pragma once

class CScore;

// The selection of a score. Only what the score itself calls is here; the selection model
// comes with the task framework.
class CSelect
{
public:
    void Init (CScore* score) { m_pScore = score; }
    // Forgets the highlight rectangles.
    void ClearRects() {}

private:
    CScore* m_pScore = nullptr;
};
