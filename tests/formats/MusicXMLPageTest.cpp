// The imported fixture score drawn as its first page, compared with a reviewed picture.
#include "formats/MusicXMLTestSupport.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CImageArtist.h"
#include "score/CPage.h"
#include "score/PageDrawState.h"
#include "support/ReferenceImage.h"
#include "support/DrawingFixture.h"

TEST_F (MusicXMLFixture, FirstPageMatchesReviewedPicture)
{
    // the fonts a user's preferences give words, lyrics and tempo marks
    TPreferences::SetDefaults (gPrefs);
    gFlags[kFlagPageImage] = 1;
    int err = -1;
    auto s = Open (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/two-parts.musicxml"), &err);
    ASSERT_EQ (err, 0);
    s->m_zoomPct = 100;
    const int w = s->GetScreenPageWidth(), h = s->GetScreenPageHeight();
    CImageArtist artist (w, h);
    s->GetPage (0)->Draw (PageDrawContext (artist, *s, { 0, 0, w, h }));
    gFlags[kFlagPageImage] = 0;
    const juce::File out = OutputFile ("musicxml-two-parts-1.png");
    ASSERT_TRUE (artist.SavePng (out));
    ExpectMatchesReference (artist.GetImage(), out, juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/two-parts-1.png"), 48, 200);
}
