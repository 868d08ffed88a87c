// What items ask of the document through its host: the chord display of the shown score, the
// tool panel's choice, and what they get with no document around them.
#include <algorithm>
#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "items/CClef.h"
#include "items/TMark.h"
#include "panels/tools/TToolState.h"
#include "score/CDocumentHost.h"
#include "score/TScoreFontSet.h"

// Reads the record through DocumentHost() with a null argument, so what comes back is taken from
// the score that gActiveScore points to. The score's fields are written directly, and the next
// ChordDisplay call is expected to show them at once.
TEST_F (DocManagerTest, ChordDisplayCarriesEachOptionOfTheShownScore)
{
    ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Chords.kstx"), false));
    CScore& s = *gActiveScore;
    // Pairs a score option with its counterpart in the record through member pointers, so one loop
    // can write s.*field and read d.*shown.
    struct Flag { const char* name; bool CScore::*field; bool TChordDisplay::*shown; };
    const Flag flags[] = {
        { "replaceOmit", &CScore::m_bReplaceOmit, &TChordDisplay::replaceOmit },
        { "showFrames", &CScore::m_bShowFrames, &TChordDisplay::showFrames },
        { "bassBelow", &CScore::m_bBassBelow, &TChordDisplay::bassBelow },
        { "largeChords", &CScore::m_bLargeChords, &TChordDisplay::largeChords },
        { "solidBarre", &CScore::m_bSolidBarre, &TChordDisplay::solidBarre },
        { "showLegend", &CScore::m_bShowLegend, &TChordDisplay::showLegend },
        { "nashville", &CScore::m_bNashville, &TChordDisplay::nashville },
        { "halfDim", &CScore::m_bHalfDim, &TChordDisplay::halfDim },
        { "omitMaj7", &CScore::m_bOmitMaj7, &TChordDisplay::omitMaj7 },
        { "omitSus4", &CScore::m_bOmitSus4, &TChordDisplay::omitSus4 },
        { "grooveSymbols", &CScore::m_bGrooveSymbols, &TChordDisplay::grooveSymbols },
    };
    // Pins the table's size so that a dropped row fails here instead of quietly leaving an option
    // untested.
    ASSERT_EQ (std::size (flags), 11u);
    // one option on at a time: the record shows exactly that one
    for (const Flag& on : flags)
    {
        SCOPED_TRACE (on.name);
        // Writes all the options on each pass, which also clears the one set by the pass before.
        // Rows are compared by address, so both loops must take references into the same array.
        for (const Flag& f : flags)
            s.*f.field = &f == &on;
        const TChordDisplay d = DocumentHost().ChordDisplay (nullptr);
        for (const Flag& f : flags)
            EXPECT_EQ (d.*f.shown, &f == &on) << f.name;
    }

    s.m_belowStyle = 2;
    for (int k = 0; k < 6; ++k)
    {
        // Each of the three arrays gets its own pattern, so a record filled from the wrong array
        // or index shows up: for k = 3 the spelling is 4, the baseline 1 and the scale 75.
        s.m_chordSpelling[k] = (int16_t) (1 + k);
        s.m_chordBaseline[k] = (int16_t) (k % 2);
        s.m_chordScale[k] = (int16_t) (60 + 5 * k);
    }
    for (int i = 0; i < 3; ++i)
        s.m_chordParentheses[i] = (int16_t) (i != 1);
    // The font type is clamped to 0..2 to index the font sets, so the fonts are written to the set
    // expected to supply the record.
    TScoreFontSet& set = s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)];
    set.fonts[TScoreFontSet::kGuitar] = TFontInfo { 3, 11, 1, 0 };
    set.fonts[TScoreFontSet::kGuitarFret] = TFontInfo { 4, 7, 2, 0 };
    const TChordDisplay d = DocumentHost().ChordDisplay (nullptr);
    EXPECT_EQ (d.belowStyle, 2);
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (d.spelling[k], 1 + k);
        EXPECT_EQ (d.baseline[k], k % 2);
        EXPECT_EQ (d.scale[k], 60 + 5 * k);
    }
    EXPECT_EQ (d.parentheses[0], 1);
    EXPECT_EQ (d.parentheses[1], 0);
    EXPECT_EQ (d.parentheses[2], 1);
    EXPECT_EQ (d.guitarFont, (TFontInfo { 3, 11, 1, 0 }));
    EXPECT_EQ (d.guitarFretFont, (TFontInfo { 4, 7, 2, 0 }));

    // with no score shown: the kept options, the program's text font, full-size groups
    s.m_bLargeChords = true;
    // The result is dropped on purpose: this call is what leaves largeChords on among the kept
    // options for the read without a score below.
    DocumentHost().ChordDisplay (nullptr);
    CScore* shown = gActiveScore;
    gActiveScore = nullptr;
    const TChordDisplay none = DocumentHost().ChordDisplay (nullptr);
    gActiveScore = shown;
    EXPECT_TRUE (none.largeChords);
    // The score itself holds 60 + 5 * 3 = 75 here and a spelling of 1, so 90 and 0 show that
    // groups are not carried over as the options are.
    EXPECT_EQ (none.scale[3], 90);
    EXPECT_EQ (none.spelling[0], 0);
    EXPECT_EQ (none.guitarFont, gDefaultTextFont);
    s.m_bModified = false;
}

namespace
{
// Copies the global tool state when constructed and puts it back when destroyed, so a test may
// change it freely even if it returns early.
struct TToolStateScope
{
    TToolState saved = gToolState;
    ~TToolStateScope() { gToolState = saved; }
};
} // namespace

TEST (ItemServices, ItemsReadTheToolPanelsChoice)
{
    TToolStateScope keep;
    gToolState.m_symbolFont = TFontInfo { 5, 24, 0, 0 };
    gToolState.m_symbolChar = 0x2665;
    TMark m {};
    // The panel's font and character must be set before this call, since Init is where the mark
    // takes them into its glyph.
    m.Init (250, 0, {});
    EXPECT_EQ (m.type, 250);
    EXPECT_EQ (m.glyph.symbol, 0x2665);
    EXPECT_EQ (m.glyph.font, (TFontInfo { 5, 24, 0, 0 }));

    // a clef is picked only by the scale tool
    const CClef clef;
    for (int mode = kSelectTool; mode <= kZoomTool; ++mode)
    {
        gToolState.gCursorMode = mode;
        EXPECT_EQ (clef.IsSelectable(), mode == kScaleTool) << "cursor mode " << mode;
    }
}

TEST (ItemServices, WithoutADocumentItemsGetTheNeutralChoices)
{
    TToolStateScope keep;
    // The scale tool would make a clef selectable, so a false result below can come only from the
    // removed host.
    gToolState.gCursorMode = kScaleTool;
    CDocumentHost* installed = InstallDocumentHost (nullptr);
    CClef clef;
    const bool selectable = clef.IsSelectable();
    const TChordDisplay d = DocumentHost().ChordDisplay (nullptr);
    // The earlier host goes back before anything is checked, so the final check runs with it under
    // the same tool state.
    InstallDocumentHost (installed);

    EXPECT_FALSE (selectable) << "no tool panel: the select tool";
    EXPECT_FALSE (d.showFrames);
    EXPECT_EQ (d.scale[0], 90);
    EXPECT_EQ (d.guitarFretFont, gDefaultTextFont);

    // the document back
    EXPECT_TRUE (clef.IsSelectable());
}
