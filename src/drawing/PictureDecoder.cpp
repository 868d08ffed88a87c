#include "drawing/PictureDecoder.h"
#include <cstdint>
#include <cstring>

juce::Image DecodePicture (const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    if (p == nullptr || size < 8)
        return {};
    if (p[0] == 0x89 && std::memcmp (p + 1, "PNG", 3) == 0)
        return DecodePng (data, size);
    if (p[0] == 0xFF && p[1] == 0xD8)
        return DecodeJpeg (data, size);
    // GIF is left out: the framework's GIF decoder indexes its palette with unchecked codes
    return {};
}
