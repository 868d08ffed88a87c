// Set-up shared by tests that draw: the font-name table and the default font records
// filled as start-up fills them, printing off.
#pragma once
#include <array>
#include <optional>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "TestPaths.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/TRecordChain.h"

// dc with the program's state the test set (gFlags), as the program's views hand it over.
inline TDrawContext WithTestState (TDrawContext dc)
{
    dc.playing = IsSeqRunning();
    dc.dragging = gFlags[kFlagDragging] != 0;
    dc.editMidi = gFlags[kFlagEditMidiData] != 0;
    dc.previewOpen = gFlags[kFlagPreview] != 0;
    dc.loopShown = gFlags[kFlagLoop] != 0;
    dc.exporting = gFlags[kFlagExporting] != 0;
    dc.prefs = DrawPrefsOf (gPrefs);
    return dc;
}

// The context an item of `s` is drawn with into `artist`, the whole view in the clip: inside
// `trkBar`'s records when given, else inside none.
inline TDrawContext ItemDrawContext (CArtist& artist, CScore& s, CTrkBar* trkBar = nullptr)
{
    const TDrawMode mode = gFlags[kFlagPrinting] != 0 ? TDrawMode::kPrint
                           : gFlags[kFlagPageImage] != 0 ? TDrawMode::kPageImage : TDrawMode::kScreen;
    const TDrawContext dc = WithTestState (MakeDrawContext (artist, s, { -100000, -100000, 200000, 200000 }, mode));
    return trkBar != nullptr ? InTrkBar (dc, *trkBar) : dc;
}

// The context of a draw of `s`'s pages into `artist` inside `clip`, no records yet, as the page
// pane hands it to a page.
inline TDrawContext PageDrawContext (CArtist& artist, CScore& s, const TRect& clip = { 0, 0, 4000, 4000 })
{
    TDrawContext dc = ItemDrawContext (artist, s);
    dc.clip = clip;
    return dc;
}

// dc inside a system: its page and first staff, as the page draw hands it to the system.
inline TDrawContext InSystem (const TDrawContext& dc, CLine& line)
{
    TDrawContext c = dc;
    c.page = line.GetPage();
    c.line = &line;
    c.bar = nullptr;
    c.staff = line.GetStaff (0);
    c.trkBar = nullptr;
    return c;
}

// The text fonts a first start puts in gPrefs.m_fonts, which a new score's font sets copy, held
// while it lives and the earlier ones put back when it goes. A test process starts with none of
// them (every text measures nothing), the program never does. Made after the font records are
// set (DrawingFixture::SetUp), as the defaults are made from them.
class FirstStartFonts
{
public:
    FirstStartFonts()
    {
        std::copy (std::begin (gPrefs.m_fonts), std::end (gPrefs.m_fonts), m_saved.begin());
        TPreferences defaults;
        TPreferences::SetDefaults (defaults);
        std::copy (std::begin (defaults.m_fonts), std::end (defaults.m_fonts), std::begin (gPrefs.m_fonts));
    }
    ~FirstStartFonts() { std::copy (m_saved.begin(), m_saved.end(), std::begin (gPrefs.m_fonts)); }
    FirstStartFonts (const FirstStartFonts&) = delete;
    FirstStartFonts& operator= (const FirstStartFonts&) = delete;

private:
    std::array<TFontInfo, kNumFontKinds> m_saved {};
};

class DrawingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = { gDefaultTextFont, gLabelFont, gDefaultMusicFont, gDefaultMusicFont, gGrooveMusicFont, gBravuraFont };
        m_savedGroove = gGrooveFontSet;
        if (gFontNames.isEmpty())
            LoadFontNames (gFontNames);
        gDefaultTextFont = Record ("Liberation Serif", 10);
        gLabelFont = Record ("Liberation Sans", 10);
        gDefaultMusicFont = Record ("FerunelU", 30);
        gGrooveMusicFont = Record ("Ferunel GrooveU", 30);
        gBravuraFont = Record ("Bravura", 30);
        gGrooveFontSet = 0;
        gFlags[kFlagPrinting] = 0;
        gFlags[kFlagDragging] = 0;
    }

    void TearDown() override
    {
        m_firstStartFonts.reset();
        gDefaultTextFont = m_saved[0];
        gLabelFont = m_saved[1];
        gDefaultMusicFont = m_saved[3];
        gGrooveMusicFont = m_saved[4];
        gBravuraFont = m_saved[5];
        gGrooveFontSet = m_savedGroove;
        gFlags[kFlagPrinting] = 0;
    }

    // For the rest of the test, the text fonts of a first start (FirstStartFonts).
    void UseFirstStartFonts() { m_firstStartFonts.emplace(); }

    static TFontInfo Record (const char* family, int size)
    {
        TFontInfo info {};
        info.index = (int16_t) FindFontIndex (gFontNames, family, false);
        info.size = (int16_t) size;
        return info;
    }

public:
    // A component drawn whole, as its window shows it.
    static juce::Image PaintComponent (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    // Writes `image` as a PNG into the test output folder, for review.
    static void WritePicture (const juce::Image& image, const juce::String& name)
    {
        const juce::File f = OutputFile (name);
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

protected:
    // Where a test writes the images it draws.
    static juce::File OutputFile (const juce::String& name)
    {
        const juce::File dir (KESTRUNE_TEST_OUTPUT_DIR);
        dir.createDirectory();
        return dir.getChildFile (name);
    }

private:
    std::array<TFontInfo, 6> m_saved {};
    uint8_t m_savedGroove = 0;
    std::optional<FirstStartFonts> m_firstStartFonts;
};
