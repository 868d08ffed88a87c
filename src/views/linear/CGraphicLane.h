#pragma once
#include <functional>
#include "controls/CPane.h"
#include "views/linear/CPlayLine.h"
#include <functional>
#include <vector>

class CBar;
class CBarItem;
class CGraphicInfo;
class CGraphicViewContainer;
struct CHead;
class CRawNote;
class CScoreItem;
class CScoreTask;
class CSelect;
class CTrack;
class CTrkBar;

// Base of the graphic view's lanes: walks the current track's measures along the linear
// geometry, hit-tests and selects notes, runs the range operations (select, erase), auditions
// under a moving line and feeds the note drags (time, pitch, velocity) and the pencil insertion
// as undoable tasks. Input is refused while the sequencer runs or a score is being saved.
class CGraphicLane : public CPane
{
public:
    explicit CGraphicLane (CGraphicViewContainer* container);
    ~CGraphicLane() override;

    // ---- operations the lanes provide or override
    virtual void DrawRange (int, int) {}
    virtual void SelectRange (int x1, int x2);
    virtual void EraseRange (int x1, int x2);
    virtual void DrawGuides (juce::Graphics&) {}
    virtual float DrawGrid (juce::Graphics& g);
    virtual CBarItem* HitTest (juce::Point<int> p);
    virtual bool HitTestItem (juce::Point<int>, CBarItem*, bool) { return false; }
    virtual float ValueAtY (int y);
    virtual juce::String GetValueLabel (int y);
    virtual float PitchToY (int, int, float) { return 0.0f; }
    virtual int IntValueAtY (int y, int* staff);
    virtual float GetTopY() { return 0.0f; }
    virtual float GetBottomY() { return (float) getHeight() - 3.0f; }
    virtual float GetHeadY (const CHead&) { return -1.0f; }
    virtual int GetUnitHeight() { return (int) ((GetBottomY() - GetTopY()) / 128.0f); }
    virtual bool IsDataLane() const { return false; }
    virtual void DrawBackground (juce::Graphics&) {}
    virtual bool DrawItem (juce::Graphics&, CBarItem*, int) { return false; }
    // The box of an item the lane shows beside its notes (the staff lane's expressions); empty
    // for every other item, which the range tools then leave alone.
    virtual juce::Rectangle<int> GetItemRect (CBarItem*) { return {}; }
    virtual void DrawOverlay (juce::Graphics& g);
    virtual void EndNoteDrag (juce::Point<int> p);
    virtual void EndItemDrag (juce::Point<int>) {}
    virtual void PressAt (juce::Point<int> p, CBarItem* hit);
    // Scrolls the page view to the current track's staff in the measure under the mouse.
    void RevealLanePos();
    virtual void DragRubberBand (const juce::MouseEvent& e);
    virtual void DragNote (const juce::MouseEvent& e);
    virtual void DragNoteTime (const juce::MouseEvent& e);
    virtual void DragNotePitch (const juce::MouseEvent& e);
    virtual void DragVelocity (const juce::MouseEvent& e);
    virtual void DragOther (const juce::MouseEvent&) {}

    // ---- services
    void ShowPlayPosition (int bar, int clock);
    // mode 0 select heads in the rubber band, 4 erase them (with task); others reserved for
    // the data lane.
    void ForEachItemInRange (int mode, int x1, int x2, CScoreTask* task);
    // Sounds the heads the line enters and releases those it leaves (kNoX: none).
    void Audition (int oldX, int newX);
    void ShowPosition (juce::Point<int> p);
    // The note's selected heads on the current track: note-on with their velocities, or off.
    void PlayHeads (CRawNote* note, bool on, bool withOff);
    CGraphicInfo& Info() const;
    // True while input is refused (sequencer running, score being saved, no score).
    static bool InputRefused();
    // The lane's note-name label of a value (60 is "C3"); empty outside 0..127.
    static juce::String NoteName (int value);

    // ---- data values: the info bar's data type on the lane's scale
    bool IsDataTypeItem (const CScoreItem* item) const;
    // The same for controller-like data only (controllers, programs, aftertouch, pressure).
    bool IsControllerTypeItem (const CScoreItem* item) const;
    int ItemValueToY (const CScoreItem* item);
    // Whether the rubber band or the drawn stroke covers x, and the lane's value there; the
    // band test reads `value` as the item's y.
    bool ValueAlongStroke (int x, int& value);
    // The tempo lane: the measures' tempos as a step curve, the tempo marks over it.
    void DrawTempoCurve (juce::Graphics& g);
    juce::Path m_shapePath; // a Parabola stroke's curve

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr int kNoX = -2147483647 - 1;

    bool m_bMoveStart = false, m_bMoveEnd = false, m_bDragPitch = false, m_bDragVelocity = false;
    bool m_bRubberBand = false, m_bFirstDragStep = false, m_bHitWasSelected = false, m_bDrawMode = false;
    std::vector<juce::Point<int>> m_points;
    CRawNote* m_hitNote = nullptr;
    CBarItem* m_hitItem = nullptr;
    CTrkBar* m_hitTrkBar = nullptr;
    int m_hitPart = -1;
    // the measure being walked
    int m_x = 2, m_pickup = 0, m_barClocks = 1;
    float m_barWidth = 1.0f, m_clocksPerPixel = 1.0f, m_pixelsPerClock = 1.0f;
    int m_barIndex = 0, m_trackIndex = 0;
    bool m_bPercussion = false, m_bInserted = false;
    int m_headsSet = 0; // heads the last velocity stroke met
    // an expression was dragged since the press, and where its last step put it
    bool m_bSymbolDragged = false;
    int m_dragBar = -1, m_dragClock = 0;
    // the press moved the pointer or changed what it drags (a held press re-sets a velocity
    // where the pointer rests): its task is an undo step even if the release lands where the
    // press was
    bool m_bChanged = false;
    CTrack* m_track = nullptr;
    CBar* m_bar = nullptr;
    CTrkBar* m_trkBar = nullptr;
    CTrkBar* m_pressTrkBar = nullptr;
    CSelect* m_select = nullptr;
    CPlayLine m_playLine;
    int m_pressClock = 0;
    juce::Point<int> m_startPos, m_lastPos { kNoX, 0 };
    juce::Rectangle<int> m_rubberRect;
    int m_pressY = 0;
    CScoreTask* m_task = nullptr;
    CGraphicViewContainer* m_container;

protected:
    // A slur met while painting a voice: where it starts and ends (its end slot one before the
    // slur's own) and the share of each note's value sounded under it.
    struct TSlurSpan
    {
        int startStaff, startBar, startSlot, endStaff, endBar, endSlot, notePct;
    };
    // The share of the first slur holding the slot of this measure on the staff; 0 for none.
    int SlurPercentAt (const std::vector<TSlurSpan>& slurs, int staff, int slot) const;

    // Walk: the measures of the active score with the current track's track bar; f answers
    // false to stop. Sets the m_ walk fields for each measure.
    template <typename F> void WalkBars (F&& f)
    {
        if (! StartWalk())
            return;
        float x = 2.0f;
        const int n = NumWalkBars();
        for (int i = 0; i < n; ++i)
        {
            StepToBar (i, x);
            if (! f())
                return;
            x = (float) (int) (x + m_barWidth);
        }
    }
    // False without a score to walk.
    bool StartWalk();
    int NumWalkBars() const;
    void StepToBar (int i, float x);
    // The x of a clock of the walked measure.
    float ClockX (int clock) const { return (float) m_x + (float) (clock - m_pickup) * m_pixelsPerClock; }
    // Item filter of every walk: a staff the track has, and the cursor's voice unless all are.
    bool PassesFilter (const CBarItem* item) const;
    // gLanePos from a lane point; with `fromY` pitch and staff too.
    void UpdateLanePos (juce::Point<int> p, bool fromY);
    // Every track bar of the selection's measure range, every track, its items linked; with the
    // measure's start in score clocks.
    void ForSelectionTrackBars (const std::function<void (int track, int bar, CTrkBar*, int start)>& f);
    // Every raw or notated note with a selected head in the selection's measure range of every
    // track, its track bar saved in the task first.
    void ForSelectedNotes (const std::function<void (CRawNote*, CTrkBar*)>& f);
    void ResetDrag();
    // The drag a press at px on a head from x, w wide starts: its start, body or end third
    // (narrow heads give one pixel to the start); every press on a diamond drags the pitch.
    void SetDragKind (int px, int x, int w, bool diamonds);
    // Finishes a release (after the lanes' own handling).
    void BaseMouseUp (const juce::MouseEvent& e);
};
