#pragma once
#include <cstring>
#include "items/CHitPoint.h"
#include "items/CMultiRest.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "score/CData.h"
#include "score/CItemAltered.h"
#include "score/CLineBreak.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "ScoreFixture.h"
#include "EveryRecordBeams.h"
#include "EveryRecordSpanners.h"

// A score holding a record of every class built so far, with the document's settings set
// away from their defaults. Later work adds its records here (and regenerates the fixture).
inline std::unique_ptr<CScore> MakeEveryRecordScore()
{
    auto score = MakeScore (3, 2);
    CScore* s = score.get();
    s->Tracks()[0].SetName ("Flute");
    s->Tracks()[0].SetAbbr ("Fl.");
    s->Tracks()[1].SetName ("Guitar");
    s->Tracks()[1].m_numStrings = 6;
    s->Tracks()[1].SetDefaultTunings();
    s->Tracks()[2].SetName ("Drums");
    s->Tracks()[2].m_trackType = 3;
    s->Tracks()[2].m_voices[0].channel = 9;
    s->Tracks()[1].m_voices[0].deviceId = 1;

    CTrkBar* saved = gTrkBar;
    CTrkBar& tb = s->Tracks()[0].m_trkBars[0];
    gTrkBar = &tb;
    {
        auto* n = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, 0));
        TInsertRecord rec;
        rec.value = 3;
        rec.sPos = 2;
        rec.stemDir = 1;
        n->IBarItemAt (rec);
        auto* r = static_cast<CRest*> (tb.CreateItem (REST_OBJ, 480));
        TInsertRecord rr;
        rr.clock = 480;
        rr.value = 3 - 7;
        rr.bSPosChosen = true;
        r->IBarItemAt (rr);
        auto* raw = static_cast<CRawNote*> (tb.CreateItem (RAWNOTE_OBJ, 960));
        raw->IBarItem (0, 960, 512);
        raw = static_cast<CRawNote*> (tb.ResizeItem (raw, 16));
        raw->m_numParts = 1;
        raw->GetHead (0)->pitch = 64;
        raw->GetHead (0)->clocks = 240;
        auto* data = static_cast<CBarItem*> (tb.CreateItem (CONTROLLER_OBJ, 120));
        data->IBarItem (0, 120, 60);
        auto* alt = static_cast<CBarItem*> (tb.CreateItem (PARTALTER_OBJ, 0));
        alt->IBarItem (0, 0, 0);
        auto* brk = static_cast<CBarItem*> (tb.CreateItem (LINEBREAK_OBJ, 0));
        brk->IBarItem (0, 0, 0);
    }
    CTrkBar& tb2 = s->Tracks()[1].m_trkBars[1];
    gTrkBar = &tb2;
    {
        auto* mr = static_cast<CBarItem*> (tb2.CreateItem (MULTIREST_OBJ, 0));
        mr->IBarItem (0, 0, 0);
    }
    gTrkBar = saved;
    AddEveryBeam (s);
    AddEverySpanner (s);

    CHitPoint hp;
    hp.SetText ("Door slams");
    s->AddHitPoint (hp);
    TGroupName g;
    g.topTrack = 0;
    g.bottomTrack = 1;
    g.nameHOffset = 30;
    g.name = "Winds";
    g.abbr = "W.";
    s->SetGroupName (0, g);
    TTrackSet set;
    set.name = "Rhythm";
    set.trackIds.add (1);
    set.trackIds.add (2);
    s->m_trackSets.push_back (set);

    juce::Image img (juce::Image::ARGB, 4, 3, true);
    img.setPixelAt (1, 1, juce::Colours::red);
    s->m_images.push_back (TScoreImage { img, 7 });

    TTitleItem::SetLines (s->m_titleItems[0], 0, "Night Music\nfor three players");
    TTitleItem::SetLines (s->m_titleItems[2], 0, "A. Composer");
    THeaderItem::SetText (s->m_headers[0], "Page #P");
    s->m_headers[0].justification = 2;
    THeaderItem::SetText (s->m_footers[1], juce::String::fromUTF8 ("\xc2\xa9 2024"));
    TInstrumentNameItem::SetText (s->m_instrumentName, "Flute, Guitar, Drums");
    s->m_marginTop = 600;
    s->m_marginLeft = 700;
    s->m_marginBottom = 800;
    s->m_marginRight = 900;
    s->m_bLoweredAccidentals = true;
    s->m_chordSpelling[2] = 3;
    s->m_printer.duplex = 1;
    std::strcpy (s->m_printer.name, "Office");
    s->m_maxBarsPerSystem = 6;
    s->m_minBarsPerSystem = 3;
    s->m_extractNames = "Flute";
    s->Lines()[0].GetStaff (0)->m_brackets[2].type = 1;
    s->Lines()[0].GetStaff (0)->m_brackets[2].staffSpan = 1;
    TPartInfo part = TPartInfo::MakeNew();
    std::strcpy (part.m_name, "Flute");
    part.m_numTracks = 1;
    part.m_tracks[0].trackId = 0;
    part.m_tracks[0].splitVoices = 1;
    part.m_titleItems[0].x = 40;
    part.m_titleItems[0].fonts[0] = TFontInfo { 4, 20, 1, 0 };
    part.m_printer.duplex = 2;
    part.m_maxBarsPerSystem = 5;
    s->m_pParts = std::make_unique<std::vector<TPartInfo>>();
    s->m_pParts->push_back (part);
    return score;
}
