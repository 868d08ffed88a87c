// The font list and its cache file: written by a scan, read back without opening a font file,
// rebuilt when a font folder changes or the file is damaged; and the framework learns only the
// families the program uses.
#include <functional>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include "platform/CFontList.h"
#include "platform/FontAliases.h"

namespace
{
const juce::File kLiberation ("/usr/share/fonts/truetype/liberation2");

// One line a face, sorted: folders are walked in no set order.
juce::String Describe (const CFontList& list)
{
    juce::StringArray lines;
    for (const auto& f : list.GetFaces())
        lines.add (f.family + "|" + f.style + "|" + f.file.getFileName() + "|" + juce::String (f.index) + "|"
                   + juce::String ((int) f.monospaced));
    lines.sort (false);
    return lines.joinIntoString ("\n");
}

class FontListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (kLiberation.getChildFile ("LiberationSans-Regular.ttf").existsAsFile()) << "run scripts/setup";
        m_root = juce::File::createTempFile ("font-list");
        ASSERT_TRUE (Nested().createDirectory().wasOk());
        ASSERT_TRUE (kLiberation.getChildFile ("LiberationSans-Regular.ttf").copyFileTo (Top().getChildFile ("sans.ttf")));
        ASSERT_TRUE (kLiberation.getChildFile ("LiberationMono-Regular.ttf").copyFileTo (Nested().getChildFile ("mono.TTF")));
        ASSERT_TRUE (Top().getChildFile ("broken.ttf").replaceWithText ("not a font"));
        ASSERT_TRUE (Top().getChildFile ("notes.txt").replaceWithText ("not a font either"));
        // times well apart from now, so any change below shows
        const juce::Time old (2020, 0, 1, 12, 0);
        ASSERT_TRUE (Nested().setLastModificationTime (old));
        ASSERT_TRUE (Top().setLastModificationTime (old));
    }
    void TearDown() override { m_root.deleteRecursively(); }

    juce::File Top() const { return m_root.getChildFile ("fonts"); }
    juce::File Nested() const { return Top().getChildFile ("more"); }
    juce::File Cache() const { return m_root.getChildFile ("support/Font List.cache"); }
    juce::StringArray Folders() const { return { Top().getFullPathName() }; }

    // Builds a new list as a new start would; returns whether it came from the cache.
    bool Start (CFontList& list, int& opened) const
    {
        const int before = CFontList::sFontFilesOpened;
        const bool cached = list.Build (Folders(), Cache());
        opened = CFontList::sFontFilesOpened - before;
        return cached;
    }

    juce::File m_root;
};
// Whether a test ran before this one in the process: it may have used the framework's fonts,
// which the tests that watch the framework learn its families need untouched.
bool EarlierTestRan()
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    const auto* current = unit.current_test_info();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
    {
        const auto* suite = unit.GetTestSuite (i);
        for (int j = 0; j < suite->total_test_count(); ++j)
            if (const auto* t = suite->GetTestInfo (j); t != current && t->result()->start_timestamp() != 0)
                return true;
    }
    return false;
}
#define SKIP_UNLESS_FONTS_UNUSED()                                                                         \
    if (EarlierTestRan())                                                                                  \
    GTEST_SKIP() << "needs a process whose fonts nothing used before (ctest runs each test alone)"
} // namespace

TEST_F (FontListTest, TheCacheIsWrittenAndReadBackWithoutOpeningFontFiles)
{
    CFontList first;
    int opened = 0;
    EXPECT_FALSE (Start (first, opened));
    EXPECT_EQ (opened, 3); // the two fonts and the broken one; not the text file
    EXPECT_EQ (Describe (first), "Liberation Mono|Regular|mono.TTF|0|1\nLiberation Sans|Regular|sans.ttf|0|0");
    EXPECT_EQ (first.GetFamilies(), juce::StringArray ("Liberation Mono", "Liberation Sans"));
    ASSERT_TRUE (Cache().existsAsFile());

    CFontList second;
    EXPECT_TRUE (Start (second, opened));
    EXPECT_EQ (opened, 0);
    EXPECT_EQ (Describe (second), Describe (first));
    EXPECT_EQ (second.GetFamilyFiles ("Liberation Mono"), juce::Array<juce::File> (Nested().getChildFile ("mono.TTF")));
}

TEST_F (FontListTest, AChangedFontFolderRebuildsTheList)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* families;
    };
    const Case cases[] = {
        { "a font added in a folder inside",
          [this] {
              kLiberation.getChildFile ("LiberationSerif-Regular.ttf").copyFileTo (Nested().getChildFile ("serif.ttf"));
          },
          "Liberation Mono,Liberation Sans,Liberation Serif" },
        { "a font removed from the top folder",
          [this] { Top().getChildFile ("sans.ttf").deleteFile(); }, "Liberation Mono" },
        { "a folder's time alone", [this] { Nested().setLastModificationTime (juce::Time (2021, 5, 1, 0, 0)); },
          "Liberation Mono,Liberation Sans" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        SetUp();
        CFontList first;
        int opened = 0;
        ASSERT_FALSE (Start (first, opened));
        c.change();
        CFontList second;
        EXPECT_FALSE (Start (second, opened));
        EXPECT_GT (opened, 0);
        EXPECT_EQ (second.GetFamilies().joinIntoString (","), c.families);
        // and the new list is what the next start reads
        CFontList third;
        EXPECT_TRUE (Start (third, opened));
        EXPECT_EQ (Describe (third), Describe (second));
    }
}

TEST_F (FontListTest, OtherFoldersDoNotTakeTheCachedList)
{
    CFontList first;
    ASSERT_FALSE (first.Build (Folders(), Cache()));
    CFontList nested;
    EXPECT_FALSE (nested.Build ({ Nested().getFullPathName() }, Cache()));
    EXPECT_EQ (nested.GetFamilies(), juce::StringArray ("Liberation Mono"));
}

TEST_F (FontListTest, ADamagedCacheIsIgnoredAndRebuilt)
{
    CFontList good;
    ASSERT_FALSE (good.Build (Folders(), Cache()));
    const juce::String text = Cache().loadFileAsString();
    ASSERT_TRUE (text.contains ("\nend\t2\n"));
    const juce::String faceLine = text.fromFirstOccurrenceOf ("\nface\t", false, false).upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (faceLine.isNotEmpty());

    struct Case
    {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        { "empty", "" },
        { "another header", (text.replaceFirstOccurrenceOf ("font list 1", "font list 9")).toStdString() },
        { "cut before its end", (text.upToLastOccurrenceOf ("end\t", false, false)).toStdString() },
        { "cut inside a line", (text.substring (0, text.indexOf ("\nface\t") + 12)).toStdString() },
        { "end counts another number of faces", (text.replace ("\nend\t2\n", "\nend\t3\n")).toStdString() },
        { "a face without its file", (text.replace (faceLine, faceLine.upToLastOccurrenceOf ("\t", false, false))).toStdString() },
        { "a face index that is no number", (text.replace (faceLine, faceLine.replace ("\t0\t", "\tx\t"))).toStdString() },
        { "a face index too large", (text.replace (faceLine, faceLine.replace ("\t0\t", "\t99999999999\t"))).toStdString() },
        { "a relative file", (text.replace (faceLine, faceLine.upToLastOccurrenceOf ("\t", true, false) + "fonts/sans.ttf")).toStdString() },
        { "an unknown escape", (text.replace (faceLine, faceLine.replace ("Liberation", "Lib\\eration"))).toStdString() },
        { "an unknown line", (text + "what\n").toStdString() },
        { "lines after the end", (text + "face\tX\tRegular\t0\t0\t/x.ttf\n").toStdString() },
        { "bytes of something else", std::string ("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (Cache().replaceWithData (c.content.data(), c.content.size()));
        CFontList list;
        int opened = 0;
        EXPECT_FALSE (Start (list, opened));
        EXPECT_EQ (opened, 3);
        EXPECT_EQ (Describe (list), Describe (good));
        EXPECT_EQ (Cache().loadFileAsString(), text);
    }
}

// The framework's own scan and the list agree: the same families, the same default choices.
// Needs a process whose fonts nothing used before (ctest runs each test alone).
TEST (InstalledFontList, ListsWhatTheFrameworkFindsAndItsDefaultChoices)
{
    SKIP_UNLESS_FONTS_UNUSED();
    const juce::StringArray framework = juce::Font::findAllTypefaceNames();
    CFontList list;
    list.Build (CFontList::GetFontFolders(), juce::File());
    EXPECT_EQ (list.GetFamilies(), framework);

    juce::StringArray defaults;
    for (const auto& name : { juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultSerifFontName(),
                              juce::Font::getDefaultMonospacedFontName() })
        defaults.addIfNotAlreadyThere (juce::Font::getDefaultTypefaceForFont (juce::Font (name, 12.0f, 0))->getName());
    EXPECT_EQ (list.GetDefaultFamilies(), defaults);
}

// Needs a process whose fonts nothing used before (ctest runs each test alone).
TEST (InstalledFontList, TheFrameworkLearnsAFamilyWhenItIsFirstNamed)
{
    SKIP_UNLESS_FONTS_UNUSED();
    const CFontList& list = GetInstalledFontList();
    const juce::StringArray defaults = list.GetDefaultFamilies();
    juce::String other;
    for (const auto& family : list.GetFamilies())
        if (! defaults.contains (family))
            other = family;
    ASSERT_TRUE (other.isNotEmpty());

    for (const auto& family : defaults)
        EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (family)) << family;
    EXPECT_FALSE (juce::Font::findAllTypefaceNames().contains (other)) << other;

    // a font made before its family was known draws once the family is named
    const juce::Font early (other, 12.0f, juce::Font::plain);
    EXPECT_EQ (early.getTypefacePtr()->getName(), "");
    EXPECT_EQ (ResolveFontAlias (other), other);
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (other));
    EXPECT_EQ (juce::Font (other, 12.0f, juce::Font::plain).getTypefacePtr()->getName(), other);
    EXPECT_FALSE (RegisterFontFamily ("No Such Font 5"));
}

// The links the framework reads a family through outlive the support folder the list was kept
// in (a test removes its home while the process goes on). Needs a process whose fonts nothing
// used before (ctest runs each test alone).
TEST (InstalledFontList, AFamilyStillDrawsAfterTheSupportFolderIsRemoved)
{
    const juce::File home = juce::File::createTempFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    const juce::String before = juce::SystemStats::getEnvironmentVariable ("KESTRUNE_HOME", {});
    ::setenv ("KESTRUNE_HOME", home.getFullPathName().toRawUTF8(), 1);
    const CFontList& list = GetInstalledFontList();
    ::setenv ("KESTRUNE_HOME", before.toRawUTF8(), 1);
    const juce::StringArray defaults = list.GetDefaultFamilies();
    juce::String other;
    for (const auto& family : list.GetFamilies())
        if (! defaults.contains (family))
            other = family;
    ASSERT_TRUE (other.isNotEmpty());
    ASSERT_TRUE (RegisterFontFamily (other));
    ASSERT_TRUE (home.deleteRecursively());

    juce::Typeface::clearTypefaceCache();
    for (const auto& family : { defaults[0], other })
    {
        const juce::Font font (family, 20.0f, juce::Font::plain);
        EXPECT_EQ (font.getTypefacePtr()->getName(), family);
        EXPECT_GT (font.getStringWidthFloat ("Kestrune"), 20.0f) << family;
    }
}

// The framework's links go in the user's runtime folder when there is one (in memory: nothing
// to write at start or free at exit), one folder for the default families and one for each
// family named later; all gone at exit. Needs a process whose fonts nothing used before
// (ctest runs each test alone).
TEST (InstalledFontList, TheLinksAreKeptInTheRuntimeFolder)
{
    SKIP_UNLESS_FONTS_UNUSED();
    const juce::File runtime = juce::File::createTempFile ("runtime");
    ASSERT_TRUE (runtime.createDirectory().wasOk());
    const juce::String before = juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {});
    ::setenv ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
    const CFontList& list = GetInstalledFontList();
    if (before.isNotEmpty())
        ::setenv ("XDG_RUNTIME_DIR", before.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_RUNTIME_DIR");

    const auto folders = runtime.findChildFiles (juce::File::findDirectories, false, "kestrune-fonts-*");
    ASSERT_EQ (folders.size(), 1);
    const auto kinds = [&] { return folders[0].findChildFiles (juce::File::findDirectories, false).size(); };
    EXPECT_EQ (kinds(), 1);
    juce::String other;
    for (const auto& family : list.GetFamilies())
        if (! list.GetDefaultFamilies().contains (family))
            other = family;
    ASSERT_TRUE (other.isNotEmpty());
    ASSERT_TRUE (RegisterFontFamily (other));
    EXPECT_EQ (kinds(), 2);
    ASSERT_TRUE (RegisterFontFamily (other));
    EXPECT_EQ (kinds(), 2);
    runtime.deleteRecursively();
}
