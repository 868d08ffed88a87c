/*
 * Picks a decoder by the leading bytes and holds the size check that the decoders make before
 * allocating pixels.
 */
#include "drawing/PictureDecoder.h"
#include <cstdint>
#include <cstring>

bool IsPictureSizeAllowed (int64_t width, int64_t height)
{
    // The sides are bounded first, so the product is at most 16384 x 16384 and cannot overflow.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

int64_t PicturePixels (const juce::Image& image)
{
    return image.isValid() ? (int64_t) image.getWidth() * image.getHeight() : 0;
}

juce::Image DecodePicture (const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    // Eight bytes cover each signature compared below.
    if (p == nullptr || size < 8)
        return {};
    if (p[0] == 0x89 && std::memcmp (p + 1, "PNG", 3) == 0)
        return DecodePng (data, size);
    if (p[0] == 0xFF && p[1] == 0xD8)
        return DecodeJpeg (data, size);
    if (std::memcmp (p, "GIF8", 4) == 0)
        return DecodeGif (data, size);
    return {};
}

juce::Image ReadPictureFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The size is tested before loading, so an oversized file is never read into memory.
    if (file.getSize() > kMaxPictureFileBytes || ! file.loadFileAsData (bytes))
        return {};
    return DecodePicture (bytes.getData(), bytes.getSize());
}
