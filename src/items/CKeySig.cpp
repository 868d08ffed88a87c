#include "items/CKeySig.h"
#include "score/CTrkBar.h"
#include "commands/CDocManager.h"
#include "items/CPitchUtil.h"
#include "formats/CChunkFile.h"

CKeySig::CKeySig()
    : m_key (0), m_prevKey (0), m_concertKey (0), m_keyFlags (0), m_clef (0), m_numSpaces (0), m_hOffset (0),
      m_hOffset2 (0), m_atonal (0)
{
    m_status = KEYSIG_OBJ;
    m_length = kLength;
}

namespace
{
bool IsFlatKey (int k) { return k >= 1 && k <= 7; }
bool IsSharpKey (int k) { return k >= 8 && k <= 14; }
} // namespace

int CKeySig::GetNumAccidentals() const
{
    const int key = IsAtonal() ? 0 : m_key;
    int prev = 0;
    if (! IsAtonal() && GetCancelType() != 0 && m_prevKey != key)
        prev = m_prevKey;
    if (GetCancelType() == 1)
    {
        const int n = gPitchUtil.GetNumAccidentals (key);
        const int p = gPitchUtil.GetNumAccidentals (prev);
        const bool opposite = (IsFlatKey (prev) && IsSharpKey (key)) || (IsSharpKey (prev) && IsFlatKey (key));
        if (prev != 0 && (opposite || n < p))
            return p + n;
        return n;
    }
    return gPitchUtil.GetKeyChangeCount (prev, key);
}

int CKeySig::GetNumCancels() const
{
    if (GetCancelType() == 0 || m_prevKey == 0 || m_prevKey == m_key || IsAtonal())
        return 0;
    if (GetCancelType() == 2)
        return gPitchUtil.GetKeyChangeCount (m_prevKey, m_key) - gPitchUtil.GetKeyChangeCount (0, m_key);
    return gPitchUtil.GetKeyChangeCount (0, m_prevKey);
}

void CKeySig::ConvertOld()
{
    CBarItem::ConvertOld();
    m_keyFlags = ReverseBits (m_keyFlags);
    Swap16ArrayUnits (&m_hOffset, 2);
    if (m_key > 7)
        ++m_key;
    if (m_concertKey > 7)
        ++m_concertKey;
    m_atonal = 0;
    SetLength (CalcLength());
}

void CKeySig::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("key", (int) m_key);
    e.setAttribute ("prevKey", (int) m_prevKey);
    e.setAttribute ("concertKey", (int) m_concertKey);
    e.setAttribute ("clef", (int) m_clef);
    e.setAttribute ("numSpaces", (int) m_numSpaces);
    auto flag = [&] (const char* name, uint8_t bit) {
        if ((m_keyFlags & bit) != 0)
            e.setAttribute (name, 1);
    };
    flag ("dontShow", kDontShow);
    flag ("warning", kWarning);
    flag ("beforeBar", kBeforeBar);
    if (GetCancelType() != 0)
        e.setAttribute ("cancelType", GetCancelType());
    flag ("opaque", kOpaque);
    flag ("courtesy", kCourtesy);
    flag ("minor", kMinor);
    if (IsAtonal())
        e.setAttribute ("atonal", 1);
    if (m_hOffset != 0)
        e.setAttribute ("hOffset", (int) m_hOffset);
}

void CKeySig::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_key = (int8_t) e.getIntAttribute ("key", 0);
    m_prevKey = (int8_t) e.getIntAttribute ("prevKey", 0);
    m_concertKey = (int8_t) e.getIntAttribute ("concertKey", 0);
    m_clef = (uint8_t) e.getIntAttribute ("clef", 0);
    m_numSpaces = (uint8_t) e.getIntAttribute ("numSpaces", 0);
    m_keyFlags = 0;
    auto flag = [&] (const char* name, uint8_t bit) {
        if (e.getBoolAttribute (name, false))
            m_keyFlags |= bit;
    };
    flag ("dontShow", kDontShow);
    flag ("warning", kWarning);
    flag ("beforeBar", kBeforeBar);
    SetCancelType (e.getIntAttribute ("cancelType", 0) & 3);
    flag ("opaque", kOpaque);
    flag ("courtesy", kCourtesy);
    flag ("minor", kMinor);
    m_atonal = e.getBoolAttribute ("atonal", false) ? 1 : 0;
    m_hOffset = (int16_t) e.getIntAttribute ("hOffset", 0);
}

void CKeySig::Edit() { gDocManager.DoMeasuresCommand (9248, -1); }

void CKeySig::Delete()
{
    CTrkBar* tb = gTrkBar;
    if (tb == nullptr)
    {
        CBarItem::Delete();
        return;
    }
    const int slot = m_slot;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, KEYSIG_OBJ);)
        if (it->GetSlot() == slot)
            static_cast<CBarItem*> (it)->CBarItem::Delete();
    CBarItem::Delete();
    tb->RedoAfterKeyChange();
}
