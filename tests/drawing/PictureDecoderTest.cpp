#include <algorithm>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include "drawing/PictureDecoder.h"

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
