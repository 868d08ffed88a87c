/*
 * Builds the default font sets and stores a set as XML attributes, one per font. The array index
 * ties everything together: the first 19 entries take their names from a table, the title, header
 * and footer entries get computed ones. Writing and reading use the same names, so the write order
 * shapes only the document and reading does not depend on it.
 */
#include "score/TScoreFontSet.h"
#include "app/AppGlobals.h"
#include "app/TScoreDefaults.h"
#include "app/XmlHelpers.h"

namespace
{
// Position i names fonts[i], so this list must stay in step with the enum: 6 is both kAltMeter and
// "altMeterFont". A changed name would leave the attribute of existing documents unread.
const char* const kSingleNames[19] = { "barNumFont",    "trackNumFont", "trackAbbrFont", "guitarFont",
                                       "guitarFretFont", "multiRestFont", "altMeterFont", "tempoFont",
                                       "metronomeFont", "endingsFont",  "timeCodeFont",  "measureFont",
                                       "systemFont",    "rehearsalFont", "pageFont",     "lyricFont",
                                       "tablatureFont", "fingeringFont", "instrumentFont" };
// Order of the single fonts in a written element.
const int kWriteOrder[19] = { 0, 3, 4, 16, 5, 6, 1, 2, 10, 15, 17, 9, 7, 8, 18, 14, 11, 12, 13 };
const char* const kTitleStems[4] = { "titleFont", "instructionFont", "composerFont", "copyrightFont" };

// Works on its own copy, so the font passed in keeps its size.
TFontInfo Sized (TFontInfo f, int size)
{
    f.size = (int16_t) size;
    return f;
}
} // namespace

juce::String TScoreFontSet::AttributeName (int i)
{
    if (i >= 0 && i < 19)
        return kSingleNames[i];
    // Four lines per item: entry 24 is 5 past kTitle, so 5 / 4 picks "instructionFont" and 5 % 4 +
    // 1 makes it "instructionFont2".
    if (i >= kTitle && i < kHeader)
        return kTitleStems[(i - kTitle) / 4] + juce::String ((i - kTitle) % 4 + 1);
    if (i == kHeader || i == kHeader + 1)
        return "headerFont" + juce::String (i - kHeader + 1);
    if (i == kFooter || i == kFooter + 1)
        return "footerFont" + juce::String (i - kFooter + 1);
    return {};
}

TScoreFontSet TScoreFontSet::MakeStandard (const TScoreDefaults& defaults)
{
    const TFontInfo* pf = defaults.fonts;
    const TFontInfo text = gDefaultTextFont;
    TScoreFontSet s;
    s.fonts[kBarNum] = pf[kFontBarNumber];
    s.fonts[kTrackName] = pf[kFontTrackName];
    s.fonts[kTrackAbbr] = pf[kFontTrackAbbr];
    s.fonts[kGuitar] = pf[kFontGuitar];
    s.fonts[kGuitarFret] = pf[kFontGuitarFret];
    s.fonts[kMultiRest] = pf[kFontMultiRest];
    s.fonts[kAltMeter] = pf[kFontMeter];
    s.fonts[kTempo] = pf[kFontTempo];
    s.fonts[kMetronome] = Sized (pf[kFontTempo], pf[kFontTempo].size - 1);
    s.fonts[kEndings] = pf[kFontEnding];
    s.fonts[kTimeCode] = Sized (text, 8);
    s.fonts[kFingering] = Sized (text, 8);
    s.fonts[kMeasure] = pf[kFontBarText];
    s.fonts[kSystem] = pf[kFontSystemText];
    s.fonts[kRehearsal] = pf[kFontRehearsalText];
    s.fonts[kPage] = pf[kFontPageText];
    s.fonts[kLyric] = text;
    s.fonts[kTablature] = pf[kFontTablature];
    s.fonts[kInstrument] = Sized (text, 13);
    // Fills the title, header and footer entries first; the exceptions below have to come after it
    // or they would be overwritten.
    for (int i = kTitle; i < kNumFonts; ++i)
        s.fonts[i] = text;
    s.fonts[kTitle] = Sized (text, 24);
    s.fonts[kTitle].style = 1;
    for (int i : { 24, 25, 26, 28, 29, 30 })
        s.fonts[i] = Sized (text, text.size - 2);
    return s;
}

TScoreFontSet TScoreFontSet::MakeGroove()
{
    TScoreFontSet s;
    // Every entry starts at size 10, and the lines below change only the exceptions.
    for (auto& f : s.fonts)
        f = Sized (gGrooveTextFont, 10);
    // Track name, fingering and guitar fret fonts.
    for (int i : { 1, 17, 4 })
        s.fonts[i].size = 12;
    s.fonts[3].size = 14;
    s.fonts[8].size = 9;
    s.fonts[10].size = 9;
    s.fonts[18].size = 13;
    s.fonts[kTitle].size = 24;
    s.fonts[kTitle].style = 1;
    for (int i : { 24, 25, 26, 28, 29, 30 })
        s.fonts[i].size = 8;
    return s;
}

void TScoreFontSet::WriteXml (const TScoreFontSet& set, juce::XmlElement& e)
{
    // kWriteOrder must hold each index from 0 to 18 once; a font left out of it would not be
    // saved.
    for (int i : kWriteOrder)
        SetFontAttribute (e, kSingleNames[i], set.fonts[i]);
    for (int i = kTitle; i < kNumFonts; ++i)
        SetFontAttribute (e, AttributeName (i).toRawUTF8(), set.fonts[i]);
}

void TScoreFontSet::ReadXml (TScoreFontSet& set, const juce::XmlElement& e)
{
    // Comes before the test for the retired font, which then replaces only the face index and
    // leaves the size and style read here.
    for (int i = 0; i < 19; ++i)
        GetFontAttribute (e, kSingleNames[i], set.fonts[i]);
    // the retired music font of older documents; the name may not be installed at all
    if (e.getStringAttribute (kSingleNames[kAltMeter]).upToFirstOccurrenceOf (",", false, false) == "Ferunel New")
        set.fonts[kAltMeter].index = gDefaultMusicFont.index;
    for (int i = kTitle; i < kNumFonts; ++i)
        GetFontAttribute (e, AttributeName (i).toRawUTF8(), set.fonts[i]);
}
