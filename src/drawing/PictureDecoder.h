#pragma once
#include <cstddef>
#include <juce_graphics/juce_graphics.h>

// Pictures stored in documents. The framework's PNG and JPEG loaders hand the system libpng
// and libjpeg error callbacks that return where those libraries need a jump, so a damaged
// picture crashes inside them; these decoders keep the libraries' error handling intact.
// Any thread.

// Largest picture side accepted, in pixels; larger ones are taken as damaged.
constexpr int kMaxPictureSide = 16384;

// The picture as an image, or an invalid image when the bytes are not a complete, undamaged
// picture of the decoder's format, or a side is above kMaxPictureSide.
juce::Image DecodePng (const void* data, size_t size);  // ARGB
juce::Image DecodeJpeg (const void* data, size_t size); // RGB

// Finds the format from the first bytes, as the framework's own detection does: PNG or JPEG.
// GIF gives an invalid image.
juce::Image DecodePicture (const void* data, size_t size);
