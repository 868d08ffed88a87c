#pragma once
#include <cstdint>

// The text font sizes the font dialogs offer, in points.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 72;

// A stored text font size as read: one above the largest offered comes from a damaged file
// (drawn at a zoom it would pass the 16 bits a font record holds) and is read as the largest;
// a negative one as 0. 0 stays: records made empty hold it, and drawing takes at least 1.
inline int16_t ClampFontSize (int size)
{
    return (int16_t) (size < 0 ? 0 : (size > kMaxFontSize ? kMaxFontSize : size));
}
