#pragma once
#include <cstddef>
#include <cstdint>
#include <juce_graphics/juce_graphics.h>

// Pictures from outside (documents, Load Image, the score background). The framework's PNG and
// JPEG loaders hand the system libpng and libjpeg error callbacks that return where those
// libraries need a jump, and its GIF loader writes past its tables on damaged codes, so damaged
// pictures crash inside them; these decoders keep the libraries' error handling intact and
// bound what the file's header asks for before anything is allocated. Any thread.

// Largest picture side accepted, in pixels; larger ones are taken as damaged.
constexpr int kMaxPictureSide = 16384;
// Most pixels of one picture: the largest paper (11 x 17 inches) printed at 600 dpi. A picture
// takes 4 bytes a pixel (270 MB at this bound), allocated from the header alone.
constexpr int64_t kMaxPicturePixels = (int64_t) 11 * 600 * 17 * 600;
// A picture file larger than this is not read: far more than a picture of the largest size
// takes compressed.
constexpr int64_t kMaxPictureFileBytes = (int64_t) 256 * 1024 * 1024;
// Most pixels of all the pictures of one score together.
constexpr int64_t kMaxScorePicturePixels = 2 * kMaxPicturePixels;

// Whether a picture of that size may be decoded: both sides from 1 to kMaxPictureSide, and
// at most kMaxPicturePixels.
bool IsPictureSizeAllowed (int64_t width, int64_t height);
// The pixels a picture takes against the score's bound (0 for an invalid one).
int64_t PicturePixels (const juce::Image& image);

// The picture as an image, or an invalid image when the bytes are not a complete, undamaged
// picture of the decoder's format (a picture whose data ends early included), its size is not
// allowed, or its pixels cannot be allocated.
juce::Image DecodePng (const void* data, size_t size);  // ARGB
juce::Image DecodeJpeg (const void* data, size_t size); // RGB
juce::Image DecodeGif (const void* data, size_t size);  // ARGB, the first frame

// Finds the format from the first bytes, as the framework's own detection does: PNG, JPEG or
// GIF.
juce::Image DecodePicture (const void* data, size_t size);
// The picture a file holds (Load Image, the score background); invalid when the file cannot be
// read, is larger than kMaxPictureFileBytes or its picture cannot be decoded.
juce::Image ReadPictureFile (const juce::File& file);
