#include "items/CRest.h"
#include "score/TInsertRecord.h"
#include "app/Helpers.h"
#include "formats/CChunkFile.h"

void CRest::IBarItemAt (const TInsertRecord& rec)
{
    IBarItem (rec.voice, (int) rec.clock, rec.slot);
    SetStaff (rec.staff);
    SetStatus (REST_OBJ);
    SetLength (26);
    m_tupletTop = (uint8_t) rec.tupletTop;
    m_tupletBot = (uint8_t) rec.tupletBot;
    m_valueFlags = 0;
    m_valueByte = 0;
    SetNoteIndex (juce::jlimit (0, 8, rec.value + 7));
    SetNumDots (rec.dots);
    m_linkFlags = 0;
    if (rec.bSPosChosen)
        m_sPos = (int8_t) rec.sPos;
    else
        m_sPos = (int8_t) (rec.sPos >= 4 ? 8 : rec.sPos <= -4 ? -8 : 0);
    m_flags |= kPartMark;
}

int CRest::DragStep (int dyPixels, int targetSPos)
{
    const int step = dyPixels <= 0 ? 1 : -1;
    const int next = m_sPos + step;
    if ((step > 0 && targetSPos >= next) || (step < 0 && targetSPos <= next))
    {
        m_sPos = (int8_t) next;
        return step;
    }
    return 0;
}

int CRest::GetDrawSPos() const
{
    int p = m_sPos;
    if (p % 2 != 0)
        p += p > 0 ? 1 : -1;
    if (GetNoteIndex() == 1)
        p += 2;
    return p;
}

int CRest::GetRestGlyph (int index) { return 0xE4E2 + juce::jlimit (0, 8, index); }

void CRest::WriteXML (juce::XmlElement& e) const
{
    CRawHead::WriteXML (e);
    e.setAttribute ("sPos", m_sPos);
    auto flag = [&e] (const char* name, bool b) {
        if (b)
            e.setAttribute (name, 1);
    };
    flag ("slurIn", (m_linkFlags & kSlurIn) != 0);
    flag ("slurOut", (m_linkFlags & kSlurOut) != 0);
    flag ("bendIn", (m_linkFlags & kBendIn) != 0);
    flag ("bendOut", (m_linkFlags & kBendOut) != 0);
    WriteMarks (e);
}

void CRest::ReadXML (const juce::XmlElement& e)
{
    CRawHead::ReadXML (e);
    m_sPos = (int8_t) juce::jlimit (-128, 127, e.getIntAttribute ("sPos", 0));
    m_linkFlags = 0;
    if (e.getBoolAttribute ("slurIn", false))
        m_linkFlags |= kSlurIn;
    if (e.getBoolAttribute ("slurOut", false))
        m_linkFlags |= kSlurOut;
    if (e.getBoolAttribute ("bendIn", false))
        m_linkFlags |= kBendIn;
    if (e.getBoolAttribute ("bendOut", false))
        m_linkFlags |= kBendOut;
    ReadMarks (e);
    SetLength (CalcLength());
}

void CRest::ConvertOld()
{
    ConvertOldHead();
    if (gMacFile)
    {
        const uint8_t old = m_linkFlags;
        m_linkFlags = (uint8_t) (((old >> 7) & 1) | (((old >> 6) & 1) << 1) | (((old >> 5) & 1) << 2)
                                 | (((old >> 4) & 1) << 3) | (((old >> 3) & 1) << 4) | ((old & 7) << 5));
    }
    NormalizeMarks();
    // The old glyph origins sat differently.
    const int index = GetNoteIndex();
    if ((index == 6 && m_sPos < 0) || index == 5)
        ++m_sPos;
    else if (index == 4)
        --m_sPos;
}
