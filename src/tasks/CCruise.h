#pragma once
#include "score/THitResult.h"
#include "score/TItemSV.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"

class CRawNote;

// A task that acts on the selected items. It saves the track bars of the selection range and
// walks them track by track, measure by measure, voice by voice (from the cursor's voice
// upward) and staff by staff, handing every selected item of the pass to DoItem once.
// Subclasses override DoItem and the hooks around it. Message thread only.
class CCruise : public CScoreTask
{
public:
    // Begin, then SetCommand.
    virtual void BeginCruise (CScore* score, const juce::String& name, int cmd, int param);
    // The variant (cmd) and its value (param); takes the selection's corners.
    virtual void SetCommand (int cmd, int param);
    // Saves the range, walks it and deselects (or recounts) afterwards.
    virtual void Cruise();
    virtual void CruiseTracks();
    virtual void CruiseTrack();
    virtual void CruiseTrkBar();
    // The voice-major walk: one voice of a track across all measures before the next voice.
    virtual void CruiseVoices();
    virtual void CruiseVoiceTrack();
    virtual void CruiseVoiceTrkBar();
    // Hands every selected staff of the cursor's page to DoItem.
    virtual void CruiseStaves();
    virtual void Execute() { Cruise(); }
    // Acts on m_pCurItem; may replace it (a record that grew moves).
    virtual void DoItem() { SetChanged (true); }
    // After each staff pass of a voice.
    virtual void EndVoice() {}
    // Compacts the current track bar and its measure's own items.
    virtual void RepairTrkBar();

    void SetAutoRepair (bool b) { m_bAutoRepair = b; }
    void SetUpdateItems (bool b) { m_bUpdateItems = b; }
    // Saves and selects the tied partners of selected heads outside the range, widening it.
    void SaveTiedBars();
    void SaveTiedBarsIn (int& t1, int& b1, int& t2, int& b2);
    // Clears the selected flags of the range's items and the selection's counts.
    void DeselectRange();
    // The part of the item the command acts on (a press's hit, or the one a command chose); its
    // maker hands it before the task runs.
    void SetHit (const THitInfo& hit) { m_hit = hit; }
    int GetCommand() const { return m_cmd; }
    int GetParam() const { return m_param; }
    // Passes a track bar gets for the staff: 8 with an ossia, else the track's staves.
    int CountPasses() const;

    bool m_bUpdateItems = true;
    bool m_bAutoRepair = true;
    bool m_voiceUsed[8] {};
    bool m_staffTouched[8] {};
    TSelPos m_start, m_end;
    int m_cmd = 0;
    int m_param = 0;
    bool m_bVoiceMajor = false;
    // For a task that may find nothing to do: a walk that altered nothing puts no step on the
    // undo list. DoItem is taken to change nothing but the item it is handed, so an item whose
    // record is the same byte for byte afterwards was left alone; a task that works otherwise
    // sets m_bAltered itself.
    bool m_bDropUnaltered = false;
    bool m_bAltered = false;
    // The walk changes only the range's measures and track bars: the saves take the systems
    // that hold them, not every system and page of the score.
    bool m_bRangeOnly = false;
    // The walk respaces the range's measures (their beat charts move the items of every track
    // in them) or their systems too (which set the widths of every measure there), and may wrap
    // them (with automatic wrapping every later measure moves): the saves take all of that
    // before anything changes.
    enum class ERespace : uint8_t { kNone, kMeasures, kSystems, kWrapping };
    ERespace m_respace = ERespace::kNone;
    TItemSV m_sv {};

protected:
    // The selection's corners with unset fields made 0 and the end clamped to the score.
    void TakeRange();
    // The systems holding the range's measures (every system in scroll mode).
    bool SaveRangeSystems();
    // What m_respace says the walk respaces.
    bool SaveRespacedRange();
    // Bookkeeping and DoItem for one item of a pass; true when the item is deleted after it.
    bool VisitItem (CScoreItem*& item, bool inPass);
    void ClearStaffFlags();
    // The artist measures on the off-screen context for the walk of a track bar.
    void MeasureOffScreen();
    void StepToTrkBar (int bar);
    // The current item as a note for tasks that rewrite notes; a slur or beam met on the way is
    // marked for repair (its notes change under it) and gives nullptr, as does any other item.
    CRawNote* CurrentNoteMarkingSpanners();
    bool m_bRepair = false;
    bool m_bSaveFailed = false;
    THitInfo m_hit {};

private:
    std::vector<uint8_t> m_itemBefore;
};
