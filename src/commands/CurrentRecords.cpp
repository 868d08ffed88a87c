#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CPage.h"
#include "score/CTrack.h"
#include "score/TRecordChain.h"

CScore* gScore = nullptr;
CTrkBar* gTrkBar = nullptr;
CTrack* gTrack = nullptr;
CBar* gBar = nullptr;
CLine* gLine = nullptr;
CPage* gPage = nullptr;
CStaff* gStaff = nullptr;
CArtist* gArtist = &gScreenArtist;

void MakeCurrent (const TRecordChain& c)
{
    gScore = c.score;
    gTrkBar = c.trkBar;
    if (c.score == nullptr)
        return;
    gTrack = c.track;
    gBar = c.bar;
    gLine = c.line;
    if (c.line != nullptr)
    {
        gStaff = c.staff;
        gPage = c.page;
    }
}

void MakeCurrent (CTrkBar& trkBar) { MakeCurrent (ChainOf (trkBar)); }

void MakeCurrent (CBar& bar)
{
    MakeMeasureCurrent (bar);
    CLine* line = bar.GetLine();
    gStaff = line != nullptr ? line->GetStaff (0) : nullptr;
}

void MakeMeasureCurrent (CBar& bar)
{
    gScore = bar.m_pScore;
    gBar = &bar;
    gLine = bar.GetLine();
    gPage = bar.GetPage();
}

void MakeCurrent (CLine& line)
{
    gScore = line.m_pScore;
    gLine = &line;
    gPage = line.GetPage();
    gStaff = line.GetStaff (0);
    gTrack = line.GetTrack (0);
    gBar = line.GetFirstBar();
}

void MakeCurrent (CPage& page)
{
    gScore = page.m_pScore;
    gPage = &page;
}

void MakeCurrentAt (CScore& score, int track, int bar, CArtist* artist)
{
    gScore = &score;
    gTrack = score.m_pTracks->Get (track);
    gTrkBar = gTrack != nullptr ? gTrack->GetTrkBar (bar) : nullptr;
    gBar = score.m_pBars->Get (bar);
    score.SetFontType (score.m_fontType, artist);
    int first = 0;
    for (int p = 0; p < score.GetPageCount(); ++p)
    {
        CPage* page = score.GetPage (p);
        const int lines = score.IsScrollMode() ? 1 : page->m_numLines;
        for (int k = 0; k < lines; ++k)
        {
            CLine* line = score.IsScrollMode() ? &score.m_scrollLine : score.GetLine (page->m_topLine + k);
            if (line == nullptr)
                continue;
            const int n = line->GetNumBars (true);
            if (bar >= first && bar < first + n)
            {
                gPage = page;
                gLine = line;
                gStaff = line->GetStaff (track);
                return;
            }
            first += n;
        }
    }
}

void ClearCurrentRecords()
{
    gScore = nullptr;
    gBar = nullptr;
    gLine = nullptr;
    gPage = nullptr;
    gStaff = nullptr;
    gTrack = nullptr;
    gTrkBar = nullptr;
}
