#pragma once
#include "views/linear/CGraphicLane.h"
#include <vector>

class CHairpin;

// The lane of velocities, controllers, pitch bend, program changes, tempo, aftertouch and
// channel pressure under the note lane, on the scale of the info bar's data type: velocity
// bars, hairpin and controller marks, data dots with their value curves. Values are dragged
// (all selected ones together, or as a ramp with shift), drawn with the pencil and erased.
class CDataLane : public CGraphicLane
{
public:
    using CGraphicLane::CGraphicLane;

    // One selected value at the press of a ramp.
    struct TRampItem
    {
        int part = -1;  // head index; data items leave it -1
        int clock = 0;  // measure start + item clock
        float value = 0.0f;
    };

    void DrawRange (int x1, int x2) override;
    void SelectRange (int x1, int x2) override;
    void EraseRange (int x1, int x2) override;
    void DrawGuides (juce::Graphics& g) override;
    bool HitTestItem (juce::Point<int> p, CBarItem* item, bool selectedOnly) override;
    // The data type's value at y: 0..127, -8192..8191 or tenths of a beat per minute in the
    // tempo range; a lane or range of no height gives the bottom value.
    float ValueAtY (int y) override;
    juce::String GetValueLabel (int y) override;
    bool IsDataLane() const override { return true; }
    void DrawBackground (juce::Graphics& g) override;
    bool DrawItem (juce::Graphics& g, CBarItem* item, int notePct) override;
    void DrawOverlay (juce::Graphics& g) override;
    void EndNoteDrag (juce::Point<int> p) override;
    void EndItemDrag (juce::Point<int> p) override;
    void DragRubberBand (const juce::MouseEvent& e) override;
    void DragVelocity (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    // The controller value of an expression, dynamic or symbol follows the mouse vertically.
    void DragSymbol (const juce::MouseEvent& e);
    void DragHairpinValue (const juce::MouseEvent& e);
    void DragDataValue (const juce::MouseEvent& e);
    // The ramps: the pressed end takes v, the other end keeps its value, those between change
    // in proportion to their distance in time from the other end.
    void RampVelocities (int v);
    void RampDataValues (int v);
    // The values of the drawn stroke as new items of the data type, one per grid step where
    // the value changes.
    void InsertStrokeValues (int x1, int x2, CScoreTask* task);

    // A dragged velocity or data value (1..127) and a data value (0..127) under y.
    int DraggedValueAtY (int y);
    int DataValueAtY (int y);

    int m_rampMode = 0; // -1 pressed on the earliest value, 1 on the latest, 0 no ramp
    std::vector<TRampItem> m_rampItems;

private:
    int Span();
    float LevelY (int value); // y of a 0..127 value
    int PitchBendY (int value);
    // x of a clock counted from the walked measure's start, running on into later measures.
    float ClockXAcross (int clock);
    // The ramp's factor and opposite-end value for a record at `clock`.
    bool RampAt (int clock, float& t, float& p) const;
    // The axis lock: 0 undecided, 1 horizontal, 2 vertical.
    void DecideAxis (juce::Point<int> p);
    bool ShowsHairpin (const CBarItem* item) const;
    bool ShowsControllerMark (const CBarItem* item) const;
    // The hairpin's seven points in lane pixels.
    void HairpinPoints (CHairpin* hairpin, juce::Point<int> points[7]);
    void CollectRamp (const juce::MouseEvent& e);
    // After a data drag: moved items go onto the grid, into the measure that holds their clock,
    // and replace what they land on.
    void SnapMovedItems (CScoreTask* task);
    void DrawValueCurves (juce::Graphics& g);
    void DrawStroke (juce::Graphics& g);

    int m_axis = 0;
    int m_clicks = 0;
};
