// Page-view tests on lyrics: a score of quarter notes and the notes and syllables of a measure.
#pragma once
#include "PageMouseFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "items/CLyric.h"
#include "score/TRecordChain.h"

// Builds a score whose measures have known contents, so that lyric tests can address notes and
// syllables by position. OpenQuarters gives OpenNotes a callback that empties the first one or two
// measures of track 0 and refills each with four quarter notes. NotesOf and Lyrics then read a
// measure of the active score back in order, skipping items marked deleted, so an index into their
// result counts only live items.
class LyricScoreTest : public PageMouseTest
{
protected:
    // Bar 1 (and bar 2 when `twoBars`) full of quarter notes C5 B4 A4 G4.
    CScore* OpenQuarters (bool twoBars = false)
    {
        return OpenNotes (2, [twoBars] (CScore& s) {
            for (int bar = 0; bar < (twoBars ? 2 : 1); ++bar)
            {
                CTrkBar* tb = s.GetTrkBar (0, bar);
                // `it` is the cursor of the walk as well as the item being deleted, so the measure
                // is packed only after the loop has ended.
                for (CScoreItem* it = nullptr; tb->GetNextNoteRestAll (it);)
                    static_cast<CBarItem*> (it)->Delete (tb);
                tb->PackItems();
                for (int i = 0; i < 4; ++i)
                {
                    // Each quarter is 480 clocks and 256 slots long: the four notes start at
                    // clocks 0, 480, 960 and 1440, in slots 0, 256, 512 and 768, at staff
                    // positions 1, 0, -1 and -2.
                    auto* n = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, i * 480));
                    TInsertRecord rec;
                    rec.clock = i * 480;
                    rec.slot = i * 256;
                    rec.sPos = 1 - i;
                    rec.pitch = 72 - i;
                    n->IBarItemAt (ChainOf (*tb), rec);
                    // Go on with the returned pointer: the pitch below is set on the head of the
                    // note that AddChordHeads hands back.
                    n = AddChordHeads (*tb, n, { 1 - i });
                    n->GetHead (0)->pitch = (uint8_t) (72 - i);
                }
                tb->RedoSlots (0, 0x7fff);
                s.GetBar (bar)->BuildBeatChart (ProgramLayoutContext (s.GetBar (bar)->m_pScore), true);
            }
        });
    }
    static std::vector<CNote*> NotesOf (int bar)
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextNoteAll (it);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CNote*> (it));
        return out;
    }
    // Live syllables of a measure, in order.
    static std::vector<CLyric*> Lyrics (int bar)
    {
        std::vector<CLyric*> out;
        for (CScoreItem* it = nullptr; gActiveScore->GetTrkBar (0, bar)->GetNextItem (it, LYRIC_OBJ);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CLyric*> (it));
        return out;
    }
};
