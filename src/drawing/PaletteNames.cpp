/*
 * Builds twelve tables of tool names once and looks names up in them by palette and row. A row's
 * place in its table is what a command id becomes once its block's base is subtracted; the code
 * stored in the row is a separate number that may differ. Inserting or moving a row therefore
 * shifts the names of the command ids after it. The tables hold the English text: RowName
 * translates it at each lookup, while GetToolTips hands out the rows untranslated.
 */
#include "drawing/PaletteNames.h"
#include <array>

namespace
{
// Numbers the rows in list order from codeOffset: the size is read before the push, so the first
// row gets codeOffset itself. With an offset of 70, "Plop" gets 70 and "Wave", the thirteenth row,
// gets 82.
std::vector<TToolTip> NamedRows (std::initializer_list<const char*> names, int codeOffset = 0)
{
    std::vector<TToolTip> rows;
    for (const char* n : names)
        rows.push_back ({ (int32_t) rows.size() + codeOffset, n });
    return rows;
}

const std::array<std::vector<TToolTip>, 12>& ToolTipTables()
{
    // Built on the first call and kept until the program ends, so the references that GetToolTips
    // returns stay valid.
    static const std::array<std::vector<TToolTip>, 12> tables = [] {
        std::array<std::vector<TToolTip>, 12> t;
        t[0] = NamedRows ({ "Double Whole Note", "Whole Note", "Half Note", "Quarter Note", "Eighth Note", "Sixteenth Note",
                            "Thirty Second Note", "Sixty Fourth Note", "One Twenty Eighth Note", "Double Whole Rest",
                            "Whole Rest", "Half Rest", "Quarter Rest", "Eighth Rest", "Sixteenth Rest",
                            "Thirty Second Rest", "Sixty Fourth Rest", "One Twenty Eighth Rest", "Single Dot",
                            "Double Dots", "Triple Dots", "Tuplet", "Grace Note", "Sharp", "Flat", "Natural",
                            "Double Sharp", "Double Flat", "Sharp Caution", "Flat Caution", "Natural Caution",
                            "Double Sharp Caution", "Double Flat Caution", "Natural Caution", "Slash Head",
                            "Rhythmic Head" });
        t[1] = NamedRows ({ "Dotted Tie", "Tie", "Dashed Slur", "Slur", "Glissando-Straight", "Glissando-Wavy", "Triplet",
                            "Tuplet Dialog", "Ottava Up", "Ottava Down", "Pedal Mark", "Half Pedal Mark",
                            "Pedal Mark Extended", "Parentheses", "Harp Pedal Marking", "Brace", "Bracket" });
        // The codes are written out because they do not follow the row order: "Snap Pizzicato" is
        // row 15 with code 52, "Arpeggio" row 23 with code 31. Command ids go by the row, so
        // kArticulationsCommands + 15 is named "Snap Pizzicato".
        t[2] = { { 16, "Accent" }, { 17, "Accent Dot" }, { 18, "Heavy Accent" }, { 19, "Marcato" },
                 { 20, "Marcato Dot" }, { 21, "Heavier Marcato" }, { 22, "Legato Dot" }, { 23, "Spiccato" },
                 { 24, "Staccatissimo" }, { 25, "Staccato" }, { 26, "Tenuto" }, { 27, "Up Bow" }, { 28, "Down Bow" },
                 { 29, "Up Bow Inverted" }, { 30, "Down Bow Inverted" }, { 52, "Snap Pizzicato" },
                 { 36, "Natural Harmonic" }, { 37, "Artificial Harmonic" }, { 38, "Plus Sign" },
                 { 32, "Tremolo Eighths" }, { 33, "Tremolo Sixteenths" }, { 34, "Tremolo Thirty seconds" },
                 { 35, "Tremolo Sixty Fourths" }, { 31, "Arpeggio" }, { 53, "Arpeggio Up" }, { 54, "Arpeggio Down" },
                 { 39, "Fermata" }, { 40, "Fermata Inverted" }, { 41, "Pedal down" }, { 42, "Pedal up" },
                 { 43, "Pause" }, { 44, "Grand Pause" }, { 45, "Toe Pedal" }, { 46, "Heel Pedal" },
                 { 47, "Toe to Heel Pedal" }, { 48, "Heel to Toe Pedal" } };
        t[3] = NamedRows ({ "Major Trill", "Minor Trill", "Trill Section", "Inverted Mordent", "Mordent",
                            "Long Inverted Mordent", "Turn", "Open String", "Finger 1", "Finger 2", "Finger 3",
                            "Finger 4", "Finger 5", "Sharp Accidental for Trill", "Flat Accidental for Trill",
                            "Natural Accidental for Trill" });
        // These two rows swap codes: the sharp in row 13 has code 14, the flat in row 14 has code
        // 13. Their names still follow the row order, so command ids are not affected.
        t[3][13].code = 14;
        t[3][14].code = 13;
        t[4] = NamedRows ({ "Standard Head", "Invisible Head", "Rhythmic", "Chord Slash", "Percussion", "Slashed",
                            "Back Slashed", "Circle Dot", "Sharp", "Triangle", "Diamond", "Do", "Re", "Mi", "Fa", "Sol",
                            "La", "Ti" });
        t[5] = NamedRows ({ "Thumb", "Index Finger", "Middle Finger", "Ring Finger", "Pinky Finger", "Tap", "Hammer",
                            "Pluck", "1st String", "2nd String", "3rd String", "4th String", "5th String", "6th String",
                            "7th String", "8th String", "Pre-Bend", "Bend Up", "Pre-Bend Release", "Bend Up/Release",
                            "Pre-Bend release Over Time", "Bend Up release Over Time", "Tremolo", "Slide", "Vibrato",
                            "Barre at Fret Number", "Continue Until" });
        t[6] = NamedRows ({ "Insert Grace Note", "Make Ghost Note", "Attach Circle", "Attach Plus", "Attach Left",
                            "Attach Right", "Attach Up Arrow", "Attach Down Arrow" });
        t[7] = NamedRows ({ "Plop", "Scoop", "Lift", "Smooth Lift", "Doit", "Fall", "Smooth Fall", "Rough Fall", "Flip",
                            "Smear", "Bend", "Turn", "Wave" },
                          70);
        t[8] = NamedRows ({ "pianissississimo", "pianississimo", "pianissimo", "piano", "mezzo-piano", "mezzo-forte",
                            "forte", "fortissimo", "fortississimo", "fortissississimo", "sforzando", "forzando",
                            "sforzato", "sfforzato", "forte-piano", "sforzando piano", "Crescendo", "Decrescendo",
                            "Double hairpins", "Crescendo text", "Decrescendo text" });
        t[9] = NamedRows ({ "Rectangle", "Rounded Rectangle", "Oval", "Line", "Curve", "Wedge", "Symbol Text",
                            "Solid, Dashed, or Dotted", "Line Thickness", "Opaque or Transparent",
                            "Arrows at End Points", "Graphic Import", "Graphic Export" });
        t[10] = NamedRows ({ "Treble Clef", "Bass Clef", "Movable C Clef", "Modern Piccolo Clef", "Modern Baritone Clef",
                             "Modern Tenor Clef", "8va Bassa Clef", "Percussion Clef 2", "Percussion Clef 1",
                             "Percussion Clef" });
        t[11] = NamedRows ({ "Standard barline", "Double Barline", "Fine Barline", "Repeat Barline", "Dotted Barline",
                             "Single Measure Repeat", "Double Measure Repeat", "First Ending", "Second Ending",
                             "Group as System", "Group with Bracket", "Group with Brace", "Group with Thin Bracket",
                             "Cross Staff Barlines" });
        return t;
    }();
    return tables;
}

// A row past the end of its table gives an empty name, and so does a palette outside 0-11, whose
// table is empty. Callers may therefore pass id ranges wider than the table.
juce::String RowName (int palette, int row)
{
    const auto& rows = GetToolTips (palette);
    return juce::isPositiveAndBelow (row, (int) rows.size()) ? TRANS (rows[(size_t) row].name) : juce::String();
}

// Indexed by the distance from kFirstTupletKind, so the ids up to kLastTupletKind must stay
// consecutive, in this order and no more than eight. The text is translated at the lookup, not
// here.
const char* const kTupletKindNames[8] = { "Set to Duplet",    "Set to Triplet",   "Set to Quadruplet", "Set to Quintuplet",
                                          "Set to Sextuplet", "Set to Septuplet", "Set to Octuplet",   "Set to Nontuplet" };

// Both ends count as inside.
bool In (int id, int lo, int hi) { return id >= lo && id <= hi; }
} // namespace

const std::vector<TToolTip>& GetToolTips (int palette)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<TToolTip> none;
    return juce::isPositiveAndBelow (palette, 12) ? ToolTipTables()[(size_t) palette] : none;
}

juce::String GetPaletteCommandName (int id)
{
    // The range spans 48 ids but table 0 has 36 rows: ids from kNotesCommands + 36 pass this test
    // and get an empty name from RowName.
    if (In (id, kNotesCommands, kNotesCommands + 0x2F))
        return RowName (0, id - kNotesCommands);
    if (In (id, kGroupsCommands, kGroupsCommands + 0x15))
        return RowName (1, id - kGroupsCommands);
    // Table numbers do not follow the order of the id blocks: articulations (0x5300) use table 2,
    // ornaments (0x5200) table 3.
    if (In (id, kArticulationsCommands, kArticulationsCommands + 0x2F))
        return RowName (2, id - kArticulationsCommands);
    if (In (id, kOrnamentsCommands, kOrnamentsCommands + 0x14))
        return RowName (3, id - kOrnamentsCommands);
    if (In (id, kFirstTupletKind, kLastTupletKind))
        return TRANS (kTupletKindNames[id - kFirstTupletKind]);
    // This id and the next are single commands with no row in the tables, so their names are given
    // here.
    if (id == kExpressionKeysCommand)
        return TRANS ("Expressions");
    if (id == kArticulationKeysCommand)
        return TRANS ("Articulations");
    return {};
}

// Here i is the row, not the code: 0 gives "Plop", whose code is 70.
juce::String GetJazzToolName (int i) { return i >= 0 && i <= 11 ? RowName (7, i) : juce::String(); }
