#pragma once
#include <juce_core/juce_core.h>
#include <memory>

// File steps shared by the XML libraries (chords, expressions, font maps, note spacing).

// The file's outermost element; null when the file cannot be parsed or its root is not
// rootTag (case ignored).
std::unique_ptr<juce::XmlElement> ParseLibraryXml (const juce::File& file, const char* rootTag);
// Readies a library file to be written again: made writable, then deleted when it exists,
// else created empty.
void ClearLibraryFile (const juce::File& file);
