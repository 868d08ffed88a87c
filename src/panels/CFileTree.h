#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The file browser's folder tree, filtered to the kind of file of the browser's tab: 0 scores
// (".kst", ".kstx"), 1 templates (".kstx"), 2 MusicXML (".xml"), 3 MIDI (".mid"). Folders are
// always listed; a double-clicked folder becomes the root. Files drag as "FileTree".
class CFileTree : public juce::FileBrowserComponent
{
public:
    explicit CFileTree (const juce::File& initialFile);

    void SetRoot (const juce::File& folder) { setRoot (folder); }
    void SetFilterMode (int tab) { m_filterMode = tab; }
    int GetFilterMode() const { return m_filterMode; }
    // Lists the root again with the current filter (the listing runs on a thread).
    void Rescan() { refresh(); }
    // Whether the folder listing is complete, and the names it holds (tests and callers that
    // must wait for the scan).
    bool IsScanning() const;
    juce::StringArray GetListedNames() const;

    bool isFileSuitable (const juce::File& file) const override;
    bool isDirectorySuitable (const juce::File&) const override { return true; }
    void fileClicked (const juce::File& file, const juce::MouseEvent& e) override;
    void fileDoubleClicked (const juce::File& file) override;

    // The extension of a tab's files.
    static juce::String TabExtension (int tab);

    int32_t m_filterMode = 0;
    juce::FileTreeComponent* m_pTree = nullptr;
};
