#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <juce_core/juce_core.h>

// The one way the program parses XML from outside (scores, preferences, libraries, imports).
// JUCE's parser over-reads when text ends inside a multi-byte character, mis-steps on
// malformed character references and recurses once per nesting level; the text is checked
// for all of that before the parser sees it. Any thread; no shared state.

constexpr size_t kMaxXmlDepth = 256;                         // elements inside one another
constexpr size_t kMaxXmlBytes = (size_t) 256 * 1024 * 1024;  // scores decompress to at most this
constexpr size_t kMaxSettingsXmlBytes = (size_t) 16 * 1024 * 1024; // preferences and libraries

// True when size bytes of text may be given to JUCE's parser: at most maxBytes, strict UTF-8
// (a leading byte-order mark is allowed) with no NUL, every '&' starting "&amp;", "&lt;",
// "&gt;", "&quot;", "&apos;" or a numeric reference to a non-zero Unicode scalar value, and
// no more than kMaxXmlDepth open elements at any point.
bool IsSafeXmlText (const void* data, size_t size, size_t maxBytes = kMaxXmlBytes);

// The outermost element of the text, or null when IsSafeXmlText refuses it or it does not
// parse. Nothing outside the text is read (no external entities or DTD files).
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const void* data, size_t size, size_t maxBytes = kMaxXmlBytes);
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text, size_t maxBytes = kMaxXmlBytes);
// Reads the file (null when it is larger than maxBytes or cannot be read), then parses it.
std::unique_ptr<juce::XmlElement> ParseXmlFileSafely (const juce::File& file, size_t maxBytes = kMaxSettingsXmlBytes);
