// Spanners-and-keys fixture maker: make_spanners_keys FILE
// Writes a two-track score of ten 4/4 measures for the measure-deletion tests: a hairpin from
// measure 2 to 9, one from 3 into 6, a tie from the last note of measure 4 into the first of 5
// (both tracks), and key changes at measures 3 (D major) and 6 (A major).
// Exit codes: 0 success, 11 when the document could not be written, 64 for wrong arguments.
#include <cstdio>
#include "drawing/CArtist.h"
#include "score/TLayoutContext.h"
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "items/CHairpin.h"
#include "items/CTie.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "../tests/score/LayoutItems.h"
#include "../tests/score/DocumentFonts.h"

namespace
{
void AddHairpin (CScore& s, int bar, int clock, int endBar, int endSlot)
{
    CTrkBar* tb = s.GetTrkBar (0, bar);
    auto* h = static_cast<CHairpin*> (tb->CreateItem (HAIRPIN_OBJ, clock, true));
    h->IBarItem (0, clock, clock * 1024 / 1920);
    h->SetEndBar (endBar);
    h->SetEndSlot (endSlot);
    h->SetDefaultVelocities();
}

void AddTiedPair (CScore& s, int track, int bar)
{
    CTrkBar* first = s.GetTrkBar (track, bar);
    CRawNote* a = AddLayoutNote (first, 0, 1440, 768, -6, 60, CHead::kTieOut);
    a->GetHead (0)->clocks = 456;
    const int slot = a->m_slot;
    CTrkBar* second = s.GetTrkBar (track, bar + 1);
    AddLayoutNote (second, 0, 0, 0, -6, 60, CHead::kTieIn)->GetHead (0)->clocks = 456;
    auto* t = static_cast<CTie*> (first->CreateItem (TIE_OBJ, 1440, true));
    t->FillIn (0, 0, 1440, slot, 0, -6, 0, true, true, false);
    t->m_endBar = 1;
    t->SetPitch (60);
}

void AddKey (CScore& s, int bar, int key)
{
    for (int t = 0; t < s.GetNumTracks(); ++t)
    {
        s.GetTrkBar (t, bar)->AddKeySig (LayoutContextOf (&s, &gScreenArtist, {}), 0, bar, key, false, 0, false, 0, false, false, 0);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_spanners_keys FILE\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    SetDocumentFonts();
    CScore s;
    if (! s.SetupNewScore (LayoutContextOf (&s, &gScreenArtist, {}), 2, 10, true))
        return 11;
    AddHairpin (s, 1, 0, 7, 300);   // measure 2 to 9
    AddHairpin (s, 2, 480, 3, 500); // measure 3 into 6
    for (int t = 0; t < 2; ++t)
        AddTiedPair (s, t, 3);      // measure 4 into 5
    AddKey (s, 2, 10);              // D major from measure 3
    AddKey (s, 5, 11);              // A major from measure 6
    s.Recalc (LayoutContextOf (&s, &gScreenArtist, {}));
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (s.Save (out.getFullPathName()) != 0)
    {
        std::fprintf (stderr, "make_spanners_keys: %s could not be written\n", out.getFullPathName().toRawUTF8());
        return 11;
    }
    return 0;
}
