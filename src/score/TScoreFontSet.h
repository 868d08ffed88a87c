#pragma once
#include <juce_core/juce_core.h>
#include "app/TFontInfo.h"

struct TScoreDefaults;

// The 39 fonts of one of a score's three font sets (standard, groove, Bravura), in fixed
// order: 19 item fonts, 16 title-line fonts (4 items x 4 lines), 2 header and 2 footer fonts.
struct TScoreFontSet
{
    static constexpr int kNumFonts = 39;
    enum : int
    {
        kBarNum = 0, kTrackName = 1, kTrackAbbr = 2, kGuitar = 3, kGuitarFret = 4, kMultiRest = 5,
        kAltMeter = 6, kTempo = 7, kMetronome = 8, kEndings = 9, kTimeCode = 10, kMeasure = 11,
        kSystem = 12, kRehearsal = 13, kPage = 14, kLyric = 15, kTablature = 16, kFingering = 17,
        kInstrument = 18, kTitle = 19, kHeader = 35, kFooter = 37
    };

    TFontInfo fonts[kNumFonts];

    // Sets 0 and 2 of a new score (from the start-up fonts and the new-score fonts given) and set 1.
    static TScoreFontSet MakeStandard (const TScoreDefaults& defaults);
    static TScoreFontSet MakeGroove();

    // One font attribute per entry, in the document's order.
    static void WriteXml (const TScoreFontSet& set, juce::XmlElement& e);
    // Absent attributes keep their fonts; an "altMeterFont" naming the retired music font
    // "Ferunel New" takes the current music font's face, keeping size and style.
    static void ReadXml (TScoreFontSet& set, const juce::XmlElement& e);
    // Attribute name of entry i ("" outside 0-38).
    static juce::String AttributeName (int i);
};
