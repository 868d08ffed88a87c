/*
 * Takes an already parsed root from CReadAhead when it has one, else parses the file now; also
 * clears files ahead of rewriting.
 */
#include "libraries/LibraryXml.h"
#include "app/CReadAhead.h"
#include "app/SafeXml.h"

std::unique_ptr<juce::XmlElement> ParseLibraryXml (const juce::File& file, const char* rootTag)
{
    std::unique_ptr<juce::XmlElement> root;
    if (! CReadAhead::TakeXmlFile (file, root))
        root = ParseXmlFileSafely (file);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return nullptr;
    return root;
}

void ClearLibraryFile (const juce::File& file)
{
    // Comes first because a read-only file can refuse deletion.
    file.setReadOnly (false);
    if (file.existsAsFile())
        file.deleteFile();
    else
        file.create();
}
