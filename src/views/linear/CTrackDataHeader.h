#pragma once
#include "controls/CBarSlider.h"
#include "controls/CPane.h"
#include "views/linear/CGestureTarget.h"
#include <vector>

// One label of a measure in the rulers (the measure menu's marks): kind 0 marker (a hit point,
// rehearsal mark or system text), 1 first ending, 2 second ending, 3 begin repeat, 4 end
// repeat, 5 key, 6 meter; clock 0x7fff stands for the measure's end.
using TBarLabel = TBarMark;

// The rows the rulers show below their bar row, in this order.
extern bool gShowMarkers, gShowTempos, gShowMeters, gShowKeys, gShowRepeats;
// 22 pixels for each shown row.
int GetRulerRowsHeight();
// The labels of a measure of the active score: its markers (hit points falling in it first),
// endings, repeats, key and meter changes.
void GetBarLabels (std::vector<TBarLabel>& list, int bar);
// A steel-blue box with its text centred (an ellipsis when it does not fit).
void DrawLabelBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text);
// A stored tempo (hundredths of a beat per minute) as the tempo row shows it: "120", "120.50".
juce::String RulerTempoText (int hundredths);

// The ruler above a linear view's horizontal axis: measures with their numbers, beats and
// ticks, the loop band, the label rows and the cursor marker; with the mouse the cursor, the
// loop range and markers are moved ("Drag Marker" retimes the music so that a marker's time
// lands where it was dropped), marker and tempo dialogs open, a double click plays.
class CTrackDataHeader : public CPane, public CGestureTarget
{
public:
    explicit CTrackDataHeader (int trackView);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    // gestures over a ruler are dropped
    void OnMagnify (const juce::MouseEvent&, float, bool) override {}
    void OnWheel (const juce::MouseEvent&, float, float) override {}

    // "Drag Marker": the tempo marks between the anchor before the drop and the drop change
    // until the marker's time at the press falls on the drop position (bar, clock). An undo
    // step; nothing when the marker's time is 0.
    static void DragMarker (double markerTime, int dropBar, int dropClock);

    bool m_bTrackView;
    juce::Viewport* m_viewPort = nullptr;

private:
    void PaintLabelRows (juce::Graphics& g, int visibleRight);
    void PaintCursorMarker (juce::Graphics& g);
    int m_cursorX = -100;
    juce::Point<int> m_pressAt;
};
