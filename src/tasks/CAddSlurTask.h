#pragma once
#include <cstdint>
#include "app/CommandIds.h"
#include "tasks/CCruise.h"

class CBarItem;
class CRawHead;
class CSlur;
class CTieType;
class CTrack;
class CTrkBar;
struct TAttachedItems;
struct TInsertRecord;
struct TScoreCursor;

// "Add Slur": one slur per track and voice from the first to the last selected note of the
// voice in the selection range, across bars (9587; 9588 a dashed slur). Its subclasses build
// bends, groups and pedals the same way. The item is built in a prototype, then inserted into
// the first note's track bar. Leaves nothing selected. Message thread only.
class CAddSlurTask : public CCruise
{
public:
    static constexpr int kSlur = kCmdSlur, kDashedSlur = kCmdDashedSlur, kExtendSlur = kCmdExtendSlur;
    static constexpr int kProtoSize = 1024;

    void Execute() override;
    void CruiseVoiceTrack() override;
    void DoItem() override;

    // Constructs the class's item in the prototype buffer, placed at the cursor.
    virtual void InitItem();
    // Place the start on the first note, the end on the last (nothing without that note).
    virtual void SetStart();
    virtual void SetEnd();
    // The class's own geometry.
    virtual void Finish();
    // Collects one note of the current voice in trkBar.
    virtual void AddNote (CRawHead* note, CTrkBar* trkBar);

    // The item the last build inserted (null when none); valid until its track bar changes.
    CBarItem* GetInserted() const { return m_pInserted; }

    // "Extend Slur" on the first selected item: a note gets a slur to its neighbour (an
    // "Add Slur" task run through the score), a slur's end moves to the next note of its voice
    // (an "Extend slur" task). False when the item is neither or nothing could be done.
    static bool ExtendSlur (TScoreCursor* cursor, CScoreItem* item);
    // Ends and shape of a slur from the notes under it: the first entry is its first note, the
    // last entry its last note, each with its track bar. The slur's track bar is current.
    static void ShapeSlur (CSlur* slur, const TAttachedItems& notes);
    // A slur takes the track's playback expression record 5; other items are left alone.
    static void ApplySlurPlayback (CBarItem* item, CTrack* track);

protected:
    CTieType* Proto() const;
    void ClearCollection();
    // The first item collected becomes the first note, any later one the last.
    void TakeItem (CRawHead* item, CTrkBar* trkBar);
    void BuildItem();
    // The side of the item from the notes and the modifier keys.
    bool ChooseAbove() const;
    // The slur's height from the collected extremes (grace slurs have their own rules), and
    // its start and end positions.
    static int SlurHeight (CRawHead* first, CRawHead* last, bool above, int span, int maxAbove, int minBelow,
                           int* pStartPos, int* pEndPos);

    alignas (8) uint8_t m_proto[kProtoSize] {};
    CBarItem* m_pProtoItem = nullptr;
    CBarItem* m_pInserted = nullptr;
    CRawHead* m_pFirstNote = nullptr;
    CRawHead* m_pLastNote = nullptr;
    CTrkBar* m_pFirstTrkBar = nullptr;
    CTrkBar* m_pLastTrkBar = nullptr;
    int m_numNotes = 0;
    int m_numStemUp = 0;
    int m_numStemDown = 0;
    int m_maxAbove = -32767; // staff positions
    int m_minBelow = 32767;
    int m_lastSPos = 0;
    bool m_bLyricsInBar = false;
    bool m_bIsGroup = false;
    // Receives the first item inserted (ExtendSlur reads it after the score ran the task).
    CBarItem** m_pReportInserted = nullptr;
    // A TInsertRecord at the cursor for the items' own initialisation.
    TInsertRecord CursorRecord() const;
};
