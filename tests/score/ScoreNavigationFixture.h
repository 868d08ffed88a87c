// A two-track score of four measures, laid out, with helpers that place notes and chords for
// the tests of moving the cursor and the selection.
#pragma once
#include "items/CHead.h"
#include "items/CTempo.h"
#include "score/ScoreGlobals.h"
#include "TrkBarPassFixture.h"

struct ScoreNavigationFixture : TrkBarPassTest
{
    void SetUp() override
    {
        MakeBars (4, 2);
        score->Renumber (false);
        score->Recalc (LayoutContextOf (score.get(), &gScreenArtist, {}));
    }
    void TearDown() override
    {
        TrkBarPassTest::TearDown();
    }
    void Tempo (int bar, int clock, int value)
    {
        CTempo t (value, 3, false);
        t.m_clock = (int16_t) clock;
        score->GetBar (bar)->AddItem (&t);
    }
    // A three-head chord, stem up, at the start of a measure of track 0.
    // Another insertion into its bar may move a note's record: looked up again by its clock.
    CRawNote* NoteAt (int bar, int clock)
    {
        for (CScoreItem* it = nullptr; Bar (bar)->GetNextNoteRestAll (it);)
            if (static_cast<CBarItem*> (it)->m_clock == clock)
                return static_cast<CRawNote*> (it);
        return nullptr;
    }
    CRawNote* Chord (int bar)
    {
        CRawNote* n = Note (bar, 0, -6, 60);
        n = static_cast<CRawNote*> (Bar (bar)->ResizeItem (n, 32));
        n->m_numParts = 3;
        for (int i = 1; i < 3; ++i)
        {
            *n->GetHead (i) = CHead {};
            n->GetHead (i)->sPos = (int8_t) (-6 + 2 * i);
            n->GetHead (i)->pitch = (uint8_t) (60 + 4 * i);
        }
        n->SetStemUp (true);
        return n;
    }
    static int SelectedHead (CRawNote* note)
    {
        for (int i = 0; i < note->GetNumParts(); ++i)
            if (note->IsPartSelected (i))
                return i;
        return -1;
    }
};
