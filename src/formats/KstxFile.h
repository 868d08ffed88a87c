#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <juce_core/juce_core.h>
#include "app/SafeXml.h"

// The compressed score document on disk: one zlib stream (level 9, no gzip header) of UTF-8
// XML text with CR LF line ends. Any thread; every call stands alone.
namespace KstxFile
{
// Largest decompressed document accepted: the XML reader's bound of its text.
constexpr int64_t kMaxInflatedSize = (int64_t) kMaxXmlBytes;

// Decompresses the file and parses its XML. 0 with the root element in out; 3 when the file
// cannot be read, is not a zlib stream or holds no XML element (damaged text that is not
// the XML reader refuses included, see ParseXmlSafely); 12 (too large) when the file itself or
// what it inflates to is larger than maxInflated bytes, or its tree passes the XML reader's
// bounds.
int Read (const juce::File& file, std::unique_ptr<juce::XmlElement>& out, int64_t maxInflated = kMaxInflatedSize);

// The element as document text (declaration naming UTF-8, indented, lines wrapped at 60,
// CR LF line ends), zlib-compressed at level 9.
juce::MemoryBlock Compress (const juce::XmlElement& root);

// Writes size bytes to an open descriptor; false on any failure. Tests replace it.
using TWriter = std::function<bool (int fd, const void* data, size_t size)>;

// Writes the bytes to a temporary file created exclusively in the target's own folder,
// flushes it to disk and renames it over the target in one step. On any failure the target
// is untouched, this call's temporary file is removed and the answer is non-zero
// (kErrSaveFailed); 0 on success. A null writer uses write(2).
int WriteAtomically (const juce::File& target, const void* data, size_t size, const TWriter& writer = {});
} // namespace KstxFile
