// The marks of imported scores on their first page: the fixture files, their glyphs, and the
// systems written for review and compared with the reviewed pictures.
#pragma once
#include "formats/MusicXMLLooksSupport.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CRecordingArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "items/CBarNumber.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"
#include "support/ReferenceImage.h"

class MusicXMLPrintedMarksFixture : public MusicXMLLooksTest
{
protected:
    static juce::File Fixture (const char* name)
    {
        return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/marks").getChildFile (name);
    }

    // The texts drawn as one glyph `code`, in drawing order.
    std::vector<CRecordingArtist::TCall> Glyphs (juce::juce_wchar code) const
    {
        std::vector<CRecordingArtist::TCall> out;
        for (const auto& c : m_calls)
            if (c.text.length() == 1 && c.text[0] == code && c.args.size() >= 2)
                out.push_back (c);
        return out;
    }

    // The whole width of the first page's systems (or the whole page), written for review and
    // compared.
    void ExpectPicture (CScore& s, const juce::Image& page, const char* name, bool wholePage = false)
    {
        CPage* p = s.GetPage (0);
        ASSERT_NE (p, nullptr);
        CLine* first = s.GetLine (p->m_topLine);
        CLine* last = s.GetLine (p->m_topLine + std::max (1, (int) p->m_numLines) - 1);
        ASSERT_TRUE (first != nullptr && last != nullptr);
        const int top = std::max (0, first->GetStaff (0)->GetTopLineY (p, 0) - 110);
        const int bottom = std::min (page.getHeight(), last->GetStaff (last->m_numStaves - 1)->GetBottomLineY (p, -1) + 150);
        const juce::Image crop = wholePage ? page.createCopy() : page.getClippedImage ({ 0, top, page.getWidth(), bottom - top }).createCopy();
        const juce::File out = OutputFile (juce::String ("musicxml-marks-") + name + ".png");
        out.deleteFile();
        {
            juce::FileOutputStream stream (out);
            ASSERT_TRUE (stream.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (crop, stream));
        }
        ExpectMatchesReference (crop, out, Fixture ((juce::String (name) + ".png").toRawUTF8()), 48, 200);
    }
};
