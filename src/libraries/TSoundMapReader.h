#pragma once
#include <cstdint>

// Scanner state over a NUL-terminated text of tags in angle brackets (sound-map documents,
// the plug-in chunk of older score files). The text belongs to the caller and must end with a
// NUL; the scanner stops there. Message thread.
struct TSoundMapReader
{
    int32_t size = 0;            // bytes of text before the NUL (kept for callers)
    const char* pos = nullptr;   // next character to read
    const char* start = nullptr; // first character of the text
    int16_t step = 1;
};

// A tag buffer: the tag text (at most 255 characters and a NUL), then the closed flag at
// index 256 (the character before ">" was "/" or "-").
constexpr int kTagBufferSize = 257;

// Reads the next tag into tag: characters before "<" are skipped, a double quote toggles
// quoting, a ">" outside quotes ends the tag. False at the end of the text. With find, the
// result is whether the tag contains that text.
bool ReadNextTag (TSoundMapReader& reader, char (&tag)[kTagBufferSize], const char* find = nullptr);
// The tag begins with start, ignoring case.
bool TagIs (const char* tag, const char* start);
// The quoted value of attr="..." (first occurrence; "&lt", "&gt", "&amp" plus one character
// become "<", ">", "&") into value (kTagBufferSize bytes). Absent: value untouched, false; an
// unclosed value: empty, false.
bool GetTagAttr (const char* tag, const char* attr, char (&value)[kTagBufferSize]);
// GetTagAttr, then a decimal number (blanks, sign, digits; no digits give 0). Stored only
// when the attribute is present; answers whether it was.
bool GetTagAttrInt (const char* tag, const char* attr, int16_t* out);
bool GetTagAttrLong (const char* tag, const char* attr, int64_t* out);
bool GetTagAttrByte (const char* tag, const char* attr, int8_t* out);
// "on", "yes", "1" give 1, "off", "no", "0" give 0 (any case); another value leaves out as it
// is. Answers whether the attribute is present.
bool GetTagAttrFlag (const char* tag, const char* attr, int8_t* out);
// The same with "on"/"yes" and "off"/"no" only.
bool GetTagAttrSwitch (const char* tag, const char* attr, int16_t* out);
// A note name ("C#3", octave by middleC: 0 C3, 1 C4, 2 C5) or a number, 0-127.
bool GetTagAttrPitch (const char* tag, const char* attr, int16_t* out, int middleC);
bool GetTagAttrPitchByte (const char* tag, const char* attr, int8_t* out, int middleC);
// One tag's "=" signs, found once: a tag asked for many attributes (an instrument's some
// thirty) is then read without a search of the whole tag per attribute. The overloads below
// answer exactly as those taking the tag text.
struct TTagAttrs
{
    explicit TTagAttrs (const char* tag);
    // Where "attr=" first stands in the tag; null when it does not.
    const char* Find (const char* attr) const;

    const char* tag;
    int count = 0;
    uint8_t equals[kTagBufferSize - 1]; // offsets of the "=" signs, in order
};
bool GetTagAttr (const TTagAttrs& tag, const char* attr, char (&value)[kTagBufferSize]);
bool GetTagAttrInt (const TTagAttrs& tag, const char* attr, int16_t* out);
bool GetTagAttrFlag (const TTagAttrs& tag, const char* attr, int8_t* out);
bool GetTagAttrSwitch (const TTagAttrs& tag, const char* attr, int16_t* out);
bool GetTagAttrPitch (const TTagAttrs& tag, const char* attr, int16_t* out, int middleC);
// After a "<!" tag that was not closed by "-" or "/": moves past the next "->", so that a
// comment may hold ">".
void SkipComment (TSoundMapReader& reader, const char (&tag)[kTagBufferSize]);
// Copies text into a field of size bytes, cut at a UTF-8 character boundary, NUL-terminated.
void CopyTextField (char* field, int size, const char* text);
