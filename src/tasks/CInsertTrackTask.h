#pragma once
#include <memory>
#include <vector>
#include "score/TPartInfo.h"
#include "tasks/CTrackEditTask.h"

// "Insert Track": inserts one or more empty tracks next to a track. The command layer begins
// it (BeginCruise), says where and how many (SetInsert) and runs it through CScore::DoTask;
// it then gives the new tracks their instruments while the task is on the undo list, so undo
// takes all of it back. Undo and redo exchange the whole track and measure arrays, the
// systems, the pages and the part list. Message thread only.
class CInsertTrackTask : public CTrackEditTask
{
public:
    // After BeginCruise and before DoTask: count tracks at track, the first after it when
    // after. The caller has cut count to the 128-track limit; 0 inserts nothing.
    void SetInsert (int track, bool after, int count);
    // The snapshot alone, for subclasses: the track and measure arrays, systems and pages.
    // Inside DoTask a copy that cannot be made throws the out-of-memory error.
    void SaveForInsert();
    void Execute() override;
    void UndoRedo() override;

    int GetCount() const { return m_count; }
    // Index of the first inserted track once Execute ran; -1 when none was inserted.
    int GetFirstNew() const { return m_firstNew; }
    // Number of tracks Execute inserted (fewer than asked when the score filled up).
    int GetInserted() const { return m_inserted; }

protected:
    int m_count = 0;
    int m_firstNew = -1;
    int m_inserted = 0;
    juce::String m_text; // for subclasses
    // The score had no part list when the task began: the list made afterwards is held
    // here while the task is undone. Execute sets it before tracks are added.
    bool m_bHadPartList = true;

private:
    std::unique_ptr<std::vector<TPartInfo>> m_pOtherPartList;
};
