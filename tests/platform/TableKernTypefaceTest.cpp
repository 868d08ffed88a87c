// The typeface that reads a face's kerning from its table spaces text exactly as the framework's
// own typeface of the same file: widths, glyph positions and outlines.
#include <cstring>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include "platform/CFontList.h"
#include "platform/CTableKernTypeface.h"

namespace
{
// Reads the file into memory and has JUCE build a typeface from those bytes, so the reference
// comes from the same file as the copy under test, whatever fonts the system has registered. An
// unreadable file gives null, which the callers assert against before they use it.
juce::Typeface::Ptr FrameworkTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Every character a test string draws from: ASCII, Latin-1 and one the text fonts lack.
juce::Array<juce::juce_wchar> Characters()
{
    // 95 printable ASCII characters, 96 from U+00A0 to U+00FF and U+4E00 make 192, the sum the
    // pair test asserts. A change of range here has to be carried over there.
    juce::Array<juce::juce_wchar> cs;
    for (juce::juce_wchar c = 32; c < 127; ++c)
        cs.add (c);
    for (juce::juce_wchar c = 160; c < 256; ++c)
        cs.add (c);
    cs.add (0x4E00);
    return cs;
}

struct TFace
{
    const char* path;
    bool kerned; // the face has a 'kern' table
};

class TableKernTypefaceTest : public ::testing::TestWithParam<TFace>
{
};
} // namespace

// For a kerned face, compares the copy with the reference over each ordered pair of characters,
// then over a mixed line and a few outlines. The comparisons are exact, with no tolerance, because
// text laid out with one typeface must not shift by even a rounding step when the other draws it.
TEST_P (TableKernTypefaceTest, SpacesEveryPairAsTheFrameworksOwnTypeface)
{
    const juce::File file (GetParam().path);
    if (! file.existsAsFile())
        GTEST_SKIP() << file.getFullPathName() << " is not installed (scripts/setup installs it)";
    const auto reference = FrameworkTypeface (file);
    ASSERT_NE (reference, nullptr);
    const auto fast = CTableKernTypeface::Create (*reference, file);
    // With no kerning table there is nothing for the copy to read, so Create must decline with
    // null. The rest of the test needs a copy to compare, hence the early return.
    if (! GetParam().kerned)
    {
        EXPECT_EQ (fast, nullptr) << "a face without a kerning table keeps the framework's typeface";
        return;
    }
    ASSERT_NE (fast, nullptr);
    EXPECT_EQ (fast->getName(), reference->getName());
    EXPECT_EQ (fast->getStyle(), reference->getStyle());
    EXPECT_EQ (fast->getAscent(), reference->getAscent());

    const auto cs = Characters();
    ASSERT_EQ (cs.size(), 95 + 96 + 1);
    int kernedPairs = 0, pairs = 0;
    for (auto a : cs)
        for (auto b : cs)
        {
            // Order matters in kerning, so "AV" and "VA" are both measured: 192 x 192 = 36,864
            // strings.
            const juce::String text = juce::String::charToString (a) + juce::String::charToString (b);
            const float width = reference->getStringWidth (text);
            ++pairs;
            // An assertion, not an expectation: the first wrong pair ends the test with its two
            // codes, where a broken table could otherwise report thousands.
            ASSERT_EQ (fast->getStringWidth (text), width) << "U+" << juce::String::toHexString ((int) a) << " U+"
                                                           << juce::String::toHexString ((int) b);
            // A pair counts as kerned when its width differs from the sum of its two characters
            // measured alone.
            if (width != reference->getStringWidth (juce::String::charToString (a)) + reference->getStringWidth (juce::String::charToString (b)))
                ++kernedPairs;
        }
    EXPECT_EQ (pairs, cs.size() * cs.size());
    // Without this count the loop would also pass if neither typeface kerned at all, since their
    // widths would still agree.
    EXPECT_GT (kernedPairs, 50) << "the face's pairs are kerned";

    juce::Array<int> refGlyphs, fastGlyphs;
    juce::Array<float> refX, fastX;
    // Mixes kerned capitals, punctuation, accented letters given as UTF-8 bytes and U+4E00, so
    // that positions are checked across a whole line and past a character the text fonts lack.
    const juce::String line = juce::CharPointer_UTF8 ("AVATAR Tokyo, \"Wave\" L'T y. P.J. \xc3\x80V\xc3\x89 F\xc3\xa4hre \xe4\xb8\x80!");
    reference->getGlyphPositions (line, refGlyphs, refX);
    fast->getGlyphPositions (line, fastGlyphs, fastX);
    EXPECT_EQ (fastGlyphs, refGlyphs);
    EXPECT_EQ (fastX, refX);
    for (const char* glyph : { "A", "g", "@", "\xc3\xa9" })
    {
        // The character's own code is handed to both typefaces as the glyph number.
        const juce::juce_wchar c = juce::String (juce::CharPointer_UTF8 (glyph))[0];
        juce::Path refPath, fastPath;
        ASSERT_TRUE (reference->getOutlineForGlyph ((int) c, refPath));
        ASSERT_TRUE (fast->getOutlineForGlyph ((int) c, fastPath));
        EXPECT_EQ (fastPath.toString(), refPath.toString()) << glyph;
    }
}

// Three faces with a kerning table, in both .ttf and .otf files, and one without, which takes the
// early return. Each face is skipped on its own if its file is missing.
INSTANTIATE_TEST_SUITE_P (Faces, TableKernTypefaceTest,
                          ::testing::Values (TFace { "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true },
                                             TFace { "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf", true },
                                             TFace { "/usr/local/share/fonts/kestrune/FerunelGrooveText.otf", true },
                                             TFace { "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", false }));

// A kerning table whose counts claim more than it holds is read no further than it goes, and
// the typeface still spaces as the framework's own.
TEST (TableKernTypefaceDamaged, PairCountsBeyondTheTableAreNotFollowed)
{
    const juce::File source ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (! source.existsAsFile())
        GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup installs it)";
    juce::MemoryBlock data;
    ASSERT_TRUE (source.loadFileAsData (data));
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    // An sfnt file keeps its table count big-endian in bytes 4 and 5, and its directory starts at
    // byte 12 with 16 bytes an entry: tag, checksum, offset, length, four bytes each. Entry 2, for
    // example, starts at 12 + 32 = 44.
    const int tables = bytes[4] << 8 | bytes[5];
    int kern = -1;
    for (int i = 0; i < tables; ++i)
        if (std::memcmp (bytes + 12 + 16 * i, "kern", 4) == 0)
            kern = 12 + 16 * i;
    ASSERT_GE (kern, 0);
    // The table's offset from the start of the file, big-endian. After the table's 4-byte header
    // comes the first subtable: its version at 4, length at 6, coverage at 8 and pair count at 10.
    // Both damaged fields become 65,535; at 6 bytes a pair that count would claim 393,210 bytes.
    const juce::uint32 offset = (juce::uint32) bytes[kern + 8] << 24 | (juce::uint32) bytes[kern + 9] << 16
                                | (juce::uint32) bytes[kern + 10] << 8 | bytes[kern + 11];
    // the first subtable's pair count and length at their largest
    for (int at : { 6, 10 })
        bytes[offset + at] = bytes[offset + at + 1] = 0xFF;
    const juce::File file = juce::File::createTempFile (".ttf");
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    // The reference is built from the damaged file too, so both typefaces meet the same table.
    const auto reference = FrameworkTypeface (file);
    ASSERT_NE (reference, nullptr);
    const auto fast = CTableKernTypeface::Create (*reference, file);
    ASSERT_NE (fast, nullptr);
    const juce::String text ("AVATAR Tokyo, Wave. LT Yo P.J. \"To\" F. r, y.");
    EXPECT_EQ (fast->getStringWidth (text), reference->getStringWidth (text));
    file.deleteFile();
}

// A file whose table directory or kerning entry reaches past its end gives no copy: the
// framework's typeface serves.
TEST (TableKernTypefaceDamaged, ADirectoryOrKernEntryPastTheEndGivesNoCopy)
{
    const juce::File source ("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (! source.existsAsFile())
        GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup installs it)";
    juce::MemoryBlock whole;
    ASSERT_TRUE (source.loadFileAsData (whole));
    // The reference comes from the undamaged file, so a null from Create below can be put down to
    // the damaged file alone.
    const auto reference = FrameworkTypeface (source);
    ASSERT_NE (reference, nullptr);
    const auto* original = static_cast<const juce::uint8*> (whole.getData());
    const int tables = original[4] << 8 | original[5];
    int kern = -1;
    for (int i = 0; i < tables; ++i)
        if (std::memcmp (original + 12 + 16 * i, "kern", 4) == 0)
            kern = 12 + 16 * i;
    ASSERT_GE (kern, 0);
    // Writes a number big-endian, as the directory stores it: 0x00012345 becomes 00 01 23 45.
    const auto put32 = [] (juce::uint8* p, juce::uint32 v) {
        p[0] = (juce::uint8) (v >> 24), p[1] = (juce::uint8) (v >> 16), p[2] = (juce::uint8) (v >> 8), p[3] = (juce::uint8) v;
    };
    struct TCase
    {
        const char* what;
        size_t keep;                                  // bytes of the file kept
        std::function<void (juce::uint8*, size_t)> damage;
    };
    // Twelve bytes leave a table count with no entries behind it. Sixty-four bytes have room for
    // three whole entries (12 + 48 = 60) while the count says 65,535. The last two cases keep the
    // full length and change one field of the kerning entry: its offset at +8, or its length at
    // +12, which as the whole file's size overruns from any offset above zero.
    const std::vector<TCase> cases = {
        { "only the header", 12, [] (juce::uint8*, size_t) {} },
        { "a directory of more tables than the file holds", 64, [] (juce::uint8* b, size_t) { b[4] = b[5] = 0xFF; } },
        { "the kerning table starting past the end", whole.getSize(),
          [&] (juce::uint8* b, size_t size) { put32 (b + kern + 8, (juce::uint32) size + 1); } },
        { "the kerning table running past the end", whole.getSize(),
          [&] (juce::uint8* b, size_t size) { put32 (b + kern + 12, (juce::uint32) size); } },
    };
    ASSERT_EQ (cases.size(), 4u);
    for (const auto& c : cases)
    {
        // Each case damages a fresh copy, so no damage carries over into the next.
        juce::MemoryBlock data (whole.getData(), c.keep);
        c.damage (static_cast<juce::uint8*> (data.getData()), data.getSize());
        const juce::File file = juce::File::createTempFile (".ttf");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        EXPECT_EQ (CTableKernTypeface::Create (*reference, file), nullptr) << c.what;
        file.deleteFile();
    }
}

// The look-and-feel hands the framework the faster copy for an installed face with a kerning
// table, the same copy each time, and the framework's own typeface for any other.
TEST (TypefaceLookAndFeelTest, HandsOutOneCopyForEachKernedFace)
{
    ASSERT_TRUE (RegisterFontFamily ("Liberation Sans"));
    ASSERT_TRUE (RegisterFontFamily ("Liberation Mono"));
    CTypefaceLookAndFeel lookAndFeel;
    const auto sans = lookAndFeel.getTypefaceForFont (juce::Font ("Liberation Sans", 12.0f, juce::Font::bold));
    ASSERT_NE (dynamic_cast<CTableKernTypeface*> (sans.get()), nullptr);
    EXPECT_EQ (sans->getStyle(), "Bold");
    // Another height must give the very same object: the copy belongs to the face, not to the size
    // asked for.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Liberation Sans", 30.0f, juce::Font::bold)), sans);
    const auto mono = lookAndFeel.getTypefaceForFont (juce::Font ("Liberation Mono", 12.0f, juce::Font::plain));
    ASSERT_NE (mono, nullptr);
    EXPECT_EQ (dynamic_cast<CTableKernTypeface*> (mono.get()), nullptr);
    EXPECT_EQ (mono->getName(), "Liberation Mono");
}

// The framework asks the look-and-feel for a typeface from inside its typeface cache: that
// must not make the font list, whose making clears the cache under the framework's feet.
TEST (TableKernTypeface, AFontAskedForBeforeTheFontListIsMadeLeavesTheListUnmade)
{
    if (GetInstalledFontListIfMade() != nullptr)
        GTEST_SKIP() << "an earlier test of this process made the font list";
    // Installs itself as the default look-and-feel for as long as it lives, so that plain
    // juce::Font calls come through it. The destructor takes it out again, or JUCE would be left
    // with a pointer to a dead object.
    struct TDefaultLookAndFeel : CTypefaceLookAndFeel
    {
        TDefaultLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (this); }
        ~TDefaultLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } lookAndFeel;
    const juce::Font font ("Liberation Sans", 14.0f, juce::Font::plain);
    // Measuring makes the font resolve its typeface, which is the look-up from inside the
    // framework's cache.
    EXPECT_GT (font.getStringWidthFloat ("Kestrune"), 0.0f);
    EXPECT_EQ (GetInstalledFontListIfMade(), nullptr);
    EXPECT_EQ (dynamic_cast<CTableKernTypeface*> (font.getTypefacePtr().get()), nullptr);
    // once the list is made, the same look-up serves the faster copy
    if (! GetInstalledFontList().HasFamily ("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed (scripts/setup installs it)";
    // A new Font is needed to repeat the look-up, as the first one holds on to the typeface it
    // resolved. The last check then compares the two typefaces' widths for the same word.
    const juce::Font later ("Liberation Sans", 14.0f, juce::Font::plain);
    EXPECT_NE (dynamic_cast<CTableKernTypeface*> (later.getTypefacePtr().get()), nullptr);
    EXPECT_EQ (later.getStringWidthFloat ("Kestrune"), font.getStringWidthFloat ("Kestrune"));
}
