#pragma once
#include <memory>
#include <vector>
#include <juce_core/juce_core.h>

class CScore;

// A score's backup document, taken on the message thread and finished on another. Taking it
// writes every element but the track bars' and copies the track bar records with their item
// bytes; the bulk of the document, their "TrkBar" elements, is built from those copies later.
// The result is the document the score's own writer makes, byte for byte; what the editor
// changes after the snapshot is taken is not in it.
class CBackupSnapshot
{
public:
    // Message thread. The document in page mode, as a save writes it; the score keeps its
    // file, name and saved state.
    static std::unique_ptr<CBackupSnapshot> Take (CScore& score);

    // Any thread, once: the whole document. The copies are freed.
    std::unique_ptr<juce::XmlElement> BuildXml();

private:
    class TCollector;
    struct TTrkBarCopy
    {
        juce::XmlElement* track = nullptr;             // in m_root
        size_t offset = 0;                             // of the record in m_bytes; its items follow
        size_t itemsSize = 0;
        bool hasItems = false;
        std::unique_ptr<juce::XmlElement> written;     // built at once when not copied
    };

    CBackupSnapshot() = default;

    std::unique_ptr<juce::XmlElement> m_root;
    std::vector<TTrkBarCopy> m_trkBars; // document order
    std::vector<uint8_t> m_bytes;
};
