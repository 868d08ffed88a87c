// Document maker: make_gm_soundmap OUT.xml
// Writes the "General MIDI" instrument definition document the program ships (run by hand into
// resources/Sound Maps): the 128 programs under their General MIDI names in the sixteen
// families, each with the sound id, clef and range of the instrument table's first row of that
// program; the table's further rows of a program follow it under their own names. The kits of
// channel 10 name the drums 35-81 with the heads, staff places and voices the GM Players show
// without a document. Exit codes: 0 success, 11 when the file could not be written, 64 for
// wrong arguments.
#include <cstdio>
#include <juce_audio_basics/juce_audio_basics.h>
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMapEntry.h"
#include "libraries/InstrumentTable.h"

namespace
{
constexpr const char* kFamilies[16] = { "Piano", "Chromatic Percussion", "Organ", "Guitar", "Bass", "Strings",
                                        "Ensemble", "Brass", "Reed", "Pipe", "Synth Lead", "Synth Pad",
                                        "Synth Effects", "Ethnic", "Percussive", "Sound Effects" };

struct TRange { int low, high; };

// Sounding ranges, MIDI keys, by program.
TRange ProgramRange (int p)
{
    static constexpr TRange kRanges[128] = {
        { 21, 108 }, { 21, 108 }, { 21, 108 }, { 21, 108 }, { 28, 103 }, { 28, 103 }, { 29, 89 }, { 36, 96 },      // piano
        { 60, 108 }, { 79, 108 }, { 60, 96 }, { 53, 89 }, { 45, 96 }, { 65, 108 }, { 60, 77 }, { 48, 84 },          // chromatic
        { 36, 96 }, { 36, 96 }, { 36, 96 }, { 24, 96 }, { 36, 96 }, { 53, 89 }, { 60, 84 }, { 53, 89 },            // organ
        { 40, 88 }, { 40, 88 }, { 40, 88 }, { 40, 88 }, { 40, 88 }, { 40, 88 }, { 40, 88 }, { 40, 88 },            // guitar
        { 28, 67 }, { 28, 67 }, { 28, 67 }, { 28, 67 }, { 28, 67 }, { 28, 67 }, { 28, 67 }, { 28, 67 },            // bass
        { 55, 103 }, { 48, 91 }, { 36, 76 }, { 28, 67 }, { 28, 103 }, { 28, 96 }, { 24, 103 }, { 40, 57 },          // strings
        { 28, 103 }, { 28, 103 }, { 28, 103 }, { 28, 103 }, { 40, 84 }, { 40, 84 }, { 40, 84 }, { 36, 96 },        // ensemble
        { 52, 82 }, { 40, 72 }, { 28, 58 }, { 52, 82 }, { 34, 77 }, { 34, 82 }, { 36, 96 }, { 36, 96 },            // brass
        { 56, 87 }, { 49, 80 }, { 44, 75 }, { 36, 68 }, { 58, 91 }, { 52, 81 }, { 34, 75 }, { 50, 91 },            // reed
        { 74, 108 }, { 60, 96 }, { 72, 98 }, { 60, 96 }, { 60, 96 }, { 55, 84 }, { 60, 96 }, { 60, 84 },           // pipe
        { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 28, 84 },            // lead
        { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 },            // pad
        { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 }, { 36, 96 },            // effects
        { 48, 77 }, { 48, 84 }, { 50, 79 }, { 55, 84 }, { 48, 79 }, { 67, 84 }, { 55, 96 }, { 60, 84 },            // ethnic
        { 72, 84 }, { 60, 72 }, { 52, 76 }, { 60, 84 }, { 36, 60 }, { 40, 64 }, { 36, 72 }, { 48, 72 },            // percussive
        { 36, 84 }, { 36, 84 }, { 36, 84 }, { 36, 84 }, { 36, 84 }, { 36, 84 }, { 36, 84 }, { 36, 84 },            // sound effects
    };
    return kRanges[p];
}

// The table's further rows of a program have ranges of their own.
TRange RowRange (const juce::String& name, int program)
{
    static const std::pair<const char*, TRange> kRows[] = {
        { "Male Vocal", { 40, 67 } },    { "Female Vocal", { 53, 81 } }, { "Flugelhorn", { 52, 82 } },
        { "Bass Trombone", { 34, 67 } }, { "Euphonium", { 34, 70 } },    { "Baritone Horn", { 34, 70 } },
        { "Contrabassoon", { 22, 53 } }, { "Alto Clarinet", { 43, 84 } }, { "Bass Clarinet", { 34, 77 } },
    };
    for (const auto& [n, r] : kRows)
        if (name == n)
            return r;
    return ProgramRange (program);
}

const char* Clef (const juce::String& name, int program)
{
    if (program == 41)
        return "alto";
    for (const char* bass : { "Bass Trombone", "Euphonium", "Baritone Horn", "Contrabassoon" })
        if (name == bass)
            return "bass";
    if ((program >= 32 && program <= 39) || program == 42 || program == 43 || program == 47 || program == 57
        || program == 58 || program == 70)
        return "bass";
    return "treble";
}

// Semitones the part of a transposing instrument is written above its sound (a B-flat clarinet
// 2, an instrument written an octave low -12); 0 for the others.
int Transposition (const juce::String& name)
{
    static const std::pair<const char*, int> kTransposing[] = {
        { "Clarinet", 2 },      { "Alto Clarinet", 9 },  { "Bass Clarinet", 14 }, { "French Horn", 7 },
        { "Trumpet", 2 },       { "Flugelhorn", 2 },     { "Soprano Sax", 2 },    { "Alto Sax", 9 },
        { "Tenor Sax", 14 },    { "Baritone Sax", 21 },  { "English Horn", 7 },   { "Piccolo", -12 },
        { "Contrabass", 12 },   { "Contrabassoon", 12 }, { "Acoustic Guitar (nylon)", 12 },
        { "Acoustic Guitar (steel)", 12 }, { "Electric Guitar (jazz)", 12 }, { "Electric Guitar (clean)", 12 },
        { "Acoustic Bass", 12 }, { "Electric Bass (finger)", 12 }, { "Electric Bass (pick)", 12 },
        { "Fretless Bass", 12 }, { "Glockenspiel", -24 }, { "Xylophone", -12 },   { "Celesta", -12 },
    };
    for (const auto& [n, steps] : kTransposing)
        if (name == n)
            return steps;
    return 0;
}

// The short name shown before the later systems; the full name where none is usual.
juce::String Abbreviation (const juce::String& name)
{
    static const std::pair<const char*, const char*> kShort[] = {
        { "Acoustic Grand Piano", "Pno." }, { "Bright Acoustic Piano", "Pno." }, { "Harpsichord", "Hpschd." },
        { "Celesta", "Cel." },              { "Glockenspiel", "Glock." },        { "Vibraphone", "Vib." },
        { "Marimba", "Mar." },              { "Xylophone", "Xyl." },             { "Tubular Bells", "T. Bells" },
        { "Church Organ", "Org." },         { "Accordion", "Acc." },             { "Harmonica", "Hmc." },
        { "Acoustic Guitar (nylon)", "Gtr." }, { "Acoustic Guitar (steel)", "Gtr." }, { "Electric Guitar (jazz)", "E. Gtr." },
        { "Electric Guitar (clean)", "E. Gtr." }, { "Acoustic Bass", "Bass" }, { "Electric Bass (finger)", "E. Bass" },
        { "Electric Bass (pick)", "E. Bass" }, { "Fretless Bass", "Bass" }, { "Violin", "Vln." },
        { "Viola", "Vla." },                { "Cello", "Vc." },                  { "Contrabass", "Cb." },
        { "Orchestral Harp", "Hp." },       { "Timpani", "Timp." },              { "Choir Aahs", "Ch." },
        { "Trumpet", "Tpt." },              { "Trombone", "Tbn." },              { "Tuba", "Tba." },
        { "French Horn", "Hn." },           { "Flugelhorn", "Flghn." },          { "Bass Trombone", "B. Tbn." },
        { "Euphonium", "Euph." },           { "Baritone Horn", "Bar." },         { "Soprano Sax", "S. Sax." },
        { "Alto Sax", "A. Sax." },          { "Tenor Sax", "T. Sax." },          { "Baritone Sax", "B. Sax." },
        { "Oboe", "Ob." },                  { "English Horn", "E. Hn." },        { "Bassoon", "Bsn." },
        { "Contrabassoon", "Cbsn." },       { "Clarinet", "Cl." },               { "Alto Clarinet", "A. Cl." },
        { "Bass Clarinet", "B. Cl." },      { "Piccolo", "Picc." },              { "Flute", "Fl." },
        { "Recorder", "Rec." },             { "Pan Flute", "Pan Fl." },
    };
    for (const auto& [n, abbr] : kShort)
        if (name == n)
            return abbr;
    return name;
}

// General MIDI's names hold no quotes; the reader turns these three back.
juce::String Attr (const juce::String& text)
{
    return "\"" + text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;") + "\"";
}

juce::String Instrument (const juce::String& name, int program, const char* soundId, const TRange& range, const char* clef)
{
    const int transpose = Transposition (name);
    return "      <Instrument name=" + Attr (name) + " abbr=" + Attr (Abbreviation (name)) + " prgChg=\"" + juce::String (program + 1)
           + "\" soundID=" + Attr (soundId) + " clef=\"" + clef + "\" lownote=\"" + juce::String (range.low) + "\" highnote=\""
           + juce::String (range.high) + "\"" + (transpose != 0 ? " transpose=\"" + juce::String (transpose) + "\"" : juce::String()) + "/>\n";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_gm_soundmap OUT.xml\n");
        return 64;
    }
    juce::String doc;
    doc << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- General MIDI: the 128 programs in their families, the drum kits of channel 10 and their drums.\n"
        << "     Written by bench/make_gm_soundmap. -->\n"
        << "<VSTNameDocument name=\"General MIDI\">\n"
        << "  <Device name=\"General MIDI\" usesPatchNames=\"yes\" firstPatchNumber=\"1\" middleC=\"C4\"/>\n";

    // the drums, as the GM Players name and place them without a document
    std::vector<TNoteName> drums;
    int16_t none[8] = {};
    gSoundMaps.GetNoteNames (0, 0, "Standard Kit", none, drums);
    doc << "  <NoteNameList name=\"GM Drums\">\n";
    for (const auto& n : drums)
        doc << "    <NoteName name=" << Attr (juce::String::fromUTF8 (n.name)) << " pitch=\"" << n.pitch << "\" head=\""
            << n.head << "\" pos=\"" << n.staffPos << "\" voice=\"" << n.voice << "\"/>\n";
    doc << "  </NoteNameList>\n  <Instruments>\n";

    for (int family = 0; family < 16; ++family)
    {
        doc << "    <Menu name=\"" << kFamilies[family] << "\">\n";
        for (int p = family * 8; p < family * 8 + 8; ++p)
        {
            bool first = true;
            for (int row = 0; row < kNumInstruments; ++row)
            {
                const TInstrumentInfo& info = gInstrumentTable[row];
                if (info.program != p || info.drumKey != -1)
                    continue;
                // the table's one misspelt name is spelt right where users read it
                const juce::String spelt = juce::String (info.name) == "Conta Bassoon" ? "Contrabassoon" : info.name;
                const juce::String name = first ? juce::String (juce::MidiMessage::getGMInstrumentName (p)) : spelt;
                doc << Instrument (name, p, info.soundId, first ? ProgramRange (p) : RowRange (name, p), Clef (name, p));
                first = false;
            }
        }
        doc << "    </Menu>\n";
    }

    // the kits; "Drum Set" and "Percussion" are the table's names for a kit
    doc << "    <Menu name=\"Drum Kits\" noteNameList=\"GM Drums\">\n";
    juce::String number;
    for (int p = 0; p < 128; ++p)
        if (juce::String name; gSoundMaps.GetPatchName (0, 0, 9, -256, p, name, number) && name != number)
            doc << "      <Instrument name=" << Attr (name) << " prgChg=\"" << (p + 1)
                << "\" channel=\"10\" soundID=\"unpitched.drum\" clef=\"percussion\" lownote=\"35\" highnote=\"81\"/>\n";
    for (const char* kit : { "Drum Set", "Percussion" })
        doc << "      <Instrument name=\"" << kit
            << "\" prgChg=\"1\" channel=\"10\" soundID=\"unpitched.drum\" clef=\"percussion\" lownote=\"35\" highnote=\"81\"/>\n";
    doc << "    </Menu>\n  </Instruments>\n</VSTNameDocument>\n";

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    return out.replaceWithText (doc, false, false, "\n") ? 0 : 11;
}
