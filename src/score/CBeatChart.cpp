/*
 * Builds, stores and queries the list of pulses that ties a measure's slots to clocks. The pulses
 * lie in the record's own bytes from m_firstPulse on, so the count, the record's room and its
 * length must agree before they are used. InitEven and the two readers fill the list, and
 * SlotToClock interpolates in it, relying on pulses in rising order.
 */
#include "score/CBeatChart.h"
#include <algorithm>
#include "score/CScore.h"
#include "formats/CChunkFile.h"
#include "app/TError.h"

CBeatChart::CBeatChart() : m_numPulses (1), m_firstPulse { 0, 1024, 200, 0 }
{
    m_status = BEATCHART_OBJ;
    m_length = 30;
}

void CBeatChart::SetNumPulses (int n)
{
    // The count goes first because CalcLength derives the length from it.
    m_numPulses = (int16_t) n;
    SetLength (CalcLength());
}

void CBeatChart::InitEven (int durationIndex, int clockStep, CScore* score)
{
    const int n = std::max (1, (int) m_numPulses);
    m_numPulses = (int16_t) n;
    const int w = 1024 / n;
    const int space = score != nullptr ? score->GetNoteWidth (durationIndex, false, false) : 200;
    TPulse* p = Pulses();
    for (int i = 0; i < n; ++i)
    {
        p[i].slot = (int16_t) (i * w);
        p[i].numSlots = (int16_t) w;
        p[i].clock = (int16_t) (i * clockStep);
        p[i].space = (int16_t) space;
    }
    // The last pulse takes the remainder of the division: 3 pulses start at 0, 341 and 682, and
    // the last gets 342 slots, not 341.
    p[n - 1].numSlots = (int16_t) (1024 - p[n - 1].slot);
}

int CBeatChart::SlotToClock (int slot, int endClock, bool bSnap) const
{
    const int n = m_numPulses;
    if (n <= 0)
        return 0;
    const TPulse* p = Pulses();
    if (slot <= p[0].slot)
        return p[0].clock;
    if (bSnap)
        for (int i = 0; i < n; ++i)
            if (std::abs (slot - p[i].slot) <= 64)
                return p[i].clock;
    // Both ends of an interval are inclusive, so a slot on a boundary is answered by the earlier
    // one. Between pulses at slots 0 and 512 with clocks 0 and 480, slot 256 gives 240.
    for (int i = 0; i < n; ++i)
    {
        const int nextSlot = i + 1 < n ? p[i + 1].slot : 1024;
        if (p[i].slot <= slot && slot <= nextSlot)
        {
            const int nextClock = i + 1 < n ? p[i + 1].clock : endClock;
            int clock = p[i].clock + MulDiv (slot - p[i].slot, nextClock - p[i].clock, nextSlot - p[i].slot);
            if (bSnap)
            {
                const int g = std::min (nextClock - p[i].clock, 480);
                // Two pulses on the same clock give a step of 0, which must not reach the modulo.
                if (g != 0)
                {
                    // Rounds to the nearest multiple of g, ties going down: with g 480, clock 240
                    // becomes 479 and then 0, while 241 becomes 480.
                    clock += g / 2 - 1;
                    clock -= clock % g;
                    // Keeps one whole step before the end: at most 1440 for an endClock of 1920.
                    clock = std::min (clock, endClock - g);
                }
            }
            return clock;
        }
    }
    return p[n - 1].clock;
}

void CBeatChart::ReadOldBody (CChunkFile& file)
{
    const int n = file.GetShort();
    if (n < 0 || n > (kMaxOldRecordSize - 22) / 8)
        ThrowOnError (kErrCorrupted);
    m_numPulses = (int16_t) n;
    TPulse* p = Pulses();
    for (int i = 0; i < n; ++i)
    {
        p[i].slot = file.GetShort();
        p[i].numSlots = file.GetShort();
        p[i].space = file.GetCoord();
        p[i].clock = file.GetShort();
    }
    SetStaff (0);
    SetLength (22 + 8 * n);
}

void CBeatChart::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("numPulses", m_numPulses);
    const TPulse* p = Pulses();
    for (int i = 0; i < m_numPulses; ++i)
    {
        auto* c = e.createNewChildElement ("Pulse");
        c->setAttribute ("slot", p[i].slot);
        c->setAttribute ("numSlots", p[i].numSlots);
        c->setAttribute ("space", p[i].space);
        c->setAttribute ("clock", p[i].clock);
    }
}

void CBeatChart::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    const int n = e.getIntAttribute ("numPulses", 0);
    if (n < 0 || n > kMaxPulses)
        ThrowOnError (kErrCorrupted);
    m_numPulses = (int16_t) n;
    TPulse* p = Pulses();
    for (int i = 0; i < n; ++i)
    {
        // Pulses are matched by position, not by tag name; a missing child or attribute leaves the
        // value already in the record.
        const juce::XmlElement* c = e.getChildElement (i);
        if (c == nullptr)
            continue;
        p[i].slot = (int16_t) c->getIntAttribute ("slot", p[i].slot);
        p[i].numSlots = (int16_t) c->getIntAttribute ("numSlots", p[i].numSlots);
        p[i].space = (int16_t) c->getIntAttribute ("space", p[i].space);
        p[i].clock = (int16_t) c->getIntAttribute ("clock", p[i].clock);
    }
}
