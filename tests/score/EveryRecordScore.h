/*
 * One call builds a complete score and hands its ownership to the caller. It first names and sets
 * up the tracks, then fills the track bars, partly here and partly through the helpers of the
 * included headers, which all write into the same score through a plain pointer. Measure and page
 * items, hit point, group, track set and images follow, then the document's settings and one part.
 * The tracks and measures must exist before any item is added, and the image before the shapes
 * that refer to it.
 */
#pragma once
#include <cstring>
#include "items/CBarNumber.h"
#include "items/CExpression.h"
#include "items/CHitPoint.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CMultiRest.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "score/CData.h"
#include "score/CItemAltered.h"
#include "score/CLineBreak.h"
#include "score/CPageItemArray.h"
#include "score/CStaff.h"
#include "score/ScoreGlobals.h"
#include "score/TInsertRecord.h"
#include "ScoreFixture.h"
#include "EveryRecordBeams.h"
#include "EveryRecordSpanners.h"
#include "EveryRecordMarks.h"
#include "EveryRecordChords.h"
#include "EveryRecordBends.h"
#include "score/TRecordChain.h"

// A score holding a record of every class built so far, with the document's settings set
// away from their defaults. Later work adds its records here (and regenerates the fixture).
inline std::unique_ptr<CScore> MakeEveryRecordScore()
{
    // Three tracks and two measures: the code here and in the helpers indexes tracks 0 to 2 and
    // measures 0 and 1, so smaller sizes would break it.
    auto score = MakeScore (3, 2);
    CScore* s = score.get();
    s->Tracks()[0].SetName ("Flute");
    s->Tracks()[0].SetAbbr ("Fl.");
    s->Tracks()[1].SetName ("Guitar");
    // The string count comes before SetDefaultTunings, so that the tunings are chosen with six
    // strings in place.
    s->Tracks()[1].m_numStrings = 6;
    s->Tracks()[1].SetDefaultTunings();
    s->Tracks()[2].SetName ("Drums");
    s->Tracks()[2].m_trackType = 3;
    s->Tracks()[2].m_voices[0].channel = 9;
    s->Tracks()[1].m_voices[0].deviceId = 1;

    CTrkBar& tb = s->Tracks()[0].m_trkBars[0];
    {
        auto* n = static_cast<CNote*> (tb.CreateItem (NOTE_OBJ, 0));
        TInsertRecord rec;
        rec.value = 3;
        rec.sPos = 2;
        rec.stemDir = 1;
        n->IBarItemAt (ChainOf (tb), rec);
        auto* r = static_cast<CRest*> (tb.CreateItem (REST_OBJ, 480));
        TInsertRecord rr;
        rr.clock = 480;
        rr.value = 3 - 7;
        rr.bSPosChosen = true;
        r->IBarItemAt (rr);
        auto* raw = static_cast<CRawNote*> (tb.CreateItem (RAWNOTE_OBJ, 960));
        raw->IBarItem (0, 960, 512);
        // Makes room for one head before GetHead (0) is written to, and goes on with the returned
        // pointer. A beam includes its first segment, but here the first head already needs its
        // own 16.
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
    {
        // text items: a single-font measure text with an enclosure, a styled text, lyrics
        // with hyphen, extender and elision, a symbol and a gradual tempo expression
        alignas (8) uint8_t room[1024] {};
        // Built with placement new at the start of a larger zeroed buffer, which leaves space
        // behind the object for its text, fonts and styles. Object and data together have to fit
        // in the 1024 bytes. The buffer is reused for each such item and no destructor is called.
        auto* text = new (room) CText();
        text->IBarItem (0, 0, 100);
        text->m_vOffset = -500;
        text->m_showEnclosure = 1;
        text->m_enclosure.enclType = 1;
        text->m_enclosure.enclThickness = 16;
        text->m_lineSpacing = 100;
        text->SetText ("dolce");
        text->AddFont (TFontInfo { 0, 12, 2, 0 });
        tb.InsertItem (text, false);
        // Wipes the previous item's bytes so that none show up in the next one. This has to wait
        // until that item has been inserted.
        std::memset (room, 0, sizeof room);
        text = new (room) CText();
        text->IBarItem (0, 480, 300);
        text->m_align = 1;
        text->m_lineSpacing = 120;
        text->SetText (juce::String::fromUTF8 ("Solo\ncon sord. \xc3\xa9"));
        // The second style and the second break both start at character 5: "Solo" takes 0 to 3 and
        // the newline 4, so 5 is the first character of the second line. A change to the first
        // line's text moves this index.
        text->AddStyles ({ TTextStyle { 0, { 0, 14, 1, 0 } }, TTextStyle { 5, { 0, 10, 2, 0 } } },
                         { TTextBreak { 0, 420, 300, 240 }, TTextBreak { 5, 900, 260, 200 } });
        tb.InsertItem (text, false);
        const char* syllables[3] = { "Glo", "ri^a", "men" };
        for (int i = 0; i < 3; ++i)
        {
            std::memset (room, 0, sizeof room);
            auto* lyr = new (room) CLyric();
            lyr->IBarItem (0, i * 480, i * 256);
            lyr->m_verse = 1;
            lyr->SetText (syllables[i]);
            // Each syllable shows one case: the first has the dash and the verse number, the
            // second the elision and a child offset, the third the underline over two notes.
            lyr->Set (CLyric::kIsDash, i == 0);
            lyr->Set (CLyric::kHasUnderline, i == 2);
            lyr->Set (CLyric::kShowVerse, i == 0);
            lyr->m_numNotes = i == 2 ? 2 : 0;
            lyr->m_childOffset[1] = i == 1 ? 40 : 0;
            tb.InsertItem (lyr, false);
        }
        CSymbol sym;
        sym.IBarItem (0, 1440, 700);
        sym.Set (CSymbol::kIsMusicChar, true);
        sym.m_data = 0xE4C0;
        sym.m_vOffset = -600;
        sym.m_playback.flags = 0x20;
        sym.m_playback.pauseValue = 20;
        sym.SetAllVoices();
        tb.InsertItem (&sym, false);
        std::memset (room, 0, sizeof room);
        auto* expr = new (room) CExpression();
        expr->IBarItem (0, 960, 512);
        TExprPlayback pb;
        // Reset gives every field a defined value first, so that just the velocity type and value
        // need setting.
        pb.Reset();
        pb.velType = 1;
        pb.velValue = -10;
        expr->Init (2, pb);
        expr->Set (CExpression::kHasText, true);
        // The length is set before the text is written: the fixed part plus an area for 4,
        // matching the four letters of "pizz". A longer word needs a larger count here.
        expr->SetLength (CExpression::kFixedLength + CExpression::TextArea (4));
        expr->SetText ("pizz");
        tb.InsertItem (expr, false);
    }
    CTrkBar& tb2 = s->Tracks()[1].m_trkBars[1];
    {
        auto* mr = static_cast<CBarItem*> (tb2.CreateItem (MULTIREST_OBJ, 0));
        mr->IBarItem (0, 0, 0);
    }
    // These six need nothing but the tracks and measures. AddEveryShape is left until later,
    // because it also needs an image in the score.
    AddEveryBeam (s);
    AddEverySpanner (s);
    AddEveryMark (s);
    AddEveryJumper (s);
    AddEveryChord (s);
    AddEveryBend (s);

    {
        // measure-level items: a swing tempo mark, a numbered rehearsal mark, a system text,
        // a measure-number item and a gradual tempo expression with a line
        CTempo tempo (9600, 3, false);
        tempo.Set (CTempo::kShowText, true);
        tempo.SetText ("Swing");
        tempo.Set2 (CTempo::kShowSwing, true);
        tempo.Set (CTempo::kHasParen, true);
        s->Bars()[0].AddItem (&tempo);
        // The same scheme as for the track's text items, with 512 bytes: build, insert, wipe,
        // build the next.
        alignas (8) uint8_t room[512] {};
        auto* mark = new (room) CText();
        mark->IBarItem (0, 0, 0);
        mark->m_type = CText::kRehearsalText;
        mark->m_inConductor = 1;
        mark->m_sequenceStart = 2;
        mark->m_showEnclosure = 1;
        mark->m_lineSpacing = 100;
        mark->SetText ("");
        mark->AddFont (TFontInfo { 0, 16, 1, 0 });
        s->Bars()[1].AddItem (mark);
        std::memset (room, 0, sizeof room);
        auto* sys = new (room) CText();
        sys->IBarItem (0, 0, 0);
        sys->m_type = CText::kSystemText;
        sys->m_inConductor = 1;
        sys->m_vOffset = -900;
        sys->m_sequenceStart = -1;
        sys->m_appendBarNumber = 1;
        sys->m_lineSpacing = 100;
        // The space at the end keeps the words apart from the measure number that
        // m_appendBarNumber asks for.
        sys->SetText ("Coda at ");
        sys->AddFont (TFontInfo { 0, 11, 0, 0 });
        s->Bars()[0].AddItem (sys);
        CBarNumber number;
        number.m_numberOffset = 4;
        number.Set (CBarNumber::kShowEnclosure, true);
        s->Bars()[0].AddItem (&number);
        std::memset (room, 0, sizeof room);
        auto* rit = new (room) CExpression();
        rit->IBarItem (0, 480, 256);
        TExprPlayback pb;
        pb.Reset();
        rit->Init (1, pb);
        // Marks the expression as belonging to the measure, since it goes into the measure's list;
        // the "pizz" above sits in a track bar and goes without this flag.
        rit->Set (CExpression::kBarLevel, true);
        rit->Set (CExpression::kHasText, true);
        rit->SetLength (CExpression::kFixedLength + CExpression::TextArea (4));
        rit->SetText ("rit.");
        // Starts at the 9600 of the tempo mark in the same measure and falls to 7200, three
        // quarters of it, by slot 512 of the next measure.
        rit->m_startTempo = 9600;
        rit->m_endTempo = 7200;
        rit->m_endBar = 1;
        rit->m_endSlot = 512;
        rit->SetLineType (2);
        rit->SetEndCap (1);
        s->Bars()[0].AddItem (rit);
        std::memset (room, 0, sizeof room);
        // A page text has no clock or slot, so there is no IBarItem call; location, alignment and
        // offset place it.
        auto* page = new (room) CPageText();
        page->m_location = 1;
        page->m_pageAlign = 2;
        page->m_vOffset = -300;
        page->m_lineSpacing = 100;
        page->SetText ("Score in C");
        page->AddFont (TFontInfo { 0, 9, 2, 0 });
        s->PageItems().InsertItem (0, page);
    }

    CHitPoint hp;
    // Slot and clock agree with the spacing used above, 256 slots for 480 clocks: 720 * 256 / 480
    // = 384.
    hp.IBarItem (0, 720, 384);
    hp.SetText ("Door slams");
    hp.m_videoPosition = 83250.5;
    hp.m_font = TFontInfo { 0, 12, 1, 0 };
    hp.m_enclosure.enclType = 1;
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

    // The last argument clears the image, so the other eleven of its 4 x 3 pixels are transparent
    // and not left undefined.
    juce::Image img (juce::Image::ARGB, 4, 3, true);
    img.setPixelAt (1, 1, juce::Colours::red);
    // The 7 is the id handed to AddEveryShape on the next line; the two have to change together.
    s->m_images.push_back (TScoreImage { img, 7 });
    AddEveryShape (s, 7);

    TTitleItem::SetLines (s->m_titleItems[0], 0, "Night Music\nfor three players");
    TTitleItem::SetLines (s->m_titleItems[2], 0, "A. Composer");
    THeaderItem::SetText (s->m_headers[0], "Page #P");
    s->m_headers[0].justification = 2;
    THeaderItem::SetText (s->m_footers[1], juce::String::fromUTF8 ("\xc2\xa9 2024"));
    TInstrumentNameItem::SetText (s->m_instrumentName, "Flute, Guitar, Drums");
    // Four different margins, so a mix-up of two sides shows in the values.
    s->m_marginTop = 600;
    s->m_marginLeft = 700;
    s->m_marginBottom = 800;
    s->m_marginRight = 900;
    s->m_bLoweredAccidentals = true;
    s->m_chordSpelling[2] = 3;
    s->m_printer.duplex = 1;
    // strcpy copies the closing zero as well, so the name takes seven bytes of the array.
    std::strcpy (s->m_printer.name, "Office");
    s->m_maxBarsPerSystem = 6;
    s->m_minBarsPerSystem = 3;
    s->m_extractNames = "Flute";
    s->Lines()[0].GetStaff (0)->m_brackets[2].type = 1;
    s->Lines()[0].GetStaff (0)->m_brackets[2].staffSpan = 1;
    // The part starts out from the score's engraver settings; the lines below then give it its own
    // values, such as duplex 2 and at most 5 measures per system against the score's 1 and 6.
    TPartInfo part = TPartInfo::MakeNew (s->m_engraver);
    std::strcpy (part.m_name, "Flute");
    part.m_numTracks = 1;
    part.m_tracks[0].trackId = 0;
    part.m_tracks[0].splitVoices = 1;
    part.m_titleItems[0].x = 40;
    part.m_titleItems[0].fonts[0] = TFontInfo { 4, 20, 1, 0 };
    part.m_printer.duplex = 2;
    part.m_maxBarsPerSystem = 5;
    // The list is held by pointer and has to be allocated before anything is added. push_back
    // stores a copy, so later changes to the local part would not reach the score.
    s->m_pParts = std::make_unique<std::vector<TPartInfo>>();
    s->m_pParts->push_back (part);
    return score;
}
