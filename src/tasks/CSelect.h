#pragma once

class CScore;

// The selection of a score. Only what the score and the document layer call is here: the
// counts by kind, recounted from the items' selected flags, the range of measures holding
// selected items, and deselecting. Highlight rectangles, selection modes, filters and the
// walk come with the task framework.
class CSelect
{
public:
    void Init (CScore* score) { m_pScore = score; }
    // Forgets the highlight rectangles.
    void ClearRects() {}

    // Counts the selected live items of every track bar and measure.
    void Recount();
    // Clears every item's selected flag; the counts become 0.
    void DeselectAll();
    bool IsEmpty() const { return m_numSelected == 0; }
    // First and last measure holding a selected item; false when none does.
    bool GetSelectedBarRange (int* first, int* last) const;

    int m_numSelected = 0; // every kind
    int m_numNotes = 0;    // notes and rests, tablature notes included
    int m_numBeams = 0;
    int m_numFrames = 0;   // guitar frames

private:
    CScore* m_pScore = nullptr;
};
