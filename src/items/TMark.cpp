/*
 * Sets up note marks and converts them to and from XML. The type decides everything else: which
 * member of the union is live, how many bytes the mark occupies, which attributes are written and
 * what the variant bits mean. Init and ReadXML therefore settle the type first, fill the fields
 * belonging to it, and set the length last, because Next steps through the marks list by that
 * length.
 */
#include "items/TMark.h"
#include "app/AppGlobals.h"
#include "app/XmlHelpers.h"
#include "drawing/SymbolTables.h"
#include "score/CDocumentHost.h"
#include <cstring>

// Entry i belongs to mark type 100 + i, so the order must follow the type numbers. The last eight
// match the code points Init computes for types 108 to 115.
const int gGuitarMarkGlyphs[16] = { 0xED17, 0xED19, 0xED1A, 0xED1B, 0xED1C, 0xED24, 0xED25, 0xED26,
                                    0xE834, 0xE835, 0xE836, 0xE837, 0xE838, 0xE839, 0xE83A, 0xE83B };

int TMark::sLastWaveStyle = 0;

namespace
{
// Type 240 of older documents: a hand glyph becomes its glyph mark.
void ConvertObsoleteSymbol (TMark& m)
{
    // Only the first eight glyphs are tried: 0xED24 is entry 5 and gives type 105, while a 240
    // mark holding 0xE834 stays 240.
    if (m.type != 240)
        return;
    for (int i = 0; i < 8; ++i)
        if (m.glyph.symbol == gGuitarMarkGlyphs[i])
        {
            m.type = (uint8_t) (100 + i);
            return;
        }
}

void SetIfSet (juce::XmlElement& e, const char* name, bool b)
{
    if (b)
        e.setAttribute (name, 1);
}

void SetIfNonZero (juce::XmlElement& e, const char* name, int v)
{
    if (v != 0)
        e.setAttribute (name, v);
}
} // namespace

// The sizes are the 40 common bytes plus the type's part of the union: 14 for trills, 4 for an
// arpeggio, 6 for jazz marks. A field added to one of those structs must be matched here, or
// stepping to the next mark lands in the wrong place.
int TMark::LengthForType (int type)
{
    if (type >= 0 && type <= 2)
        return 54;
    if (type == 31)
        return 44;
    if (type >= 70 && type <= 89)
        return 46;
    if ((type >= 100 && type <= 115) || type == 240 || type == 250)
        return 48;
    return kBaseLength;
}

int TMark::Init (int request, int index, const TFontInfo& musicFont)
{
    // The above-the-staff choice is the one thing that survives the reset; the other flags,
    // offsets and playback are cleared.
    const uint8_t keep = flags & kDrawAbove;
    std::memset ((void*) this, 0, sizeof (TMark));
    flags = keep;

    // An index outside 0 to 7 is clamped, so 9 selects entry 7 and the table lookup stays in
    // range.
    const int i = juce::jlimit (0, 7, index);
    switch (request)
    {
        case 250:
        {
            const TToolChoice tool = DocumentHost().CurrentTool();
            type = 250;
            glyph.symbol = tool.symbolChar;
            glyph.font = tool.symbolFont;
            break;
        }
        case 230:
            type = (uint8_t) (100 + i);
            glyph.symbol = (uint16_t) gGuitarMarkGlyphs[i];
            glyph.font = musicFont;
            break;
        case 231:
            // Index 2 gives type 110 with glyph 0xE836.
            type = (uint8_t) (108 + i);
            glyph.symbol = (uint16_t) (0xE834 + i);
            glyph.font = musicFont;
            break;
        case 53: // arpeggio with up arrow
        case 54: // arpeggio with down arrow
            type = 31;
            // The variant sits in bits 4 and 5, so 2 sets kUpArrow (0x20) and 1 sets kDownArrow
            // (0x10).
            SetVariant (request == 53 ? 2 : 1);
            break;
        default:
            type = (uint8_t) request;
            break;
    }

    // Switches on the stored type, not the request, since requests such as 53 or 230 have been
    // mapped to another type by now.
    switch (type)
    {
        case 4: flags |= kPlayLower; break;
        case 5: SetPlayType (1); break;
        case 13: vOffset = 50; break;
        case 14: vOffset = 75; break;
        case 15: vOffset = 62; break;
        case 43:
        case 44: playback.flags |= 0x20; break;
        case 82: jazz.waveType = (uint8_t) sLastWaveStyle; break;
        default: break;
    }
    length = (int16_t) GetLengthForType();
    return length;
}

// Types 0 and 1 are named Trill, but type 2 is a Mark although it writes trill fields. The name
// alone does not tell which fields follow; ReadXML goes by the type attribute.
const char* TMark::GetXMLName() const
{
    if (type == 31)
        return "Arpeggio";
    if (IsJazz())
        return "Jazz";
    if (type == 250)
        return "Symbol";
    if (IsTrill())
        return "Trill";
    return "Mark";
}

// 0 also covers a type without symbol information.
int TMark::GetPlacementKind() const
{
    const TSymbolInfo* s = GetSymbolInfo (type);
    return s != nullptr ? s->codes[0] : 0;
}

void TMark::WriteXML (juce::XmlElement& e) const
{
    e.setAttribute ("length", length);
    e.setAttribute ("type", type);
    SetIfSet (e, "isDeleted", IsDeleted());
    SetIfSet (e, "hasSection", HasSection());
    SetIfSet (e, "flip", IsFlipped());
    SetIfSet (e, "drawAbove", DrawsAbove());
    e.setAttribute ("playType", GetPlayType());
    SetIfNonZero (e, "hOffset", hOffset);
    SetIfNonZero (e, "vOffset", vOffset);
    playback.WriteXML (*e.createNewChildElement ("Playback"));

    // Tests for types 0 to 2, wider than IsTrill, which stops at 1.
    if (IsTrillType())
    {
        // The trill section (2) keeps its section too, or it would end at its own bar's start.
        SetIfNonZero (e, "sectionHOffset", trill.sectionHOffset);
        SetIfNonZero (e, "sectionVOffset", trill.sectionVOffset);
        e.setAttribute ("clocks", trill.clocks);
        e.setAttribute ("style", trill.style);
        e.setAttribute ("numNotes", trill.numNotes);
        e.setAttribute ("auxFirst", trill.auxFirst);
        e.setAttribute ("accidental", trill.accidental);
        e.setAttribute ("interval", trill.interval);
        e.setAttribute ("endSlot", trill.endSlot);
        SetIfNonZero (e, "endBar", trill.endBar);
    }
    else if (IsMordentOrTurn())
    {
        // The turn's inverted form shares the mordents' lower-form bit.
        SetIfSet (e, "playLower", (flags & kPlayLower) != 0);
    }
    else if (IsFermata())
    {
        SetIfNonZero (e, "fermataForm", GetVariant());
    }
    else if (type == 31)
    {
        SetIfSet (e, "hasUpArrow", GetVariant() == 2);
        SetIfSet (e, "hasDownArrow", GetVariant() == 1);
        SetIfNonZero (e, "endStaff", arpeggio.endStaff);
        SetIfNonZero (e, "endVOffset", arpeggio.endVOffset);
    }
    else if (IsJazz())
    {
        e.setAttribute ("waveType", jazz.waveType);
        SetIfNonZero (e, "endHOffset", jazz.endHOffset);
        SetIfNonZero (e, "endVOffset", jazz.endVOffset);
    }
    else if (HasGlyphFields())
    {
        e.setAttribute ("symbol", glyph.symbol);
        SetFontAttribute (e, "font", glyph.font);
    }
}

void TMark::ReadXML (const juce::XmlElement& e)
{
    length = (int16_t) e.getIntAttribute ("length", length);
    type = (uint8_t) e.getIntAttribute ("type", type);
    // The fields past the common part belong to the type just read; a glyph absent from the
    // element stays what it was.
    const auto keptGlyph = glyph;
    // Clears the 14 bytes after the common part, so values of the previous type cannot show
    // through the union as fields of the new one. The mark needs room for kMaxLength bytes even
    // when its type is shorter.
    std::memset ((uint8_t*) this + kBaseLength, 0, kMaxLength - kBaseLength);
    if (HasGlyphFields())
        glyph = keptGlyph;
    // An absent isDeleted clears the bit, whereas the next three flags keep their current state
    // when their attribute is absent.
    SetFlag (kDeleted, e.getBoolAttribute ("isDeleted", false));
    SetFlag (kHasSection, e.getBoolAttribute ("hasSection", HasSection()));
    SetFlag (kFlip, e.getBoolAttribute ("flip", IsFlipped()));
    SetFlag (kDrawAbove, e.getBoolAttribute ("drawAbove", DrawsAbove()));
    SetPlayType (e.getIntAttribute ("playType", 0));
    hOffset = (int16_t) e.getIntAttribute ("hOffset", 0);
    vOffset = (int16_t) e.getIntAttribute ("vOffset", 0);
    // Without a Playback child the current playback record is kept.
    if (const auto* p = e.getChildByName ("Playback"))
        playback.ReadXML (*p);

    if (IsTrillType())
    {
        trill.sectionHOffset = (int16_t) e.getIntAttribute ("sectionHOffset", 0);
        trill.sectionVOffset = (int16_t) e.getIntAttribute ("sectionVOffset", 0);
        trill.clocks = (uint8_t) e.getIntAttribute ("clocks", 0);
        trill.style = (uint8_t) e.getIntAttribute ("style", 0);
        trill.numNotes = (uint8_t) e.getIntAttribute ("numNotes", 0);
        trill.auxFirst = (uint8_t) e.getIntAttribute ("auxFirst", 0);
        // Limited to the six accidental values, so 9 reads as 5.
        trill.accidental = (uint8_t) juce::jlimit (0, 5, e.getIntAttribute ("accidental", 0));
        trill.interval = (uint8_t) e.getIntAttribute ("interval", 0);
        trill.endSlot = (int16_t) e.getIntAttribute ("endSlot", 0);
        trill.endBar = (int16_t) e.getIntAttribute ("endBar", 0);
    }
    else if (IsMordentOrTurn())
    {
        SetFlag (kPlayLower, e.getBoolAttribute ("playLower", false));
    }
    else if (IsFermata())
    {
        // The form shares bits 4 and 5 with the arrows and the lower form; form 2 sets 0x20.
        SetVariant (juce::jlimit (0, 2, e.getIntAttribute ("fermataForm", 0)));
    }
    else if (type == 31)
    {
        // An absent arrow attribute leaves its bit alone rather than clearing it.
        if (e.hasAttribute ("hasUpArrow"))
            SetFlag (kUpArrow, e.getBoolAttribute ("hasUpArrow"));
        if (e.hasAttribute ("hasDownArrow"))
            SetFlag (kDownArrow, e.getBoolAttribute ("hasDownArrow"));
        arpeggio.endStaff = (int16_t) e.getIntAttribute ("endStaff", 0);
        arpeggio.endVOffset = (int16_t) e.getIntAttribute ("endVOffset", 0);
    }
    else if (IsJazz())
    {
        jazz.waveType = (uint8_t) juce::jlimit (0, 6, e.getIntAttribute ("waveType", 0));
        jazz.endHOffset = (int16_t) e.getIntAttribute ("endHOffset", 0);
        jazz.endVOffset = (int16_t) e.getIntAttribute ("endVOffset", 0);
    }
    else if (HasGlyphFields())
    {
        glyph.symbol = (uint16_t) e.getIntAttribute ("symbol", glyph.symbol);
        GetFontAttribute (e, "font", glyph.font);
        // Must follow the symbol read, because the conversion compares the glyph.
        ConvertObsoleteSymbol (*this);
    }
    // Replaces the length attribute read above, so a stored length that disagrees with the type
    // has no effect on stepping.
    length = (int16_t) GetLengthForType();
}
