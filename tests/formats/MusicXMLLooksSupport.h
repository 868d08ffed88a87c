// The looks tests' fixture: small MusicXML files imported and drawn as their first page, the
// texts and glyphs the drawing made kept for the tests.
#pragma once
#include <algorithm>
#include "formats/MusicXMLTestSupport.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "app/TPreferences.h"
#include "drawing/CRecordingArtist.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "support/ReferenceImage.h"
#include "support/DrawingFixture.h"

// A text the page drew: where, and at which font size (view pixels).
struct TDrawnText
{
    juce::String text;
    float x = 0, y = 0, size = 0;
    int font = 0, style = 0;
    float Width() const { return MakeFontFromIndex (gFontNames, font, style, size).getStringWidthFloat (text); }
    bool IsGlyphIn (juce::juce_wchar first, juce::juce_wchar last) const
    {
        return text.length() == 1 && text[0] >= first && text[0] <= last;
    }
};

class MusicXMLLooksTest : public MusicXMLFixture
{
protected:
    void SetUp() override
    {
        MusicXMLFixture::SetUp();
        m_prefs = gPrefs;
        TPreferences::SetDefaults (gPrefs);
        gFlags[kFlagPageImage] = 1;
    }
    void TearDown() override
    {
        gFlags[kFlagPageImage] = 0;
        gPrefs = m_prefs;
        MusicXMLFixture::TearDown();
    }

    std::unique_ptr<CScore> OpenFile (const juce::File& f)
    {
        int err = -1;
        auto s = Open (f, &err);
        EXPECT_EQ (err, 0) << f.getFullPathName();
        s->m_zoomPct = 100;
        return s;
    }
    std::unique_ptr<CScore> OpenLooks (const char* name)
    {
        return OpenFile (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/looks").getChildFile (name));
    }

    // Draws the first page through a recording artist: the picture and the texts it drew.
    juce::Image DrawFirstPage (CScore& s) { return DrawPage (s, 0); }

    // Draws page p the same way.
    juce::Image DrawPage (CScore& s, int p)
    {
        const int w = s.GetScreenPageWidth(), h = s.GetScreenPageHeight();
        CRecordingArtist artist (w, h);
        s.GetPage (p)->Draw (PageDrawContext (artist, s, { 0, 0, w, h }));
        m_calls = artist.Calls();
        m_texts.clear();
        float size = 0;
        int font = 0, style = 0;
        for (const auto& c : artist.Calls())
        {
            if (c.name == "SetFont" && c.args.size() >= 3)
            {
                font = (int) c.args[0];
                style = (int) c.args[1];
                size = (float) c.args[2];
            }
            else if ((c.name == "TextLeft" || c.name == "TextCenter" || c.name == "TextRight") && c.args.size() >= 2)
                m_texts.push_back ({ c.text, (float) c.args[0], (float) c.args[1], size, font, style });
        }
        return artist.GetImage().createCopy();
    }

    // No notehead, note, accidental or rest drawn over a time signature of the page: the time
    // signature's digits and the glyphs beside them at most touch.
    void ExpectNothingOnTheTimeSignatures() const
    {
        std::vector<const TDrawnText*> meters, others;
        for (const auto& t : m_texts)
        {
            if (t.IsGlyphIn (0xE080, 0xE08B))
                meters.push_back (&t);
            else if (t.IsGlyphIn (0xE0A0, 0xE0FF) || t.IsGlyphIn (0xE1D0, 0xE1EF) || t.IsGlyphIn (0xE260, 0xE26F) || t.IsGlyphIn (0xE4E0, 0xE4FF))
                others.push_back (&t);
        }
        ASSERT_FALSE (meters.empty());
        ASSERT_FALSE (others.empty());
        for (const TDrawnText* m : meters)
            for (const TDrawnText* o : others)
                if (std::abs (o->y - m->y) < m->size)
                {
                    const bool apart = o->x + o->Width() <= m->x + 1.0f || o->x >= m->x + m->Width() - 1.0f;
                    EXPECT_TRUE (apart) << "glyph " << (int) o->text[0] << " at " << o->x << " on the time signature at " << m->x;
                }
    }

    // Texts drawn as the one music-font character c.
    std::vector<TDrawnText> Glyphs (juce::juce_wchar c) const
    {
        std::vector<TDrawnText> out;
        for (const auto& t : m_texts)
            if (t.text.length() == 1 && t.text[0] == c)
                out.push_back (t);
        return out;
    }

    std::vector<TDrawnText> TextsNamed (const juce::String& text) const
    {
        std::vector<TDrawnText> out;
        for (const auto& t : m_texts)
            if (t.text == text)
                out.push_back (t);
        return out;
    }

    // The systems of the first page, written for review and compared with the reviewed picture.
    void ExpectPicture (CScore& s, const juce::Image& page, const char* name, const char* folder = "musicxml/looks")
    {
        CPage* p = s.GetPage (0);
        ASSERT_NE (p, nullptr);
        CLine* first = s.GetLine (p->m_topLine);
        CLine* last = s.GetLine (p->m_topLine + std::max (1, (int) p->m_numLines) - 1);
        ASSERT_TRUE (first != nullptr && last != nullptr);
        // the whole width: the name column and the end of the last system are part of the picture
        const int top = std::max (0, first->GetStaff (0)->GetTopLineY (p, 0) - 110);
        const int bottom = std::min (page.getHeight(), last->GetStaff (last->m_numStaves - 1)->GetBottomLineY (p, 0) + 150);
        const juce::Image crop = page.getClippedImage ({ 0, top, page.getWidth(), bottom - top }).createCopy();
        const juce::File out = OutputFile (juce::String ("musicxml-looks-") + name + ".png");
        out.deleteFile();
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (crop, stream));
        }
        ExpectMatchesReference (crop, out,
                                juce::File (KESTRUNE_FIXTURES_DIR).getChildFile (folder).getChildFile (juce::String (name) + ".png"),
                                48, 200);
    }

    std::vector<TDrawnText> m_texts;
    std::vector<CRecordingArtist::TCall> m_calls; // everything the last drawn page called
    TPreferences m_prefs; // put back when the test goes: the first-start values are this fixture's own
};
