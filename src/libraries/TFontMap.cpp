/*
 * Converts a font map between its entries in memory and a FontMap XML file. The dialog functions
 * pick a file and pass it to the file functions, which handle the root element and leave the
 * entries to ReadFontMap and WriteFontMap. Fonts are numbers in memory but names on disk,
 * translated through gFontNames both ways.
 */
#include "libraries/TFontMap.h"
#include "libraries/LibraryXml.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "score/CDocumentHost.h"

void ReadFontMap (TFontMap& map, const juce::XmlElement& element)
{
    map.clearQuick();
    int i = 0;
    for (auto* e : element.getChildIterator())
    {
        TFontMapEntry entry {};
        int font = -1;
        if (e->hasAttribute ("fontName"))
            font = FindFontIndex (gFontNames, e->getStringAttribute ("fontName"), false);
        // A negative index, as when fontName is absent, becomes the default music font.
        entry.fontIndex = (uint16_t) (font >= 0 ? font : gDefaultMusicFont.index);
        // Without a symbol attribute the position decides: the first child gets 32, the third 34.
        entry.symbol = (uint16_t) e->getIntAttribute ("symbol", 32 + i);
        entry.fontSize = (uint16_t) e->getIntAttribute ("fontSize", 24);
        entry.fontChar = (uint16_t) e->getIntAttribute ("fontChar", 0);
        entry.xOffset = (int16_t) e->getIntAttribute ("xOffset", 0);
        entry.yOffset = (int16_t) e->getIntAttribute ("yOffset", 0);
        map.add (entry);
        ++i;
    }
}

void WriteFontMap (const TFontMap& map, juce::XmlElement& element)
{
    for (const auto& entry : map)
    {
        auto* e = element.createNewChildElement ("character");
        // Written by name so that the file does not depend on the order of gFontNames.
        e->setAttribute ("fontName", GetFontName (gFontNames, entry.fontIndex));
        e->setAttribute ("symbol", (int) entry.symbol);
        e->setAttribute ("fontSize", (int) entry.fontSize);
        e->setAttribute ("fontChar", (int) entry.fontChar);
        e->setAttribute ("xOffset", (int) entry.xOffset);
        e->setAttribute ("yOffset", (int) entry.yOffset);
    }
}

bool LoadFontMapFile (TFontMap& map, const juce::File& file)
{
    auto root = ParseLibraryXml (file, "FontMap");
    // Leaving here keeps the old entries, because only ReadFontMap clears the map.
    if (root == nullptr)
        return false;
    ReadFontMap (map, *root);
    return true;
}

bool SaveFontMapFile (const TFontMap& map, const juce::File& file)
{
    juce::XmlElement root ("FontMap");
    WriteFontMap (map, root);
    // Replaces whatever extension was chosen: "a.txt" is written as "a.xml".
    return root.writeTo (file.withFileExtension (".xml"));
}

void LoadFontMap (TFontMap& map)
{
    const auto folder = GetLibraryFolder ("Font Map");
    const auto file = DocumentHost().ChooseFile ("Load Font Map", folder, "*.xml", false);
    // An empty File means nothing was chosen, and the map stays as it was.
    if (file != juce::File())
        LoadFontMapFile (map, file);
}

void SaveFontMap (const TFontMap& map)
{
    const auto folder = GetLibraryFolder ("Font Map");
    folder.createDirectory();
    const auto file = DocumentHost().ChooseFile ("Save Font Map As", folder, "*.xml", true);
    if (file != juce::File())
        SaveFontMapFile (map, file);
}
