/*
 * Computes, looks up, stores and loads the table of note widths by duration. A table starts from
 * the defaults or a mode's base widths, and can then be overwritten by XML attributes or by the
 * chunk of an old score file. The XML reader and writer build their attribute names from the same
 * word tables, so what one writes the other finds. Readers change only the values they are given,
 * so the caller passes in a record that already holds usable ones.
 */
#include "libraries/TNoteSpacing.h"
#include "libraries/LibraryXml.h"
#include "app/Helpers.h"
#include "formats/CChunkFile.h"
#include "score/CDocumentHost.h"

// These words are in row order and form part of the saved attribute names; changing one makes the
// reader miss that value in existing files.
const char* const gDurationWords[8] = { "Breve", "Whole", "Half", "Quarter", "Eighth", "Sixteenth", "ThirtySecond", "SixtyFourth" };
const char* const gSpacingKindWords[3] = { "Normal", "Dotted", "Triplet" };

namespace
{
// Base widths in staff spaces, Breve first.
const float kBaseWidths[3][8] = {
    { 10.56f, 8.19f, 5.94f, 3.5f, 2.53f, 1.94f, 1.41f, 1.3f },
    { 14.82f, 9.16f, 5.66f, 3.5f, 2.16f, 1.34f, 1.1f, 1.1f },
    { 32.0f, 16.0f, 8.0f, 4.0f, 2.0f, 1.1f, 1.1f, 1.1f },
};

// Single precision and truncation on purpose: stored tables depend on these exact values.
int16_t Width (float hundredths)
{
    return hundredths <= 120.0f ? (int16_t) 120 : (int16_t) (int) hundredths;
}

// Row 3 with kind 1 gives "QuarterDotted".
juce::String AttributeName (int row, int kind) { return juce::String (gDurationWords[row]) + gSpacingKindWords[kind]; }
} // namespace

void ApplyNoteSpacingMode (TNoteSpacing& s, int mode, float factor)
{
    const float* base = kBaseWidths[mode == kSpacingNormal ? 0 : mode == kSpacingFibonacci ? 1 : 2];
    for (int i = 0; i < 8; ++i)
    {
        // The 0.4 and 0.1 are added after scaling, so factor does not change them. Normal mode at
        // factor 1 gives the Quarter row 350, 390 and 340; the Fibonacci SixtyFourth row works out
        // at 110, 150 and 100, which the lower limit turns into 120, 150 and 120.
        const float b = base[i] * factor;
        s.rows[i].normal = Width (b * 100.0f);
        s.rows[i].dotted = Width ((b + 0.4f) * 100.0f);
        s.rows[i].triplet = Width ((b - 0.1f) * 100.0f);
        s.rows[i].reserved = 0;
    }
}

void SetDefaultNoteSpacing (TNoteSpacing& s)
{
    // worked out once: every measure of every track asks for it in each spacing pass
    static const TNoteSpacing defaults = [] {
        TNoteSpacing d {};
        // This call leaves the grace values alone, so they are set separately.
        ApplyNoteSpacingMode (d, kSpacingNormal, 1.0f);
        d.graceSpaceAround = 50;
        d.graceSpaceAfter = 0;
        return d;
    }();
    s = defaults;
}

int GetNoteSpacing (const TNoteSpacing& s, int durationIndex, bool bDotted, bool bTriplet)
{
    const auto& row = s.rows[juce::jlimit (0, 7, durationIndex)];
    return bDotted ? row.dotted : bTriplet ? row.triplet : row.normal;
}

void WriteNoteSpacing (const TNoteSpacing& s, juce::XmlElement& e)
{
    for (int i = 0; i < 8; ++i)
    {
        e.setAttribute (AttributeName (i, 0), (int) s.rows[i].normal);
        e.setAttribute (AttributeName (i, 1), (int) s.rows[i].dotted);
        e.setAttribute (AttributeName (i, 2), (int) s.rows[i].triplet);
    }
    e.setAttribute ("graceSpaceAround", (int) s.graceSpaceAround);
    e.setAttribute ("graceSpaceAfter", (int) s.graceSpaceAfter);
}

void ReadNoteSpacing (TNoteSpacing& s, const juce::XmlElement& e)
{
    // The present value is passed as the default, which is how a missing attribute keeps it.
    auto read = [&e] (const juce::String& name, int16_t& v) { v = (int16_t) e.getIntAttribute (name, v); };
    for (int i = 0; i < 8; ++i)
    {
        read (AttributeName (i, 0), s.rows[i].normal);
        read (AttributeName (i, 1), s.rows[i].dotted);
        read (AttributeName (i, 2), s.rows[i].triplet);
    }
    read ("graceSpaceAround", s.graceSpaceAround);
    read ("graceSpaceAfter", s.graceSpaceAfter);
}

bool LoadNoteSpacingFile (TNoteSpacing& s, const juce::File& file)
{
    // The root is checked before s is touched, so a failed load changes nothing.
    auto root = ParseLibraryXml (file, "NoteSpacing");
    if (root == nullptr)
        return false;
    ReadNoteSpacing (s, *root);
    return true;
}

bool SaveNoteSpacingFile (const TNoteSpacing& s, const juce::File& file)
{
    juce::XmlElement root ("NoteSpacing");
    WriteNoteSpacing (s, root);
    return root.writeTo (file.withFileExtension (".xml"));
}

void SaveNoteSpacingAs (const TNoteSpacing& s)
{
    const auto folder = GetLibraryFolder ("Note Spacing");
    folder.createDirectory();
    const auto file = DocumentHost().ChooseFile ("Save Settings As", folder, "*.xml", true);
    // An empty File means that no file was chosen, and nothing is written.
    if (file != juce::File())
        SaveNoteSpacingFile (s, file);
}

void ReadOldNoteSpacing (TNoteSpacing& s, CChunkFile& file, int32_t tag)
{
    if (file.BeginChunk (tag) <= 0)
        return;
    const int count = juce::jmin (32, file.GetWindowLeft() / 2);
    for (int i = 0; i < count; ++i)
    {
        // Twentieths times 5 are hundredths: a stored 70 becomes 350. The value is read before the
        // row is checked, so the file position advances for skipped values too.
        const int value = file.GetShort() * 5;
        // Values 0 to 3 go to row 1 and 24 to 27 to row 7; 28 to 31 would need a row 8, which does
        // not exist.
        const int row = 1 + i / 4;
        if (row > 7)
            continue; // values past the SixtyFourth row have no place in the record
        switch (i % 4)
        {
            case 0: s.rows[row].normal = (int16_t) value; break;
            case 1: s.rows[row].dotted = (int16_t) value; break;
            case 2: s.rows[row].triplet = (int16_t) value; break;
            default: break; // the reserved column stays 0
        }
    }
    file.EndChunk();
}
