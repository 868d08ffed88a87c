#pragma once
#include "views/ExpressionMenu.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include "controls/CPane.h"
#include "panels/tools/TToolState.h"
#include "score/THitResult.h"
#include "views/CCursorComponent.h"

class CPage;
class CScore;
class CScoreItem;
class CScoreView;

// One page of the active score inside the score view: the paper, the page drawn through
// gArtist, a drop shadow, the rubber band or controller curve being drawn, the mouse cursor of
// the current tool and the note tool's preview. The pane is 2 pixels wider and higher than the
// page (the shadow); its pixels are the page's view pixels. The mouse road (hit test, presses,
// drags and releases) lives in CPagePaneMouse.cpp. Message thread only.
class CPagePane : public CPane, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget
{
public:
    // Mouse cursor numbers of the page view (entries of the cursor table).
    enum ECursor { kCursorNone = 0, kCursorArrow = 1, kCursorCross = 2, kCursorEraser = 3, kCursorHand = 4,
                   kCursorScale = 5, kCursorZoomIn = 6, kCursorZoomOut = 7, kCursorText = 8, kCursorDrag = 10 };

    CPagePane();
    ~CPagePane() override;

    // The page shown and whether it is a blank page; resets the preview's record to the page.
    void SetPage (int page, bool blank);
    int GetPage() const { return m_page; }
    bool IsBlank() const { return m_bBlank; }
    bool IsPainted() const { return m_bPainted; }
    CCursorComponent& GetCursorComponent() { return m_cursor; }
    // The score view holding the pane (null while it is in none).
    CScoreView* GetView() const;

    // After a note was inserted: the cursor moves past the last slot into the next measure (or
    // stays at slot 1023 at the end of a system or the score), the view follows the note tool,
    // and unless keepPointer the pointer moves to the new insertion point.
    void AdvanceInsertPoint (bool keepPointer);

    void paint (juce::Graphics& g) override;
    // An open text box on this page is placed again at the cursor.
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    // The pointer's shape and the pencil's note preview for the pointer at p.
    void FollowPointer (juce::Point<int> p, juce::ModifierKeys mods);
    void mouseDown (const juce::MouseEvent& e) override { OnMouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { OnMouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { OnMouseUp (e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { OnMouseDoubleClick (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override { OnMouseWheel (e, w); }
    // Files dropped on a page: only the first counts; a standard MIDI file is poured into the
    // staff under the point, a score document opens (while fewer than four are open).
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // Drags from the panels: a chord symbol from the Chords page ("FrameDrop"), a file of the
    // browser ("FileTree"); instruments, presets and expressions are offered ("InstrumentDrop",
    // "UserPresetDrop", "ExprDrop": a blank page takes no instrument).
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    // A chord symbol dropped at p: at the nearest note of the staff under p, on the chord row
    // under it, as one step "Insert Chord Symbol".
    virtual void DropChordSymbol (const class CGuitarFrame& frame, juce::Point<int> p);

    // ---- the mouse road (CPagePaneMouse.cpp); points in pane pixels
    // The hit test under the pointer and the cursor it shows for the tool chosen (by default
    // the tool panel's choice of the moment).
    // Nothing while a follow-up command of a release runs (gHoverBusy).
    void UpdateHover (juce::Point<int> p) { UpdateHover (p, gToolState); }
    void UpdateHover (juce::Point<int> p, const TToolState& tool);
    void OnMouseDown (const juce::MouseEvent& e);
    void OnMouseDrag (const juce::MouseEvent& e);
    void OnMouseUp (const juce::MouseEvent& e);
    void OnMouseDoubleClick (const juce::MouseEvent& e);
    // The pencil with a controller chosen: a press on one of its values takes that value, which
    // the drag moves ("Drag Data Value", pushed at its first step) and the release leaves alone
    // at its clock; a press elsewhere draws a curve.
    void ControllerMouseDown (const juce::MouseEvent& e, const TToolState& tool);
    void ControllerDrag (const juce::MouseEvent& e);
    void ControllerMouseUp();
    // A release that acts at once: the press's task (a rubber band) is dropped unused.
    void DropPressTask();
    // The task a press starts, by the cursor tool, what lies under the pointer and the tool
    // panel (CPagePaneTasks.cpp); each returns a begun task or null.
    // tool: the tool choice the press took from the tool panel.
    void StartDragTask (const juce::MouseEvent& e, const TToolState& tool);
    class CDragTask* MakeSelectTask (const juce::MouseEvent& e, CScoreItem* item);
    class CDragTask* MakeToolTask (const juce::MouseEvent& e, CScoreItem* item, const TToolState& tool);
    class CDragTask* MakeEraserTask (const juce::MouseEvent& e, CScoreItem* item);
    class CDragTask* MakeHandTask (const juce::MouseEvent& e);
    // The eraser on a staff: a track of one staff is deleted ("Delete Track"); the second staff
    // of a grand staff, or the second or third of three, goes with its items ("Erase").
    // Nothing in a linked part score.
    void EraseStaff();
    // A double click's editor for what the last hit test found (hover kind, m_hit): the
    // track inspector, the key or time signature dialog, the measure's or the item's own
    // edit. False when the click was not handled (it then acts as a single click).
    bool EditOnDoubleClick (juce::Point<int> p, CScoreItem* item);
    // The pencil's text at p on the Text page, or the edit of a text item: the text dialog runs
    // next to the item (or the click) as one undo step; Text page tools 4 and 5 place an
    // expression instead (the task to drag, or null).
    virtual class CDragTask* EditText (juce::Point<int> p, CScoreItem* item);
    // The dialog of title text (hover kind 9) or header/footer (10) `index` of the cursor's
    // page, run as one undo step next to where the page drew it.
    void EditPageText (int hoverKind, int index);
    // The pencil's expression at p on the Text page (tool 4): the page's chosen expression to be
    // dragged, or with Shift one picked from the library and placed at once (null then).
    class CDragTask* InsertExpression (juce::Point<int> p);
    // The page context menu of a right click at the release point (CPagePaneMenu.cpp).
    void ShowPageMenu (const juce::MouseEvent& e);
    // The page menu's entries: everything, or (during playback) only the track entries.
    juce::PopupMenu BuildPageMenu (bool trackEntriesOnly);
    // Carries out a page-menu entry (0: dismissed, which deselects everything).
    void DoPageMenuResult (int result, juce::Point<int> p);
    // The dynamic chooser at p; the mark picked goes in at the cursor as "Enter Dynamic".
    void InsertChosenDynamic (juce::Point<int> p);
    // Hides the cursor's staff row as "Hide Staff" when the cursor's measure holds nothing on it
    // but MIDI data; otherwise nothing happens and nothing is pushed.
    void HideCursorStaffRow();
    // Ctrl + wheel zooms; any other wheel scrolls the view.
    void OnMouseWheel (const juce::MouseEvent& e, const juce::MouseWheelDetails& w);

    // Shows the cursor of the current tool (select 1, pencil 2, eraser 3, scale 5, hand 4);
    // the zoom tool keeps the shape.
    void ShowToolCursor();
    // After a change of tool with the pointer resting at p on this pane: the pointer and the
    // note preview become what a move there would show, without waiting for the next move.
    void FollowToolAtMouse (juce::Point<int> p);
    // Hides the pointer while a drag moves what it points at; showing it again gives back the
    // cursor it had when it was hidden.
    void ShowPointer (bool show);

    bool m_bOverItem = false;            // the pointer is over something the select tool drags
    int m_hoverKind = 0;                 // kind of the last hover hit test
    bool m_bOverText = false;            // the last hover found a lyric the pencil's text tool edits
    THitResult m_hit {};                 // the last hit test of this pane: its position, item and part
    bool m_bMouseDown = false;           // a press reached the tool choice; cleared at release
    CScoreItem* m_pPressedItem = nullptr; // the item under the pointer at the press
    int m_clicks = 0;                    // clicks of the last press (2: a double click)
    // A plain press on an item already selected keeps the selection for a group drag; released
    // where it began, the selection becomes that item (its hit part, of this track bar).
    struct TNarrowAtRelease
    {
        CScoreItem* item = nullptr;
        int part = 0;
        class CTrkBar* trkBar = nullptr;
    } m_narrow;
    int m_hitPitch = 60;                 // MIDI pitch of the pressed staff position in its clef and key
    bool m_bDrawingCurve = false;        // the press began a controller curve; its drags and release draw it
    class CTrkBar* m_pDataTrkBar = nullptr; // the track bar of the controller value the press took

protected:
    // The hover hit test proper: what the press takes as its hit. A press never arrives while a
    // follow-up command runs (its dialogs and menus are modal), so it does not ask gHoverBusy.
    void HitTestUnder (juce::Point<int> p, const TToolState& tool);
    // An item of the hit measure, or of a neighbour whose items reach into it, under pt: fills
    // m_hit and gives hover kind 1; 0 when none.
    int FindItemNear (CScore* s, struct TPoint pt, const TToolState& tool);
    void ChooseCursor (CScore* s, struct TPoint pt, const TToolState& tool);
    // The note tool's preview of what a click at p enters, in place of the pointer: its record
    // located at p, then the preview centred there.
    void ShowNotePreview (CScore& s, juce::Point<int> p);
    void LocatePreview (CScore& s, juce::Point<int> p);
    void PlacePreview (CScore& s, juce::Point<int> p);
    // The score the pane draws: the active score while the score view holding the pane shows it.
    CScore* GetScore() const;
    void DrawOverlay (juce::Graphics& g);
    // A copy of a chord symbol put on this page as a page item at page units (h, v): one undo
    // step "Insert Chord Symbol".
    void InsertPageChordSymbol (CScore* s, const class CGuitarFrame& frame, int h, int v, bool alwaysShow);

    bool m_bBlank = false;
    int m_page = 0;
    bool m_bPainted = false; // presses are ignored until the first paint
    CCursorComponent m_cursor;
    bool m_bPointerHidden = false;
    juce::MouseCursor m_shownCursor; // the cursor to give back when the pointer shows again

    // A drag held still keeps producing drag steps, so a task near the view's edge keeps
    // scrolling. Started by each drag step, stopped at the release.
    class TDragRepeat : public juce::Timer
    {
    public:
        explicit TDragRepeat (CPagePane& pane) : m_pane (pane) {}
        ~TDragRepeat() override { stopTimer(); }
        void Start (juce::Point<int> at);
        void timerCallback() override;

    private:
        CPagePane& m_pane;
        juce::Point<int> m_last;
    };
    TDragRepeat m_dragRepeat { *this };
    juce::Point<int> m_dataStart;           // the press on a controller value
    class CScoreTask* m_pDataTask = nullptr; // its drag's undo step once it moved (owned by the undo list)
};

// The pencil's controller curve (gInsertController): the press starts it on the staff row under
// the point, each drag step extends it (moving back over drawn positions takes them away), the
// release replaces the controller's values between its ends by the curve, as "Insert Data".
// Nothing while the sequencer runs. BeginDataCurve: whether a curve was begun.
bool BeginDataCurve (CPagePane& pane, const juce::MouseEvent& e);
void ExtendDataCurve (CPagePane& pane, const juce::MouseEvent& e);
void CommitDataCurve (CPagePane& pane);
// The page the curve's staff is on (null with no curve begun).
CPage* DataCurvePage();


// The drag of the title text (hover kind 9), header or footer (10) or instrument list (11) the
// pane's last hit test found, begun on the active score; null for any other kind.
class CDragTask* MakePageItemDragTask (CPagePane* pane);

// The page grid in pane pixels from the pane's top-left corner, over w x h: centimetres (major
// lines FFB0B0B0, three minor FFD3D3D3 between) when the score measures in centimetres, else
// inches (seven minor lines between). Only lines that meet the clip are drawn.
void DrawPageGrid (juce::Graphics& g, int w, int h);

// The track rows of the page menu for a track and the cursor's voice (-1 all voices): solo and
// mute ticked by state, then by the sequencer's state and the cursor's staff the duplicate,
// playback-channel, hide and show rows, the inspector and instrument rows. Message thread.
void AddTrackMenuItems (juce::PopupMenu& menu, class CTrack* track, int voice);

// The name column's menu at a right click left of the staves (main score only): edit or delete
// the group name that holds the cursor's track, or create one for it.
void ShowGroupNameMenu (CPagePane& pane, const juce::MouseEvent& e, const struct TScoreCursor& c);
// Edits group name index of the main score at a screen point; true when it was changed.
bool EditGroupName (int index, juce::Point<int> screenPoint);
// After a group name changed: the name areas of every system, the layout panel, the view.
void RelayNameColumn();
