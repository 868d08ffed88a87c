/*
 * Holds the data side of one measure: resetting and copying its fixed-size record, managing its
 * list of variable-length items, and reading and writing both as XML and as old binary chunks. The
 * items lie back to back in a buffer that the measure owns and that is made on first use. Cached
 * pointers into that buffer serve quick access to the beat chart, ending and measure number, so
 * code that changes the list has to run LinkItems afterwards. Reset comes before the readers'
 * work: it supplies the defaults and a first beat chart, and ReadOld calls it itself. ReadOldItems
 * then replaces the item list and needs the score pointer that Reset stored.
 */
#include "items/CTempo.h"
#include "score/CBar.h"
#include "score/KeptBeatChart.h"
#include "score/ApplyItemFontMap.h"
#include <cstring>
#include "items/CEnding.h"
#include "items/CText.h"
#include <vector>
#include <algorithm>
#include "app/TError.h"
#include "score/CBeatChart.h"
#include "formats/CChunkFile.h"
#include "formats/ReadOldMeter.h"
#include "score/CItemAltered.h"
#include "score/CItemBuffer.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"

namespace
{
// Bar-level walks stop at the end record; a malformed length ends the walk too.
CScoreItem* Next (CScoreItem* item, const uint8_t* end)
{
    const int len = item->GetLength();
    // A length below the header size, zero for instance, would keep the walk on the same record
    // forever.
    if (len < kBarItemHeaderSize)
        return nullptr;
    auto* next = item->NextRecord();
    // Checks that the next record's header fits before the end, not that its whole body does.
    return (const uint8_t*) next + kBarItemHeaderSize <= end ? next : nullptr;
}

} // namespace

CBar::CBar()
{
    // Leaves the first 12 bytes as the base constructor set them and clears the rest, which also
    // makes all the pointers null. The header is set after this, because part of the base data
    // lies in the cleared range.
    std::memset (Bytes() + 12, 0, kLength - 12);
    SetHeader (BAR_OBJ, kLength);
}

CBar::CBar (const CBar& other) : CArrayItem (kNoInit)
{
    // Starts at byte 8 so the new object keeps its own virtual table pointer. The line and score
    // pointers are copied and shared with the source.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    // Two records holding the same buffer would both delete it. The cached pointers go too, since
    // they point into the source's buffer.
    m_pItems = nullptr;
    m_pEnding = m_pBarNumber = nullptr;
    m_pBeatChart = nullptr;
}

CBar::~CBar() { FreeData(); }

void CBar::FreeData() { ResetItems (true); }

// With bDelete false the buffer lives on and this record merely lets go of it, so something else
// must own it by then or it leaks.
void CBar::ResetItems (bool bDelete)
{
    if (bDelete)
        delete m_pItems;
    m_pItems = nullptr;
    m_pEnding = m_pBarNumber = nullptr;
    m_pBeatChart = nullptr;
}

// Makes the buffer on demand and gives an empty one a header-sized record to close the list. The
// walking methods test m_pItems themselves instead of calling this, so reading a measure never
// allocates.
CItemBuffer& CBar::Items()
{
    if (m_pItems == nullptr)
        m_pItems = new CItemBuffer();
    if (m_pItems->getSize() == 0)
        m_pItems->InsertAt (0, kBarItemHeaderSize, false);
    return *m_pItems;
}

void CBar::Reset (CScore* score)
{
    // The buffer has to go while m_pItems still points to it, before the record is cleared.
    FreeData();
    Clear();
    m_pScore = score;
    m_meter.Init (0, false);
    m_meterArea = 150;
    m_leftGap = 100;
    m_rightGap = 100;
    m_flags = kShowMeter;
    m_width = 1200;
    // In hundredths of a quarter note per minute: 10000 is a tempo of 100.
    m_tempo = 10000;
    m_tempoNoteHead = 3;
    m_tempoNoteDot = 0;
    m_hollywood.width = 12;
    m_underEndingBar = -1;
    // Follows the meter set above, so a fresh measure is exactly as long as its meter asks.
    m_actualClocks = m_meter.barClocks;
    m_userWidth = 1200;
    m_bcWidth = 1200;
    Items();
    // Comes last because the chart is built from the meter and the score set above.
    InitBeatChart (m_meter.numPulses, true);
}

void CBar::Init (CScore* score, int number, int meterType)
{
    Reset (score);
    m_number = (int16_t) number;
    m_meter.Init (meterType, false);
    // Reset took the clocks from meter type 0, so they are taken again from the meter just chosen.
    m_actualClocks = m_meter.barClocks;
}

// Deep copy into an existing record. The destination keeps its own buffer object and score, and
// the items are copied into that buffer.
bool CBar::CopyTo (void* dstRecord) const
{
    // Linking first brings the tempo fields in step with a tempo mark at clock 0 before the bytes
    // are copied. The cast is needed because linking writes to the cached pointers and tempo
    // fields.
    const_cast<CBar*> (this)->LinkItems();
    auto* dst = static_cast<CBar*> (dstRecord);
    // Saved before the base copy, which would otherwise leave the destination with the source's
    // buffer and score; the buffer would then have two owners.
    CItemBuffer* dstItems = dst->m_pItems;
    CScore* dstScore = dst->m_pScore;
    if (! CArrayItem::CopyTo (dstRecord))
        return false;
    dst->m_pItems = dstItems;
    dst->m_pScore = dstScore;
    if (m_pItems != nullptr)
    {
        if (dst->m_pItems == nullptr)
            dst->m_pItems = new CItemBuffer();
        m_pItems->CopyTo (*dst->m_pItems);
    }
    // The copied cache pointers still refer to the source's items until this call finds the
    // destination's own.
    dst->LinkItems();
    return true;
}

int CBar::GetTotalLength() const
{
    // Counts the whole buffer, deleted records and end record included: a 236-byte measure with a
    // 100-byte buffer gives 336.
    return GetLength() + (m_pItems != nullptr ? (int) m_pItems->getSize() : 0);
}

int CBar::GetPageNumber() const { return m_pLine != nullptr ? m_pLine->m_pageNumber : 0; }

void CBar::ApplyPartAlter (const CItemAltered* alt)
{
    if (alt == nullptr)
        return;
    // Value 0 is the beat chart width and value 1 the user width; without an alter record both
    // stay as they are.
    m_bcWidth = (int16_t) alt->GetValue (0);
    m_userWidth = (int16_t) alt->GetValue (1);
}

// ---- links

CPage* CBar::GetPage() const { return m_pLine != nullptr ? m_pLine->GetPage() : nullptr; }
int CBar::GetLineNumber() const { return m_pLine != nullptr ? m_pLine->m_number : 0; }

CTrack* CBar::GetTrack (int i) const { return m_pScore != nullptr ? m_pScore->GetTrack (i) : nullptr; }
int CBar::GetNumTracks() const { return m_pScore != nullptr ? m_pScore->GetNumTracks() : 0; }

CTrkBar* CBar::GetTrkBar (int track, int bar) const
{
    // A bar of -1 stands for this measure; 0 is an ordinary bar number and is passed on.
    return m_pScore != nullptr ? m_pScore->GetTrkBar (track, bar == -1 ? m_number : bar) : nullptr;
}

CStaff* CBar::GetStaff (int track) const { return m_pLine != nullptr ? m_pLine->GetStaff (track) : nullptr; }

bool CBar::IsFirstInLine() const { return m_pLine != nullptr && m_number == m_pLine->m_firstBar; }

bool CBar::IsLastInLine() const
{
    // With a first bar of 5 and 4 bars in the line, bar 8 is the last: 8 + 1 equals 5 + 4.
    return m_pLine != nullptr && m_number + 1 == m_pLine->m_firstBar + m_pLine->GetNumBars (true);
}

// ---- bar-level items

CScoreItem* CBar::GetFirstItem() const
{
    if (m_pItems == nullptr || m_pItems->getSize() < (size_t) kBarItemHeaderSize)
        return nullptr;
    return (CScoreItem*) m_pItems->getData();
}

// Steps to the next live item of a type, or of any type with 0. Start with a null item and pass
// the same variable back in. On false the variable is left unchanged, so it still holds the last
// item found. Changing the buffer during a walk can leave that pointer stale.
bool CBar::GetNextItem (CScoreItem*& item, int typeCode) const
{
    if (m_pItems == nullptr || m_pItems->getSize() == 0)
        return false;
    const auto* end = (const uint8_t*) m_pItems->getData() + m_pItems->getSize();
    CScoreItem* p = item == nullptr ? GetFirstItem() : Next (item, end);
    for (; p != nullptr && p->GetStatus() != EOB_OBJ; p = Next (p, end))
        if (! p->IsDeleted() && (typeCode == 0 || p->GetStatus() == typeCode))
        {
            item = p;
            return true;
        }
    return false;
}

int CBar::CountLive() const
{
    int n = 0;
    CScoreItem* item = nullptr;
    while (GetNextItem (item, 0))
        ++n;
    return n;
}

int CBar::CountItems() const { return m_pItems != nullptr ? m_pItems->CountItems() : 0; }

// Finds the cached pointers afresh by walking the live items; where a kind occurs twice, the later
// record wins. It also writes the tempo fields, so a tempo mark at clock 0 overrides values set
// there by hand, while marks at later clocks, or none, leave them alone.
void CBar::LinkItems()
{
    m_pEnding = m_pBarNumber = nullptr;
    m_pBeatChart = nullptr;
    CScoreItem* item = nullptr;
    while (GetNextItem (item, 0))
    {
        if (item->IsBeatChart())
            m_pBeatChart = static_cast<CBeatChart*> (item);
        else if (item->IsEnding())
            m_pEnding = item;
        else if (item->IsBarNumber())
            m_pBarNumber = item;
        else if (item->IsTempo() && item->GetClock() == 0)
        {
            const auto* t = static_cast<const CTempo*> (item);
            m_tempo = (uint16_t) t->GetValue();
            m_tempoNoteHead = t->GetNoteHead();
            m_tempoNoteDot = t->HasDot() ? 1 : 0;
        }
    }
}

namespace
{
// The measure whose cached chart may be used without a new walk. One pointer per thread, so a
// scope on one thread has no effect on another.
thread_local const CBar* tKeptChartBar = nullptr;
} // namespace

// Links once at the start of the scope; until it ends, GetBeatChart on this bar returns the cached
// pointer. The chart must not be moved or replaced meanwhile without linking again.
CKeptBeatChart::CKeptBeatChart (CBar& bar) : m_saved (tKeptChartBar)
{
    bar.LinkItems();
    tKeptChartBar = &bar;
}

// Restores the measure of the enclosing scope, so nested scopes must end in reverse order. While
// an inner scope names another bar, the outer bar's chart is looked up by walking again.
CKeptBeatChart::~CKeptBeatChart() { tKeptChartBar = m_saved; }

// Outside a CKeptBeatChart scope every call walks the items, with LinkItems' effect on the tempo
// fields. Inside one it costs a comparison.
CBeatChart* CBar::GetBeatChart()
{
    if (tKeptChartBar == this)
    {
        // Debug builds walk the items anyway and stop if the chart is no longer where the scope
        // found it; in release builds the lambda is not run.
        jassert ([this] {
            CBeatChart* kept = m_pBeatChart;
            LinkItems();
            return kept == m_pBeatChart;
        }());
        return m_pBeatChart;
    }
    LinkItems();
    return m_pBeatChart;
}

// Stores a copy in the buffer and returns the stored record, or null when it could not be added.
// The result points into the buffer and may go stale with the next change to the list. A beat
// chart takes the place of the current one, which keeps a measure at one chart.
CScoreItem* CBar::AddItem (const CScoreItem* item)
{
    if (item->IsBeatChart())
    {
        CScoreItem* old = nullptr;
        if (GetNextItem (old, BEATCHART_OBJ))
            m_pItems->RemoveItem (old);
    }
    CScoreItem* stored = Items().AddItem (item);
    // Kept as an offset and turned back into an address after linking, so the result is worked out
    // from the buffer's current start.
    const int offset = stored != nullptr ? int ((uint8_t*) stored - (uint8_t*) m_pItems->getData()) : -1;
    LinkItems();
    return offset >= 0 ? (CScoreItem*) ((uint8_t*) m_pItems->getData() + offset) : nullptr;
}

CScoreItem* CBar::DuplicateItem (CScoreItem* item)
{
    CScoreItem* copy = Items().DuplicateItem (item);
    LinkItems();
    return copy;
}

// Removing before adding keeps a second live number out of the list; item must therefore not be
// the measure's own number record.
CScoreItem* CBar::SetBarNumberItem (const CScoreItem* item)
{
    RemoveBarNumberItem();
    return AddItem (item);
}

void CBar::RemoveBarNumberItem()
{
    // The cached pointer may be out of date, so it is found again before use, and once more after
    // the removal so that it does not point to the removed record.
    LinkItems();
    if (m_pBarNumber != nullptr)
        m_pItems->RemoveItem (m_pBarNumber);
    LinkItems();
}

void CBar::PackItems()
{
    if (m_pItems == nullptr || m_pItems->getSize() == 0)
        return;
    bool anyDeleted = false;
    const auto* end = (const uint8_t*) m_pItems->getData() + m_pItems->getSize();
    // Looks for one deleted record and stops there. Without any, nothing is rebuilt and pointers
    // held by callers stay good.
    for (CScoreItem* p = GetFirstItem(); p != nullptr && p->GetStatus() != EOB_OBJ && ! anyDeleted; p = Next (p, end))
        anyDeleted = p->IsDeleted();
    if (! anyDeleted)
        return; // the records stay where they are
    // a layout record of a linked part follows its item out; the system's and those of
    // records that are not measure items are never orphans
    const auto orphan = [this] (const CScoreItem* p) {
        if (p->GetStatus() != PARTALTER_OBJ)
            return false;
        const auto* alt = static_cast<const CBarItem*> (p);
        const int kind = alt->GetSubType();
        if (kind <= BAR_OBJ || kind >= PARTALTER_OBJ)
            return false;
        // Looks for a live item of the kind the layout record names with the same alter id; one
        // match is enough to keep the record.
        for (CScoreItem* it = nullptr; GetNextItem (it, kind);)
            if (static_cast<const CBarItem*> (it)->GetAlterId() == alt->GetAlterId())
                return false;
        return true;
    };
    CItemBuffer packed;
    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
        if (! orphan (p))
            packed.Append (p);
    // Appending took over just the live items, so the new list needs its own end record.
    CBarItem eob;
    packed.Append (&eob);
    *m_pItems = std::move (packed);
    // The old storage is gone after the move, and the cached pointers with it.
    LinkItems();
}

// Bubble sort by clock on the raw records, since their differing lengths rule out an ordinary
// array sort. Items of equal clock keep their order because the test is strictly greater. Deleted
// records are sorted along, and the end record stays last.
void CBar::SortItems()
{
    if (m_pItems == nullptr || m_pItems->getSize() == 0)
        return;
    auto* base = (uint8_t*) m_pItems->getData();
    const auto* end = base + m_pItems->getSize();
    std::vector<uint8_t> tmp;
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        CScoreItem* a = (CScoreItem*) base;
        while (a != nullptr && a->GetStatus() != EOB_OBJ)
        {
            CScoreItem* b = Next (a, end);
            if (b == nullptr || b->GetStatus() == EOB_OBJ)
                break;
            if (a->GetClock() > b->GetClock())
            {
                const int la = a->GetLength(), lb = b->GetLength();
                // Swaps two neighbours of different length. With a of 20 bytes and b of 30, b
                // moves to offset 0 and a goes from tmp to offset 30, filling the same 50 bytes.
                // The memmove is needed because b's old and new places can overlap.
                tmp.assign ((uint8_t*) a, (uint8_t*) a + la);
                std::memmove ((void*) a, (const void*) b, (size_t) lb);
                std::memcpy ((uint8_t*) a + lb, tmp.data(), (size_t) la);
                swapped = true;
                // Follows the record just moved back, so one pass can carry it past several
                // smaller clocks.
                a = (CScoreItem*) ((uint8_t*) a + lb);
            }
            else
                a = b;
        }
    }
    LinkItems();
}

void CBar::InitBeatChart (int numPulses, bool bInit)
{
    CScoreItem* old = nullptr;
    if (GetNextItem (old, BEATCHART_OBJ))
        m_pItems->RemoveItem (old);
    // The count sizes the memory below: 4 pulses take 22 + 32 = 54 bytes. At least one pulse is
    // always made.
    numPulses = std::clamp (numPulses, 1, 255);
    std::vector<uint8_t> mem ((size_t) (22 + 8 * numPulses), 0);
    auto* chart = static_cast<CBeatChart*> (ConstructItem (BEATCHART_OBJ, mem.data()));
    chart->SetNumPulses (numPulses);
    // Without bInit, or with a beat length of zero, which would divide by zero below, the chart
    // just gets its pulse count.
    if (bInit && m_meter.beatClocks > 0)
    {
        const int step = m_meter.beatClocks;
        // For a beat of 480 clocks the first argument is 4, for 240 it is 5.
        chart->InitEven (480 / step + 3, step, m_pScore);
    }
    // The chart was built in local memory; AddItem copies it into the buffer and links it.
    AddItem (chart);
}

// ---- XML

void CBar::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("Measure");
    CArrayItem::WriteXML (*e);
    e->setAttribute ("xPos", m_xPos);
    e->setAttribute ("width", m_width);
    e->setAttribute ("bcWidth", m_bcWidth);
    e->setAttribute ("userWidth", m_userWidth);
    e->setAttribute ("firstSlotSpace", m_firstSlotSpace);

    auto* s = e->createNewChildElement ("Settings");
    static const std::pair<uint16_t, const char*> flags[] = {
        { kAlwaysShowMeter, "alwaysShowMeter" }, { kShowMeter, "showMeter" }, { kHidden, "hidden" },
        { kPickup, "pickup" }, { kHasWarning, "hasWarning" }, { kSplitSystem, "splitSystem" }, { kLocked, "locked" }
    };
    for (const auto& [bit, name] : flags)
        if (m_flags & bit)
            s->setAttribute (name, 1);
    auto nonZero = [s] (const char* name, int v) {
        if (v != 0)
            s->setAttribute (name, v);
    };
    nonZero ("leftType", GetLeftType());
    nonZero ("rightType", GetRightType());
    nonZero ("multiBarAmount", m_multiBarAmount);
    nonZero ("numMBLineBars", m_numMBLineBars);
    nonZero ("maxCrossBar", m_maxCrossBar);
    nonZero ("underEndingBar", m_underEndingBar);
    nonZero ("bcStaff", m_bcStaff);
    nonZero ("lineBreak", m_lineBreak);
    nonZero ("makeSystem", m_makeSystem);
    s->setAttribute ("scoreTime", m_scoreTime);
    s->setAttribute ("smpteTime", m_smpteTime);
    s->setAttribute ("tempo", m_tempo);
    s->setAttribute ("tempoNoteHead", m_tempoNoteHead);
    s->setAttribute ("tempoNoteDot", m_tempoNoteDot);

    m_meter.WriteXML (*e);

    auto* mn = e->createNewChildElement ("MeasureNumber");
    mn->setAttribute ("bar", m_measureNumber.bar);
    if (m_measureNumber.hOffset != 0)
        mn->setAttribute ("hOffset", m_measureNumber.hOffset);
    if (m_measureNumber.vOffset != 0)
        mn->setAttribute ("vOffset", m_measureNumber.vOffset);
    if (m_measureNumber.actualNumber != 0)
        mn->setAttribute ("actualNumber", m_measureNumber.actualNumber);

    auto* h = e->createNewChildElement ("Hollywood");
    h->setAttribute ("width", m_hollywood.width);
    const std::pair<int16_t, const char*> hv[] = { { m_hollywood.xOffset, "xOffset" }, { m_hollywood.yOffset, "yOffset" },
        { m_hollywood.topGapOffset, "topGapOffset" }, { m_hollywood.bottomGapOffset, "bottomGapOffset" },
        { m_hollywood.centerHPos, "centerHPos" } };
    for (const auto& [v, name] : hv)
        if (v != 0)
            h->setAttribute (name, v);

    auto* items = e->createNewChildElement ("Items");
    // Counts the live records, also those without an XML name that the loop skips, so the number
    // can exceed the elements written.
    items->setAttribute ("numItems", CountLive());
    CScoreItem* item = nullptr;
    while (GetNextItem (item, 0))
    {
        const juce::String name = item->GetXMLName();
        if (name.isEmpty())
            continue;
        auto& element = *items->createNewChildElement (name);
        // The ending's writer takes the score as an extra argument, so it is called through its
        // own type and not through the general one.
        if (item->GetStatus() == ENDING_OBJ)
            static_cast<const CEnding*> (item)->WriteXML (element, m_pScore);
        else
            item->WriteXML (element);
    }
}

// Attributes that are absent leave their fields as they were, so the record should hold its
// defaults beforehand.
void CBar::ReadXML (const juce::XmlElement& m)
{
    CArrayItem::ReadXML (m);
    m_xPos = m.getIntAttribute ("xPos", m_xPos);
    m_width = m.getIntAttribute ("width", m_width);
    m_bcWidth = (int16_t) m.getIntAttribute ("bcWidth", m_bcWidth);
    m_userWidth = (int16_t) m.getIntAttribute ("userWidth", m_userWidth);
    m_firstSlotSpace = m.getIntAttribute ("firstSlotSpace", m_firstSlotSpace);

    if (const auto* s = m.getChildByName ("Settings"))
    {
        static const std::pair<uint16_t, const char*> flags[] = {
            { kAlwaysShowMeter, "alwaysShowMeter" }, { kShowMeter, "showMeter" }, { kHidden, "hidden" },
            { kPickup, "pickup" }, { kHasWarning, "hasWarning" }, { kSplitSystem, "splitSystem" }, { kLocked, "locked" }
        };
        for (const auto& [bit, name] : flags)
        {
            const bool on = s->getBoolAttribute (name, (m_flags & bit) != 0);
            m_flags = (uint16_t) (on ? (m_flags | bit) : (m_flags & ~bit));
        }
        // Barline types share m_flags with the option bits set above, in bits 8 to 11 and 12 to
        // 15. The setters keep the low four bits of the value.
        SetLeftType (s->getIntAttribute ("leftType", GetLeftType()));
        SetRightType (s->getIntAttribute ("rightType", GetRightType()));
        m_multiBarAmount = (int16_t) s->getIntAttribute ("multiBarAmount", m_multiBarAmount);
        m_numMBLineBars = (int16_t) s->getIntAttribute ("numMBLineBars", m_numMBLineBars);
        m_maxCrossBar = (int16_t) s->getIntAttribute ("maxCrossBar", m_maxCrossBar);
        m_underEndingBar = (int16_t) s->getIntAttribute ("underEndingBar", m_underEndingBar);
        m_bcStaff = (uint8_t) s->getIntAttribute ("bcStaff", m_bcStaff);
        m_lineBreak = (uint8_t) s->getIntAttribute ("lineBreak", m_lineBreak);
        m_makeSystem = (uint8_t) s->getIntAttribute ("makeSystem", m_makeSystem);
        m_scoreTime = s->getIntAttribute ("scoreTime", m_scoreTime);
        m_smpteTime = s->getIntAttribute ("smpteTime", m_smpteTime);
        m_tempo = (uint16_t) s->getIntAttribute ("tempo", m_tempo);
        m_tempoNoteHead = s->getIntAttribute ("tempoNoteHead", m_tempoNoteHead);
        m_tempoNoteDot = s->getIntAttribute ("tempoNoteDot", m_tempoNoteDot);
    }
    m_meter.ReadXML (m);
    if (const auto* mn = m.getChildByName ("MeasureNumber"))
    {
        m_measureNumber.bar = (int16_t) mn->getIntAttribute ("bar", m_measureNumber.bar);
        m_measureNumber.hOffset = (int16_t) mn->getIntAttribute ("hOffset", m_measureNumber.hOffset);
        m_measureNumber.vOffset = (int16_t) mn->getIntAttribute ("vOffset", m_measureNumber.vOffset);
        m_measureNumber.actualNumber = (int16_t) mn->getIntAttribute ("actualNumber", m_measureNumber.actualNumber);
    }
    if (const auto* h = m.getChildByName ("Hollywood"))
    {
        m_hollywood.width = (int16_t) h->getIntAttribute ("width", m_hollywood.width);
        m_hollywood.xOffset = (int16_t) h->getIntAttribute ("xOffset", m_hollywood.xOffset);
        m_hollywood.yOffset = (int16_t) h->getIntAttribute ("yOffset", m_hollywood.yOffset);
        m_hollywood.topGapOffset = (int16_t) h->getIntAttribute ("topGapOffset", m_hollywood.topGapOffset);
        m_hollywood.bottomGapOffset = (int16_t) h->getIntAttribute ("bottomGapOffset", m_hollywood.bottomGapOffset);
        m_hollywood.centerHPos = (int16_t) h->getIntAttribute ("centerHPos", m_hollywood.centerHPos);
    }
    // Falls back to the same width Reset uses.
    if (m_hollywood.width == 0)
        m_hollywood.width = 12;

    // The chart already present, such as the one from Reset, goes before the items are read;
    // otherwise a chart from the file would be a second one.
    CScoreItem* old = nullptr;
    if (GetNextItem (old, BEATCHART_OBJ))
        m_pItems->RemoveItem (old);

    if (const auto* items = m.getChildByName ("Items"))
    {
        // numItems never reaches past the children really there
        const int numItems = std::min (items->getIntAttribute ("numItems", 0), items->getNumChildElements());
        // One zeroed work record reused for each child: it is built and read here, and moved to
        // the list once its final length is known.
        std::vector<uint8_t> scratch ((size_t) kMaxXmlRecordSize);
        for (int i = 0; i < numItems; ++i)
        {
            const auto* child = items->getChildElement (i);
            const int status = child->getIntAttribute ("status", 0);
            // Checked before ConstructItem, which builds the record according to this status.
            if (! IsBarItemStatus (status))
                ThrowOnError (kErrCorrupted);
            std::fill (scratch.begin(), scratch.end(), 0);
            auto* rec = ConstructItem (status, scratch.data());
            // The length for the bare status lets ReadXML start from a valid header; the real
            // length follows from the content afterwards.
            rec->SetLength (CScoreItem::SizeForStatus (status, 0));
            rec->ReadXML (*child);
            const int len = rec->CalcLength();
            if (len < kBarItemHeaderSize || len > kMaxXmlRecordSize)
                ThrowOnError (kErrCorrupted);
            rec->SetLength (len);
            // Behind records of the same clock: records were written in buffer order, and
            // inserting before them would reverse same-clock items at every open.
            CScoreItem* dst = Items().InsertAt (rec->GetClock(), len, true);
            if (dst == nullptr)
                ThrowMemError();
            std::memcpy ((void*) dst, (const void*) rec, (size_t) len);
        }
    }
    // The inserts above went straight to the buffer without linking, so the cached pointers are
    // good again from here on.
    LinkItems();
    // Every measure needs a beat chart for its slot conversions.
    if (m_pBeatChart == nullptr)
        InitBeatChart (m_meter.numPulses, true);
    SetLength (kLength);
}

// ---- old binary chunks

void CBar::ReadOld (CScore* score, CChunkFile& file)
{
    Reset (score);
    m_number = 0;
    m_meter.Init (0, false);
    if (file.BeginChunk (CChunkFile::MakeTag ("MEAS")) == 0)
        ThrowOnError (kErrCorrupted);
    // The file's order, not the bit order: locked comes before splitSystem here, while its bit is
    // the higher one.
    static const uint16_t order[8] = { kAlwaysShowMeter, kShowMeter, kHidden, kPickup, kShowChart, kHasWarning, kLocked, kSplitSystem };
    m_flags = 0;
    for (uint16_t bit : order)
        if (file.GetBool())
            m_flags |= bit;
    // Left type 2 and right type 3 add 0x0200 and 0x3000 to the flags.
    SetLeftType (file.GetByte() & 15);
    SetRightType (file.GetByte() & 15);
    m_tempo = (uint16_t) file.GetShort();
    m_actualClocks = file.GetShort();
    m_userWidth = (int16_t) file.GetCoord();
    m_bcWidth = (int16_t) file.GetCoord();
    m_measureNumber.bar = file.GetShort();
    m_measureNumber.hOffset = (int16_t) file.GetCoord();
    m_measureNumber.vOffset = (int16_t) file.GetCoord();
    m_measureNumber.actualNumber = file.GetShort();
    m_multiBarAmount = file.GetShort();
    const int version = gFileVersion;
    // Older files lack these fields; for them the values from Reset stay, such as the width of 12.
    if (version >= 1040)
    {
        m_numMBLineBars = file.GetShort();
        m_oldUnused = file.GetShort();
        m_hollywood.width = file.GetShort();
        m_hollywood.xOffset = file.GetShort();
        m_hollywood.yOffset = file.GetShort();
        m_hollywood.topGapOffset = file.GetShort();
        m_hollywood.bottomGapOffset = file.GetShort();
    }
    m_firstSlotSpace = file.GetShort();
    m_tempoNoteHead = 3;
    m_tempoNoteDot = 0;
    // These versions hold whole beats per minute: 120 becomes 12000, the unit the field uses.
    if (version <= 1023)
        m_tempo = (uint16_t) (m_tempo * 100);
    m_lineBreak = 0;
    m_makeSystem = 0;
    file.EndChunk();
    SetLength (kLength);
}

// Reads the meter and then the item list from the COND chunk. A list cut short is accepted up to
// its last complete record, while a record with an impossible length or type raises an error.
void CBar::ReadOldItems (CChunkFile& file)
{
    if (file.BeginChunk (CChunkFile::MakeTag ("COND")) == 0)
        ThrowOnError (kErrCorrupted);
    const int n = file.GetShort();
    if (n < 0)
        ThrowOnError (kErrCorrupted);
    ReadOldMeter (&m_meter, m_pScore, file);
    // Drops the items from Reset, its chart included. The cached pointers are stale from here
    // until AddItem or the final LinkItems renews them.
    delete m_pItems;
    m_pItems = nullptr;
    Items();
    std::vector<uint8_t> scratch ((size_t) kMaxXmlRecordSize);
    for (int i = 0; i < n; ++i)
    {
        // the count may promise more records than the chunk holds: what is there is kept
        if (file.GetWindowLeft() <= 0)
            break;
        // A higher count after reading a record means the data ran out inside it; that partial
        // record is dropped and the list ends.
        const int shortReads = file.GetShortReads();
        std::fill (scratch.begin(), scratch.end(), 0);
        auto* rec = ConstructItem (EOB_OBJ, scratch.data());
        rec->ReadOld (m_pScore, file);
        if (rec->GetLength() == 0 || file.GetShortReads() != shortReads)
            break;
        // an odd length (the format has none) would put the next record at an odd address:
        // padded to even with the scratch's zero byte
        if (rec->GetLength() % 2 != 0 && rec->GetLength() < kMaxXmlRecordSize)
            rec->SetLength (rec->GetLength() + 1);
        if (rec->GetLength() < kBarItemHeaderSize || rec->GetLength() > kMaxXmlRecordSize || ! IsBarItemStatus (rec->GetStatus()))
            ThrowOnError (kErrCorrupted);
        // the measure's own list holds system texts and rehearsal marks of the whole measure
        if (rec->GetStatus() == TEXT_OBJ)
            static_cast<CText*> (rec)->m_inConductor = 1;
        if (AddItem (rec) == nullptr)
            ThrowMemError();
    }
    // Needed even when no record was added, since the cached chart pointer would still refer to
    // the deleted buffer and the test below would find it set.
    LinkItems();
    if (m_pBeatChart == nullptr)
        InitBeatChart (m_meter.numPulses, true);
    file.EndChunk();
}

void CBar::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    // The fonts are changed in the stored records themselves, with no copy to write back.
    for (CScoreItem* p = nullptr; GetNextItem (p, 0);)
        if (! p->IsDeleted())
            ApplyItemFontMap (p, table, m_pScore);
}
