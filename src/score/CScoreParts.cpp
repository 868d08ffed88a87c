// The part list of a main score in the document: the element "ActiveParts".
#include <set>
#include <algorithm>
#include "app/XmlHelpers.h"
#include "score/CScore.h"
#include "score/CTrack.h"

void CScore::WriteActiveParts (juce::XmlElement& score) const
{
    if (m_pParts == nullptr)
        return;
    auto* e = score.createNewChildElement ("ActiveParts");
    auto* bn = e->createNewChildElement ("barNumber");
    const TBarNumberStyle& b = m_partBarNumbers;
    SetFontAttribute (*bn, "font", b.font);
    if (b.always)
        bn->setAttribute ("always", 1);
    if (b.showAtStart)
        bn->setAttribute ("showAtStart", 1);
    if (b.showEnclosure)
        bn->setAttribute ("showEnclosure", 1);
    if (b.type != 0)
        bn->setAttribute ("type", b.type);
    if (b.interval != 0)
        bn->setAttribute ("interval", b.interval);
    if (b.hOffset != 0)
        bn->setAttribute ("hOffset", b.hOffset);
    if (b.vOffset != 0)
        bn->setAttribute ("vOffset", b.vOffset);
    for (const auto& part : *m_pParts)
        TPartInfo::WriteXml (part, *e->createNewChildElement ("part"));
}

void CScore::ReadActiveParts (const juce::XmlElement& score)
{
    if (const auto* e = score.getChildByName ("ActiveParts"))
    {
        if (const auto* bn = e->getChildByName ("barNumber"))
        {
            TBarNumberStyle& b = m_partBarNumbers;
            GetFontAttribute (*bn, "font", b.font);
            b.always = bn->getBoolAttribute ("always", false);
            b.showAtStart = bn->getBoolAttribute ("showAtStart", false);
            b.showEnclosure = bn->getBoolAttribute ("showEnclosure", false);
            b.type = bn->getIntAttribute ("type", b.type);
            b.interval = bn->getIntAttribute ("interval", b.interval);
            b.hOffset = bn->getIntAttribute ("hOffset", b.hOffset);
            b.vOffset = bn->getIntAttribute ("vOffset", b.vOffset);
        }
        std::set<int> ids;
        for (const auto& t : Tracks())
            ids.insert (t.m_uniqueId);
        m_pParts = std::make_unique<std::vector<TPartInfo>>();
        for (const auto* c : e->getChildWithTagNameIterator ("part"))
        {
            TPartInfo part = TPartInfo::MakeNew();
            TPartInfo::ReadXml (part, *c);
            // a part keeps only the tracks the score still has; with none left it is dropped
            int kept = 0;
            for (int i = 0; i < part.m_numTracks; ++i)
                if (ids.count (part.m_tracks[i].trackId) != 0)
                    part.m_tracks[kept++] = part.m_tracks[i];
            for (int i = kept; i < TPartInfo::kMaxTracks; ++i)
                part.m_tracks[i] = TPartTrack();
            part.m_numTracks = kept;
            if (kept > 0)
                m_pParts->push_back (part);
        }
    }
    if (m_pParts == nullptr)
        return;
    const TFontInfo& instrument = m_fontSets[std::clamp<int> (m_fontType, 0, 2)].fonts[TScoreFontSet::kInstrument];
    for (auto& part : *m_pParts)
    {
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 4; ++n)
                if (part.m_titleItems[k].fonts[n].size == 0)
                    part.m_titleItems[k].fonts[n] = m_titleItems[k].fonts[n];
        for (int k = 0; k < 4; ++k)
            if (part.m_headerItems[k].font.size == 0)
                part.m_headerItems[k].font = k < 2 ? m_headers[k].font : m_footers[k - 2].font;
        for (auto& item : part.m_instrumentItems)
            if (item.font.size == 0)
                item.font = instrument;
    }
}
