#include "commands/CBackupSnapshot.h"
#include <cstring>
#include "app/Flags.h"
#include "app/TXmlAppender.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CTrkBarXmlDeferral.h"
#include "score/ScoreTypes.h"

namespace
{
// True when every record's element comes from the record's own bytes alone. An ending writes
// the score's ending font: a track bar holding one is written on the message thread.
bool WritesFromItsOwnBytes (const CTrkBar& tb)
{
    auto& bar = const_cast<CTrkBar&> (tb);
    for (CScoreItem* p = nullptr; bar.GetNextItem (p, 0);)
        if (p->GetStatus() == ENDING_OBJ)
            return false;
    return true;
}
} // namespace

class CBackupSnapshot::TCollector : public CTrkBarXmlDeferral
{
public:
    explicit TCollector (CBackupSnapshot& s) : m_s (s) {}

    void Defer (juce::XmlElement& track, const CTrkBar& tb) override
    {
        TTrkBarCopy copy;
        copy.track = &track;
        if (! WritesFromItsOwnBytes (tb))
        {
            copy.written = std::make_unique<juce::XmlElement> ("TrkBar");
            tb.WriteXML (*copy.written);
            m_s.m_trkBars.push_back (std::move (copy));
            return;
        }
        auto& bytes = m_s.m_bytes;
        copy.offset = bytes.size();
        const auto* record = (const uint8_t*) (const void*) &tb;
        bytes.insert (bytes.end(), record, record + sizeof (CTrkBar));
        if (const CItemBuffer* items = tb.m_pItems)
        {
            copy.hasItems = true;
            copy.itemsSize = items->getSize();
            const auto* data = (const uint8_t*) items->getData();
            bytes.insert (bytes.end(), data, data + copy.itemsSize);
        }
        m_s.m_trkBars.push_back (std::move (copy));
    }

private:
    CBackupSnapshot& m_s;
};

std::unique_ptr<CBackupSnapshot> CBackupSnapshot::Take (CScore& score)
{
    std::unique_ptr<CBackupSnapshot> s (new CBackupSnapshot());
    const bool scroll = score.m_bScrollMode;
    score.m_bScrollMode = false;
    gFlags[kFlagSaving] = 1;
    score.m_bWriting = true;
    s->m_root = std::make_unique<juce::XmlElement> ("Score");
    {
        TCollector collector (*s);
        score.WriteXml (*s->m_root);
    }
    score.m_bWriting = false;
    gFlags[kFlagSaving] = 0;
    score.m_bScrollMode = scroll;
    return s;
}

std::unique_ptr<juce::XmlElement> CBackupSnapshot::BuildXml()
{
    // One record at a time is brought back to life in a shell that owns a scratch buffer for
    // its items; the shell never frees the score's own buffers, whose pointers it copies.
    CTrkBar shell;
    CItemBuffer items;
    struct TForget
    {
        CTrkBar& tb;
        ~TForget() { tb.m_pItems = nullptr; }
    } forget { shell };
    // one track's bars come in a run: each run is linked to its element at once
    std::unique_ptr<TXmlAppender> track;
    for (auto& copy : m_trkBars)
    {
        if (track == nullptr || &track->Parent() != copy.track)
        {
            track.reset();
            track = std::make_unique<TXmlAppender> (*copy.track);
        }
        if (copy.written != nullptr)
        {
            track->Add (std::move (copy.written));
            continue;
        }
        const uint8_t* record = m_bytes.data() + copy.offset;
        std::memcpy ((void*) &shell, record, sizeof (CTrkBar));
        shell.m_pItems = nullptr;
        if (copy.hasItems)
        {
            items.setSize (copy.itemsSize, false);
            if (copy.itemsSize > 0)
                std::memcpy (items.getData(), record + sizeof (CTrkBar), copy.itemsSize);
            shell.m_pItems = &items;
        }
        track->Write ([&shell] (juce::XmlElement& e) { shell.WriteXMLTo (e); });
    }
    track.reset();
    m_trkBars.clear();
    std::vector<uint8_t>().swap (m_bytes);
    return std::move (m_root);
}
