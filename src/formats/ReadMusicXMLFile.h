#pragma once
#include <cstdint>
#include <memory>
#include <juce_core/juce_core.h>

class CScore;

// Results of a MusicXML import.
enum : int
{
    kMusicXmlOk = 0,
    kMusicXmlCancelled = 1,
    kMusicXmlNotBuilt = 2,
    kMusicXmlUnreadable = 3
};

// Largest MusicXML text read (a plain file, or an archive's root file once unpacked); beyond it
// the file is unreadable.
constexpr int64_t kMaxMusicXmlBytes = 128 * 1024 * 1024;

// Imports a ".xml"/".musicxml" file (any letter case) or a compressed ".mxl" archive into a
// freshly constructed score: 0 success, 1 cancelled, 2 the score could not be built, 3 not a
// readable MusicXML file. The score is named after the file and marked modified whatever the
// result. No DTD or external entity is ever loaded. Message thread.
int ReadMusicXMLFile (CScore& score, const juce::File& file);

// The MusicXML document of a file as text: the plain file, or the first root file the archive's
// container names. False (nothing read) for a wrong extension, a damaged archive or container,
// a missing or oversized root file.
bool LoadMusicXMLText (const juce::File& file, juce::String& text);

// Parses MusicXML text into elements through the program's one safe XML parse (SafeXml.h): null
// for text that helper refuses or that does not parse. The document type declaration is dropped
// unread, and no external entity is ever loaded.
std::unique_ptr<juce::XmlElement> ParseMusicXMLText (const juce::String& text);
