// Laid-out one-track scores for the spanner tests (ties, slurs, tuplets): notes per bar,
// a chosen number of measures per system, zoom 200 unless asked.
#pragma once
#include <memory>
#include <vector>
#include "NoteFixture.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "drawing/CArtist.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TDragInfo.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "support/DrawingFixture.h"
#include "support/FixturePlace.h"
#include "support/ItemRecords.h"

struct TSpanNote
{
    int clock, index, sPos, stemDir = 0, voice = 0;
    bool grace = false;
    int tupletTop = 0, tupletBot = 0;
};

class SpannerFixture : public DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
    }
    void TearDown() override
    {
        gFlags[kFlagOption] = 0;
        gFlags[kFlagPageImage] = 0;
        score.reset();
        DrawingFixture::TearDown();
    }

    // Bars of notes (stemDir 0 automatic, 1 up, 2 down), laid out `perSystem` measures a system.
    void Build (const std::vector<std::vector<TSpanNote>>& bars, int perSystem = 4, int zoom = 200)
    {
        score = std::make_unique<CScore>();
        CScore* s = score.get();
        s->SetupNewScore (LayoutContextOf (s, &gScreenArtist, {}), 1, (int) bars.size(), false);
        for (int b = 0; b < (int) bars.size(); ++b)
        {
            CTrkBar* tb = s->GetTrkBar (0, b);
            for (const auto& n : bars[(size_t) b])
            {
                auto* note = static_cast<CNote*> (tb->CreateItem (NOTE_OBJ, n.clock, true));
                TInsertRecord rec;
                rec.clock = n.clock;
                rec.value = n.index;
                rec.sPos = n.sPos;
                rec.stemDir = n.stemDir;
                rec.voice = n.voice;
                rec.bGrace = n.grace;
                note->IBarItemAt (ChainOf (*tb), rec);
                if (n.tupletTop != 0)
                {
                    note->m_tupletTop = (uint8_t) n.tupletTop;
                    note->m_tupletBot = (uint8_t) n.tupletBot;
                    note->SetValueFlag (CRawHead::kTuplet, true);
                }
            }
        }
        s->m_barsPerSystem = 1;
        s->m_maxBarsPerSystem = (int16_t) perSystem;
        s->m_minBarsPerSystem = (int16_t) perSystem;
        s->Renumber (false);
        for (int b = 0; b < (int) bars.size(); ++b)
        {
            s->GetTrkBar (0, b)->RedoSlots (0, 0x7fff);
            s->GetBar (b)->BuildBeatChart (LayoutContextOf (s->GetBar (b)->m_pScore, &gScreenArtist, {}), true);
        }
        s->Recalc (LayoutContextOf (s, &gScreenArtist, {}));
        s->FormatSystems (LayoutContextOf (s, &gScreenArtist, {}), false, true, 0, nullptr);
        s->m_zoomPct = (int16_t) zoom;
    }

    CTrkBar* Bar (int b) { return score->GetTrkBar (0, b); }
    // A tie from note `from` of bar `bar` to note `to` of bar + endBar (0 or 1) on their first
    // heads, which get their tie bits.
    CTie* TieHeads (int bar, int from, int endBar, int to)
    {
        CNote* a = Notes (bar)[(size_t) from];
        CNote* b = Notes (bar + endBar)[(size_t) to];
        a->GetHead (0)->Set (CHead::kTieOut, true);
        b->GetHead (0)->Set (CHead::kTieIn, true);
        const int clock = a->m_clock, slot = a->m_slot, endSlot = b->m_slot, sPos = a->GetHead (0)->sPos;
        const int pitch = a->GetHead (0)->pitch;
        auto* t = static_cast<CTie*> (Bar (bar)->CreateItem (TIE_OBJ, clock, true));
        t->FillIn (0, 0, clock, slot, endSlot, sPos, 0, endBar == 1, true, false);
        t->SetPitch (pitch);
        return t;
    }
    // A tie stored before bar `bar`'s start (slot -256), arriving at its first note's first head,
    // with an end slot 300 past that note's: a stale end. The head's bits are left alone.
    CTie* AddArrivingTie (int bar)
    {
        CNote* n = Notes (bar)[0];
        const int sPos = n->GetHead (0)->sPos, pitch = n->GetHead (0)->pitch, staleEnd = n->m_slot + 300;
        auto* t = static_cast<CTie*> (Bar (bar)->CreateItem (TIE_OBJ, 0, false));
        t->FillIn (0, 0, 0, -256, staleEnd, sPos, 0, false, true, false);
        t->SetPitch (pitch);
        return t;
    }
    // The notes of a bar in clock order.
    std::vector<CNote*> Notes (int b)
    {
        std::vector<CNote*> v;
        for (CScoreItem* p = nullptr; Bar (b)->GetNextItem (p, NOTE_OBJ);)
            v.push_back (static_cast<CNote*> (p));
        return v;
    }
    template <typename T>
    std::vector<T*> Items (int b, int status)
    {
        std::vector<T*> v;
        for (CScoreItem* p = nullptr; Bar (b)->GetNextItem (p, status);)
            v.push_back (static_cast<T*> (p));
        return v;
    }
    // The records of bar b's track bar, measured as a layout of the score measures them: with
    // the fixture's measuring artist and the score's own settings.
    TItemPlace PlaceIn (int b) { return PlaceOf (ChainOf (*Bar (b)), LayoutContextOf (score.get(), measuring, {})); }
    // Bar b's staff, found from its records.
    CStaff* StaffOf (int b) { return ChainOf (*Bar (b)).staff; }
    // The context an item of bar b is drawn with into artist, the artist's music font set for
    // the bar's staff as the staff's drawing sets it.
    TDrawContext DrawIn (int b, CArtist& artist)
    {
        artist.UseMusicFont (-1, StaffOf (b)->GetMusicFontSize (score.get(), 0));
        return ItemDrawContext (artist, *score, Bar (b));
    }

    // Makes artist the one the fixture's layouts measure with (PlaceIn) and sets its music font
    // for bar b's staff, as the staff's drawing sets it.
    void MeasureWith (int b, CArtist& artist)
    {
        measuring = &artist;
        artist.UseMusicFont (-1, StaffOf (b)->GetMusicFontSize (score.get(), 0));
    }
    // The context an item of bar b is drawn with into artist over the view's first 4000 pixels.
    TDrawContext ViewIn (int b, CArtist& artist)
    {
        TDrawContext dc = ItemDrawContext (artist, *score, Bar (b));
        dc.clip = { 0, 0, 4000, 4000 };
        return dc;
    }

    // A drag of an item of bar b as the drag task hands it over: the score and the item's
    // records, measured with artist.
    TDragInfo DragIn (int b, CArtist& artist)
    {
        TDragInfo d;
        d.score = score.get();
        d.place = PlaceOf (ChainOf (*Bar (b)), &artist);
        return d;
    }

    std::unique_ptr<CScore> score;
    // The artist PlaceIn measures with: the screen's until MeasureWith names another.
    CArtist* measuring = &gScreenArtist;
};
