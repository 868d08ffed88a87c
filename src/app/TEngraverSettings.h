#pragma once
#include <cstdint>
#include <juce_core/juce_core.h>

// Engraving parameters read by layout and drawing. Distances are page units (1/1200 inch),
// *Pct fields percentages. The preferences file stores the 55 16-bit values by position,
// so reserved values keep their places.
struct TEngraverSettings
{
    int16_t barsPerLine;
    int16_t linesPerPage;
    int16_t staffSpace;
    int16_t systemSpace;
    int16_t groupSpace;
    int16_t emptyBarMinSpace;
    int16_t reserved7, reserved8;
    int16_t barLineUnits;
    int16_t beamGapUnits;
    int16_t beamLineUnits;
    int16_t stemLineUnits;
    int16_t staffLineUnits;
    int16_t legerLineUnits;
    int16_t reserved15, reserved16;
    int16_t staffIndent;
    int16_t barToClef;
    int16_t barToOther;
    int16_t clefToNote;
    int16_t clefToOther;
    int16_t keyToNote;
    int16_t keyToOther;
    int16_t meterToOther;
    int16_t endOfBarSpace;
    int16_t hyphenSpaces;
    int16_t bracketToName;
    int16_t reserved28[5];
    int16_t accToNote;
    int16_t accGap;
    int16_t gracePct;
    int16_t smallClefPct;
    int16_t minMultiBar;
    int16_t maxMultiBar;
    int16_t hairpinThickness;
    int16_t tieXOffset;
    int16_t tieYOffset;
    int16_t tieHeight;
    int16_t tieThickness;
    int16_t slurThickness;
    int16_t slurXOffset;
    int16_t slurYOffset;
    int16_t slurStemXOffset;
    int16_t slurStemYOffset;
    int16_t tupletThickness;
    int16_t tupletSide;
    uint8_t tupletAvoidStaff;
    uint8_t reserved51;
    int16_t dynamicAlign;
    int16_t dynamicHOffset;
    int16_t cueNotePct;
    int16_t cueTextPct;

    static constexpr int kNumValues = 55;

    TEngraverSettings();
    // Every named field to its default; reserved values are left as they are.
    void SetDefaults();
    // Writes all 46 named attributes, defaults included.
    void WriteXml (juce::XmlElement& element) const;
    // Reads the attributes present; absent ones leave their field unchanged.
    void ReadXml (const juce::XmlElement& element);

    // The "ENGR" chunk of an older binary document (coordinates in old units), with the
    // corrections older files need.
    static void ReadOld (TEngraverSettings& e, class CChunkFile& file, int32_t tag);

    // Value k (1..55) as the preferences file stores it.
    int16_t GetValue (int k) const;
    void SetValue (int k, int16_t v);
};
static_assert (sizeof (TEngraverSettings) == 110);
static_assert (offsetof (TEngraverSettings, accToNote) == 64);
static_assert (offsetof (TEngraverSettings, tupletAvoidStaff) == 100);
static_assert (offsetof (TEngraverSettings, cueTextPct) == 108);

// The default set (SetDefaults), for records that belong to no score.
const TEngraverSettings& DefaultEngraver();

// Reads an "Engraver" file into `settings`; a foreign or unreadable file changes nothing.
void LoadEngraverFile (TEngraverSettings& settings, const juce::File& file);
// Writes `settings` to `file` (extension replaced by ".xml"); false when it cannot be written.
bool SaveEngraverFile (const TEngraverSettings& settings, const juce::File& file);
// Asks for a file through the modal seam ("Save Settings As"); false when cancelled or not written.
bool SaveEngraverFileAs (const TEngraverSettings& settings);
