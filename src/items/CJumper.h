#pragma once
#include <juce_core/juce_core.h>
#include "score/CBarItem.h"

#pragma pack(push, 2)

// A jump record of a measure's own item list (status 48, 30 bytes): on its own the invisible
// "Repeat" that marks an end repeat; the base of the navigation marks (CTextJumper) and the
// endings (CEnding). CScore::LinkJumpers fills targetBar and numEndings. Message thread.
class CJumper : public CBarItem
{
public:
    static constexpr int kLength = 30;
    enum EKind : int
    {
        kSegno = 0, kCoda, kToCoda, kDSCoda, kDSFine, kDCCoda, kDCFine, kFine, kRepeat, kFirstEnding, kFinalEnding,
        kNumKinds
    };

    // Status 48, length 30, everything cleared.
    CJumper();
    explicit CJumper (TNoInit t) : CBarItem (t) {}

    // The length of the record's class, kind, numPasses 1, targetBar 1; lc names the score the
    // mark is made for and its music font.
    virtual void InitJumper (int kind, const struct TLayoutContext& lc);
    // Whether a record of `status` may hold `kind` (a reader refuses anything else).
    static bool KindFitsStatus (int kind, int status);

    void Draw (const TDrawContext& dc) override {}
    int GetSubType() const override { return m_kind; }
    bool IsEditable() const override { return true; }
    bool CanDragFree() const override { return m_kind <= kFine; }
    bool CanMove() const override { return m_kind <= kFine; }
    bool IsOnTrackStaff() const override { return false; }
    // Kind, numEndings, passCounter, numPasses and three int16, then the class's own part;
    // a record of the older jump code becomes the class of its kind.
    void ReadOldBody (CChunkFile& file) override;
    virtual void ReadOldRest (CChunkFile&) {}
    void WriteXML (juce::XmlElement& e) const override;
    // A kind that does not fit the record's class gives TError 10.
    void ReadXML (const juce::XmlElement& e) override;

    uint8_t m_kind;
    uint8_t m_numEndings; // endings following an ending (set by LinkJumpers)
    uint8_t m_passCounter; // sequencer's run-time count, never stored
    uint8_t m_numPasses;  // repeat: jumps back; ending: mask of the passes it plays
    int16_t m_reserved1;
    int16_t m_targetBar;  // kinds 0-8: bar jumped to (-1 none); endings: span in bars
    int16_t m_reserved2;
};

#pragma pack(pop)

KS_PIN_OFFSET (CJumper, m_kind, 20)
KS_PIN_OFFSET (CJumper, m_numPasses, 23)
KS_PIN_OFFSET (CJumper, m_targetBar, 26)
static_assert (sizeof (CJumper) == CJumper::kLength);
