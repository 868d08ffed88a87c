/*
 * Sets up, checks and stores jump records, whose kind has to agree with the class named by their
 * status. XML reading refuses a kind that does not fit, while ReadOldBody goes the other way and
 * rebuilds the record as the class its kind calls for.
 */
#include "items/CJumper.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "score/ConstructItem.h"
#include "score/TLayoutContext.h"

CJumper::CJumper()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (JUMPER_OBJ, kLength);
}

void CJumper::InitJumper (int kind, const TLayoutContext&)
{
    SetLength (GetSizeForStatus());
    m_kind = (uint8_t) kind;
    m_numPasses = 1;
    m_targetBar = 1;
}

// Kinds 0-7 fit a plain or a text jumper, 8 only a plain one, and 9 and 10 only an ending.
bool CJumper::KindFitsStatus (int kind, int status)
{
    switch (status)
    {
        case JUMPER_OBJ: return kind >= 0 && kind <= kRepeat;
        case TEXTJUMPER_OBJ: return kind >= 0 && kind <= kFine;
        case ENDING_OBJ: return kind == kFirstEnding || kind == kFinalEnding;
        default: return false;
    }
}

void CJumper::ReadOldBody (CChunkFile& file)
{
    // The length comes from the record, so it is bounded before it sizes the buffer; a negative
    // body counts as empty.
    const int body = std::clamp (GetLength() - kBarItemHeaderSize, 0, 4096);
    std::vector<uint8_t> bytes ((size_t) body);
    if (body > 0)
        file.ReadBytes (bytes.data(), body);
    SetStaff (0);
    CBarItem::ConvertOld();
    // the body is read through its own bounded cursor: a short body leaves zeros
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    CChunkFile f (in);
    const uint8_t kind = f.GetByte();
    const uint8_t numEndings = f.GetByte();
    f.GetByte(); // the pass counter is never kept
    const uint8_t numPasses = f.GetByte();
    const int16_t reserved1 = f.GetShort();
    const int16_t targetBar = f.GetShort();
    const int16_t reserved2 = f.GetShort();
    if (kind >= kNumKinds)
        ThrowOnError (kErrCorrupted);
    const int status = kind == kRepeat ? JUMPER_OBJ : kind >= kFirstEnding ? ENDING_OBJ : TEXTJUMPER_OBJ;
    // The new object is built in this record's own memory, which must have room for the chosen
    // class. That is why the fields were read into locals first and why the work goes on through
    // self.
    auto* self = static_cast<CJumper*> (ConstructItem (status, Bytes()));
    self->SetLength (SizeForStatus (status, 0));
    // Clears the whole body before the fields are set, which also leaves the pass counter at 0.
    std::memset (Bytes() + kBarItemHeaderSize, 0, (size_t) (self->GetLength() - kBarItemHeaderSize));
    self->m_kind = kind;
    self->m_numEndings = numEndings;
    self->m_numPasses = numPasses;
    self->m_reserved1 = reserved1;
    self->m_targetBar = targetBar;
    self->m_reserved2 = reserved2;
    // The cursor now stands after the ten common bytes, where the new class's own part begins.
    self->ReadOldRest (f);
}

void CJumper::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    e.setAttribute ("type", m_kind);
    e.setAttribute ("numEndings", m_numEndings);
    e.setAttribute ("numPasses", m_numPasses);
    e.setAttribute ("targetBar", m_targetBar);
}

void CJumper::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    const int kind = e.getIntAttribute ("type", m_kind);
    // a kind of another class would be read through the wrong record layout
    if (! KindFitsStatus (kind, GetStatus()))
        ThrowOnError (kErrCorrupted);
    // Stored only after the check, so a refused kind never reaches the record. Missing attributes
    // keep their present values; a targetBar of 40000 becomes 32767.
    m_kind = (uint8_t) kind;
    m_numEndings = (uint8_t) std::clamp (e.getIntAttribute ("numEndings", m_numEndings), 0, 255);
    m_numPasses = (uint8_t) std::clamp (e.getIntAttribute ("numPasses", m_numPasses), 0, 255);
    m_targetBar = (int16_t) std::clamp (e.getIntAttribute ("targetBar", m_targetBar), -1, 32767);
    m_passCounter = 0;
}
