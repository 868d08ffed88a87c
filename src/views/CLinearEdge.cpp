/*
 * Paints the fixed left edge and the bar-number strip of scroll mode, and turns a double click on
 * the edge into a track selection. The edge's painting and hit testing both start from
 * ScrolledSystem, which finds the score, pane and first system, and both filter staves through
 * ShownStaff, so a staff left out of one is left out of the other. Neither component stores a
 * scroll offset: positions are converted between pane and component on each call.
 */
#include "views/CLinearEdge.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "controls/CTheme.h"
#include "drawing/CArtist.h"
#include "drawing/PaintPaper.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"

namespace
{
// The score the view shows in scroll mode, its one pane and its first system; false otherwise.
bool ScrolledSystem (const CScoreView& view, CScore*& score, CPagePane*& pane, CLine*& line)
{
    // The three out parameters can be relied on only when the result is true. The bar count is
    // tested because paint reads bar 0 without a null check.
    pane = view.GetPagePane (0);
    score = pane != nullptr ? view.GetScore() : nullptr;
    if (score == nullptr || ! score->IsScrollMode() || score->GetNumBars() == 0)
        return false;
    line = score->GetLine (0);
    return line != nullptr && line->m_numStaves > 0 && line->GetPage() != nullptr;
}

// Staff i of the system belongs to track i; null means the staff is missing, not visible or its
// track is hidden. A missing track does not hide the staff.
CStaff* ShownStaff (CScore* score, const CLine* line, int i)
{
    CStaff* staff = line->GetStaff (i);
    const CTrack* track = score->GetTrack (i);
    return staff != nullptr && staff->IsVisibleFlag() && (track == nullptr || ! track->IsHiddenInScore()) ? staff : nullptr;
}
} // namespace

void CLinearEdge::paint (juce::Graphics& g)
{
    CScore* score = nullptr;
    CPagePane* pane = nullptr;
    CLine* line = nullptr;
    if (! ScrolledSystem (m_view, score, pane, line))
        return;
    const int w = getWidth();
    // the foot of the paper, where the pane's shadow runs, in the edge's coordinates
    const int b = getLocalPoint (pane, juce::Point<int> (0, pane->getHeight())).y - 2;

    // The artist is shared, so its Graphics is swapped for this one and put back at the end. A
    // return in between would leave it pointing at a Graphics that is gone.
    juce::Graphics* saved = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->SetPaper (score->m_background);
    PaintPaper (g, score->m_background);
    g.fillRect (0, 0, w, b);
    g.setColour (juce::Colour (0xffd3d3d3u).withAlpha (0.1f));
    g.fillRect (0, 0, w, b);
    g.setColour (juce::Colour (0xff555555u).withAlpha (0.5f));
    g.drawHorizontalLine (b, -4.0f, (float) w);
    g.setColour (juce::Colour (0xff555555u));
    g.drawHorizontalLine (b - 1, -4.0f, (float) w);
    g.setColour (juce::Colour (0xffe0e0e0u));
    g.drawVerticalLine (w - 1, 1.0f, (float) (b - 1));

    // the pane's page drawn as it lies unscrolled: only its vertical scrolling is followed
    const int scrollX = -m_view.getX();
    // With the view at x = -300, scrollX is 300, which cancels the horizontal shift, while the
    // vertical offset still comes from the pane.
    const auto origin = getLocalPoint (pane, juce::Point<int> (scrollX, 0));
    const CBar* first = score->GetBar (0);
    const int contentLeft = first->GetContentLeft();
    g.saveState();
    g.setOrigin (origin);
    // The clip is given relative to the new origin, hence the minus signs. One column at the right
    // and the rows from b - 1 down are left out, so the border lines drawn above survive.
    g.reduceClipRegion (-origin.x, -origin.y, w - 1, b - 1);
    g.setColour (juce::Colours::black);
    const auto clip = g.getClipBounds();
    TDrawContext dc = WithProgramState (MakeDrawContext (*gArtist, *score, { clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight() },
                                                         TDrawMode::kScreen));
    {
        // The whole page is drawn, but clipped at the first bar's content, so the music itself
        // stays out. The width is held at 0 when that content starts left of the clip.
        juce::Graphics::ScopedSaveState start (g);
        g.reduceClipRegion (clip.getX(), clip.getY(), std::max (0, contentLeft - clip.getX()), clip.getHeight());
        line->GetPage()->Draw (dc);
    }
    dc.page = line->GetPage();
    // Staff lines go on from where the clipped page stopped to the edge's right side.
    for (int i = 0; i < line->m_numStaves; ++i)
        if (CStaff* staff = ShownStaff (score, line, i))
            staff->DrawStaffLines (dc, contentLeft, clip.getRight());
    g.restoreState();
    gArtist->SetGraphics (saved);
}

bool CLinearEdge::StaffAt (int y, int& track, int& subStaff) const
{
    CScore* score = nullptr;
    CPagePane* pane = nullptr;
    CLine* line = nullptr;
    if (! ScrolledSystem (m_view, score, pane, line))
        return false;
    const CPage* page = line->GetPage();
    const int py = pane->getLocalPoint (this, juce::Point<int> (0, y)).y;
    for (int i = 0; i < line->m_numStaves; ++i)
    {
        const CStaff* staff = ShownStaff (score, line, i);
        if (staff == nullptr)
            continue;
        const TRect r = staff->GetRect (page);
        // The top row counts as inside and the bottom one does not, so of two touching staves only
        // one can match.
        if (py < r.y || py >= r.y + r.h)
            continue;
        int best = 0, bestDistance = INT32_MAX;
        for (int k = 0; k < staff->GetNumStaves(); ++k)
        {
            // The nearest sub-staff wins, and a tie keeps the lower index: with staves at 100 and
            // 160, y = 130 gives 0 and y = 140 gives 1.
            const int d = std::abs (staff->GetStaffY (page, k) - py);
            if (d < bestDistance)
            {
                best = k;
                bestDistance = d;
            }
        }
        track = i;
        subStaff = best;
        return true;
    }
    return false;
}

void CLinearEdge::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() < 2)
        return;
    int track = -1, subStaff = 0;
    CScore* score = m_view.GetScore();
    if (score == nullptr || score->GetSelection() == nullptr || ! StaffAt (e.y, track, subStaff))
        return;
    const bool extend = e.mods.isShiftDown();
    // Deselecting comes after the hit test, so a double click that misses every staff leaves the
    // selection alone.
    if (! extend)
        gDocManager.DeselectAll();
    score->GetSelection()->SelectTracks (track, subStaff, track, subStaff, extend);
    gDocManager.Repaint (false);
}

void CLinearHeader::paint (juce::Graphics& g)
{
    CPagePane* pane = m_view.GetPagePane (0);
    CScore* score = pane != nullptr ? m_view.GetScore() : nullptr;
    if (score == nullptr || ! score->IsScrollMode())
        return;
    const int h = getHeight();
    g.setColour (juce::Colour (0xffc0c0c0u));
    g.setFont (CTheme::UIFont (11.0f, juce::Font::plain));
    int right = 0;
    for (int i = 0; i < score->GetNumBars(); ++i)
    {
        const CBar& bar = *score->GetBar (i);
        const int x = getLocalPoint (pane, juce::Point<int> (bar.GetLeft(), 0)).x;
        const int w = bar.GetScreenWidth();
        g.drawVerticalLine (x, 0.0f, (float) h);
        g.drawSingleLineText (juce::String (i + 1), x + w / 2, h - 4, juce::Justification::horizontallyCentred);
        // Kept after the loop for the closing line at the end of the last bar.
        right = x + w;
    }
    g.drawVerticalLine (right, 0.0f, (float) h);
}
