// What is read ahead on the start's thread is what the readers would have read themselves.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include "TestPaths.h"
#include "support/TempHomeFolder.h"
#include "app/CReadAhead.h"
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "app/TError.h"
#include "formats/KstxFile.h"
#include "libraries/CExpressionLib.h"
#include "libraries/CGuitarLib.h"
#include "libraries/LibraryXml.h"

namespace
{
juce::String LibraryText (const CGuitarLib& lib, bool bFactory)
{
    juce::XmlElement root ("ChordLibrary");
    lib.WriteChordLibrary (root, bFactory);
    return root.toString();
}

bool SamePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

juce::File ScoreFixture() { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/engraved-pages.kstx"); }
} // namespace

// The start's libraries (the shipped chord library with a user chord, the expressions with a
// user entry) loaded while a read-ahead holds their files are the libraries loaded in place,
// and the loads took the files from it.
TEST (CReadAhead, LibrariesLoadedThroughItAreTheSame)
{
    TempHome home;
    CGuitarLib::InstallShippedLibrary();
    const auto chords = CGuitarLib::GetChordLibraryFile (true);
    ASSERT_TRUE (chords.existsAsFile()) << "the build ships the file";
    {
        CGuitarLib lib;
        CGuitarFrame mine;
        mine.root = 4;
        mine.fretPos[2] = 5;
        ASSERT_NE (lib.AddFrame (mine), nullptr);
        ASSERT_TRUE (lib.SaveUserFile());
        CExpressionLib expressions;
        LoadExpressionLibrary (expressions); // makes the factory file
        TExpressionDef def;
        def.SetName ("mine");
        def.bDefault = 0;
        AddExpressionDef (expressions, def);
        ASSERT_TRUE (SaveUserExpressions (expressions, false));
    }
    const juce::Array<juce::File> files { chords, CGuitarLib::GetChordLibraryFile (false), GetExpressionsFile (true),
                                          GetExpressionsFile (false) };
    ASSERT_EQ (files.size(), 4);
    for (const auto& f : files)
        ASSERT_TRUE (f.existsAsFile()) << f.getFullPathName();

    CGuitarLib chordsInPlace;
    chordsInPlace.Load();
    CExpressionLib expressionsInPlace;
    LoadExpressionLibrary (expressionsInPlace);

    CGuitarLib chordsAhead;
    CExpressionLib expressionsAhead;
    {
        const CReadAhead readAhead ({ files, {}, {} });
        chordsAhead.Load();
        LoadExpressionLibrary (expressionsAhead);
        for (const auto& f : files)
        {
            std::unique_ptr<juce::XmlElement> left;
            EXPECT_FALSE (CReadAhead::TakeXmlFile (f, left)) << "not taken: " << f.getFullPathName();
        }
    }

    ASSERT_GT (chordsInPlace.GetCount(), 100);
    EXPECT_EQ (chordsAhead.GetCount(), chordsInPlace.GetCount());
    EXPECT_EQ (LibraryText (chordsAhead, true), LibraryText (chordsInPlace, true));
    EXPECT_EQ (LibraryText (chordsAhead, false), LibraryText (chordsInPlace, false));
    ASSERT_EQ (expressionsInPlace.GetCount(), 47);
    ASSERT_EQ (expressionsAhead.GetCount(), expressionsInPlace.GetCount());
    for (int i = 0; i < expressionsInPlace.GetCount(); ++i)
        EXPECT_TRUE (expressionsAhead[i].SameBytes (expressionsInPlace[i])) << expressionsInPlace[i].GetName();
}

// A file is read ahead as the reader reads it, the error of a damaged or missing one included.
TEST (CReadAhead, ScoresAndXmlFilesGiveWhatTheReadersGive)
{
    TempHome home;
    const auto folder = home.Folder();
    // a copy of its own: tests beside it open the checkout's fixture, which moves its change time
    const auto score = folder.getChildFile ("engraved-pages.kstx");
    ASSERT_TRUE (ScoreFixture().copyFileTo (score));
    const auto damaged = folder.getChildFile ("damaged.kstx");
    ASSERT_TRUE (damaged.replaceWithText ("no zlib stream"));
    const auto missing = folder.getChildFile ("missing.kstx");
    const juce::Array<juce::File> scores { score, damaged, missing };
    const auto xml = folder.getChildFile ("a.xml");
    ASSERT_TRUE (xml.replaceWithText ("<A b=\"1\"><C/></A>"));
    const auto notXml = folder.getChildFile ("b.xml");
    ASSERT_TRUE (notXml.replaceWithText ("<A"));

    const CReadAhead readAhead ({ { xml, notXml }, scores, {} });
    struct Case
    {
        juce::File file;
        int error;
    };
    const Case cases[] = { { score, kErrNone }, { damaged, kErrUnknownFileType }, { missing, kErrUnknownFileType } };
    ASSERT_EQ ((int) std::size (cases), 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        std::unique_ptr<juce::XmlElement> inPlace, ahead;
        ASSERT_EQ (KstxFile::Read (c.file, inPlace), c.error);
        int error = -1;
        ASSERT_TRUE (CReadAhead::TakeScore (c.file, ahead, error));
        EXPECT_EQ (error, c.error);
        ASSERT_EQ (ahead != nullptr, inPlace != nullptr);
        if (inPlace != nullptr)
        {
            EXPECT_TRUE (ahead->isEquivalentTo (inPlace.get(), false));
        }
        // taken once
        EXPECT_FALSE (CReadAhead::TakeScore (c.file, ahead, error));
    }

    std::unique_ptr<juce::XmlElement> root;
    ASSERT_TRUE (CReadAhead::TakeXmlFile (xml, root));
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->isEquivalentTo (ParseXmlFileSafely (xml).get(), false));
    root = std::make_unique<juce::XmlElement> ("Z");
    ASSERT_TRUE (CReadAhead::TakeXmlFile (notXml, root));
    EXPECT_EQ (root, nullptr);
    // not asked for
    int error = 0;
    EXPECT_FALSE (CReadAhead::TakeXmlFile (folder.getChildFile ("c.xml"), root));
    EXPECT_FALSE (CReadAhead::TakeScore (xml, root, error));
}

// A file replaced after it was read ahead is read again by the reader: it gets the new text.
TEST (CReadAhead, AFileChangedSinceItWasReadIsReadInPlace)
{
    TempHome home;
    const auto first = home.Folder().getChildFile ("first.xml");
    const auto second = home.Folder().getChildFile ("second.xml");
    ASSERT_TRUE (first.replaceWithText ("<Lib version=\"1\"/>"));
    ASSERT_TRUE (second.replaceWithText ("<Lib/>"));
    const CReadAhead readAhead ({ { first, second }, {}, {} });
    std::unique_ptr<juce::XmlElement> root;
    // the thread reads in order: the first file is read once the second is
    ASSERT_TRUE (CReadAhead::TakeXmlFile (second, root));
    ASSERT_TRUE (first.replaceWithText ("<Lib version=\"2\"/>"));

    root = ParseLibraryXml (first, "Lib");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getIntAttribute ("version"), 2);
}

// Only the thread that made the read-ahead takes from it: a reader on another thread reads in
// place and leaves the result to it.
TEST (CReadAhead, ReadersOnOtherThreadsReadInPlace)
{
    TempHome home;
    const auto xml = home.Folder().getChildFile ("a.xml");
    ASSERT_TRUE (xml.replaceWithText ("<A/>"));
    const CReadAhead readAhead ({ { xml }, {}, {} });
    bool takenThere = true;
    std::thread ([&] {
        std::unique_ptr<juce::XmlElement> root;
        takenThere = CReadAhead::TakeXmlFile (xml, root);
    }).join();
    EXPECT_FALSE (takenThere);
    std::unique_ptr<juce::XmlElement> root;
    EXPECT_TRUE (CReadAhead::TakeXmlFile (xml, root));
}

// A picture decoded ahead is the one decoded in place; the program's reader takes it and keeps
// it shared.
TEST (CReadAhead, PicturesAreTheDecodedOnes)
{
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE (GetResourceData ("NoteTools24_png", data, size));
    const auto inPlace = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (inPlace.isValid());
    // decoded by the thread
    {
        const CReadAhead readAhead ({ {}, {}, { "NoteTools24_png", "no such picture" } });
        EXPECT_TRUE (SamePixels (CReadAhead::TakeImage ("NoteTools24_png"), inPlace));
        EXPECT_FALSE (CReadAhead::TakeImage ("NoteTools24_png").isValid()) << "taken once";
        EXPECT_FALSE (CReadAhead::TakeImage ("no such picture").isValid());
    }
    // taken by the program's reader
    juce::ImageCache::releaseUnusedImages();
    const CReadAhead readAhead ({ {}, {}, { "NoteTools24_png" } });
    const auto shown = GetResourceImage ("NoteTools24_png");
    EXPECT_FALSE (CReadAhead::TakeImage ("NoteTools24_png").isValid()) << "the reader took it";
    EXPECT_TRUE (SamePixels (shown, inPlace));
    EXPECT_EQ (shown.getPixelData(), GetResourceImage ("NoteTools24_png").getPixelData());
}

// Ending a read-ahead that has much left to read stops its thread; nothing is left to take.
TEST (CReadAhead, EndingItEarlyStopsTheThread)
{
    TempHome home;
    juce::Array<juce::File> files;
    for (int i = 0; i < 200; ++i)
    {
        files.add (home.Folder().getChildFile ("f" + juce::String (i) + ".xml"));
        ASSERT_TRUE (files.getLast().replaceWithText ("<F/>"));
    }
    {
        const CReadAhead readAhead ({ files, { ScoreFixture() }, { "NoteTools24_png" } });
    }
    std::unique_ptr<juce::XmlElement> root;
    int error = 0;
    EXPECT_FALSE (CReadAhead::TakeXmlFile (files[0], root));
    EXPECT_FALSE (CReadAhead::TakeScore (ScoreFixture(), root, error));
}
