// Which editor a hit item opens and which drag a press on it starts, by the item's kind.
#include <gtest/gtest.h>
#include "commands/ProgramLayoutContext.h"
#include <memory>
#include <typeinfo>
#include "app/CommandIds.h"
#include "app/TEngraverSettings.h"
#include "commands/CurrentRecords.h"
#include "commands/ItemTables.h"
#include "drawing/CArtist.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "items/CRawHead.h"
#include "items/CSymbol.h"
#include "items/CTextJumper.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/ScoreTypes.h"
#include "tasks/CDragAccTask.h"
#include "tasks/CDragBeamTask.h"
#include "tasks/CDragEndingTask.h"
#include "tasks/CDragMarkTask.h"
#include "tasks/CDragNoteTask.h"
#include "tasks/CDragPedalTask.h"
#include "tasks/CDragStemTask.h"
#include "tasks/CDragTask.h"
#include "score/TLayoutContext.h"

namespace
{
// Gives each test its own small score, in which bar items can be made by kind.
class ItemTablesTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on the score
    // being set up.
    void SetUp() override { ASSERT_TRUE (m_score.SetupNewScore (ProgramLayoutContext (&m_score), 1, 2, true)); }

    CBarItem* Place (int kind)
    {
        // The cast is unchecked, so the kind passed in must be one that CreateItem answers with a
        // CBarItem.
        auto* it = static_cast<CBarItem*> (m_score.GetTrkBar (0, 0)->CreateItem (kind, 0, true));
        it->IBarItem (0, 0, 0);
        return it;
    }

    CScore m_score;
};
} // namespace

TEST_F (ItemTablesTest, EachKindOpensItsOwnEditor)
{
    struct Case
    {
        // A subType of -1 leaves the item as it was created; a command of -1 means that no editor
        // opens.
        int kind, subType, command;
    };
    // BARRE_OBJ is listed twice because its kind alone does not decide: subtype 0 opens the barre
    // editor and subtype 1 opens none.
    const Case cases[] = {
        { BARNUMBER_OBJ, -1, kCmdEditMeasureNumber },
        { BARRE_OBJ, 0, kCmdEditBarre },
        { BARRE_OBJ, 1, -1 },
        { BEND_OBJ, -1, kCmdEditBendPedalPlayback },
        { PEDAL_OBJ, -1, kCmdEditBendPedalPlayback },
        { GROUP_OBJ, -1, kCmdEditSymbolPlayback },
        { DYNAMIC_OBJ, -1, kCmdEditDynamic },
        { EXPRESSION_OBJ, -1, kCmdEditExpression },
        { GLISSANDO_OBJ, -1, kCmdEditGlissando },
        { GRRECT_OBJ, -1, kCmdEditGraphicPlayback },
        { GRWEDGE_OBJ, -1, kCmdEditGraphicPlayback },
        { GUITARFRAME_OBJ, -1, kCmdEditGuitarFrame },
        { HAIRPIN_OBJ, -1, kCmdEditHairpin },
        { HARPPED_OBJ, -1, kCmdEditHarpPedal },
        { KEYSIG_OBJ, -1, kCmdSetKeySignature },
        { MULTIREST_OBJ, -1, kCmdEditMultiRest },
        { OTTAVA_OBJ, -1, kCmdEditOttava },
        { SLUR_OBJ, -1, kCmdEditSlurPlayback },
        { TEMPO_OBJ, -1, kCmdSetTempo },
        { TUPLET_OBJ, -1, kCmdEditTuplet },
        // the items that edit themselves or have no editor
        { TEXT_OBJ, -1, -1 },
        { NOTE_OBJ, -1, -1 },
        { CLEF_OBJ, -1, -1 },
        { TIE_OBJ, -1, -1 },
        { GRAPHICIMAGE_OBJ, -1, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.kind);
        CBarItem* item = Place (c.kind);
        ASSERT_NE (item, nullptr);
        // Confirms that the item made is of the kind asked for before its command is judged, so a
        // creation problem is not mistaken for a wrong table entry.
        ASSERT_EQ (item->GetStatus(), c.kind);
        if (c.subType >= 0)
            item->SetSubType (c.subType);
        EXPECT_EQ (ItemEditCommand (*item), c.command);
    }
}

TEST_F (ItemTablesTest, AJumperOpensTheRepeatOrTheMarkerEditorAndABarSymbolNone)
{
    // The jumpers are built on their own with InitJumper rather than placed in a bar. Their jumper
    // type settles the command: a repeat has its own editor, while a segno and a fine share the
    // marker editor although their classes differ.
    CJumper repeat;
    repeat.InitJumper (CJumper::kRepeat, LayoutContextOf (DefaultEngraver(), gArtist, {}));
    EXPECT_EQ (ItemEditCommand (repeat), kCmdEditRepeat);
    CJumper segno;
    segno.InitJumper (CJumper::kSegno, LayoutContextOf (DefaultEngraver(), gArtist, {}));
    EXPECT_EQ (ItemEditCommand (segno), kCmdEditNavigationMarker);
    CTextJumper fine;
    fine.InitJumper (CJumper::kFine, LayoutContextOf (DefaultEngraver(), gArtist, {}));
    EXPECT_EQ (ItemEditCommand (fine), kCmdEditNavigationMarker);

    auto* symbol = static_cast<CSymbol*> (Place (SYMBOL_OBJ));
    EXPECT_EQ (ItemEditCommand (*symbol), kCmdEditSymbolPlayback);
    // The same symbol is asked again with just this flag changed, so the switch from the playback
    // editor to none is due to the flag.
    symbol->Set (CSymbol::kIsBarType, true);
    EXPECT_EQ (ItemEditCommand (*symbol), -1);
}

TEST_F (ItemTablesTest, APressStartsTheDragOfTheItemAndThePartHit)
{
    // Takes ownership of the new task so that it is deleted after the check. In the one-line
    // checks the temporary lives to the end of the full expression, which keeps the pointer from
    // get() valid during the cast.
    const auto dragOf = [] (CScoreItem& item, int hitKind, int hitPart = 0) {
        return std::unique_ptr<CDragTask> (NewItemDragTask (item, THitInfo { .part = hitPart, .kind = hitKind }));
    };
    CBarItem* note = Place (NOTE_OBJ);
    // One note gives four different tasks: the hit kind picks the mark or the accidental drag, and
    // with kind 0 the part decides, 0 moving the note and -2 the stem.
    EXPECT_NE (dynamic_cast<CDragMarkTask*> (dragOf (*note, CRawHead::kMarkHit).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragAccTask*> (dragOf (*note, 14).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragNoteTask*> (dragOf (*note, 0).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragStemTask*> (dragOf (*note, 0, -2).get()), nullptr); // the stem

    CBarItem* rest = Place (REST_OBJ);
    EXPECT_NE (dynamic_cast<CDragMarkTask*> (dragOf (*rest, CRawHead::kMarkHit).get()), nullptr);
    // Kept in a variable because the task is examined twice, first for null and then for its type.
    const auto plain = dragOf (*rest, 0);
    ASSERT_NE (plain, nullptr);
    // Compares the exact type, since a dynamic_cast to the base class would also succeed for a
    // derived task. The null check before it matters because typeid of a dereferenced null pointer
    // throws.
    EXPECT_EQ (typeid (*plain), typeid (CDragTask));

    EXPECT_NE (dynamic_cast<CDragPedalTask*> (dragOf (*Place (PEDAL_OBJ), 0).get()), nullptr);
    EXPECT_NE (dynamic_cast<CDragBeamTask*> (dragOf (*Place (BEAM_OBJ), 1).get()), nullptr);
    CEnding ending;
    ending.InitJumper (CJumper::kFirstEnding, LayoutContextOf (DefaultEngraver(), gArtist, {}));
    EXPECT_NE (dynamic_cast<CDragEndingTask*> (dragOf (ending, 0).get()), nullptr);
    const auto dynamic = dragOf (*Place (DYNAMIC_OBJ), 0);
    ASSERT_NE (dynamic, nullptr);
    // A dynamic has no drag of its own, so it gets the plain base task, just like a rest hit
    // outside its marks.
    EXPECT_EQ (typeid (*dynamic), typeid (CDragTask));
}
