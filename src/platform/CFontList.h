#pragma once
#include <vector>
#include <juce_core/juce_core.h>

// The installed font faces, found the way the framework's own font scan finds them (its folders,
// its file types, scalable faces only), and kept in a cache file so that a start opens no font
// file while the font folders are unchanged. Message thread.
class CFontList
{
public:
    struct TFace
    {
        juce::String family, style;
        juce::File file;
        int index = 0; // face within the file
        bool monospaced = false;
    };

    // Reads the cache file when it was written for these folders and none of them (nor a folder
    // inside them) changed its modification time since; otherwise opens every font file in
    // them and writes the cache again (a cache that cannot be written is only not kept).
    // Returns true when the cache was used.
    bool Build (const juce::StringArray& folders, const juce::File& cacheFile);

    const std::vector<TFace>& GetFaces() const { return m_faces; }
    // Every family once, in the order the framework sorts them.
    juce::StringArray GetFamilies() const;
    bool HasFamily (const juce::String& family) const;
    // The files that hold a family's faces; empty when it is not installed.
    juce::Array<juce::File> GetFamilyFiles (const juce::String& family) const;
    // The families the framework picks for its default sans-serif, serif and monospaced fonts.
    juce::StringArray GetDefaultFamilies() const;

    // The folders the framework searches: JUCE_FONT_PATH (';'-separated) or fontconfig's list.
    static juce::StringArray GetFontFolders();

    // Font files opened to read their faces, counted for tests.
    static int sFontFilesOpened;

private:
    bool Read (const juce::StringArray& folders, const juce::File& cacheFile);
    void Scan (const juce::StringArray& folders);
    void Write (const juce::StringArray& folders, const juce::File& cacheFile) const;

    std::vector<TFace> m_faces;
};

// The font list of this run (built on first use from the framework's folders, cached in the
// support folder), with only the families in use made known to the framework: the default
// fonts at once, any other when ResolveFontAlias first names it. Call before anything draws
// text, so the framework does not scan every font itself. Message thread.
CFontList& GetInstalledFontList();
// The same list once GetInstalledFontList has made it; null before. Asking does not make it:
// making it clears the framework's typeface cache, which a typeface look-up may be walking.
const CFontList* GetInstalledFontListIfMade();
// Lets the framework draw the family (it reads the family's files now, once); false when the
// family is not installed.
bool RegisterFontFamily (const juce::String& family);
