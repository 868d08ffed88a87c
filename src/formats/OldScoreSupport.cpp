// Helpers shared by the readers of the old Mac and PC version-2 score documents.
#include "formats/OldScoreSupport.h"
#include <algorithm>
#include "formats/CChunkFile.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/TMeter.h"

// Turns fields, meters and layouts of old documents into the form the current score uses. The
// readers first size the pages and systems from the file's counts, fill them, and then have the
// layout checked against the measures actually present. While they read, a scope object lends the
// score a font table through a raw pointer. Text that is not valid UTF-8 is widened byte by byte,
// each byte becoming the character of the same code.
juce::String OldBytesToString (const char* bytes, int length)
{
    if (length <= 0)
        return {};
    // the field need not end with a zero byte: read it by its byte count
    if (juce::CharPointer_UTF8::isValidString (bytes, length))
        return juce::String::fromUTF8 (bytes, length);
    juce::String s;
    s.preallocateBytes ((size_t) length * 2);
    for (int i = 0; i < length; ++i)
        s += juce::String::charToString ((juce::juce_wchar) (uint8_t) bytes[i]);
    return s;
}

int OldDrumHead (int oldHead)
{
    // Several old codes share one head, so the mapping cannot be reversed: 6 and 7 both give 3,
    // while 5 gives 10.
    static const int heads[16] = { 0, 1, 2, 4, 4, 10, 3, 3, 11, 11, 12, 12, 13, 13, 14, 14 };
    return oldHead >= 0 && oldHead < 16 ? heads[oldHead] : 0;
}

void TMeter::ReadOldMac (CChunkFile& file)
{
    TMeter& meter = *this;
    meter.topNum = file.GetByte();
    meter.botNum = file.GetByte();
    meter.beatClocks = file.GetShort();
    meter.barClocks = file.GetShort();
    meter.accentedClocks = file.GetShort();
    meter.unAccentedClocks = file.GetShort();
    meter.unitSpace = (uint8_t) (file.GetByte() * 4);
    meter.numPulses = file.GetByte();
    const uint8_t f0 = FlipBits1115 (file.GetByte());
    const uint8_t f1 = ReverseBits (file.GetByte());
    meter.flags = (uint16_t) (f0 | (f1 << 8));
    file.ReadBytes (meter.compTop, 12);
    // Recalc runs on the scaled unitSpace; the 8 goes on top of whatever it leaves.
    meter.Recalc();
    meter.unitSpace = (uint8_t) (meter.unitSpace + 8);
}

void ResizeOldPagesAndSystems (CScore& score, int pages, int systems)
{
    pages = std::max (pages, 1);
    systems = std::max (systems, 1);
    const int tracks = score.GetNumTracks();
    score.Pages().Resize (pages);
    for (int i = 0; i < pages; ++i)
        score.Pages()[i].Init (&score, i, 0, 0);
    score.Lines().Resize (systems);
    for (int i = 0; i < systems; ++i)
        score.Lines()[i].Init (&score, i, 0, tracks);
    score.m_numPages = pages;
    score.m_numLines = systems;
}

void RepairOldLayout (const TLayoutContext& lc, CScore& score)
{
    const int numBars = score.GetNumBars();
    const int numLines = score.Lines().size();
    bool ok = numBars > 0;
    int bars = 0;
    for (int i = 0; ok && i < numLines; ++i)
    {
        const CLine& line = score.Lines()[i];
        // Each system must start where the previous one ended: with 8 measures, 0+4 and 4+4 pass,
        // while a second system starting at 5 fails.
        ok = line.m_numBars > 0 && line.m_firstBar == bars && bars + line.m_numBars <= numBars;
        bars += line.m_numBars;
    }
    ok = ok && bars == numBars;
    int lines = 0;
    for (int i = 0; ok && i < score.Pages().size(); ++i)
    {
        const CPage& page = score.Pages()[i];
        ok = page.m_numLines > 0 && page.m_topLine == lines && lines + page.m_numLines <= numLines;
        lines += page.m_numLines;
    }
    ok = ok && lines == numLines;
    if (ok || numBars == 0)
        return;
    // start again from one system per page and let the layout break the score
    score.Pages().Resize (1);
    score.Pages()[0].Init (&score, 0, 0, 1);
    score.Lines().Resize (1);
    score.Lines()[0].Init (&score, 0, 0, score.GetNumTracks());
    // The single system holds every measure, so FormatSystems has the whole score to break up
    // before FormatPages distributes the result.
    score.Lines()[0].m_numBars = numBars;
    score.m_numPages = score.m_numLines = 1;
    score.Renumber (true);
    score.FormatSystems (lc, false, false, 0, nullptr);
    score.FormatPages (lc, false, false, nullptr);
}

// The table member is built before this body runs and destroyed after the destructor's body, so
// the score's pointer never outlasts it.
TOldFontTableScope::TOldFontTableScope (CScore& s) : score (s) { score.m_pFontStorage = &table; }
TOldFontTableScope::~TOldFontTableScope() { score.m_pFontStorage = nullptr; }

void GrowOldSetFonts (CScore& score)
{
    for (int k : { 3, 5, 6, 15, 10 })
    {
        // The cast drops the fraction: 12 becomes 16.8 and is stored as 16.
        auto& f = score.m_fontSets[0].fonts[k];
        // A stored size near the 16-bit limit would not fit once grown.
        f.size = (int16_t) juce::jlimit (-32768, 32767, (int) (f.size * 1.4));
    }
}
