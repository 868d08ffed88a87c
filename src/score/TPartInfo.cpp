/*
 * Creates the definition of a linked part and converts it to and from its XML element. Lists of
 * texts, fonts and tracks are matched by position, not by a key, so the writer's order is part of
 * the format. Some staff and layout values are written twice, packed into instrument items and
 * again under their own names; ReadXml takes the packed ones first and lets the named ones
 * override them. It changes only what it finds elements for, so the record handed in must already
 * hold the defaults.
 */
#include "score/TPartInfo.h"
#include <cstring>
#include <vector>
#include <algorithm>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"

namespace
{
// The length is bounded by 64, so a name that fills its field without a terminator is not read
// past its end. Use it only on fields of at least that size.
juce::String Text (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 64)); }

// The first n children named tag, in order.
std::vector<const juce::XmlElement*> Children (const juce::XmlElement* e, const char* tag, int n)
{
    std::vector<const juce::XmlElement*> out;
    if (e != nullptr)
        for (const auto* c : e->getChildWithTagNameIterator (tag))
        {
            if ((int) out.size() >= n)
                break;
            out.push_back (c);
        }
    return out;
}

// Title items have several fonts, so each goes in a child element of its own; the other texts have
// one font and keep it as an attribute of the item.
void WriteFontChild (juce::XmlElement& parent, const TFontInfo& f)
{
    SetFontAttribute (*parent.createNewChildElement ("font"), "font", f);
}

void WriteTextPos (juce::XmlElement& item, const TFontInfo& font, int x, int y)
{
    SetFontAttribute (item, "font", font);
    item.setAttribute ("x", x);
    item.setAttribute ("y", y);
}

// A missing x or y becomes 0 and does not keep the record's value.
void ReadTextPos (const juce::XmlElement& item, TFontInfo& font, int32_t& x, int32_t& y)
{
    GetFontAttribute (item, "font", font);
    x = item.getIntAttribute ("x", 0);
    y = item.getIntAttribute ("y", 0);
}

// A missing attribute gives 0, not the record's default; where the default matters, the code calls
// getIntAttribute with the present value instead.
int Int (const juce::XmlElement& e, const char* name) { return e.getIntAttribute (name, 0); }
uint8_t Flag (const juce::XmlElement& e, const char* name) { return e.getBoolAttribute (name, false) ? 1 : 0; }
} // namespace

// The engraver settings are copied, so later changes to the score's own do not reach the part.
TPartInfo TPartInfo::MakeNew (const TEngraverSettings& engraver)
{
    TPartInfo p;
    p.m_engraver = engraver;
    SetDefaultNoteSpacing (p.m_noteSpacing);
    ApplyNoteSpacingMode (p.m_noteSpacing, 0, 1.0f);
    return p;
}

void TPartInfo::WriteXml (const TPartInfo& p, juce::XmlElement& e)
{
    e.setAttribute ("name", Text (p.m_name));
    e.setAttribute ("fontType", p.m_fontType);

    auto* titles = e.createNewChildElement ("titleItems");
    for (const auto& t : p.m_titleItems)
    {
        auto* item = titles->createNewChildElement ("item");
        item->setAttribute ("allPages", t.allPages != 0 ? 1 : 0);
        item->setAttribute ("x", t.x);
        item->setAttribute ("y", t.y);
        // Four font children are written for each title, in line order, as ReadXml assigns them by
        // index.
        for (const auto& f : t.fonts)
            WriteFontChild (*item, f);
    }
    auto* headers = e.createNewChildElement ("headerItems");
    for (const auto& h : p.m_headerItems)
        WriteTextPos (*headers->createNewChildElement ("item"), h.font, h.x, h.y);
    // items 2 and 3 carry staff and layout values for older readers
    auto* instruments = e.createNewChildElement ("instrumentItems");
    for (const auto& i : p.m_instrumentItems)
        WriteTextPos (*instruments->createNewChildElement ("item"), i.font, i.x, i.y);
    // m_showKeySigs is split over two 16-bit fields, low half in index and high half in size:
    // 65537 becomes 1 and 1. The style carries m_trackChords, and x and y carry m_leftEdge and
    // m_showClefs.
    const TFontInfo packed2 { (int16_t) (p.m_showKeySigs & 0xffff), (int16_t) (p.m_showKeySigs >> 16), p.m_trackChords, 0 };
    WriteTextPos (*instruments->createNewChildElement ("item"), packed2, p.m_leftEdge, p.m_showClefs);
    // The index holds two flags, m_multiRests in its low byte and m_showMRRange in the next: both
    // on gives 257. Only the low byte of m_minMulti fits in the style; the full value is in
    // "layout" below. m_chordTrack is written nowhere else, so this item is needed to restore it.
    const TFontInfo packed3 { (int16_t) (p.m_multiRests + 256 * p.m_showMRRange), (int16_t) p.m_showMRBelow,
                              (uint8_t) (p.m_minMulti & 0xff), 0 };
    WriteTextPos (*instruments->createNewChildElement ("item"), packed3, p.m_chordTrack, p.m_staffSize);

    // These repeat packed values under their own names; a new staff setting needs an attribute
    // here and a matching read in ReadXml.
    auto* staff = e.createNewChildElement ("staff");
    staff->setAttribute ("leftEdge", p.m_leftEdge);
    staff->setAttribute ("showClefs", p.m_showClefs);
    staff->setAttribute ("showKeySigs", p.m_showKeySigs);
    staff->setAttribute ("trackChords", p.m_trackChords);
    staff->setAttribute ("size", p.m_staffSize);

    auto* layout = e.createNewChildElement ("layout");
    layout->setAttribute ("multiRests", p.m_multiRests);
    layout->setAttribute ("showMRRange", p.m_showMRRange);
    layout->setAttribute ("showMRBelow", p.m_showMRBelow);
    layout->setAttribute ("minMulti", p.m_minMulti);
    layout->setAttribute ("maxMulti", p.m_maxMulti);
    layout->setAttribute ("barsPerSystem", p.m_barsPerSystem);
    layout->setAttribute ("barsEvenly", p.m_barsEvenly);
    layout->setAttribute ("minBarsPerSystem", p.m_minBarsPerSystem);
    layout->setAttribute ("maxBarsPerSystem", p.m_maxBarsPerSystem);
    layout->setAttribute ("systemsPerPage", p.m_systemsPerPage);
    layout->setAttribute ("minSystemsPerPage", p.m_minSystemsPerPage);
    layout->setAttribute ("maxSystemsPerPage", p.m_maxSystemsPerPage);

    auto* page = e.createNewChildElement ("page");
    page->setAttribute ("width", p.m_paperWidth);
    page->setAttribute ("height", p.m_paperHeight);
    page->setAttribute ("topMargin", p.m_topMargin);
    page->setAttribute ("bottomMargin", p.m_bottomMargin);
    page->setAttribute ("leftMargin", p.m_leftMargin);
    page->setAttribute ("rightMargin", p.m_rightMargin);
    page->setAttribute ("marginType", p.m_marginType);
    page->setAttribute ("scoreSize", p.m_scoreSize);
    page->setAttribute ("viewPct", p.m_viewPct);
    page->setAttribute ("textureIndex", p.m_textureIndex);
    page->setAttribute ("landScape", p.m_landScape);
    TPrintSettings::WriteXml (p.m_printer, *page->createNewChildElement ("Printer"));

    WriteNoteSpacing (p.m_noteSpacing, *e.createNewChildElement ("noteSpacing"));
    p.m_engraver.WriteXml (*e.createNewChildElement ("engraver"));
    // ReadXml looks only for the presence of "values", not at its numbers.
    e.createNewChildElement ("voiceTable")->setAttribute ("values", "0,0,0,0,0,0,0,0");
    auto* tracks = e.createNewChildElement ("tracks");
    // The clamp keeps the loop within m_tracks even if the count is negative or above kMaxTracks.
    for (int i = 0; i < std::clamp (p.m_numTracks, 0, kMaxTracks); ++i)
    {
        const TPartTrack& t = p.m_tracks[i];
        auto* c = tracks->createNewChildElement ("track");
        c->setAttribute ("trackId", t.trackId);
        c->setAttribute ("splitVoices", t.splitVoices);
        c->setAttribute ("divisiType", t.divisiType);
        SetXmlIntArray (*c, "unisonType", t.unisonType, 10);
        SetXmlIntArray (*c, "diviSelection", t.diviSelection, 8);
    }
}

void TPartInfo::ReadXml (TPartInfo& p, const juce::XmlElement& e)
{
    StringCopyStr (p.m_name, e.getStringAttribute ("name"), 64);
    // Keeps the font type in 0 to 2 whatever the document holds.
    p.m_fontType = std::clamp (e.getIntAttribute ("fontType", 0), 0, 2);

    // The limit of 4 is the size of m_titleItems, and the same holds for the fonts and headers
    // below; positions the document lacks keep what the record had.
    const auto titles = Children (e.getChildByName ("titleItems"), "item", 4);
    for (size_t k = 0; k < titles.size(); ++k)
    {
        TPartTitlePos& t = p.m_titleItems[k];
        t.allPages = Flag (*titles[k], "allPages");
        t.x = Int (*titles[k], "x");
        t.y = Int (*titles[k], "y");
        const auto fonts = Children (titles[k], "font", 4);
        for (size_t n = 0; n < fonts.size(); ++n)
            GetFontAttribute (*fonts[n], "font", t.fonts[n]);
    }
    const auto headers = Children (e.getChildByName ("headerItems"), "item", 4);
    for (size_t k = 0; k < headers.size(); ++k)
        ReadTextPos (*headers[k], p.m_headerItems[k].font, p.m_headerItems[k].x, p.m_headerItems[k].y);
    const auto instruments = Children (e.getChildByName ("instrumentItems"), "item", 4);
    for (size_t k = 0; k < instruments.size(); ++k)
    {
        // m_instrumentItems has just two entries; the third and fourth items are packed values and
        // must not be stored there.
        if (k < 2)
        {
            ReadTextPos (*instruments[k], p.m_instrumentItems[k].font, p.m_instrumentItems[k].x, p.m_instrumentItems[k].y);
            continue;
        }
        TFontInfo f {};
        int32_t x = 0, y = 0;
        ReadTextPos (*instruments[k], f, x, y);
        if (k == 2)
        {
            p.m_leftEdge = (uint8_t) x;
            p.m_showClefs = y;
            // The cast to uint16_t stops a negative index from spreading its sign into the upper
            // half, so a low half of 40000, held as -25536, comes back as 40000.
            p.m_showKeySigs = (uint16_t) f.index | ((int32_t) f.size << 16);
            p.m_trackChords = f.style;
        }
        else
        {
            p.m_chordTrack = x;
            p.m_staffSize = y;
            // Undoes the packing: an index of 257 gives 1 here and 1 for m_showMRRange.
            p.m_multiRests = (uint8_t) (f.index & 0xff);
            p.m_showMRRange = (uint8_t) ((f.index >> 8) & 0xff);
            p.m_showMRBelow = (uint8_t) f.size;
            p.m_minMulti = f.style;
        }
    }
    // Runs after the packed items so that the named values win. Once the element exists, a missing
    // attribute also replaces the earlier value: 1 for leftEdge, 0 for the others.
    if (const auto* s = e.getChildByName ("staff"))
    {
        p.m_leftEdge = s->getBoolAttribute ("leftEdge", true) ? 1 : 0;
        p.m_showClefs = Int (*s, "showClefs");
        p.m_showKeySigs = Int (*s, "showKeySigs");
        p.m_trackChords = Flag (*s, "trackChords");
        p.m_staffSize = Int (*s, "size");
    }
    const auto* layout = e.getChildByName ("layout");
    if (layout != nullptr)
    {
        p.m_multiRests = Flag (*layout, "multiRests");
        p.m_showMRRange = Flag (*layout, "showMRRange");
        p.m_showMRBelow = Flag (*layout, "showMRBelow");
        // Restores the full number, of which the packed item had only the low byte.
        p.m_minMulti = Int (*layout, "minMulti");
        p.m_maxMulti = Int (*layout, "maxMulti");
        p.m_barsPerSystem = Flag (*layout, "barsPerSystem");
        p.m_barsEvenly = Flag (*layout, "barsEvenly");
        // Without a minBarsPerSystem attribute the minimum equals the maximum, a fixed number of
        // bars: a maximum of 4 alone gives 4 to 4, and with a minimum of 2 it gives 2 to 4. The
        // maximum has to be read first, as the next line falls back on it.
        p.m_minBarsPerSystem = p.m_maxBarsPerSystem = Int (*layout, "maxBarsPerSystem");
        p.m_minBarsPerSystem = layout->getIntAttribute ("minBarsPerSystem", p.m_minBarsPerSystem);
        p.m_systemsPerPage = Flag (*layout, "systemsPerPage");
        p.m_minSystemsPerPage = Int (*layout, "minSystemsPerPage");
        p.m_maxSystemsPerPage = Int (*layout, "maxSystemsPerPage");
    }
    // A "page" element counts only beside a "layout"; without one, the paper, margins and scale
    // stay as the record has them.
    const auto* page = layout != nullptr ? e.getChildByName ("page") : nullptr;
    if (page != nullptr)
    {
        p.m_paperWidth = Int (*page, "width");
        p.m_paperHeight = Int (*page, "height");
        // Margins and margin type keep the record's value when absent, unlike width, height and
        // the scales, which become 0.
        p.m_topMargin = page->getIntAttribute ("topMargin", p.m_topMargin);
        p.m_bottomMargin = page->getIntAttribute ("bottomMargin", p.m_bottomMargin);
        p.m_leftMargin = page->getIntAttribute ("leftMargin", p.m_leftMargin);
        p.m_rightMargin = page->getIntAttribute ("rightMargin", p.m_rightMargin);
        p.m_marginType = page->getIntAttribute ("marginType", p.m_marginType);
        p.m_scoreSize = Int (*page, "scoreSize");
        p.m_viewPct = Int (*page, "viewPct");
        p.m_textureIndex = Int (*page, "textureIndex");
        p.m_landScape = Flag (*page, "landScape");
    }
    // the printer settings are written inside "page"; older readers looked beside it
    const juce::XmlElement* printer = page != nullptr ? page->getChildByName ("Printer") : nullptr;
    if (printer == nullptr)
        printer = e.getChildByName ("Printer");
    if (printer != nullptr)
        TPrintSettings::ReadXml (p.m_printer, *printer);
    // Without this element or the next, the record keeps its note spacing or engraver settings.
    if (const auto* ns = e.getChildByName ("noteSpacing"))
        ReadNoteSpacing (p.m_noteSpacing, *ns);
    if (const auto* eng = e.getChildByName ("engraver"))
        p.m_engraver.ReadXml (*eng);
    // If "values" is there, the first unison flag is set in each track read below, after the
    // track's own list has been taken.
    const auto* voiceTable = e.getChildByName ("voiceTable");
    const bool unisonFlag = voiceTable != nullptr && voiceTable->hasAttribute ("values");
    // The count starts again so the tracks replace the record's earlier ones. Children stops at
    // kMaxTracks, which keeps the index below in range; entries past the final count are not
    // cleared, so m_numTracks tells which are valid.
    p.m_numTracks = 0;
    for (const auto* t : Children (e.getChildByName ("tracks"), "track", kMaxTracks))
    {
        TPartTrack& pt = p.m_tracks[p.m_numTracks++];
        pt.trackId = Int (*t, "trackId");
        pt.splitVoices = Int (*t, "splitVoices");
        pt.divisiType = Int (*t, "divisiType");
        GetXmlIntArray (*t, "unisonType", pt.unisonType, 10);
        GetXmlIntArray (*t, "diviSelection", pt.diviSelection, 8);
        if (unisonFlag)
            pt.unisonType[0] = 1;
    }
}
