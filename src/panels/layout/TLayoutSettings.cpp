/*
 * Copies the layout options between a score and a plain record, and compares two such records. A
 * new option has to be added to the comparison and to both copies, or it is lost on the way or its
 * change goes unnoticed.
 */
#include "panels/layout/TLayoutSettings.h"
#include "score/CScore.h"

// Compares the raw bytes: multiRests 1 and 2 differ here, though SetLayoutSettings turns both into
// true.
bool TLayoutSettings::operator== (const TLayoutSettings& o) const
{
    return multiRests == o.multiRests && showMRRange == o.showMRRange && showMRBelow == o.showMRBelow
           && minMulti == o.minMulti && maxMulti == o.maxMulti && barsPerSystem == o.barsPerSystem
           && barsEvenly == o.barsEvenly && m_minBarsPerSystem == o.m_minBarsPerSystem
           && maxBarsPerSystem == o.maxBarsPerSystem && systemsPerPage == o.systemsPerPage
           && minSystemsPerPage == o.minSystemsPerPage && maxSystemsPerPage == o.maxSystemsPerPage;
}

// The three multi-rest flags come out as exactly 0 or 1, so records read from scores compare
// cleanly.
TLayoutSettings GetLayoutSettings (const CScore& s)
{
    TLayoutSettings l;
    l.multiRests = s.m_bMultiRests ? 1 : 0;
    l.showMRRange = s.m_bShowMRRange ? 1 : 0;
    l.showMRBelow = s.m_bShowMRBelow ? 1 : 0;
    l.minMulti = s.m_minMulti;
    l.maxMulti = s.m_maxMulti;
    l.barsPerSystem = s.m_barsPerSystem;
    l.barsEvenly = s.m_barsEvenly;
    l.m_minBarsPerSystem = s.m_minBarsPerSystem;
    l.maxBarsPerSystem = s.m_maxBarsPerSystem;
    l.systemsPerPage = s.m_systemsPerPage;
    l.minSystemsPerPage = s.m_minSystemsPerPage;
    l.maxSystemsPerPage = s.m_maxSystemsPerPage;
    return l;
}

// Writes the score's fields and nothing more; any new layout or repaint is up to the caller.
void SetLayoutSettings (CScore& s, const TLayoutSettings& l)
{
    s.m_bMultiRests = l.multiRests != 0;
    s.m_bShowMRRange = l.showMRRange != 0;
    s.m_bShowMRBelow = l.showMRBelow != 0;
    s.m_minMulti = l.minMulti;
    s.m_maxMulti = l.maxMulti;
    s.m_barsPerSystem = l.barsPerSystem;
    s.m_barsEvenly = l.barsEvenly;
    s.m_minBarsPerSystem = l.m_minBarsPerSystem;
    s.m_maxBarsPerSystem = l.maxBarsPerSystem;
    s.m_systemsPerPage = l.systemsPerPage;
    s.m_minSystemsPerPage = l.minSystemsPerPage;
    s.m_maxSystemsPerPage = l.maxSystemsPerPage;
}
