/*
 * Gives document tests fixed fonts, cleared preview and printing flags and a folder of their own,
 * then puts the fonts back. Helpers turn an XML element or text into a compressed file there,
 * inflate such a file independently, or open one as a score. The saved globals pass from setup to
 * teardown through private members.
 */
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "TestPaths.h"
#include "DocumentFonts.h"
#include <memory>
#include <zlib.h>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "drawing/CArtist.h"
#include "formats/KstxFile.h"
#include "score/CScore.h"

// Document tests: a known font-name table, fresh globals and a private folder for files.
class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fonts must be saved before SetDocumentFonts replaces them, or teardown would put
        // back the test's own.
        m_names = gFontNames;
        m_text = gDefaultTextFont;
        m_music = gDefaultMusicFont;
        m_bravura = gBravuraFont;
        SetDocumentFonts();
        gFlags[kFlagPreview] = 0;
        gFlags[kFlagPrinting] = 0;
        // The random suffix keeps repeated or parallel runs of the same test out of each other's
        // folder.
        m_folder = juce::File (KESTRUNE_TEST_OUTPUT_DIR)
                       .getChildFile ("documents")
                       .getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name() + juce::Uuid().toString());
        ASSERT_TRUE (m_folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        m_folder.deleteRecursively();
        gFontNames = m_names;
        gDefaultTextFont = m_text;
        gDefaultMusicFont = m_music;
        gBravuraFont = m_bravura;
        gFlags[kFlagPreview] = 0; // a test that reads as a preview leaves no later test one
    }

    juce::File File (const juce::String& name) const { return m_folder.getChildFile (name); }

    // The document text of an element as the program writes it, compressed into a file.
    juce::File WriteDocument (const juce::String& name, const juce::XmlElement& root) const
    {
        const auto data = KstxFile::Compress (root);
        const juce::File f = File (name);
        f.replaceWithData (data.getData(), data.getSize());
        return f;
    }

    juce::File WriteDocumentText (const juce::String& name, const juce::String& xml) const
    {
        // Text that does not parse fails the test without stopping it, and the caller gets an
        // empty File.
        auto root = juce::parseXML (xml);
        EXPECT_NE (root, nullptr);
        return root != nullptr ? WriteDocument (name, *root) : juce::File();
    }

    // Inflates a file with zlib itself, not through the program's reader.
    static std::string Inflate (const juce::File& f)
    {
        juce::MemoryBlock in;
        f.loadFileAsData (in);
        std::string out;
        z_stream z {};
        if (inflateInit (&z) != Z_OK)
            return {};
        z.next_in = (Bytef*) in.getData();
        z.avail_in = (uInt) in.getSize();
        char buf[65536];
        int rc = Z_OK;
        // Each round that returns Z_OK may leave more to come: 100,000 bytes arrive as 65,536 and
        // then 34,464. The stream's end or an error stops the loop.
        while (rc == Z_OK)
        {
            z.next_out = (Bytef*) buf;
            z.avail_out = sizeof buf;
            rc = inflate (&z, Z_NO_FLUSH);
            out.append (buf, sizeof buf - z.avail_out);
        }
        inflateEnd (&z);
        // A stream cut short never reaches Z_STREAM_END, so its partial text is dropped.
        return rc == Z_STREAM_END ? out : std::string();
    }

    static std::unique_ptr<CScore> OpenScore (const juce::File& f, int* code)
    {
        // The score is returned even when opening fails, so callers must check the code, whose
        // pointer may not be null.
        auto s = std::make_unique<CScore>();
        *code = s->Open (f, &gScreenArtist, {});
        return s;
    }

    juce::File m_folder;

private:
    juce::StringArray m_names;
    TFontInfo m_text, m_music, m_current, m_bravura;
};
