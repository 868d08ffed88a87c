#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CPane.h"

class CBubble;
class CDragTask;
class CScore;
class CPagePane;

// The page view: one page pane per page of the bound score (one in scroll mode), side by side,
// stacked or as facing pages, inside the score viewport. It scrolls to positions, measures and
// pages, zooms by magnify gestures and Ctrl + wheel, and takes drags from the file tree around
// the pages. Coordinates are score-view pixels unless said. Message thread only.
class CScoreView : public CPane, public juce::DragAndDropTarget
{
public:
    static constexpr int kPageGap = 10;    // pixels between pages (and around them)
    static constexpr int kMinZoom = 25;    // percent a magnify may reach
    static constexpr int kMaxZoom = 800;

    CScoreView();
    ~CScoreView() override;
    void paint (juce::Graphics& g) override;

    // Binds a score: rebuilds one pane per page (the kind follows each page's blank flag), hands
    // the score to the viewport and the main view and lays the pages out again, keeping the view
    // position. A null score does nothing. Always true.
    bool SetScore (CScore* score);
    CScore* GetScore() const { return m_pScore; }
    // Deletes every pane and forgets the bound score (the score is going away).
    void DeletePanes();
    int GetNumPanes() const { return m_panes.size(); }
    // True when there is one pane per page of the bound score, each of its page's kind.
    bool PanesMatchPages() const;
    // The pane of a page; null for an index outside the page count or the panes.
    CPagePane* GetPagePane (int page) const;
    // As GetPagePane, but null also without a score or while the pane is not on screen.
    CPagePane* GetShowingPagePane (int page) const;

    // Places the panes, sizes the view and sets the viewport's scroll steps; then scrolls to
    // the cursor. Nothing without a bound score.
    void LayoutPages();
    // Scrolls so that the staff row of a track in a measure is visible; slot -1: no
    // particular horizontal place. Nothing on an empty score.
    void ScrollToPosition (int track, int bar, int staffRow, int slot);
    void ScrollToCursor (const struct TScoreCursor& cursor);
    // Horizontal scrolls to a measure (bar 0 to x 0) and to a page (clamped to the last pane);
    // the vertical position is kept.
    void ScrollToBar (int bar);
    void ScrollToPage (int page);
    // Both coordinates to 10 pixels before the page's corner.
    void ScrollToPageCorner (int page);

    // A magnify gesture by `scale`: zoom from 25 to 800 %, anything else ignored. The first
    // event of a gesture (more than a second after the previous) makes the place under the
    // pointer the cursor.
    void OnMagnify (const juce::MouseEvent& e, float scale);
    // Ctrl + wheel zooms by 10 % (a magnify of 1.1 or 0.9); other wheels scroll the viewport.
    void OnWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel);

    void mouseMagnify (const juce::MouseEvent& e, float scale) override { OnMagnify (e, scale); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override { OnWheel (e, wheel); }

    // Drags from the file tree: files only, no folder; a drop here only clears the tree's
    // selection (drops on pages open files).
    void itemDragEnter (const SourceDetails& details) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // ---- the position bubble of page drags
    // "X = 1.25\"\nY = 2.50\"": a page-pane point in inches of the paper, from the page's left
    // (or right) edge and from its top.
    static juce::String GetPositionText (const CScore& score, juce::Point<int> p, bool fromLeft);
    // A bubble for this view, added to the main view in front (null without a main view): steel
    // blue, white text, sky-blue outline. The caller owns it.
    std::unique_ptr<CBubble> CreatePositionBubble();
    // Shows the position of a page-pane point in the bubble, pointing at it from `placement`
    // (the bubble's placement flags: 1 above, 2 below, 4 left, 8 right).
    void ShowPositionBubble (CBubble& bubble, CPagePane& pane, juce::Point<int> p, int placement, bool fromLeft);

    // Time of the last magnify event, milliseconds (one value for every gesture).
    static juce::uint32 sLastMagnifyMs;

    // The drag task a press on one of the pages is feeding, owned until its release; every
    // page draws the dragged item by it. A new press forgets an earlier press's task.
    CDragTask* m_pDragTask = nullptr;

private:
    juce::Viewport* GetPort() const;
    int PageCount() const;
    CPagePane* MakePane (int page, bool blank);

    juce::OwnedArray<CPagePane> m_panes; // element i shows page i
    CScore* m_pScore = nullptr;
};

extern CScoreView* gScoreView; // the main view's score view, null without a main view
