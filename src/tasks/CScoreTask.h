#pragma once
#include <vector>
#include <juce_core/juce_core.h>
#include "score/CArray.h"

class CScore;
class CTrkBar;
class CItemBuffer;

// Root of every undoable edit. A task saves copies of the track bars and measures it is about
// to change; undo and redo exchange those copies with the live ones. Only these snapshots and
// the score's side of the contract are here; the snapshots of systems, pages and lists (a
// change of the score's structure) and repainting come with the task framework.
class CScoreTask
{
public:
    CScoreTask();
    virtual ~CScoreTask();

    // Makes this the score's current task under its undo name ("Cut Items").
    void Begin (CScore* score, const juce::String& name);
    const juce::String& GetName() const { return m_name; }
    CScore* GetScore() const { return m_pScore; }

    virtual bool DoDialog() { return true; }
    virtual void Update() {}
    virtual bool IsUndoable() const { return m_bUndoable; }
    virtual bool SavedOK() const { return m_bSavedOK; }
    // Exchanges every saved copy with the live record.
    virtual void UndoRedo();

    // Keeps a copy of one track bar for undo unless it is kept already; false when the copy fails.
    bool SaveTrkBar (int track, int bar);
    // The track bars of the rectangle (inclusive, clamped to the score).
    bool SaveTrkBars (int firstTrack, int firstBar, int lastTrack, int lastBar);
    // One measure's own data and its bar-level items.
    bool SaveBar (int bar);
    // Every measure and every track bar.
    bool SaveAll();
    void SetUpdateAll (bool b) { m_bUpdateAll = b; }
    bool GetUpdateAll() const { return m_bUpdateAll; }
    void SetUndoable (bool b) { m_bUndoable = b; }

protected:
    struct TSaved
    {
        int track;
        int bar;
    };
    CScore* m_pScore = nullptr;
    juce::String m_name;
    bool m_bUndoable = true;
    bool m_bSavedOK = true;
    bool m_bUpdateAll = false;
    struct TSavedBar
    {
        int bar;
        std::vector<uint8_t> data; // the measure record from its flags up to its pointers
        CItemBuffer* items;        // owned while saved
    };
    std::vector<TSaved> m_savedKeys;
    std::vector<CTrkBar*> m_savedBars;
    std::vector<TSavedBar> m_savedMeasures;
};
