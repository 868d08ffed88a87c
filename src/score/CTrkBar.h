#pragma once
#include "score/CArrayItem.h"
#include "score/CItemBuffer.h"
#include "score/TItemSV.h"
#include <vector>

class CArtist;
class CBuffer;
class CRawNote;
struct TVoiceRange;

class CScore;
class CStaff;
struct TFontStorage;
template <typename T> class CStdArray;
struct TEditRequest;
struct TInsertRecord;
struct TScoreCursor;

// What a gap follows: the last note or rest of its stream before it.
struct TGapInfo
{
    int index;      // note value
    int dots;
    int tupletTop;
    int tupletBot;
    int groupEnd;   // end clock of its tuplet group
    int duration;   // clocks
};
struct TGap
{
    int start;
    int end;
    TGapInfo info;
};

// What the edit asking for a beam repair wants of the rebuilt beams.
struct TBeamRepair
{
    bool flippingStems = false; // the Flip command reverses stems: grace beams turn with them
};

#pragma pack(push, 2)

// One track's contents in one measure: owns an item buffer of variable-length item records in
// clock order, closed by the end record. Held by value in its track's array, in measure order.
// A by-value copy shares the buffer pointer until DetachItems forgets it in one of the two.
// Message thread only.
class CTrkBar : public CArrayItem
{
public:
    // Grace notes before one note that slotting and spacing take into account.
    static constexpr int kMaxGraces = 32;

    CTrkBar();
    explicit CTrkBar (TNoInit t) : CArrayItem (t) {}
    ~CTrkBar() override;
    CTrkBar (const CTrkBar&) = delete;
    CTrkBar& operator= (const CTrkBar&) = delete;

    // ---- life cycle and copies
    void FreeData() override;
    // Clears the record and gives it a buffer holding only the end record.
    void InitItems (CScore* score);
    void Init (CScore* score, int track, int bar);
    // Frees the buffer when bFree; forgets the pointer either way.
    void DetachItems (bool bFree);
    // Copies the buffer (creating dst's when missing), the number, track, staff-selection
    // flags with the four bytes after them, ossia values and sticky key; clears dst's
    // pending-placement flag. dst keeps its score, staff map and atonal flag.
    bool CopyInto (CTrkBar* dst) const;
    bool CopyItemsTo (CTrkBar* dst) const;

    // ---- record slots
    int GetTotalLength() const override;
    void ReadOld (CScore*, CChunkFile&) override {}
    // Old files: every live record's fonts through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);
    // Writes one "TrkBar" child of parent.
    void WriteXMLTo (juce::XmlElement& parent) const;
    // Fills a "TrkBar" element: attributes, "Staffmap" and "Items" with the live records.
    void WriteXML (juce::XmlElement& e) const override;
    // Reads a "TrkBar" element into a track bar set up with InitItems. Item elements naming a
    // measure-sized record (codes 0-8) are corrupt (TError 10); codes no item buffer holds
    // (no class, end record) are dropped.
    void ReadXML (const juce::XmlElement& e) override;
    // Reads the old "BDAT" chunk. A damaged record ends the items there (with a warning
    // unless the score is opened as a preview); pictures are dropped.
    void ReadItems (CScore* score, CChunkFile& chunk);

    // ---- iteration: pItem null starts at the first record, else after *pItem; stops on a
    // live record passing the filter (true) or at the end record (false). No buffer: false.
    bool GetNextItem (CScoreItem*& pItem, int type);
    bool GetNextItemSV (CScoreItem*& pItem, int type, TItemSV sv);
    bool GetNextInSV (CScoreItem*& pItem, TItemSV sv) { return GetNextItemSV (pItem, 0, sv); }
    bool GetNextNote (CScoreItem*& pItem, TItemSV sv);
    bool GetNextNoteRest (CScoreItem*& pItem, TItemSV sv);
    bool GetNextRestSV (CScoreItem*& pItem, TItemSV sv);
    bool GetNextRawHeadSV (CScoreItem*& pItem, TItemSV sv);
    bool GetNextAnyNoteSV (CScoreItem*& pItem, TItemSV sv);
    bool GetNextRawNoteSV (CScoreItem*& pItem, TItemSV sv);
    bool GetNextNoteAll (CScoreItem*& pItem);
    bool GetNextNoteRestAll (CScoreItem*& pItem);
    bool GetNextAnyNote (CScoreItem*& pItem);
    bool GetNextRawNote (CScoreItem*& pItem);
    // First record (the end record when empty); null without a buffer.
    CBarItem* GetFirstItem();

    // ---- per-record helpers
    void MarkAllDeleted();
    // Sub-staff 0-3; -32767 asks whether any is set.
    bool IsStaffSelected (int staff) const;
    void SetStaffSelected (int staff, bool b);
    // Rebuilds m_voiceUsed from live notes and rests; returns the distinct voices.
    int CountVoices();
    bool HasOtherVoices (TItemSV sv) const;
    // The voices used by the notes (and rests unless bNotesOnly) of a staff with their ranges;
    // rebuilds m_voiceUsed from them. Returns the number of voices, at least 1.
    int GetVoiceRanges (int staff, TVoiceRange* out, bool bNotesOnly);
    // Runs the auto-beam engine over every stream of the bar by the meter.
    void AutoBeam (const struct TLayoutContext& lc);
    // Re-beams one stream from fromClock on.
    void AutoBeam (const struct TLayoutContext& lc, TItemSV sv, int fromClock);
    // The item's alteration id, or the lowest 1-15 no live item of its status carries here;
    // -1 when all are taken.
    int AssignAlterId (CBarItem* item);

    // ---- creation, insertion and ordering
    // A record of `type` built in place at clock (negative = 0); null for a type no item
    // buffer holds. The caller then runs IBarItem and fills its fields.
    CScoreItem* CreateItem (int type, int clock, bool bAfterSame = false);
    CScoreItem* InsertRecord (int clock, int len, bool bAfterSame);
    CScoreItem* InsertItem (const CScoreItem* item, bool bAfterSame);
    CScoreItem* InsertFromBlock (int clock, const juce::MemoryBlock& block);
    CScoreItem* ResizeItem (CScoreItem* item, int delta);
    CScoreItem* DuplicateItem (CScoreItem* item);
    // A tuplet record from a description, stamping hasTuplet and the ratio into the notes and
    // rests of its stream between its slots, fitted to them on the side lc's settings name,
    // measured with lc's artist; null when it cannot be made.
    class CTuplet* AddTuplet (const struct TLayoutContext& lc, const struct TTupletInfo* info);
    // A top:bot tuplet over the stream's notes and rests starting in [clock, clock + length),
    // placed as the last used tuplet; null when none lies there or the record cannot be made.
    class CTuplet* MakeTupletAt (const struct TLayoutContext& lc, TItemSV sv, int clock, int length, int top, int bot);
    // Grows a note by n heads (zeroed when heads is null) ahead of its marks; the note's new
    // address, null when the buffer cannot grow or the count would pass 255.
    CRawNote* AddNoteParts (CRawNote* note, const struct CHead* heads, int n);
    // Removes deleted records for good, then fits each record to its CalcLength.
    void PackItems();
    // Clock order; inside one clock clefs, keys and ottavas first, dynamics before hairpins,
    // longer tuplets before shorter, notes and rests last by staff. Deleted records keep
    // their place among equal clocks.
    void SortItems();
    // Puts every raw note below splitPitch (its first head) on the lower staff, the others on
    // the upper one (the hands of a played part).
    void SplitStaves (int splitPitch);

    CItemBuffer* GetItems() { return m_pItems; }
    // No record at all, deleted ones included: the measure passes have nothing to do here.
    bool HoldsNoItems() const;

    // ---- drawing (CTrkBarDraw.cpp)
    // Paints the track's contents in its measure inside a page paint.
    void Draw (const TDrawContext& dc) override;
    // View rectangle of sub-staff part in this measure; -32767 all staves of the track.
    TRect GetPartRect (int part);
    void FillPartOnPage (CArtist& artist, int row);
    TRect GetRect() { return GetPartRect (-32767); }
    TRect GetRect (const TItemPlace&) override { return GetRect(); }

    // ---- layout passes (CTrkBarClocks.cpp, CTrkBarSpacing.cpp, CTrkBarSlots.cpp)
    // Recomputes every clock from durations in slot order. With pTrack, reports the first
    // stream that does not fill the measure (end minus measure clocks); 0 when all fit.
    // lc.holdNoteValues: notes keep the times they play at.
    int RedoClocks (const struct TLayoutContext& lc, int* pTrack, int* pStream);
    // Pointers to the live records except MIDI data, in slot order; -1 without memory.
    int CollectBySlot (CBuffer& list);
    // Spreads the play starts of a run of n >= 2 grace notes of one stream so that they end
    // near endOffset (clocks relative to the main note); a run already in order is kept.
    void SpaceGraceNotes (class CNote** notes, int n, int endOffset);
    // Clock at a slot of a stream for the insertion tools.
    int SlotToClock (TItemSV sv, int slot, bool bRound);
    int GetBarClocks() const;
    int GetPickupOffset() const;
    // Raises the widths and leads of a measure's spacing table by this track's needs.
    // With gaps, the room each verse's neighbouring syllables ask between their notes is added.
    void CalcSpacing (const struct TLayoutContext& lc, struct TSpacingEntry* table, int count,
                      std::vector<struct TSyllableGap>* gaps = nullptr);
    // Raises entry's width and lead by one note or rest; prev is the previous note or rest of
    // its stream in this measure, or null. bar and track: this track bar's, or null.
    void CalcItemSpacing (const struct TLayoutContext& lc, const CBar* bar, const class CTrack* track, CBarItem* item,
                          CBarItem* prev, struct TSpacingEntry* entry);
    // Places the items whose clock lies in [fromClock, toClock] on the slots of their clocks.
    void RedoSlots (int fromClock, int toClock);
    // Tells the score that this measure holds a selected flag set outside the selection record
    // (CScore::FlaggedBars).
    void MarkSelected();
    // The area of the ossia row 3 (above) or 5 (below) over this measure, view pixels; empty
    // when the measure has no such ossia.
    TRect GetOssiaRect (int row);

    // ---- partner finders (CTrkBarFinders.cpp). Results point into item buffers (valid until
    // the next buffer change) or are null. A finder given pWhere sets *pWhere to the track bar
    // holding its result (the result may lie in another measure) and leaves it alone on a miss.
    // Searches go back no further than measure 0 and forward no further than the last measure.
    // Spanner kinds: -1 means any bend-type item or slur (the line finders add hairpins).
    CBarItem* FindSpannerStartingAt (const CBarItem* item, int type, CTrkBar** pWhere = nullptr);
    CBarItem* FindSpannerEndingAt (const CBarItem* item, int type, bool bRetryAnyVoice, CTrkBar** pWhere = nullptr);
    CBarItem* FindLineStartingAt (const CBarItem* item, int type, CTrkBar** pWhere = nullptr);
    CBarItem* FindLineEndingAt (const CBarItem* item, int type, CTrkBar** pWhere = nullptr);
    // The note where a beam, tuplet or tie-type item starts (in this track bar) or ends (in its
    // end measure; an end past the score's last measure is first pulled back to it).
    CBarItem* FindStartNote (CBarItem* spanner);
    CBarItem* FindEndNote (CBarItem* spanner, CTrkBar** pWhere = nullptr);
    CBarItem* FindEndNoteOrRest (CBarItem* spanner, CTrkBar** pWhere = nullptr);
    // The note and head (*pPart, 0 when none is designated) where a tie-type item starts
    // (its measure, then the one before) or ends (its end measure).
    CRawNote* FindTieNote (CBarItem* spanner, int* pPart, bool bStart, CTrkBar** pWhere = nullptr);
    // The tie leaving head `part` of note (in this track bar) or arriving at it (from here back).
    CBarItem* FindTieFrom (const CRawNote* note, int part, bool bLoose, CTrkBar** pWhere = nullptr);
    CBarItem* FindTieTo (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    // The note tied after or before head *pPart of note; *pPart becomes the head at the far end.
    CRawNote* GetTiedNoteAfter (const CRawNote* note, int* pPart, CTrkBar** pWhere = nullptr);
    CRawNote* GetTiedNoteBefore (const CRawNote* note, int* pPart, CTrkBar** pWhere = nullptr);
    // part: head index, or ALL_PARTS for any head.
    CBarItem* FindBendFrom (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    CBarItem* FindBendTo (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    CBarItem* FindGlissandoFrom (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    CBarItem* FindGlissandoTo (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    CBarItem* FindSlideFrom (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    CBarItem* FindSlideTo (const CRawNote* note, int part, CTrkBar** pWhere = nullptr);
    // The beam covering a beamed note or rest (with hasCrossBeam: from an earlier measure);
    // the beam starting at it (none with hasCrossBeam).
    CBarItem* FindBeam (const CBarItem* note, CTrkBar** pWhere = nullptr);
    CBarItem* FindBeamStartingAt (const CBarItem* note, CTrkBar** pWhere = nullptr);
    // The outermost (or innermost) tuplet of the item's stream containing its clock.
    CBarItem* FindTuplet (const CBarItem* item, bool bInnermost, CTrkBar** pWhere = nullptr);
    CBarItem* FindTupletAtSlot (int slot, TItemSV sv, CTrkBar** pWhere = nullptr);
    // The items of one kind linked to the note (mode 0-9, see the .cpp), in the order found;
    // empty for another mode.
    std::vector<CBarItem*> GetLinkedItems (CRawNote* note, int mode);
    // Clears the note's or rest's link flags whose partner is gone.
    void RepairLinks (CBarItem* item);
    // Previous and next track bar of the same track; null at the ends.
    CTrkBar* GetPrevTrkBar() const;
    CTrkBar* GetNextTrkBar() const;
    // The first note (status 144) of the stream after slot; when none and pEndBar is given,
    // the first note of the following measures up to the track's last, *pEndBar set to each
    // measure number reached. The result lies in the track bar numbered *pEndBar.
    CBarItem* FindNextNote (TItemSV sv, int slot, int* pEndBar);

    // ---- clefs, keys and accidentals (CTrkBarAccidentals.cpp, CTrkBarKeys.cpp). Keys 0 C,
    // 1-7 flats, 8-14 sharps; clefs 0-13.
    // The clef of sub-staff `staff` (3 reads as 0, 5 as the last) and the key in force at slot:
    // the system's start values, then clefs and non-courtesy key signatures from the system's
    // first measure up to slot here (items at slot count). ppKeySig gets the last key found. A
    // track bar in no system starts from the clefs and key of `outside` (none when null).
    void FindClefAndKey (int slot, int staff, int* pClef, int* pKey, class CKeySig** ppKeySig, const CStaff* outside = nullptr);
    // Recomputes the accidental code and shown flag of every head from the clef, key, earlier
    // heads of the measure and ties; re-lays the notes that changed. `outside` as for
    // FindClefAndKey.
    void RedoAccidentals (const CStaff* outside = nullptr);
    // Lays out again the heads of the stream's notes at or after slot (an accidental changed).
    void RedoHeadsFrom (TItemSV sv, int slot);
    // A key signature at the measure start, applied up to lastBar. Percussion and tablature
    // tracks: true, nothing done. False when the record could not be made (the old key stays).
    bool AddKeySig (const struct TLayoutContext& lc, int slot, int lastBar, int key, bool atonal, int semitones, bool beforeBar, int cancelType,
                    bool warning, bool courtesy, int colour);
    // Respells (or transposes by semitones) the notes from fromSlot here up to lastBar; key
    // changes met in later measures are deleted.
    void ApplyKeyChange (const struct TLayoutContext& lc, int fromSlot, int lastBar, int newKey, int oldKey, int semitones);
    // After a clef change at slot of a sub-staff: moves the heads from there to the next clef so
    // that their pitches stay.
    void ApplyClef (const TLayoutContext& lc, int slot, int staff, int oldClef);
    void RedoAfterKeyChange (const TLayoutContext& lc);

    // ---- repair passes (CTrkBarRepair.cpp). The rebuild mark is bit 0 of an item's staff byte.
    // Rebuilds marked beams (flags bit 0: re-place), tuplets and slurs; stops at a failed beam.
    void RepairBeams (const struct TLayoutContext& lc, int flags, TBeamRepair options = {});
    // Stem directions per voice of a staff (the track's setting, or up for the higher of two
    // voices and down for the lower); marks and flips what hangs on the changed notes.
    void RedoStems (const struct TLayoutContext& lc, int staff, bool bUseTrackSetting);
    void RepairSlashNotes (const struct TLayoutContext& lc);
    // Re-derives the stream's tuplets from their notes; unmarked notes outside every tuplet lose
    // their ratio.
    void RebuildTuplets (const struct TLayoutContext& lc, TItemSV sv, int tupletSide);
    // Re-attaches tie-type items to the notes at their ends.
    void RelinkTieNotes();
    // Adds (once each) the slurs of this measure that run over the note; returns how many.
    int CollectSlursOver (const CBarItem* note, std::vector<CBarItem*>& out);
    // Adds (part ALL_PARTS, with the track bar holding each) the slurs of the note's stream
    // passing over its slot: here those starting before it, in up to 17 earlier measures those
    // ending past it; stops after the first measure that had one. True when one was added.
    bool CollectSlursOver (CRawNote* note, struct TAttachedItems* list);

    // ---- across bar lines (CTrkBarAcross.cpp)
    // Splits a note or rest running past its measure into tied portions in the following
    // measures; one starting past its measure moves on first. False when a portion or tie could
    // not be made or the measures ran out (an item past the last measure stays live where it is).
    bool AddNoteAcrossBars (const struct TLayoutContext& lc, CScoreItem* item);
    // Deletes the stream's notes and rests of [fromClock, fromClock + length) from here on,
    // with their ties; the task saves every track bar it changes beyond this one.
    // with keepGraceAtStart the grace notes at fromClock stay: they lead into the note entered there
    void DeleteRange (const struct TLayoutContext& lc, class CScoreTask* task, int track, int fromClock, int length, TItemSV sv,
                      bool keepGraceAtStart = false);
    // Slot of a clock in this measure.
    int ClockToSlotOf (int clock);

    // ---- pasting (CTrkBarMerge.cpp)
    struct TTiePos
    {
        int bar;
        int clock;
    };
    // First and last note of head part's tie chain and the clocks between their start and end;
    // bFromThisNote starts the chain here.
    int GetTieChainSpan (CRawNote* note, int part, TTiePos* pStart, TTiePos* pEnd, bool bFromThisNote = false);
    // Adds a pasted note (clock set to its target) to the chord at its clock, or as a new note
    // in a voice free for its duration (voice -1: the lowest free); null when the buffer cannot
    // grow. artist measures the note's repaint.
    class CNote* MergeNote (class CNote* note, int duration, int voice, CArtist* artist);

    // ---- note and rest entry (CTrkBarEntry.cpp). The caller has saved this track bar for
    // undo. rec describes the item: voice, clock, slot and staff row of the insertion point,
    // pitch and staff position, value index, dots and ratio, the accidental the entry waits to
    // give (rec.accidental, rec.bCautionary), grace flag, velocities, play length and stem code.
    // The cursor (may be null) gives the all-voices flag and the click's horizontal distance from
    // the slot (m_hOffset, page units), and takes the advanced clock and slot. req gives the
    // command key (the other of voices 1 and 2), the cursor advance and the automatic rests.
    // Neither asks the document layer anything: using up the tool's accidental is the caller's.
    //
    // A note at the insertion point: a further head of the note clicked (its ratio must agree
    // with rec's, else the alert sounds and nothing changes), or a new note that pushes the
    // stream's later items back; then the gaps are filled, clocks, accidentals, beams and stems
    // redone in lc (its clock pass's modes). False when nothing was inserted. rec's clock and
    // slot become the note's.
    bool InsertNote (const struct TLayoutContext& lc, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req);
    // A rest of value rec.value mod 9 at the insertion point, replacing a note or rest clicked.
    bool InsertRest (const struct TLayoutContext& lc, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req);
    // Adds rec's pitch as one head to note; the note's new address (null when it cannot grow).
    CRawNote* AddChordHead (CRawNote* note, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect);
    // Creates the note: a target note becomes rests, a target rest gives way; without a target
    // the clock is fitted into the measure. Null when the record cannot be made.
    class CNote* NewNote (CScoreItem* target, TScoreCursor* cursor, TInsertRecord& rec, bool bSelect, const TEditRequest& req);
    // Turns the notes of note's stream from note on into rests in place, up to the one ending at
    // or after note's clock + length; their ties, glissandi and bends go, slurs ending inside
    // are cut back to the note. Returns the first converted record (now a rest).
    CScoreItem* NotesToRests (class CNote* note, int length);
    // Groups the item just inserted at rec's clock (or at existing's clock) into a top:bot
    // tuplet (made in lc), or stretches existing over it. False only when a new tuplet cannot be
    // made.
    bool AttachTuplet (const struct TLayoutContext& lc, const TInsertRecord& rec, class CTuplet* existing, int tupletTop, int tupletBot,
                       const TEditRequest& req);

    // ---- placement (CTrkBarPlacement.cpp). Both do nothing unless the "Collisions" automatic
    // flag is on; the running task saves each track bar they change.
    // Re-places the auto-placed items of the run of track bars ending here that wait for
    // placement (m_bPlacePending), then re-spaces the page.
    void AutoPlaceItems (const struct TLayoutContext& lc);
    // Moves one auto-placed item (not a tuplet) in 25-unit steps clear of the notes, beams and
    // other items it overlaps; bAlways: even with the "Collisions" flag off.
    void AutoPlaceItem (const struct TLayoutContext& lc, CScoreItem* item, bool bAlways = false);
    // Start, end and turning levels of a hairpin from the dynamics and hairpins around it, kept
    // in 0-127.
    void MatchHairpinValues (class CHairpin* hairpin);

    // ---- rests (CTrkBarRests.cpp)
    // Missing time of a stream: each gap's clocks and what lies before it (the value, ratio and
    // group end of the last item, or of the tuplet item after a first gap). With removeAfter
    // below 32767 the stream's rests after that clock go first. Returns the number of gaps;
    // an empty stream has none.
    int FindGaps (TItemSV sv, std::vector<TGap>& gaps, int removeAfter, int limit);
    // Fills [start, end) of the stream with rests by beats; false when a rest cannot be made.
    bool FillGap (const struct TLayoutContext& lc, TItemSV sv, int start, int end, bool bHide, TGapInfo* info);
    // The whole repair of one stream; bRedo re-runs clocks (and spacing when automatic).
    bool FillGaps (const struct TLayoutContext& lc, TItemSV sv, int removeAfter, bool bHide, bool bRedo, int limit);
    // The rest's staff position clear of the other voice of its staff (middle line alone).
    void PlaceRest (class CRest* rest);
    // Hides the rests of voices 1-7 that only pad around voice 0; voice-0 rests no other
    // voice shares go to the middle line. True when a rest changed.
    bool HideRedundantRests (int staff);

    // ---- navigation (CTrkBarNavigation.cpp)
    // Sends the playback switches of every live expression and symbol of the stream whose slot
    // is at most slot, in buffer order, through the owning track: the track sounds as at that
    // point. Message thread.
    void ChasePlayback (int slot, int staff, int voice);
    // The first live note (or rest unless bNotesOnly) on the stream's staff and of its voice
    // (-1 any) whose slot lies in [slot - tolerance / 2, slot + 2 x tolerance]; notes shifted
    // right of the stem are tried a staff space further right too.
    CBarItem* FindNoteAtSlot (TItemSV sv, int slot, int tolerance, bool bNotesOnly);
    // The stream's note with the greatest slot below slot; with pBar, then the previous
    // measures (down to the first), *pBar set to each measure searched.
    CBarItem* FindPrevNote (TItemSV sv, int slot, int* pBar);
    // The next (previous) active note or rest after (before) slot, else in the next measure
    // (the previous one only with pBar); *pBar its measure.
    CBarItem* FindAdjacentNoteRest (TItemSV sv, int slot, int* pBar, bool bNext);
    // bAtOrAfter: the first at or after slot; otherwise (or when none) the nearest.
    CBarItem* FindNearestNoteRest (TItemSV sv, int slot, bool bAtOrAfter, bool bNotesOnly);
    CBarItem* NextNoteAfter (CBarItem* item);
    // The next item of the item's kind (a note of its grace state) in its stream, into the
    // following measures; *pBar its measure.
    CBarItem* FindNextSameKind (CBarItem* item, int* pBar);
    CBarItem* FindPrevOfKind (TItemSV sv, int slot, int type, int* pBar);
    CBarItem* FindNoteAtClock (TItemSV sv, bool bGrace, double clock);
    CBarItem* FindItemNearSlot (TItemSV sv, int slot, int tolerance, int type);
    // A lyric must also be of the verse unless it is -1.
    CBarItem* FindItemAtClock (TItemSV sv, int clock, int type, int verse);
    // Clock at a screen x of the measure, between the notes and rests either side; left of the
    // measure's first slot its start (the pickup offset).
    int XToClock (int x);
    // Clocks from head part of the item to the next note or rest of its stream (across
    // measures); the item's own duration at the end of the track.
    int GetClocksToNext (CBarItem* item, int part);
    // Clocks from the head's start to the end of the last head tied on from it.
    int GetTiedLength (CRawNote* note, int part, bool bUseDuration);
    // ---- lyric places (CTrkBarLyrics.cpp); verse 0-7
    // The note that takes the next syllable after slot: the first note there without one, or
    // the next syllable of the verse; with pBar on into later measures (*pBar the measure).
    // bSkipTiedIn passes over notes a tie comes into.
    CBarItem* FindNextLyricPlace (TItemSV sv, int slot, int verse, int* pBar, bool bSkipTiedIn);
    // The last syllable of the verse or the latest note before slot; with pBar back through the
    // earlier measures.
    CBarItem* FindPrevLyricPlace (TItemSV sv, int slot, int verse, int* pBar, bool bSkipTiedIn);
    // The syllable of the verse here nearest slot (the first of equals).
    CBarItem* FindNearestLyric (TItemSV sv, int slot, int verse);
    // Semitones of the ottava of the item's stream in force at the item; 0 when none.
    int GetOttavaShift (CBarItem* item);
    // Pushes each system segment's line offset of the ottava clear of the notes under it.
    void FitOttava (class COttava* ottava);

    uint8_t m_staffSelected[4];
    uint8_t m_voiceUsed[8];
    uint8_t m_bPlacePending;
    uint8_t m_bAtonal;
    uint8_t m_bHasExpression;
    CItemBuffer* m_pItems;   // owned; null in a detached copy
    int32_t m_stickyKey;
    int32_t m_track;         // index of the owning track
    int32_t m_ossiaAbove;
    int32_t m_ossiaBelow;
    uint8_t m_bUseStaffMap;
    uint8_t m_bClefAtEnd;
    int16_t m_staffMapStart; // percent of the measure width, drawing only
    int16_t m_staffMapEnd;
    uint16_t m_lineMap;      // bit 8+k: line k spaces above the middle; 1984 = five lines
    CScoreItem* m_pPendingItem; // not owned
    CScore* m_pScore;           // not owned
    uint8_t m_reserved[6];      // pads the record to its length of 84

private:
    template <typename Pred>
    bool Next (CScoreItem*& pItem, Pred pred);
    void ReportDamage() const;
    // A head on staff at a note of this slot lies between lo and hi.
    bool HeadNear (int staff, int slot, int lo, int hi);
};

#pragma pack(pop)

KS_PIN_OFFSET (CTrkBar, m_staffSelected, 15)
KS_PIN_OFFSET (CTrkBar, m_pItems, 30)
KS_PIN_OFFSET (CTrkBar, m_track, 42)
KS_PIN_OFFSET (CTrkBar, m_lineMap, 60)
KS_PIN_OFFSET (CTrkBar, m_pScore, 70)
static_assert (sizeof (CTrkBar) == 84);

// Called for every item of every measure by the layout passes: inline, so that a walk costs the
// records it reads.
template <typename Pred>
bool CTrkBar::Next (CScoreItem*& pItem, Pred pred)
{
    if (m_pItems == nullptr || m_pItems->getSize() == 0)
        return false;
    auto* r = pItem == nullptr ? m_pItems->First() : static_cast<CBarItem*> (pItem)->NextItem();
    while (r->m_status != EOB_OBJ)
    {
        // the kind first: the filters read a byte or two of the header
        if (pred (r) && ! r->IsDeleted())
        {
            pItem = r;
            return true;
        }
        r = r->NextItem();
    }
    pItem = r;
    return false;
}

inline bool CTrkBar::GetNextItem (CScoreItem*& p, int type)
{
    return Next (p, [type] (CBarItem* r) { return type == 0 || r->m_status == type; });
}
