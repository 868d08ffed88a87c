#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <juce_core/juce_core.h>

// The one way the program parses XML from outside (scores, preferences, libraries, imports):
// expat, a parser made for hostile input, builds the framework's element tree. The
// framework's own parser loops, over-reads and recurses without bound on damaged text and
// never sees outside text. Any thread; no shared state.

constexpr size_t kMaxXmlDepth = 256;                         // elements inside one another
// Attributes of one element: the program writes at most about 60, a MusicXML element about 20.
constexpr size_t kMaxXmlAttributes = 1024;
// The tree a text becomes: the framework's elements take about 55 bytes of memory per byte of
// the densest text (an empty element and a character), a real score's text about 4 (.kstx) to
// 7 (MusicXML). So the tree read so far may take at most kMaxXmlTreePerTextByte bytes for each
// byte of text read so far, beyond kXmlTreeSlack: a real score of any size passes, and a dense
// text is refused as too large before its tree takes much memory. The absolute bounds are
// backstops for the largest real scores (a 40-part score of 1,024 measures is 28 MB of MusicXML,
// 2.7 million nodes, about 200 MB of tree).
constexpr size_t kMaxXmlTreePerTextByte = 16;
constexpr size_t kXmlTreeSlack = (size_t) 16 * 1024 * 1024;
constexpr size_t kMaxXmlNodes = 8000000;                     // elements and text elements
constexpr size_t kMaxXmlTreeBytes = (size_t) 1024 * 1024 * 1024; // the memory they take, estimated
// The text itself, held beside its tree while it is read.
// A score's text, once decompressed: the program itself writes 87 MB for a 40-part score of
// 1,024 measures, and must open what it saved.
constexpr size_t kMaxXmlBytes = (size_t) 256 * 1024 * 1024;
constexpr size_t kMaxSettingsXmlBytes = (size_t) 16 * 1024 * 1024; // preferences and libraries

// Why a parse gave no element.
enum class TXmlRefusal
{
    kNone,
    kDamaged,  // not well-formed, or entities other than the predefined ones
    kTooLarge  // more text than maxBytes, deeper than kMaxXmlDepth, an element of more than
               // kMaxXmlAttributes attributes, or past the node or memory bound
};

// The outermost element of the text, or null when it is not well-formed UTF-8 XML (a leading
// byte-order mark is allowed), is larger than maxBytes, nests deeper than kMaxXmlDepth, holds an
// element of more than kMaxXmlAttributes attributes, needs
// more than kMaxXmlNodes or kMaxXmlTreeBytes, or declares or uses entities other than the five
// predefined ones; why, when given, says which. Nothing outside the text is read (no external
// entities, DTD files or network). Text is shaped as the framework's parser shaped it:
// white-space-only text between elements is left out, comments and instructions leave nothing.
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const void* data, size_t size, size_t maxBytes = kMaxXmlBytes,
                                                  TXmlRefusal* why = nullptr);
std::unique_ptr<juce::XmlElement> ParseXmlSafely (const juce::String& text, size_t maxBytes = kMaxXmlBytes,
                                                  TXmlRefusal* why = nullptr);
// Reads the file (null when it is larger than maxBytes or cannot be read), then parses it.
std::unique_ptr<juce::XmlElement> ParseXmlFileSafely (const juce::File& file, size_t maxBytes = kMaxSettingsXmlBytes);
