// The MusicXML importer's score-level elements: work, identification, defaults, credits and
// the part list.
#include <algorithm>
#include <cmath>
#include "formats/CMusicXMLReader.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "formats/MusicXMLValues.h"
#include "formats/ReadMusicXMLFile.h"
#include "libraries/InstrumentTable.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/TTitleItem.h"

using namespace MusicXMLValues;

int CMusicXMLReader::Convert (double tenths) const
{
    // the scaling in force is never zero or negative (such a scaling is not taken)
    const double v = tenths * m_millimeters / m_tenths / 25.4 * 1200.0;
    return (int) std::clamp (v, -1.0e8, 1.0e8);
}

int CMusicXMLReader::ReadWork (const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("work-number"))
            m_workNumber = c->getAllSubText();
        else if (c->hasTagName ("work-title"))
            m_workTitle = c->getAllSubText();
    }
    return 0;
}

int CMusicXMLReader::ReadIdentification (const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("creator"))
        {
            const juce::String type = c->getStringAttribute ("type");
            if (type == "composer")
                m_composer = c->getAllSubText();
            else if (type == "poet" || type == "lyricist")
                m_poet = c->getAllSubText();
        }
        else if (c->hasTagName ("rights"))
            m_rights = c->getAllSubText();
    }
    return 0;
}

int CMusicXMLReader::ReadDefaults (const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("scaling"))
        {
            const double mm = ParseReal (ChildText (*c, "millimeters"), 0);
            const int64_t tenths = ChildInt (*c, "tenths");
            // a scaling of zero or less would divide by zero or turn the page inside out
            if (mm > 0 && tenths > 0)
            {
                m_millimeters = mm;
                m_tenths = (int) tenths;
            }
        }
        else if (c->hasTagName ("page-layout"))
            ReadPageLayout (*c);
        else if (c->hasTagName ("system-layout"))
            ReadSystemLayout (*c);
        else if (c->hasTagName ("staff-layout"))
            ReadStaffLayout (*c);
    }
    return 0;
}

void CMusicXMLReader::ReadPageLayout (const juce::XmlElement& e)
{
    for (const auto* c : e.getChildIterator())
    {
        const double v = ParseReal (c->getAllSubText(), 0);
        if (c->hasTagName ("page-width"))
            m_pageWidth = Convert (v);
        else if (c->hasTagName ("page-height"))
            m_pageHeight = Convert (v);
        else if (c->hasTagName ("page-margins"))
        {
            m_marginLeft = Convert (ParseReal (ChildText (*c, "left-margin"), 0));
            m_marginRight = Convert (ParseReal (ChildText (*c, "right-margin"), 0));
            m_marginTop = Convert (ParseReal (ChildText (*c, "top-margin"), 0));
            m_marginBottom = Convert (ParseReal (ChildText (*c, "bottom-margin"), 0));
        }
    }
}

void CMusicXMLReader::ReadSystemLayout (const juce::XmlElement& e)
{
    if (const auto* d = e.getChildByName ("system-distance"))
        m_systemDistance = Convert (ParseReal (d->getAllSubText(), 0));
    if (const auto* d = e.getChildByName ("top-system-distance"))
        m_topSystemDistance = Convert (ParseReal (d->getAllSubText(), 0));
    // the margins of every system whose first measure's print gives none
    if (const auto* margins = e.getChildByName ("system-margins"))
        m_defaultSystemMargins = ReadSystemMargins (*margins);
}

CMusicXMLReader::TSystemMargins CMusicXMLReader::ReadSystemMargins (const juce::XmlElement& e) const
{
    TSystemMargins m;
    m.given = true;
    m.left = std::clamp (Convert (ParseReal (ChildText (e, "left-margin"), 0)), 0, 60000);
    m.right = std::clamp (Convert (ParseReal (ChildText (e, "right-margin"), 0)), 0, 60000);
    return m;
}

void CMusicXMLReader::ReadStaffLayout (const juce::XmlElement& e)
{
    if (const auto* d = e.getChildByName ("staff-distance"))
        m_staffDistance = ClampInt (ParseInt (d->getAllSubText(), 0) * 100 / 10, -1000000, 1000000);
}

void CMusicXMLReader::ReadFont (const juce::XmlElement& e, TFontInfo& font) const
{
    if (e.hasAttribute ("font-family"))
        font.index = (int16_t) FindFontIndex (gFontNames, e.getStringAttribute ("font-family"), true);
    // a size the file does not give (or gives in words) stays: 0 lets the item take the score's font
    const int64_t size = AttrInt (e, "font-size", 0);
    if (size > 0)
        font.size = (int16_t) std::min<int64_t> (size, 999);
    // bold and italic are separate bits: bold italic keeps both
    font.style = 0;
    if (e.getStringAttribute ("font-weight") == "bold")
        font.style |= 1;
    if (e.getStringAttribute ("font-style") == "italic")
        font.style |= 2;
}

namespace
{
// 0 left, 1 centre, 2 right; -1 for another value.
int CreditAlign (const juce::String& v)
{
    return v == "left" ? 0 : v == "center" ? 1 : v == "right" ? 2 : -1;
}

// A part's name or abbreviation with its line breaks as the name column's own break, so that
// it prints on two lines.
juce::String NameLines (const juce::String& text)
{
    return text.trim().replace ("\r\n", "\\").replace ("\n", "\\").replace ("\r", "\\");
}
} // namespace

int CMusicXMLReader::ReadCredit (const juce::XmlElement& e)
{
    if (AttrInt (e, "page", 1) != 1)
        return 0;
    // Words placed by default-y stand where the file puts them; the words after them without a
    // place of their own continue their text.
    bool placed = false;
    for (const auto* w : e.getChildWithTagNameIterator ("credit-words"))
    {
        if (w->hasAttribute ("default-y"))
        {
            if (m_credits.size() >= 64)
                break; // a page holds no more
            TXmlCredit c;
            c.x = ParseReal (w->getStringAttribute ("default-x"), 0);
            c.y = ParseReal (w->getStringAttribute ("default-y"), 0);
            const int justify = CreditAlign (w->getStringAttribute ("justify"));
            const int halign = CreditAlign (w->getStringAttribute ("halign"));
            c.halign = std::max (0, halign >= 0 ? halign : justify);
            c.justify = std::max (0, justify >= 0 ? justify : halign);
            const juce::String v = w->getStringAttribute ("valign");
            c.valign = v == "top" ? 0 : v == "middle" ? 1 : v == "bottom" ? 2 : 3;
            c.font = { -1, 0, 0, 0 };
            ReadFont (*w, c.font);
            c.text = w->getAllSubText();
            m_credits.push_back (c);
            placed = true;
        }
        else if (placed)
        {
            TXmlCredit& last = m_credits.back();
            // the parse keeps no text that is only white space: such words between two runs
            // of a credit are the line break that sets the second under the first
            juce::String more = w->getAllSubText().isEmpty() ? juce::String ("\n") : w->getAllSubText();
            const bool ownFont = w->hasAttribute ("font-size") || w->hasAttribute ("font-family")
                                 || w->hasAttribute ("font-weight") || w->hasAttribute ("font-style");
            // words in the same font that meet the text before them without a space are a line
            // of their own ("...Greentree" + "used by permission"), not one run-on word; a
            // change of font may fall inside a word
            if (! ownFont && last.text.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (last.text.getLastCharacter())
                && ! juce::CharacterFunctions::isWhitespace (more[0]))
                more = "\n" + more;
            const bool onNewLine = last.text.trimCharactersAtEnd (" \t").endsWithChar ('\n')
                                   || more.trimCharactersAtStart (" \t").startsWithChar ('\n');
            // a subtitle in a font of its own on the lines after a title stands under it in
            // that font; words that only continue the text take the text's font
            if (! ownFont || ! onNewLine || more.trim().isEmpty() || m_credits.size() >= 64)
            {
                last.text << more;
                continue;
            }
            TXmlCredit c = last;
            c.follows = true;
            c.valign = 0;
            const uint8_t style = c.font.style;
            ReadFont (*w, c.font);
            if (! w->hasAttribute ("font-weight") && ! w->hasAttribute ("font-style"))
                c.font.style = style;
            c.text = more;
            m_credits.push_back (c);
        }
    }
    if (placed)
        return 0;
    CScore& s = *m_pScore;
    juce::String halign, valign, justify;
    for (const auto* w : e.getChildWithTagNameIterator ("credit-words"))
    {
        const int defaultX = (int) AttrInt (*w, "default-x");
        if (w->hasAttribute ("halign"))
            halign = w->getStringAttribute ("halign");
        if (w->hasAttribute ("valign"))
            valign = w->getStringAttribute ("valign");
        if (w->hasAttribute ("justify"))
            justify = w->getStringAttribute ("justify");
        const juce::String text = w->getAllSubText();
        if (w->hasAttribute ("xml:space") || text.isEmpty())
            continue;
        int kind = -1, start = 1;
        bool overwriteLast = false;
        if (valign == "top" && halign.isEmpty() && justify == "center")
        {
            kind = 0;
            if (m_workTitle.isNotEmpty() || m_movementTitle.isNotEmpty())
                ++start;
            if (m_workNumber.isNotEmpty())
                ++start;
            overwriteLast = true;
        }
        else if (valign == "top" && halign == "right")
            kind = 2, start = m_composer.isNotEmpty() ? 2 : 1;
        else if (valign == "top" && halign == "left")
            kind = 1, start = m_poet.isNotEmpty() ? 2 : 1;
        else if (valign == "bottom" && halign.isEmpty() && justify == "center")
            kind = 3, start = m_rights.isNotEmpty() ? 2 : 1;
        if (kind < 0)
            continue;
        // most files repeat their header texts as credits: shown once
        const juce::String t = text.trim();
        if ((kind == 0 && (t == m_workTitle.trim() || t == m_movementTitle.trim() || t == m_workNumber.trim()))
            || (kind == 2 && t == m_composer.trim()) || (kind == 1 && t == m_poet.trim()) || (kind == 3 && t == m_rights.trim()))
            continue;
        TTitleItem item;
        s.GetTitleItem (kind, &item);
        int line = -1;
        for (int l = start; l <= TTitleItem::kNumLines && line < 0; ++l)
            if (TTitleItem::GetLine (item, l - 1).isEmpty())
                line = l;
        if (line < 0)
        {
            if (! overwriteLast)
                continue;
            line = TTitleItem::kNumLines;
        }
        ReadFont (*w, item.fonts[line - 1]);
        if (kind == 1)
            item.xOffset = Convert (defaultX) - s.GetLeftMargin (true);
        TTitleItem::SetLines (item, line - 1, text);
        s.SetTitleItem (kind, item);
    }
    return 0;
}

void CMusicXMLReader::ReadScorePart (const juce::XmlElement& e)
{
    if (m_numParts >= kMaxParts)
        return; // the score holds no more tracks
    TXmlPart& p = m_parts[(size_t) m_numParts++];
    p = TXmlPart();
    p.id = e.getStringAttribute ("id");
    p.showName = 1;
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("part-name"))
        {
            p.name = NameLines (c->getAllSubText());
            if (c->getStringAttribute ("print-object") == "no")
                p.showName = 0;
        }
        else if (c->hasTagName ("part-name-display"))
            p.showName = 1;
        else if (c->hasTagName ("part-abbreviation"))
        {
            // the later systems show it
            p.abbreviation = NameLines (c->getAllSubText());
            p.showAbbreviation = c->getStringAttribute ("print-object") != "no" && p.abbreviation.trim().isNotEmpty();
        }
        else if (c->hasTagName ("score-instrument"))
        {
            p.scoreInstrumentId = c->getStringAttribute ("id");
            p.instrumentName = ChildText (*c, "instrument-name");
            if (p.instruments.size() < 128)
                p.instruments.emplace_back (p.scoreInstrumentId, p.instrumentName.trim());
            const juce::String sound = ChildText (*c, "instrument-sound").trim();
            if (sound.isNotEmpty())
            {
                if (gInstrumentSounds.GetCount() == 0)
                    BuildInstrumentSounds (gInstrumentSounds);
                const int row = FindInstrumentSound (gInstrumentSounds, sound);
                const int program = row >= 0 ? GetInstrumentProgram (row) : -1;
                if (program >= 0)
                    p.program = program + 1;
            }
        }
        else if (c->hasTagName ("midi-instrument"))
        {
            p.midiInstrumentId = c->getStringAttribute ("id");
            if (c->getChildByName ("midi-channel") != nullptr)
                p.channel = ClampInt (ChildInt (*c, "midi-channel"), 0, 16);
            if (c->getChildByName ("midi-program") != nullptr)
                p.program = ClampInt (ChildInt (*c, "midi-program"), 0, 128);
            // 1-based as the file counts: the key a percussion note of this instrument sounds
            if (c->getChildByName ("midi-unpitched") != nullptr && p.unpitchedKeys.size() < 128)
            {
                const int key = ClampInt (ChildInt (*c, "midi-unpitched"), 0, 128);
                if (key >= 1)
                    p.unpitchedKeys.emplace_back (c->getStringAttribute ("id"), key - 1);
            }
        }
    }
}

void CMusicXMLReader::ReadPartGroup (const juce::XmlElement& e)
{
    const int64_t number = AttrInt (e, "number", 1);
    if (number > kMaxParts)
        return; // beyond the group table
    const int index = number >= 2 ? (int) number - 1 : 0;
    TXmlPartGroup& g = m_groups[(size_t) index];
    const juce::String type = e.getStringAttribute ("type");
    if (type == "start")
        g.firstPart = m_numParts;
    else if (type == "stop")
    {
        g.lastPart = std::max (0, m_numParts - 1);
        m_numGroups = std::max (m_numGroups, index + 1);
    }
    const juce::String symbol = ChildText (e, "group-symbol");
    if (symbol == "bracket")
        g.type = 2;
    else if (symbol == "brace")
        g.type = 1;
}

void CMusicXMLReader::ReadMeasureNumbering (const juce::XmlElement& print)
{
    const auto* numbering = print.getChildByName ("measure-numbering");
    if (numbering == nullptr || m_pBar == nullptr || m_pTrack == nullptr)
        return;
    const juce::String value = numbering->getAllSubText().trim();
    int type = -1;
    if (value == "system")
        type = 1;
    else if (value == "measure")
        type = 2;
    else if (value == "none")
        type = 3;
    if (type < 0)
        return; // an unknown value changes nothing
    CBarNumber item (m_pScore->m_defaults.fonts[kFontBarNumber]);
    item.m_type = (uint8_t) type;
    // numbers written below the staff
    if (AttrReal (*numbering, "default-y", 0) < 0)
        item.m_vOffset = 400;
    // the first part's numbering stands: a later part asking for numbers too would print each
    // system's number once more on its own staff
    if (CBarNumber::GetRulingItem (m_pBar, true) != nullptr)
        return;
    if (type != 3)
        m_pTrack->m_staffFlags |= CTrack::kDrawBarNumbers;
    item.m_track = (uint8_t) std::clamp (m_partIndex, 0, 255);
    m_pBar->SetBarNumberItem (&item);
}

int CMusicXMLReader::ReadPartList (const juce::XmlElement& e)
{
    m_numGroups = 0;
    std::fill (m_groups.begin(), m_groups.end(), TXmlPartGroup());
    for (const auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("score-part"))
            ReadScorePart (*c);
        else if (c->hasTagName ("part-group"))
            ReadPartGroup (*c);
    }
    m_bPartListRead = true;
    AddUnlistedParts();
    if (m_numParts == 0)
        return 0;
    CScore& s = *m_pScore;
    if (! s.SetupNewScore (Layout(), m_numParts, 1, false))
        return kMusicXmlNotBuilt;
    s.SetPaperWidth (std::clamp (m_pageWidth, 1200, 120000), nullptr);
    s.SetPaperHeight (std::clamp (m_pageHeight, 1200, 120000), nullptr);
    s.SetLeftMargin (std::clamp (m_marginLeft, 0, 12000), nullptr);
    s.SetTopMargin (std::clamp (m_marginTop, 0, 12000), nullptr);
    s.SetRightMargin (std::clamp (m_marginRight, 0, 12000), nullptr);
    s.SetBottomMargin (std::clamp (m_marginBottom, 0, 12000), nullptr);
    // forty tenths are the staff's height, and the size is that height in points (24 points is
    // a staff space of 1/12 inch); rounded, as files write millimetres to a few digits (5.6444 mm
    // is 16 points)
    const int staffSize = (int) std::lround (std::clamp (m_millimeters * 40.0 / m_tenths / 25.4 * 72.0, 4.0, 96.0));
    for (int i = 0; i < m_numParts; ++i)
    {
        const TXmlPart& p = m_parts[(size_t) i];
        CTrack* t = s.GetTrack (i);
        t->SetStaffSize (staffSize, true);
        t->SetName (p.name);
        t->SetAbbr (p.abbreviation);
        t->m_flags &= (uint16_t) ~(CTrack::kShowName | CTrack::kShowAbbr);
        for (auto& v : t->m_voices)
        {
            v.channel = (uint8_t) (p.channel >= 2 ? p.channel - 1 : 0);
            v.patchId = p.program >= 2 ? p.program - 1 : 0;
        }
    }
    return 0;
}

void CMusicXMLReader::AddUnlistedParts()
{
    if (m_pRoot == nullptr)
        return;
    for (const auto* part : m_pRoot->getChildWithTagNameIterator ("part"))
    {
        const juce::String id = part->getStringAttribute ("id");
        bool listed = false;
        for (int i = 0; i < m_numParts && ! listed; ++i)
            listed = m_parts[(size_t) i].id == id;
        if (listed || m_numParts >= kMaxParts)
            continue;
        TXmlPart& p = m_parts[(size_t) m_numParts++];
        p = TXmlPart();
        p.id = id;
    }
}

void CMusicXMLReader::AssignChannels()
{
    constexpr int kDrumChannel = 9;
    int next = 0;
    for (int i = 0; i < m_numParts && i < m_pScore->GetNumTracks(); ++i)
    {
        const TXmlPart& p = m_parts[(size_t) i];
        if (p.channel >= 1)
            continue;
        CTrack* t = m_pScore->GetTrack (i);
        int channel = kDrumChannel;
        if (t->m_trackType != CTrack::kPercussion && p.unpitchedKeys.empty())
        {
            if (next == kDrumChannel)
                ++next;
            channel = next;
            next = (next + 1) % 16;
        }
        for (auto& v : t->m_voices)
            v.channel = (uint8_t) channel;
    }
}
