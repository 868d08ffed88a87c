#pragma once
#include "controls/CPane.h"
#include "views/linear/CDragTrack.h"
#include "views/linear/CGestureTarget.h"
#include "views/linear/CTrackListCell.h"
#include <array>

class CTrackViewPort;
struct TTrackRequest;

// The column of track rows beside the track view's body: one cell per track, as high as the
// track's lane, scrolling with the body. A press makes a track current, a drag of a row
// reorders the tracks ("Reorder Tracks"), double clicks open the inspector or the track's
// instrument; an instrument dragged from the library changes a track's instrument (on the
// middle third of its row) or inserts a track (between rows or below the last).
class CTrackList : public CPane, public juce::DragAndDropTarget, public CGestureTarget
{
public:
    static constexpr int kMaxRows = 128;

    CTrackList();
    ~CTrackList() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void OnMagnify (const juce::MouseEvent& e, float scale, bool horizontal) override;
    void OnWheel (const juce::MouseEvent& e, float dx, float dy) override;
    virtual void itemDropped (const SourceDetails& details) override;
    virtual bool isInterestedInDragSource (const SourceDetails& details) override;
    virtual void itemDragMove (const SourceDetails& details) override;
    virtual void itemDragExit (const SourceDetails& details) override;

    // Mute, solo and values of one row (-1: all), shown rows, then the layout.
    void UpdateCells (int track);
    void SetControllerValue (int track, int voice, int controller, int value);
    juce::Rectangle<int> GetCellRect (int track) const;
    int GetTotalHeight() const;
    void ScrollToTrack (int track);
    void SetTrackHeight (int height);
    // The top of track t's row; the list's total height for t at the track count.
    int GetRowTop (int t) const;

    // Where an instrument dropped at y goes: the track whose row's middle third holds y
    // (onRow), else the index it is inserted at. `inclusive` lets the middle third begin at
    // its first pixel (the drop) rather than after it (the highlight).
    static int DropZone (int y, bool inclusive, bool& onRow);
    // The request's channel for an instrument dropped on row `track` (onRow) or between rows.
    static int DropChannel (const TTrackRequest& request, int track, bool onRow);

    int m_pressX = 0, m_pressY = 0;
    CDragTrack m_dragRect;
    int m_dragTrack = -1;
    int m_rowHeight = 44;
    bool m_bDragging = false;
    CTrackViewPort* m_viewPort = nullptr;
    std::array<CTrackListCell, kMaxRows> m_cells;

private:
    void ClearHighlights (int except);
    bool AcceptsDrops() const;
};
