#pragma once
#include <cstdint>
#include <memory>
#include <juce_core/juce_core.h>
#include "app/SafeXml.h"
#include "score/TLayoutContext.h"

class CArtist;
class CScore;

// Results of a MusicXML import.
enum : int
{
    kMusicXmlOk = 0,
    kMusicXmlCancelled = 1,
    kMusicXmlNotBuilt = 2,
    kMusicXmlUnreadable = 3,
    kMusicXmlTooLarge = 12 // the text or its tree past the XML reader's bounds (the open error "too large")
};

// Largest MusicXML text read (a plain file, or an archive's root file once unpacked); beyond it
// the file is too large. MusicXML is terser than the program's own documents: 28 MB for a
// 40-part score of 1,024 measures.
constexpr int64_t kMaxMusicXmlBytes = (int64_t) 128 * 1024 * 1024;

// Imports a ".xml"/".musicxml" file (any letter case) or a compressed ".mxl" archive into a
// freshly constructed score: 0 success, 1 cancelled, 2 the score could not be built, 3 not a
// readable MusicXML file, 12 a text or tree larger than a score can be. The score is named after the file and marked modified whatever the
// result. No DTD or external entity is ever loaded. Laid out with `measuring` in `modes`. Message thread.
int ReadMusicXMLFile (CScore& score, CArtist* measuring, TLayoutModes modes, const juce::File& file);

// The MusicXML document of a file as text: the plain file, or the first root file the archive's
// container names. False (nothing read) for a wrong extension, a damaged archive or container,
// a missing or oversized root file; tooLarge, when given, says whether it was oversized.
bool LoadMusicXMLText (const juce::File& file, juce::String& text, bool* tooLarge = nullptr);

// Parses MusicXML text into elements through the program's one safe XML parse (SafeXml.h): null
// for text that helper refuses or that does not parse. The document type declaration is dropped
// unread, and no external entity is ever loaded. why, when given, says why nothing came.
std::unique_ptr<juce::XmlElement> ParseMusicXMLText (const juce::String& text, TXmlRefusal* why = nullptr);
