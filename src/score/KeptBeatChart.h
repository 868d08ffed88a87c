#pragma once

class CBar;

// While one lives on this thread, the measure's GetBeatChart answers the chart that measure
// holds at its start without walking the measure's items again. For passes that change only
// the items of its track bars (slotting them by the chart asks for it at every item).
class CKeptBeatChart
{
public:
    explicit CKeptBeatChart (CBar& bar);
    ~CKeptBeatChart();
    CKeptBeatChart (const CKeptBeatChart&) = delete;
    CKeptBeatChart& operator= (const CKeptBeatChart&) = delete;

private:
    const CBar* m_saved;
};
