#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>
#include "app/Helpers.h"
#include "score/ScoreTypes.h"
#include "score/TItemSV.h"

class CChunkFile;
class CDragTask;
class CItemAltered;
class CScore;
struct TDragInfo;
struct THitInfo;
struct TDrawContext;
struct TEnclosure;
struct TItemPlace;

#pragma pack(push, 2)

// Root of every score record. A record is a byte image: an 8-byte dispatch pointer, then
// int16 length (dispatch pointer included), uint8 status (type code), uint8 scalePct, then the
// fields of its class. Records live back to back in byte buffers, are copied as bytes and get
// their dispatch pointer back from ConstructItem. Records own no memory unless FreeData says so.
// Message thread only.
class CScoreItem
{
public:
    CScoreItem() : m_length (12), m_status (0), m_scalePct (0) {}
    // Keeps the bytes in place (see ConstructItem).
    explicit CScoreItem (TNoInit) {}
    virtual ~CScoreItem() {}

    virtual void SetHeader (int status, int length);
    // Zeroes bytes 8..length, then restores length and status.
    virtual void Clear();
    virtual void FreeData() {}

    // Draws into dc's artist inside dc's records; the base draws nothing.
    virtual void Draw (const TDrawContext& dc) {}
    virtual void DrawAll (const TDrawContext& dc) { Draw (dc); }

    virtual void Select() {}
    virtual void SelectPart (int part) {}
    virtual void DeSelect() { DeSelectPart (-32767); }
    virtual void DeSelectPart (int part) {}
    virtual void Edit (const THitInfo& hit) {}
    // Picks dc's artist's palette colour: selection colour, else the hidden-item colour when dc draws
    // the item as hidden, else with the score's voice colours on the voice colour (voice -1: the
    // record's own GetColor), else colour 0.
    virtual void SetDrawColor (const TDrawContext& dc, bool selected, int voice);
    virtual void ResetDrawColor (const TDrawContext& dc);
    virtual void SetSelected (bool) {}
    virtual void SetClock (int clock, bool allowNegative) {}
    virtual bool IsSelected() const { return false; }
    virtual bool IsDeleted() const { return false; }

    // Moves GetLength bytes to dst; true.
    virtual bool CopyTo (void* dst) const;
    // A heap copy of GetLength bytes with a live dispatch pointer; the caller frees it with
    // FreeClone. Null when memory runs out.
    virtual CScoreItem* Clone() const;
    static void FreeClone (CScoreItem* item);

    // Geometry (view pixels), measured in the records of at: the measure, staff and track bar
    // the item stands on, the system and page they are on, and the artist that measures text.
    virtual bool PtInItem (const TItemPlace& at, TPoint pt, THitInfo& hit);
    virtual TRect GetRect (const TItemPlace& at) { return GetExtraRect (at, -32767); }
    virtual TRect GetExtraRect (const TItemPlace& at, int part) { return TRect { 0, 0, 0, 0 }; }
    virtual bool IntersectsRect (const TItemPlace& at, const TRect& r);
    virtual int GetCorners (const TItemPlace& at, TPoint out[4]);
    virtual bool IsInRect (const TItemPlace& at, const TRect& r);
    // GetRect, normalised, into the running task's repaint list on at's page.
    virtual void AddUpdateRect (const TItemPlace& at);
    virtual void AddLinkedUpdateRects() {}
    // Frames a text's rectangle (view pixels) with encl into dc's artist, sized by dc's staff
    // (none: the page); baseline is where border characters stand; the corners are widened in
    // place for the border kinds.
    void DrawEnclosure (const TDrawContext& dc, TPoint textTopLeft, TPoint textBottomRight, int baseline, bool useGlyphs,
                        const TEnclosure& encl);

    virtual int GetLength() const { return m_length; }
    virtual int GetStatus() const { return m_status; }
    virtual int GetScalePct() const { return m_scalePct; }
    // Length the record's code requires (variable classes override it).
    virtual int CalcLength() const;
    virtual int GetSubType() const { return 0; }
    virtual int AddLength (int n);
    virtual int GetTotalLength() const { return m_length; }
    virtual juce::String GetXMLName() const;

    virtual int GetClock() const { return 0; }
    virtual int GetPlayClock() const { return 0; }
    virtual int GetSlot() const { return 0; }
    virtual int GetNumParts() const { return 1; }
    // Palette index of the record's own colour; -1 when it takes its voice's colour.
    virtual int GetColor() const { return 0; }
    // The palette index drawn with: the own colour, else the voice's of voiceColours (the
    // user's eight voice colours, handed in by the caller).
    virtual int ColourWith (const uint8_t (&voiceColours)[8]) const { return GetColor(); }
    virtual bool HasSelection() const { return IsSelected(); }
    virtual int GetHOffset() const { return 0; }
    virtual int GetVOffset() const { return 0; }
    virtual int GetEndBar() const { return 0; }   // measures spanned beyond its own, as stored
    // The measures it reaches beyond its own as measured in at (its own measure): the stored
    // span, but a raw note's played length in "Edit MIDI data on score".
    virtual int GetEndBar (const TItemPlace& at) const { (void) at; return GetEndBar(); }
    virtual int GetEndSlot() const { return 0; }
    virtual int GetEndHOffset() const { return 0; }
    virtual void SetHOffset (int) {}
    virtual void SetVOffset (int) {}
    virtual void SetEndBar (int) {}
    virtual void SetEndSlot (int) {}
    virtual void SetLineWidth (int) {}
    virtual void SetLength (int v) { m_length = (int16_t) v; }
    virtual void SetStatus (int v) { m_status = (uint8_t) v; }
    virtual void SetScalePct (int v) { m_scalePct = (uint8_t) v; }
    virtual void SetColor (int) {}
    virtual TItemSV GetItemSV() const { return TItemSV { 0, 0 }; }
    virtual int GetSVIndex() const { return 0; }
    virtual void SetSubType (int) {}
    virtual bool IsEditable() const { return false; }
    virtual bool IsAutoPlaced() { return false; }
    virtual bool IsMute() const { return false; }
    // Linked part scores: lays the item out as the part recorded it; with null the item only
    // keeps its main-score layout beside its own, so later part edits record differences.
    virtual void ApplyPartAlter (const CItemAltered*) {}

    // Older binary files. ReadOld reads one record in place from the chunk reader and throws
    // TError 3 for a non-positive length.
    virtual void ReadOldHeader (CChunkFile& file);
    virtual void ReadOldBody (CChunkFile& file);
    virtual void ReadOld (CScore* score, CChunkFile& file);
    virtual void ConvertOld() {}
    // Brings a record of file version `version` up to date; score: the score being read (a
    // converted chord is named by its options and turns its guitar frames off), null for none.
    virtual void ConvertOld2 (int version, CScore* score) {}

    // "length" (length - 8), "status", "scalePct" (only when non-zero).
    virtual void WriteXML (juce::XmlElement& e) const;
    virtual void ReadXML (const juce::XmlElement& e);

    virtual bool IsControllerNum (int) const { return false; }
    virtual bool IsBarAttached() const { return false; }
    virtual bool CanDragFree() const { return false; }
    virtual bool IsRehearsal() const { return false; }
    virtual bool IsSystemText() const { return false; }
    virtual bool CanMove() const { return false; }
    virtual bool IsSelectable() const { return false; }
    virtual bool IsLive() const { return false; }
    virtual bool IsTieType() const { return false; }
    virtual bool IsBendType() const { return false; }
    virtual bool IsOnPage() const { return false; }
    // ---- dragging on a page: the drag task hands each step to the item
    virtual void BeginDrag (TDragInfo& drag) {}
    virtual void DragBy (TDragInfo& drag) {}
    virtual void EndDrag (TDragInfo& drag) {}
    // A page-anchored item placed on that page (page index from 0).
    virtual bool IsOnPage (int page) const { return false; }
    virtual bool IsPageAttached() const { return false; }
    virtual int GetPageNumber() const { return 0; }
    virtual void SetPageNumber (int) {}

    // Page units (1/1200 inch) to view pixels and back, at the zoom (or print scale) of score;
    // without a score, units are pixels.
    static float PageToPixels (const CScore* score, float units);
    static float PixelsToPage (const CScore* score, float pixels);
    static int PageToPixels16 (const CScore* score, int v);
    static int PixelsToPage16 (const CScore* score, int pixels);
    static float PageToPixelsF (const CScore* score, int v);

    // ---- non-virtual
    CScoreItem* NextRecord() { return (CScoreItem*) ((uint8_t*) this + m_length); }
    // Default length of a status (the same table as CalcLength, by the stored status).
    int GetSizeForStatus() const;
    static int SizeForStatus (int status, int subType);
    static juce::String XMLNameForStatus (int status, int subType);
    uint8_t* Bytes() { return (uint8_t*) this; }
    const uint8_t* Bytes() const { return (const uint8_t*) this; }

    bool IsTrack() const { return m_status == TRACK_OBJ; }
    bool IsBar() const { return m_status == BAR_OBJ; }
    bool IsStaff() const { return m_status == STAFF_OBJ; }
    bool IsBeam() const { return m_status == BEAM_OBJ; }
    bool IsBend() const { return m_status == BEND_OBJ; }
    bool IsChord() const { return m_status == CHORD_OBJ; }
    bool IsClef() const { return m_status == CLEF_OBJ; }
    bool IsHairpin() const { return m_status == HAIRPIN_OBJ; }
    bool IsData() const { return m_status >= AFTERTOUCH_OBJ && m_status <= 175; }
    bool IsDynamic() const { return m_status == DYNAMIC_OBJ; }
    bool IsExpression() const { return m_status == EXPRESSION_OBJ; }
    bool IsGlissando() const { return m_status == GLISSANDO_OBJ; }
    bool IsGraphic() const { return m_status >= GRAPHIC_OBJ && m_status <= GRWEDGE_OBJ; }
    bool IsGraphicImage() const { return m_status == GRAPHICIMAGE_OBJ; }
    bool IsGroup() const { return m_status == GROUP_OBJ; }
    bool IsGuitarFrame() const { return m_status == GUITARFRAME_OBJ; }
    bool IsHitPoint() const { return m_status == HITPOINT_OBJ; }
    bool IsSymbol() const { return m_status == SYMBOL_OBJ; }
    bool IsKeySig() const { return m_status == KEYSIG_OBJ; }
    bool IsLyric() const { return m_status == LYRIC_OBJ; }
    bool IsMultiRest() const { return m_status == MULTIREST_OBJ; }
    bool IsNote() const { return m_status == NOTE_OBJ; }
    bool IsOttava() const { return m_status == OTTAVA_OBJ; }
    bool IsPageText() const { return m_status == PAGETEXT_OBJ; }
    bool IsPedal() const { return m_status == PEDAL_OBJ; }
    bool IsPicture() const { return m_status == PICTURE_OBJ; }
    bool IsRawNote() const { return m_status == RAWNOTE_OBJ; }
    bool IsRest() const { return m_status == REST_OBJ; }
    bool IsSlur() const { return m_status == SLUR_OBJ; }
    bool IsTempo() const { return m_status == TEMPO_OBJ; }
    bool IsText() const { return m_status == PAGETEXT_OBJ || m_status == TEXT_OBJ; }
    bool IsTuplet() const { return m_status == TUPLET_OBJ; }
    bool IsTie() const { return m_status == TIE_OBJ; }
    bool IsDurationItem() const { return m_status == RAWNOTE_OBJ || m_status == REST_OBJ || m_status == NOTE_OBJ; }
    bool IsRawHead() const { return IsDurationItem(); }
    bool IsNoteOrRest() const { return m_status == REST_OBJ || m_status == NOTE_OBJ; }
    bool IsAnyNote() const { return m_status == RAWNOTE_OBJ || m_status == NOTE_OBJ; }
    bool IsVoiceItem() const;
    bool IsBeatChart() const { return m_status == BEATCHART_OBJ; }
    bool IsEnding() const { return m_status == ENDING_OBJ; }
    bool IsBarNumber() const { return m_status == BARNUMBER_OBJ; }
    bool IsJumper() const { return m_status >= JUMPER_OBJ && m_status <= ENDING_OBJ; }
    bool IsAfterTouch() const { return m_status == AFTERTOUCH_OBJ; }
    bool IsController() const { return m_status == CONTROLLER_OBJ; }
    bool IsPatchChange() const { return m_status == PATCHCHANGE_OBJ; }
    bool IsChannelPressure() const { return m_status == CHANPRESSURE_OBJ; }
    bool IsPitchBend() const { return m_status == PITCHBEND_OBJ; }
    bool IsPartAlter() const { return m_status == PARTALTER_OBJ; }
    bool IsLineBreak() const { return m_status == LINEBREAK_OBJ; }
    // A key signature that is not a courtesy copy (courtesy flag: bit 6 of byte 23).
    bool IsKeySigChange() const;

    // Record header (bytes 8-11).
    int16_t m_length;   // bytes, dispatch pointer included
    uint8_t m_status;   // type code
    uint8_t m_scalePct; // percent; 0 = 100
};

#pragma pack(pop)

KS_PIN_OFFSET (CScoreItem, m_length, 8)
KS_PIN_OFFSET (CScoreItem, m_status, 10)
KS_PIN_OFFSET (CScoreItem, m_scalePct, 11)
static_assert (sizeof (CScoreItem) == 12);

