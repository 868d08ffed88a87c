/*
 * Builds a small score for the track bar tests and gives short ways to fill and read its measures.
 * SetUp makes four measures before each test, and a test that calls MakeBars again gets a new
 * score in place of the old one. Item pointers handed out by the helpers hold only until the next
 * insertion into the same track bar, which can move its records.
 */
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "app/TEngraverSettings.h"
#include "items/CKeySig.h"
#include "items/CClef.h"
#include "items/CNote.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "LayoutItems.h"
#include "ScoreFixture.h"

// A one-track score of `bars` 4/4 measures in one treble system, with helpers that add notes
// (tasks/TrkBarUndoCheck.h checks that an edit undoes to the very bytes it started from).
struct TrkBarPassTest : ::testing::Test
{
    std::unique_ptr<CScore> score;

    void MakeBars (int bars, int tracks = 1)
    {
        score = MakeScore (tracks, bars);
    }
    void SetUp() override { MakeBars (4); }
    void TearDown() override { score.reset(); }

    CTrkBar* Bar (int i, int track = 0) { return score->GetTrkBar (track, i); }
    // Recalc derives the clocks from the two numbers, so it has to run before they are copied: 3/4
    // gives 1440 and 200/16 gives 24000.
    void SetMeter (int bar, int top, int bot)
    {
        CBar* b = score->GetBar (bar);
        b->m_meter.topNum = (uint8_t) top;
        b->m_meter.botNum = (uint8_t) bot;
        b->m_meter.Recalc();
        b->m_actualClocks = (int16_t) b->m_meter.barClocks;
    }
    CStaff* SystemStaff (int track = 0) { return score->Lines()[0].GetStaff (track); }

    CNote* Note (int bar, int clock, int sPos, int pitch, uint32_t headFlags = 0, int voice = 0, int index = 3)
    {
        // Slots run 1024 to 1920 clocks and the division drops the remainder, so clock 480 lands
        // on slot 256 and 239 on 127.
        return static_cast<CNote*> (AddLayoutNote (Bar (bar), voice, clock, clock * 1024 / 1920, sPos, pitch, headFlags, index));
    }
    CKeySig* KeySig (int bar, int key, int clock = 0)
    {
        auto* k = static_cast<CKeySig*> (Bar (bar)->CreateItem (KEYSIG_OBJ, clock));
        k->IBarItem (0, clock, 0);
        k->m_key = k->m_concertKey = (int8_t) key;
        return k;
    }
    CClef* Clef (int bar, int slot, int kind, int staff = 0)
    {
        const int clock = slot * 1920 / 1024;
        auto* c = static_cast<CClef*> (Bar (bar)->CreateItem (CLEF_OBJ, clock));
        c->IBarItem (0, clock, slot);
        c->SetStaff (staff);
        c->m_index = (uint8_t) kind;
        return c;
    }
    // Live notes of a track bar in buffer order.
    std::vector<CNote*> Notes (int bar, int track = 0)
    {
        std::vector<CNote*> out;
        for (CScoreItem* it = nullptr; Bar (bar, track)->GetNextNoteAll (it);)
            out.push_back (static_cast<CNote*> (it));
        return out;
    }

    // Takes a copy of the whole buffer, with deleted records and the end record, so a later
    // comparison shows any changed byte.
    static std::vector<uint8_t> BytesOf (CTrkBar* tb)
    {
        const auto* p = static_cast<const uint8_t*> (tb->GetItems()->getData());
        return { p, p + tb->GetItems()->getSize() };
    }
};

