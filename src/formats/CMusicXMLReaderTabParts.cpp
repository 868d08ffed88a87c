// A part written on a notation staff and a tablature staff (a guitar's usual two staves) is
// read as two parts: a track holds one kind of staff, and the notation staff would otherwise
// take the tablature's lines and lose its clef and notes.
#include "formats/CMusicXMLReader.h"
#include <memory>
#include "formats/MusicXMLValues.h"

namespace
{
// The staff (1, 2 ...) an element of a measure is written for; 0 when it names none.
int TabPartStaffOf (const juce::XmlElement& e)
{
    if (e.hasTagName ("clef") || e.hasTagName ("staff-details") || e.hasTagName ("key") || e.hasTagName ("transpose"))
        return (int) MusicXMLValues::ParseInt (e.getStringAttribute ("number"), 0);
    if (const auto* staff = e.getChildByName ("staff"))
        return (int) MusicXMLValues::ParseInt (staff->getAllSubText(), 0);
    return 0;
}

// The staff of a part's first measure that holds the TAB clef, when the part has two staves
// and only that one is tablature; 0 otherwise.
int TablatureStaffOf (const juce::XmlElement& part)
{
    const auto* measure = part.getChildByName ("measure");
    const auto* attributes = measure != nullptr ? measure->getChildByName ("attributes") : nullptr;
    if (attributes == nullptr || MusicXMLValues::ParseInt (attributes->getChildElementAllSubText ("staves", {}), 1) != 2)
        return 0;
    int tab = 0, tabs = 0;
    for (const auto* clef : attributes->getChildWithTagNameIterator ("clef"))
    {
        const juce::String sign = clef->getChildElementAllSubText ("sign", {}).trim().toUpperCase();
        if (sign == "TAB")
        {
            tab = std::max (1, TabPartStaffOf (*clef));
            ++tabs;
        }
    }
    return tabs == 1 && tab <= 2 ? tab : 0;
}

// The part's measures for staff `keep` alone, written as a part of one staff: the other staff's
// notes become forwards of their time, its clefs, keys and directions go; words, chord symbols
// and sounds that name no staff stay with the first copy (`first`).
void KeepOneStaff (juce::XmlElement& part, int keep, bool first)
{
    for (auto* measure : part.getChildWithTagNameIterator ("measure"))
    {
        for (auto* attributes : measure->getChildWithTagNameIterator ("attributes"))
        {
            attributes->deleteAllChildElementsWithTagName ("staves");
            for (auto* c = attributes->getFirstChildElement(); c != nullptr;)
            {
                auto* next = c->getNextElement();
                const int staff = TabPartStaffOf (*c);
                if (staff != 0 && staff != keep)
                    attributes->removeChildElement (c, true);
                else if (staff == keep)
                    c->removeAttribute ("number");
                c = next;
            }
        }
        for (auto* c = measure->getFirstChildElement(); c != nullptr;)
        {
            auto* next = c->getNextElement();
            const int staff = TabPartStaffOf (*c);
            const bool note = c->hasTagName ("note");
            const bool timing = c->hasTagName ("forward") || c->hasTagName ("backup");
            const bool own = staff == keep || timing || (staff == 0 && (first || ! (c->hasTagName ("direction") || c->hasTagName ("harmony")
                                                                           || c->hasTagName ("figured-bass") || c->hasTagName ("sound"))));
            if (note && (staff == 0 ? keep == 1 : staff == keep))
                c->deleteAllChildElementsWithTagName ("staff");
            else if (note)
            {
                // the time the other staff's note takes, kept as a forward
                const bool advances = c->getChildByName ("chord") == nullptr && c->getChildByName ("grace") == nullptr
                                      && c->getChildByName ("cue") == nullptr && c->getChildByName ("duration") != nullptr;
                if (advances)
                {
                    auto* forward = new juce::XmlElement ("forward");
                    forward->addChildElement (new juce::XmlElement (*c->getChildByName ("duration")));
                    if (const auto* voice = c->getChildByName ("voice"))
                        forward->addChildElement (new juce::XmlElement (*voice));
                    measure->replaceChildElement (c, forward);
                }
                else
                    measure->removeChildElement (c, true);
            }
            else if (! own)
                measure->removeChildElement (c, true);
            else if (staff != 0)
                c->deleteAllChildElementsWithTagName ("staff");
            c = next;
        }
    }
}
// Where child stands among parent's children.
int TabPartIndexOf (const juce::XmlElement& parent, const juce::XmlElement* child)
{
    int i = 0;
    for (const auto* c = parent.getFirstChildElement(); c != nullptr; c = c->getNextElement(), ++i)
        if (c == child)
            return i;
    return -1;
}
} // namespace

std::unique_ptr<juce::XmlElement> CMusicXMLReader::SplitTablatureParts (const juce::XmlElement& root)
{
    if (! root.hasTagName ("score-partwise"))
        return nullptr;
    bool any = false;
    for (const auto* part : root.getChildWithTagNameIterator ("part"))
        any = any || TablatureStaffOf (*part) != 0;
    if (! any)
        return nullptr;
    auto split = std::make_unique<juce::XmlElement> (root);
    auto* list = split->getChildByName ("part-list");
    for (auto* part = split->getFirstChildElement(); part != nullptr; part = part->getNextElement())
    {
        if (! part->hasTagName ("part"))
            continue;
        const int tab = TablatureStaffOf (*part);
        if (tab == 0)
            continue;
        const juce::String id = part->getStringAttribute ("id");
        juce::String tabId = id + "-TAB";
        while (split->getChildByAttribute ("id", tabId) != nullptr)
            tabId += "x";
        auto* tabPart = new juce::XmlElement (*part);
        tabPart->setAttribute ("id", tabId);
        KeepOneStaff (*part, 3 - tab, true);
        KeepOneStaff (*tabPart, tab, false);
        split->insertChildElement (tabPart, TabPartIndexOf (*split, part) + 1);
        // the tablature's own entry in the part list, after the part's, with no name of its own
        if (list != nullptr)
            if (auto* entry = list->getChildByAttribute ("id", id))
            {
                auto* tabEntry = new juce::XmlElement ("score-part");
                tabEntry->setAttribute ("id", tabId);
                tabEntry->createNewChildElement ("part-name")->setAttribute ("print-object", "no");
                if (const auto* instrument = entry->getChildByName ("score-instrument"))
                    tabEntry->addChildElement (new juce::XmlElement (*instrument));
                for (const auto* midi : entry->getChildWithTagNameIterator ("midi-instrument"))
                    tabEntry->addChildElement (new juce::XmlElement (*midi));
                list->insertChildElement (tabEntry, TabPartIndexOf (*list, entry) + 1);
            }
        part = tabPart;
    }
    return split;
}
