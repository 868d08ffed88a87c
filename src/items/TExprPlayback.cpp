/*
 * Moves an expression's playback settings between the 16-byte record, XML attributes and a track
 * playback record. WriteXML and ReadXML share the attribute names, so a name changed in one must
 * change in the other. ToPlayback turns the two type codes into flag bits and fills their values
 * only when the bit is set.
 */
#include "items/TExprPlayback.h"
#include <cstring>
#include "score/TPlayback.h"

void TExprPlayback::Reset()
{
    std::memset (this, 0, sizeof (*this));
    ksVelocity = 80;
}

void TExprPlayback::WriteXML (juce::XmlElement& e) const
{
    e.setAttribute ("bank", (int) bank);
    e.setAttribute ("prgChg", (int) prgChg);
    e.setAttribute ("ctrlNum", (int) ctrlNum);
    e.setAttribute ("ctrlValue", (int) ctrlValue);
    e.setAttribute ("ksPitch", (int) ksPitch);
    e.setAttribute ("ksVelocity", (int) ksVelocity);
    e.setAttribute ("ksDuration", (int) ksDuration);
    e.setAttribute ("channelNum", (int) channelNum);
    e.setAttribute ("latch", (int) latch);
    e.setAttribute ("pitchOffset", (int) pitchOffset);
    e.setAttribute ("velType", (int) velType);
    // A velValue of -5 is written as 251, and ReadXML's two casts turn 251 back into -5.
    e.setAttribute ("velValue", (int) (uint8_t) velValue); // the byte's unsigned value
    e.setAttribute ("durValue", (int) durValue);
    e.setAttribute ("durType", (int) durType);
}

void TExprPlayback::ReadXML (const juce::XmlElement& e)
{
    bank = (uint8_t) e.getIntAttribute ("bank", 0);
    prgChg = (uint8_t) e.getIntAttribute ("prgChg", 0);
    ctrlNum = (uint8_t) e.getIntAttribute ("ctrlNum", 0);
    ctrlValue = (uint8_t) e.getIntAttribute ("ctrlValue", 0);
    ksPitch = (uint8_t) e.getIntAttribute ("ksPitch", 0);
    ksVelocity = (uint8_t) e.getIntAttribute ("ksVelocity", 80);
    ksDuration = (int16_t) e.getIntAttribute ("ksDuration", 0);
    // voiceSlot wins when an element carries both attributes.
    channelNum = (uint8_t) (e.hasAttribute ("voiceSlot") ? e.getIntAttribute ("voiceSlot", 0) : e.getIntAttribute ("channelNum", 0));
    latch = (uint8_t) e.getIntAttribute ("latch", 0);
    pitchOffset = (int8_t) e.getIntAttribute ("pitchOffset", 0);
    // These last four fall back to the current values, so the record must already be initialised,
    // for instance by Reset.
    velType = (uint8_t) e.getIntAttribute ("velType", velType);
    velValue = (int8_t) (uint8_t) e.getIntAttribute ("velValue", (uint8_t) velValue);
    durValue = (uint8_t) e.getIntAttribute ("durValue", durValue);
    durType = (uint8_t) e.getIntAttribute ("durType", durType);
}

void TExprPlayback::ToPlayback (TPlayback* out) const
{
    if (out == nullptr)
        return;
    std::memset ((void*) out, 0, sizeof (TPlayback));
    // Bit 2 marks a duration change and bit 4 a velocity change; durType 1 with velType 3 gives
    // flags 6.
    out->flags = (uint8_t) ((durType != 0 ? 2 : 0) | (velType != 0 ? 4 : 0));
    out->channelNumber = (int8_t) channelNum;
    out->keySwitch0 = (int8_t) ksPitch;
    out->keySwitchVel0 = ksVelocity;
    out->ctrlValue0 = ctrlValue;
    out->prgSwitch0 = (int8_t) prgChg;
    out->bankIndex0 = bank;
    if (velType != 0)
    {
        // The flag already says that a change exists, so the type counts from 0 here: 3 becomes 2.
        out->velocityType = (uint8_t) (velType - 1);
        out->velValue = velValue;
    }
    if (durType != 0)
        out->durValue = durValue;
}
