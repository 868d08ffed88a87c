/*
 * Runs defaults, XML writing and XML reading over one table of attribute names, member pointers
 * and defaults, so a 16-bit field added there takes part in all three. The byte tupletAvoidStaff
 * does not fit the table and is handled beside each loop. GetValue and SetValue ignore the names
 * and treat the struct as an array of 16-bit values. ReadOld fills a record from a binary chunk in
 * the chunk's fixed order and then corrects it. Loading and saving wrap the XML methods in an
 * "Engraver" root element.
 */
#include "app/TEngraverSettings.h"
#include <cstring>
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "formats/CChunkFile.h"
#include "score/CDocumentHost.h"

// Built on the first call and shared from then on; C++ makes this initialisation thread-safe.
const TEngraverSettings& DefaultEngraver()
{
    static const TEngraverSettings settings = [] {
        TEngraverSettings e;
        e.SetDefaults();
        return e;
    }();
    return settings;
}

namespace
{
// Named fields in the order of the "Engraver" element.
struct TEngraverField
{
    // Also the key by which ReadXml finds the value: after a rename, existing files count as
    // lacking the attribute.
    const char* name;
    int16_t TEngraverSettings::* field;
    int16_t defaultValue;
};

const TEngraverField kFields[] = {
    { "barsPerLine", &TEngraverSettings::barsPerLine, 4 },
    { "linesPerPage", &TEngraverSettings::linesPerPage, 5 },
    { "staffSpace", &TEngraverSettings::staffSpace, 700 },
    { "systemSpace", &TEngraverSettings::systemSpace, 1200 },
    { "groupSpace", &TEngraverSettings::groupSpace, 800 },
    { "emptyBarMinSpace", &TEngraverSettings::emptyBarMinSpace, 1400 },
    { "barLineUnits", &TEngraverSettings::barLineUnits, 12 },
    { "beamGapUnits", &TEngraverSettings::beamGapUnits, 25 },
    { "beamLineUnits", &TEngraverSettings::beamLineUnits, 50 },
    { "stemLineUnits", &TEngraverSettings::stemLineUnits, 12 },
    { "staffLineUnits", &TEngraverSettings::staffLineUnits, 12 },
    { "legerLineUnits", &TEngraverSettings::legerLineUnits, 12 },
    { "staffIndent", &TEngraverSettings::staffIndent, 1800 },
    { "barToClef", &TEngraverSettings::barToClef, 100 },
    { "barToOther", &TEngraverSettings::barToOther, 100 },
    { "clefToNote", &TEngraverSettings::clefToNote, 200 },
    { "clefToOther", &TEngraverSettings::clefToOther, 100 },
    { "keyToNote", &TEngraverSettings::keyToNote, 250 },
    { "keyToOther", &TEngraverSettings::keyToOther, 250 },
    { "meterToOther", &TEngraverSettings::meterToOther, 250 },
    { "endOfBarSpace", &TEngraverSettings::endOfBarSpace, 100 },
    { "bracketToName", &TEngraverSettings::bracketToName, 100 },
    { "accToNote", &TEngraverSettings::accToNote, 0 },
    { "accGap", &TEngraverSettings::accGap, 0 },
    { "gracePct", &TEngraverSettings::gracePct, 60 },
    { "smallClefPct", &TEngraverSettings::smallClefPct, 65 },
    { "minMultiBar", &TEngraverSettings::minMultiBar, 2 },
    { "maxMultiBar", &TEngraverSettings::maxMultiBar, 16 },
    { "cueNotePct", &TEngraverSettings::cueNotePct, 75 },
    { "cueTextPct", &TEngraverSettings::cueTextPct, 75 },
    { "hairpinThickness", &TEngraverSettings::hairpinThickness, 16 },
    { "tieThickness", &TEngraverSettings::tieThickness, 16 },
    { "tieXOffset", &TEngraverSettings::tieXOffset, 25 },
    { "tieYOffset", &TEngraverSettings::tieYOffset, 25 },
    { "tieHeight", &TEngraverSettings::tieHeight, 50 },
    { "slurThickness", &TEngraverSettings::slurThickness, 16 },
    { "slurXOffset", &TEngraverSettings::slurXOffset, 12 },
    { "slurYOffset", &TEngraverSettings::slurYOffset, 40 },
    { "slurStemXOffset", &TEngraverSettings::slurStemXOffset, 30 },
    { "slurStemYOffset", &TEngraverSettings::slurStemYOffset, -50 },
    { "tupletThickness", &TEngraverSettings::tupletThickness, 12 },
    { "tupletSide", &TEngraverSettings::tupletSide, 0 },
    // "tupletAvoidStaff" (a byte) stands here in the element
    { "dynamicAlign", &TEngraverSettings::dynamicAlign, 1 },
    { "dynamicHOffset", &TEngraverSettings::dynamicHOffset, 0 },
    { "hyphenSpaces", &TEngraverSettings::hyphenSpaces, 8 },
};
// Row 42 is dynamicAlign. Adding or removing a row above it must move this number too, or the
// attribute lands elsewhere in the element; reading goes by name and does not depend on it.
constexpr int kAvoidStaffPosition = 42; // index in kFields before which "tupletAvoidStaff" is written
} // namespace

TEngraverSettings::TEngraverSettings()
{
    // Clears the reserved values, which SetDefaults does not touch, so GetValue returns 0 for them
    // on a fresh record.
    std::memset (static_cast<void*> (this), 0, sizeof (*this));
    SetDefaults();
}

void TEngraverSettings::SetDefaults()
{
    for (const auto& f : kFields)
        this->*f.field = f.defaultValue;
    tupletAvoidStaff = 1;
}

void TEngraverSettings::WriteXml (juce::XmlElement& element) const
{
    for (int i = 0; i < (int) std::size (kFields); ++i)
    {
        if (i == kAvoidStaffPosition)
            element.setAttribute ("tupletAvoidStaff", (int) tupletAvoidStaff);
        element.setAttribute (kFields[i].name, (int) (this->*kFields[i].field));
    }
}

void TEngraverSettings::ReadXml (const juce::XmlElement& element)
{
    // The current value is the fallback, so a caller that wants absent attributes to mean defaults
    // must call SetDefaults first.
    for (const auto& f : kFields)
        this->*f.field = (int16_t) element.getIntAttribute (f.name, this->*f.field);
    tupletAvoidStaff = element.getBoolAttribute ("tupletAvoidStaff", tupletAvoidStaff != 0) ? 1 : 0;
}

// Positions follow the struct's layout, not the table's order: k = 33 reads at byte 64, accToNote,
// and k = 51 at byte 100, where tupletAvoidStaff and reserved51 travel together as one value. The
// range of k is a precondition here.
int16_t TEngraverSettings::GetValue (int k) const
{
    jassert (k >= 1 && k <= kNumValues);
    int16_t v = 0;
    std::memcpy (&v, reinterpret_cast<const uint8_t*> (this) + 2 * (k - 1), 2);
    return v;
}

// Unlike GetValue, accepts a position outside 1..55 and ignores it.
void TEngraverSettings::SetValue (int k, int16_t v)
{
    if (k >= 1 && k <= kNumValues)
        std::memcpy (reinterpret_cast<uint8_t*> (this) + 2 * (k - 1), &v, 2);
}

void LoadEngraverFile (TEngraverSettings& settings, const juce::File& file)
{
    if (auto root = ParseXmlFileSafely (file))
        if (root->hasTagName ("Engraver"))
            settings.ReadXml (*root);
}

bool SaveEngraverFile (const TEngraverSettings& settings, const juce::File& file)
{
    juce::XmlElement root ("Engraver");
    settings.WriteXml (root);
    // "Wide.txt" is written as "Wide.xml", so the file on disk can differ from the one the caller
    // named.
    auto target = file.withFileExtension (".xml");
    return root.writeTo (target, juce::XmlElement::TextFormat()) // UTF-8, no DTD, wrapped at 60
        && target.existsAsFile();
}

bool SaveEngraverFileAs (const TEngraverSettings& settings)
{
    auto file = DocumentHost().ChooseFile (TRANS ("Save Settings As"), GetLibraryFolder ("Engraving"), "*.xml", true);
    // An empty File means that no file was chosen.
    if (file == juce::File())
        return false;
    return SaveEngraverFile (settings, file);
}

void TEngraverSettings::ReadOld (TEngraverSettings& e, CChunkFile& file, int32_t tag)
{
    // Leaves before anything is written: the record keeps its values and gets none of the
    // corrections below.
    if (file.BeginChunk (tag) <= 0)
        return;
    e.barsPerLine = file.GetShort();
    e.linesPerPage = file.GetShort();
    // staffSpace up to the five values after bracketToName lie in the file's order
    file.ReadCoords (&e.staffSpace, 30);
    // The 30 values above fill positions 3 to 32, hyphenSpaces among them, so accToNote at 33 and
    // accGap at 34 come next.
    file.ReadCoords (&e.accToNote, 2);
    // Percentages and bar counts, read as plain numbers without the coordinate conversion.
    file.ReadShorts (&e.gracePct, 4);
    // Three coordinates are read and dropped; without these reads the two thicknesses below would
    // take the wrong values.
    for (int i = 0; i < 3; ++i)
        file.GetCoord();
    e.tieThickness = file.GetCoord();
    e.slurThickness = file.GetCoord();
    file.EndChunk();

    // Lines of 10 units or less become 11: 8 gives 11, while 12 stays. barLineUnits is not raised.
    for (int16_t* v : { &e.stemLineUnits, &e.staffLineUnits, &e.legerLineUnits })
        if (*v <= 10)
            *v = 11;
    // None of these four is read above, so they get their defaults. The tie and slur offsets and
    // the cue percentages are not set here at all and keep the caller's values.
    e.tupletSide = 0;
    e.tupletAvoidStaff = 1;
    e.dynamicAlign = 1;
    e.dynamicHOffset = 0;
    // 475 becomes 200, and a value below 275 turns negative.
    e.clefToNote = (int16_t) (e.clefToNote - 275);
    e.clefToOther = (int16_t) (e.clefToOther - 275);
    // hairpinThickness is not read above, so a zero there comes from the record passed in.
    for (int16_t* v : { &e.slurThickness, &e.tieThickness, &e.hairpinThickness })
        if (*v == 0)
            *v = 16;
    if (e.tupletThickness == 0)
        e.tupletThickness = 12;
    // Replaces the value just read; from version 1024 on, the file's own value stands.
    if (gFileVersion < 1024)
        e.endOfBarSpace = 100;
    // Overwrites what the 30-value read put at position 26.
    e.hyphenSpaces = 8;
}
