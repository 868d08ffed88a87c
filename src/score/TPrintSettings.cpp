/*
 * Copies a page set-up to and from XML attributes, turning the fixed-size name field into a string
 * and back.
 */
#include "score/TPrintSettings.h"
#include <cstring>
#include "app/Helpers.h"

void TPrintSettings::WriteXml (const TPrintSettings& p, juce::XmlElement& e)
{
    e.setAttribute ("duplex", p.duplex);
    e.setAttribute ("sizeIndex", p.sizeIndex);
    e.setAttribute ("scale", p.scale);
    // strnlen stops at the field's end, so a name filling all 32 bytes without a terminator is not
    // read past it.
    e.setAttribute ("name", juce::String::fromUTF8 (p.name, (int) strnlen (p.name, sizeof p.name)));
    e.setAttribute ("source", p.source);
}

void TPrintSettings::ReadXml (TPrintSettings& p, const juce::XmlElement& e)
{
    p.duplex = e.getIntAttribute ("duplex", 0);
    p.sizeIndex = e.getIntAttribute ("sizeIndex", 0);
    p.scale = e.getIntAttribute ("scale", p.scale);
    StringCopyStr (p.name, e.getStringAttribute ("name"), (int) sizeof p.name);
    p.source = e.getIntAttribute ("source", p.source);
}
