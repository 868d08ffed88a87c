#pragma once
#include <cstdint>
#include "app/CStdArray.h"
#include "items/CText.h"
#include "score/CScoreItem.h"

struct TFontStorage;

#pragma pack(push, 2)

// One syllable of an older lyric line: a byte range of the line text and its font run.
struct TLyricSyllable
{
    int16_t start;    // byte offset in the line text
    int16_t value;    // kept as read
    uint8_t length;   // bytes
    uint8_t fontBits; // bits 2-7: font run index; bits 0-1 kept as read
    int GetFontRun() const { return fontBits >> 2; }
};
static_assert (sizeof (TLyricSyllable) == 6);

// A whole line of lyric text with its syllable table (status 13), found only in older
// files: 54 fixed bytes, then the line text, an int16 run count, the font runs (8 bytes,
// laid out like a text's style runs) and the syllables. Lyric items take their syllables
// from it after reading (CLyric::TakeOldSyllable); it is never written. Message thread.
class CLyricLine : public CScoreItem
{
public:
    static constexpr int kFixedLength = 54;
    static constexpr int kMaxCount = 1024; // runs or syllables a line may hold

    CLyricLine();
    explicit CLyricLine (TNoInit t) : CScoreItem (t) {}

    uint8_t* GetTextPtr() { return Bytes() + kFixedLength; }
    const uint8_t* GetTextPtr() const { return Bytes() + kFixedLength; }
    int GetTextLength() const { return m_numSyllables > 0 ? std::max<int> (0, m_textLength) : 0; }
    // The run block after the text: int16 count, then the runs (empty without syllables).
    uint8_t* GetFontRuns() { return GetTextPtr() + GetTextLength(); }
    const uint8_t* GetFontRuns() const { return GetTextPtr() + GetTextLength(); }
    int GetNumFontRuns() const;
    TTextStyle GetFontRun (int i) const;
    void SetFontRun (int i, const TTextStyle& run);
    int GetNumSyllables() const { return m_textLength > 0 ? std::max<int> (0, m_numSyllables) : 0; }
    TLyricSyllable GetSyllable (int i) const;
    // The bytes of syllable i; empty when its range leaves the line text.
    juce::String GetSyllableText (int i) const;
    // Every syllable inside the text and every run index inside the run table.
    bool IsWellFormed() const;

    int CalcLength() const override;
    // Reads the fields, then the text, runs and syllables when both counts are set. Counts
    // that would not fit the record's room, a syllable outside the text or a run index
    // outside the run table throw TError 10.
    void ReadOldBody (CChunkFile& file) override;
    void WriteXML (juce::XmlElement&) const override {}
    void ReadXML (const juce::XmlElement&) override {}
    // Each run's font through the file's font table.
    void ApplyFontMap (const CStdArray<TFontStorage>& table);

    int8_t m_value0;
    int8_t m_value1;
    int16_t m_value2;
    uint8_t m_value3;
    uint8_t m_flag;
    char m_name[32];
    int16_t m_numSyllables;
    int16_t m_textLength; // bytes of line text
};

#pragma pack(pop)

static_assert (sizeof (CLyricLine) == CLyricLine::kFixedLength);
KS_PIN_OFFSET (CLyricLine, m_name, 18)
KS_PIN_OFFSET (CLyricLine, m_numSyllables, 50)
KS_PIN_OFFSET (CLyricLine, m_textLength, 52)
