/*
 * Decodes an older lyric line from a chunk file into one packed block and hands out its syllables.
 * Behind the fixed fields everything is found by arithmetic: the two counts place the run block,
 * and the run count stored there places the syllables. So ReadOldBody must set the counts, then
 * the run count, before it fills the tables. IsWellFormed checks the result and CalcLength gives
 * the block's size.
 */
#include "items/CLyricLine.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "libraries/TFontStorage.h"

namespace
{
// The run block starts right after the text, so an odd text length leaves its values at odd
// addresses; memcpy reads them without needing alignment.
template <typename T>
T ReadAt (const uint8_t* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
} // namespace

CLyricLine::CLyricLine()
{
    std::memset (Bytes() + 12, 0, kFixedLength - 12);
    m_length = kFixedLength;
    m_status = LYRICLINE_OBJ;
    m_scalePct = 0;
}

int CLyricLine::GetNumFontRuns() const
{
    if (GetNumSyllables() == 0)
        return 0;
    return std::clamp<int> (ReadAt<int16_t> (GetFontRuns()), 0, kMaxCount);
}

TTextStyle CLyricLine::GetFontRun (int i) const { return ReadAt<TTextStyle> (GetFontRuns() + 2 + 8 * i); }

void CLyricLine::SetFontRun (int i, const TTextStyle& run) { std::memcpy (GetFontRuns() + 2 + 8 * i, &run, sizeof run); }

TLyricSyllable CLyricLine::GetSyllable (int i) const
{
    return ReadAt<TLyricSyllable> (GetFontRuns() + 2 + 8 * GetNumFontRuns() + 6 * i);
}

juce::String CLyricLine::GetSyllableText (int i) const
{
    if (i < 0 || i >= GetNumSyllables())
        return {};
    const TLyricSyllable s = GetSyllable (i);
    if (s.start < 0 || s.start + s.length > GetTextLength())
        return {};
    // older files hold Latin-1 text
    juce::String text;
    // The bytes are unsigned, so 0xE9 becomes character U+00E9 and not a negative value.
    for (int k = 0; k < s.length; ++k)
        text += juce::String::charToString ((juce::juce_wchar) GetTextPtr()[s.start + k]);
    return text;
}

bool CLyricLine::IsWellFormed() const
{
    const int runs = GetNumFontRuns();
    for (int i = 0; i < GetNumSyllables(); ++i)
    {
        const TLyricSyllable s = GetSyllable (i);
        if (s.start < 0 || s.start + s.length > GetTextLength())
            return false;
        // With no runs even index 0 fails, so a line with syllables needs at least one run.
        if (s.GetFontRun() >= runs)
            return false;
    }
    return true;
}

int CLyricLine::CalcLength() const
{
    // With 11 text bytes, 2 runs and 3 syllables this is 54 + 11 + 2 + 16 + 18 = 101.
    if (m_numSyllables > 0 && m_textLength > 0)
        return kFixedLength + m_textLength + 2 + 8 * GetNumFontRuns() + 6 * m_numSyllables;
    return kFixedLength + std::max<int> (0, m_textLength);
}

void CLyricLine::ReadOldBody (CChunkFile& file)
{
    m_value0 = file.GetChar();
    m_value1 = file.GetChar();
    m_value3 = file.GetByte();
    m_flag = file.GetBool() ? 1 : 0;
    m_value2 = file.GetShort();
    const int syllables = file.GetShort();
    const int textLength = file.GetShort();
    for (int i = 0; i < 3; ++i)
        file.GetShort();
    file.ReadBytes (m_name, (int) sizeof m_name);
    // Both counts stay zero until the text is in place, so the accessors see an empty line if a
    // check before that throws.
    m_numSyllables = 0;
    m_textLength = 0;
    if (syllables < 0 || textLength < 0 || syllables > kMaxCount)
        ThrowOnError (kErrCorrupted);
    if (syllables == 0 || textLength == 0)
    {
        // a line without syllables keeps its counts but no data
        m_numSyllables = (int16_t) syllables;
        m_length = (int16_t) kFixedLength;
        return;
    }
    // the record sits in the reader's scratch of kMaxOldRecordSize bytes
    if (kFixedLength + textLength + 2 > kMaxOldRecordSize)
        ThrowOnError (kErrCorrupted);
    file.ReadBytes (GetTextPtr(), textLength);
    m_textLength = (int16_t) textLength;
    m_numSyllables = (int16_t) syllables;
    const int runs = file.GetShort();
    if (runs < 0 || runs > kMaxCount || kFixedLength + textLength + 2 + 8 * runs + 6 * syllables > kMaxOldRecordSize)
        ThrowOnError (kErrCorrupted);
    const int16_t count = (int16_t) runs;
    std::memcpy (GetFontRuns(), &count, sizeof count);
    for (int i = 0; i < runs; ++i)
    {
        TTextStyle run {};
        run.startPosition = file.GetShort();
        file.ReadFont (&run.font);
        SetFontRun (i, run);
    }
    // The same address GetSyllable computes, now that the run count is stored.
    uint8_t* p = GetFontRuns() + 2 + 8 * runs;
    for (int i = 0; i < syllables; ++i, p += 6)
    {
        TLyricSyllable s {};
        s.start = file.GetShort();
        s.value = file.GetShort();
        s.length = file.GetByte();
        // A syllable takes 8 bytes in the file but 6 here: the low bits and the run index come in
        // separate bytes and are packed into one, and the last byte is dropped. Run 5 with low
        // bits 2 gives 22, and 22 >> 2 is 5 again.
        const int low = file.GetByte() & 3;
        const int run = file.GetByte() & 0x3f;
        file.GetByte();
        s.fontBits = (uint8_t) ((run << 2) | low);
        std::memcpy (p, &s, sizeof s);
    }
    if (! IsWellFormed())
        ThrowOnError (kErrCorrupted);
    m_length = (int16_t) CalcLength();
}

void CLyricLine::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    for (int i = 0; i < GetNumFontRuns(); ++i)
    {
        TTextStyle run = GetFontRun (i);
        ConvertStoredFont (table, run.font);
        SetFontRun (i, run);
    }
}
