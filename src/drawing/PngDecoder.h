#pragma once
#include <cstddef>
#include <juce_graphics/juce_graphics.h>

// Pictures stored in documents are PNG. JUCE's own PNG loader hands libpng an error callback
// that returns where libpng needs a jump, so a damaged picture crashes inside libpng; this
// decoder keeps libpng's error handling intact. Any thread.

// Largest picture side accepted, in pixels; larger ones are taken as damaged.
constexpr int kMaxPictureSide = 16384;

// The picture as an ARGB image, or an invalid image when the bytes are not a complete,
// undamaged PNG (bad signature, checksum, truncation, sides above kMaxPictureSide).
juce::Image DecodePng (const void* data, size_t size);
