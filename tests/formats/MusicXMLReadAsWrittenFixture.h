// MusicXML documents read as they are written: imported, saved and opened again as the
// converting tools do, and their first pages drawn.
#pragma once
#include <algorithm>
#include "formats/MusicXMLLooksSupport.h"
#include "formats/MusicXmlSchema.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "drawing/CRecordingArtist.h"
#include "formats/CMusicXMLReader.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "items/CHead.h"
#include "items/CKeySig.h"
#include "items/CPitchUtil.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/PageDrawState.h"

namespace
{
constexpr juce::juce_wchar kSharp = 0xE262, kFlat = 0xE260, kNatural = 0xE261, kParenLeft = 0xE26A, kParenRight = 0xE26B;
} // namespace

class MusicXMLReadAsWrittenFixture : public MusicXMLLooksTest
{
protected:
    // The fixture imported and saved as musicxml_convert does, then opened again as the
    // exporting tools open the saved document.
    std::unique_ptr<CScore> Converted (const char* name)
    {
        return Converted (juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("musicxml/read").getChildFile (name));
    }
    std::unique_ptr<CScore> Converted (const juce::File& in)
    {
        int err = -1;
        auto imported = Open (in, &err);
        EXPECT_EQ (err, 0) << in.getFileName();
        if (err != 0)
            return nullptr;
        const juce::File doc = m_dir.getChildFile (in.getFileNameWithoutExtension() + ".kstx");
        EXPECT_EQ (imported->SaveDocument (doc.getFullPathName()), 0);
        imported.reset();
        auto s = Open (doc, &err);
        EXPECT_EQ (err, 0) << doc.getFileName();
        if (err != 0)
            return nullptr;
        s->m_zoomPct = 100;
        return s;
    }

    // The score written as musicxml_export writes it, then converted again.
    std::unique_ptr<CScore> ExportedAndConverted (CScore& s, const juce::String& name)
    {
        const juce::File out = m_dir.getChildFile (name + "-exported.musicxml");
        EXPECT_TRUE (WriteMusicXMLFile (&s, &gScreenArtist, out));
        EXPECT_EQ (musicxml_schema::Validate (out), "");
        return Converted (out);
    }

    // Draws the first page, keeps the glyphs and texts drawn, and writes the systems for review.
    void DrawPage (CScore& s, const juce::String& name)
    {
        const juce::Image page = DrawFirstPage (s);
        const int top = std::max (0, s.GetLine (0)->GetStaff (0)->GetTopLineY (s.GetPage (0), 0) - 150);
        const CLine* last = s.GetLine (s.GetLineCount() - 1);
        const int bottom = std::min (page.getHeight(), last->GetStaff (s.GetNumTracks() - 1)->GetBottomLineY (last->GetPage(), -1) + 150);
        WritePicture (page.getClippedImage ({ 0, top, page.getWidth(), bottom - top }), "musicxml-read-" + name + ".png");
    }

    std::vector<TDrawnText> Glyphs (juce::juce_wchar code) const
    {
        std::vector<TDrawnText> out;
        for (const auto& d : m_texts)
            if (d.text.length() == 1 && d.text[0] == code)
                out.push_back (d);
        return out;
    }
};
