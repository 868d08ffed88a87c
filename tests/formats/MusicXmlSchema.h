// Validation of written MusicXML against the schema copy under tests/schema (xmllint, no network).
#pragma once
#include <juce_core/juce_core.h>
#include "TestPaths.h"

namespace musicxml_schema
{
inline juce::File Folder()
{
    return juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("tests/schema/musicxml-4.0");
}

// Empty when the file validates; otherwise what xmllint said (or why it could not run).
inline juce::String Validate (const juce::File& file)
{
    juce::ChildProcess p;
    const juce::StringArray args { "env", "XML_CATALOG_FILES=" + Folder().getChildFile ("catalog.xml").getFullPathName(),
                                   "xmllint", "--noout", "--nonet", "--schema", Folder().getChildFile ("musicxml.xsd").getFullPathName(),
                                   file.getFullPathName() };
    if (! p.start (args))
        return "xmllint could not be started";
    const juce::String out = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);
    return p.getExitCode() == 0 ? juce::String() : (out.isEmpty() ? juce::String ("xmllint failed") : out);
}
} // namespace musicxml_schema
