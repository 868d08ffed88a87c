#include <algorithm>
#include <vector>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include "TestPaths.h"
#include "drawing/PictureDecoder.h"
#include "support/PictureFiles.h"

namespace
{
juce::MemoryBlock Encode (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    return out.getMemoryBlock();
}

juce::Image Picture (juce::Image::PixelFormat format)
{
    juce::Image image (format, 7, 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 30), (uint8_t) (y * 50), (uint8_t) (x * y * 7), (uint8_t) (format == juce::Image::ARGB ? 255 - x * 20 : 255)));
    return image;
}

juce::Image Decode (const juce::MemoryBlock& m) { return DecodePng (m.getData(), m.getSize()); }
} // namespace

TEST (PngDecoder, DecodesWhatTheFrameworkWrites)
{
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        SCOPED_TRACE ((int) format);
        // the framework's own loader is the reference for undamaged files: a round trip
        // through straight alpha may move a translucent channel by one
        const auto bytes = Encode (Picture (format));
        juce::MemoryInputStream in (bytes, false);
        const auto picture = juce::PNGImageFormat().decodeImage (in);
        ASSERT_TRUE (picture.isValid());
        const auto decoded = Decode (bytes);
        ASSERT_TRUE (decoded.isValid());
        ASSERT_EQ (decoded.getWidth(), 7);
        ASSERT_EQ (decoded.getHeight(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ (decoded.getPixelAt (x, y).getARGB(), picture.getPixelAt (x, y).getARGB()) << x << "," << y;
    }
}

// Damaged pictures once crashed inside libpng through the framework's loader.
TEST (PngDecoder, DamagedPicturesGiveNoImage)
{
    const auto good = Encode (Picture (juce::Image::ARGB));
    // every truncation
    for (size_t n = 0; n < good.getSize(); ++n)
        EXPECT_FALSE (DecodePng (good.getData(), n).isValid()) << n;
    // a changed byte anywhere: no image, or (in an ancillary chunk libpng may skip) the picture
    int refused = 0;
    for (size_t at = 0; at < good.getSize(); ++at)
    {
        auto bad = good;
        static_cast<uint8_t*> (bad.getData())[at] ^= 0x5A;
        const auto image = Decode (bad);
        if (! image.isValid())
            ++refused;
        else
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 7, 5)) << at;
    }
    EXPECT_GT (refused, (int) good.getSize() / 2);
    EXPECT_FALSE (DecodePng (nullptr, 0).isValid());
    const char notPng[] = "GIF89a and more bytes";
    EXPECT_FALSE (DecodePng (notPng, sizeof notPng).isValid());
}

TEST (PngDecoder, HugeSidesAreRefused)
{
    const auto good = Encode (juce::Image (juce::Image::RGB, kMaxPictureSide + 1, 1, true));
    EXPECT_FALSE (Decode (good).isValid());
    EXPECT_TRUE (Decode (Encode (juce::Image (juce::Image::RGB, kMaxPictureSide, 1, true))).isValid());
}

// Pictures in other formats than the program writes still load, through the same safe paths.
TEST (PictureDecoder, FindsTheFormatFromTheFirstBytes)
{
    const auto picture = Picture (juce::Image::RGB);
    const auto encode = [&picture] (juce::ImageFileFormat&& format) {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (format.writeImageToStream (picture, out));
        return out.getMemoryBlock();
    };
    const auto png = encode (juce::PNGImageFormat());
    const auto jpeg = encode (juce::JPEGImageFormat());
    for (const auto* bytes : { &png, &jpeg })
    {
        const auto image = DecodePicture (bytes->getData(), bytes->getSize());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 7, 5));
    }
    // lossy: near, not equal
    const auto decoded = DecodeJpeg (jpeg.getData(), jpeg.getSize());
    const auto c = decoded.getPixelAt (3, 2), o = picture.getPixelAt (3, 2);
    EXPECT_NEAR (c.getRed(), o.getRed(), 24);
    EXPECT_NEAR (c.getGreen(), o.getGreen(), 24);
    EXPECT_FALSE (DecodePicture ("BM not a format we read", 24).isValid());

    // damaged pictures of every format: no crash, and a cut header gives no picture
    for (const auto* bytes : { &png, &jpeg })
    {
        for (size_t n = 0; n < std::min<size_t> (bytes->getSize(), 24); ++n)
            EXPECT_FALSE (DecodePicture (bytes->getData(), n).isValid()) << n;
        for (size_t at = 0; at < bytes->getSize(); ++at)
        {
            auto bad = *bytes;
            static_cast<uint8_t*> (bad.getData())[at] ^= 0xA5;
            const auto image = DecodePicture (bad.getData(), bad.getSize());
            if (image.isValid())
            {
                EXPECT_LE (image.getWidth(), kMaxPictureSide);
            }
        }
    }
}

TEST (PictureDecoder, HugeJpegSidesAreRefused)
{
    auto jpeg = [] {
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 8, 8, true), out);
        return out.getMemoryBlock();
    }();
    // the frame header (SOF0) holds height then width, big-endian
    auto* p = static_cast<uint8_t*> (jpeg.getData());
    for (size_t i = 0; i + 8 < jpeg.getSize(); ++i)
        if (p[i] == 0xFF && p[i + 1] == 0xC0)
        {
            p[i + 5] = p[i + 6] = 0xFF;
            p[i + 7] = p[i + 8] = 0xFF;
            break;
        }
    EXPECT_FALSE (DecodePicture (jpeg.getData(), jpeg.getSize()).isValid());
}

namespace
{
juce::MemoryBlock Jpeg (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 5), (uint8_t) (y * 9), (uint8_t) ((x ^ y) * 3)));
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
    return out.getMemoryBlock();
}

juce::File Finding (const char* name) { return juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("fuzz-findings").getChildFile (name); }
} // namespace

TEST (PictureDecoder, SizesAreBoundedByWhatAPageShows)
{
    struct TCase
    {
        int64_t width, height;
        bool allowed;
    };
    const TCase cases[] = {
        { 6600, 10200, true },  // a tabloid page at 600 dpi
        { 8192, 8192, true },   { 16384, 4108, true }, { 1, 1, true },
        { 16384, 16384, false }, // 1 GiB of pixels from a 53-byte header
        { 10000, 10000, false }, { 16385, 1, false },  { 0, 10, false }, { 10, -1, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (IsPictureSizeAllowed (c.width, c.height), c.allowed) << c.width << " x " << c.height;

    // an undamaged picture past the bound is refused, one within it decodes
    const auto huge = BlankPng (16384, 16384);
    EXPECT_FALSE (DecodePicture (huge.getData(), huge.getSize()).isValid());
    const auto wide = BlankPng (16384, 40);
    const auto image = DecodePicture (wide.getData(), wide.getSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 16384, 40));
    EXPECT_EQ (image.getPixelAt (16383, 39), juce::Colours::black);
}

// A picture whose data ends early is refused: libjpeg fills what is missing with grey and only
// warns.
TEST (PictureDecoder, PicturesWhoseDataEndsEarlyAreRefused)
{
    const auto jpeg = Jpeg (64, 48);
    ASSERT_TRUE (DecodeJpeg (jpeg.getData(), jpeg.getSize()).isValid());
    // the scan starts after the last marker before the data (start of scan, FF DA)
    size_t scan = 0;
    const auto* p = static_cast<const uint8_t*> (jpeg.getData());
    for (size_t i = 0; i + 1 < jpeg.getSize(); ++i)
        if (p[i] == 0xFF && p[i + 1] == 0xDA)
            scan = i;
    ASSERT_GT (scan, 0u);
    int cuts = 0;
    for (size_t n = scan + 16; n + 2 < jpeg.getSize(); n += 37, ++cuts)
        EXPECT_FALSE (DecodePicture (jpeg.getData(), n).isValid()) << n;
    EXPECT_GT (cuts, 5);
    // all the data but the end marker: the picture is whole
    EXPECT_TRUE (DecodePicture (jpeg.getData(), jpeg.getSize() - 2).isValid());

    const auto png = BlankPng (300, 200);
    EXPECT_FALSE (DecodePicture (png.getData(), png.getSize() - 20).isValid());
}

// The background pictures of the fifth round: a 16384 x 16384 PNG and JPEG, cut short, and a
// 41-byte PNG whose text chunk claims 1.2 GB (libpng allocated it before reading a byte).
TEST (PictureDecoder, CutBackgroundsOfTheFifthRoundAreRefused)
{
    for (const char* name : { "background-oom-1.png", "background-oom-2.png", "background-chunk-oom-1.png" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (Finding (name).existsAsFile());
        EXPECT_FALSE (ReadPictureFile (Finding (name)).isValid());
    }
}

namespace
{
TGifFrame Frame (int width, int height, int colours, uint32_t seed)
{
    TGifFrame f;
    f.width = width;
    f.height = height;
    for (int i = 0; i < colours; ++i)
        f.palette.push_back ((uint32_t) (i * 0x010305 + seed) & 0xFFFFFF);
    uint32_t r = seed;
    for (int i = 0; i < width * height; ++i)
    {
        // runs and noise: the table fills with long strings and short ones
        r = r * 1103515245u + 12345u;
        f.indices.push_back ((uint8_t) (((r >> 16) % 4 == 0 ? (r >> 8) : (uint32_t) (i / 7)) % (uint32_t) colours));
    }
    return f;
}

void ExpectPixels (const juce::Image& image, const TGifFrame& f)
{
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, f.width, f.height));
    int wrong = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
        {
            const int index = f.indices[(size_t) (y * f.width + x)];
            const auto want = index == f.transparent ? juce::Colours::transparentBlack
                                                     : juce::Colour ((juce::uint32) (0xFF000000 | f.palette[(size_t) index]));
            wrong += image.getPixelAt (x, y) == want ? 0 : 1;
        }
    EXPECT_EQ (wrong, 0);
}
} // namespace

TEST (GifDecoder, DecodesWhatEncodersWrite)
{
    struct TCase
    {
        const char* name;
        TGifFrame frame;
    };
    TCase cases[] = {
        { "four colours", Frame (7, 5, 4, 1) },
        // 12-bit codes, and a table that fills and is cleared
        { "256 colours", Frame (300, 200, 256, 7) },
        { "two colours", Frame (40, 3, 2, 3) },
        { "interlaced", Frame (13, 11, 16, 5) },
        { "transparent", Frame (9, 9, 8, 9) },
        { "one pixel", Frame (1, 1, 2, 2) },
    };
    cases[3].frame.interlaced = true;
    cases[4].frame.transparent = 3;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = WriteGif ({ c.frame });
        ExpectPixels (DecodePicture (bytes.data(), bytes.size()), c.frame);
    }
}

TEST (GifDecoder, TakesTheFirstFrameOfAnAnimation)
{
    const auto first = Frame (20, 10, 32, 11), second = Frame (20, 10, 32, 12);
    const auto bytes = WriteGif ({ first, second });
    ExpectPixels (DecodeGif (bytes.data(), bytes.size()), first);
}

// Damaged files give no picture, or one of a bounded size; a file cut before its last pixel
// gives none.
TEST (GifDecoder, DamagedFilesAreRefused)
{
    const auto good = WriteGif ({ Frame (30, 20, 64, 4) });
    for (size_t n = 0; n + 5 <= good.size(); ++n)
        EXPECT_FALSE (DecodeGif (good.data(), n).isValid()) << n;
    int refused = 0;
    for (size_t at = 0; at < good.size(); ++at)
        for (const uint8_t flip : { 0x01, 0x5A, 0xFF })
        {
            auto bad = good;
            bad[at] ^= flip;
            const auto image = DecodeGif (bad.data(), bad.size());
            if (! image.isValid())
                ++refused;
            else
                EXPECT_TRUE (IsPictureSizeAllowed (image.getWidth(), image.getHeight()));
        }
    EXPECT_GT (refused, 0);
}

// The GIF files of the fifth round crashed the framework's decoder: past its code buffer and
// tables (code sizes up to 31), round a prefix cycle, into a 0-wide image, 12.9 GB.
TEST (GifDecoder, FindingsOfTheFifthRoundGiveNoPicture)
{
    const char* names[] = { "gif-overread-1.gif", "gif-overflow-2.gif", "gif-overread-3.gif", "gif-overflow-4.gif",
                            "gif-segv-5.gif",     "gif-overflow-6.gif", "gif-oom-7.gif" };
    for (const char* name : names)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (Finding (name).existsAsFile());
        EXPECT_FALSE (ReadPictureFile (Finding (name)).isValid());
    }
}
