#pragma once
#include <memory>
#include "controls/CColorListener.h"
#include "controls/CLookAndFeel.h"
#include "controls/CSectionPane.h"
#include "panels/CFileTree.h"
#include "panels/CPanelContainer.h"

// The file browser side panel: tabs "Scores", "Templates", "MusicXML" and "MIDI", each a
// folder tree filtered to its kind of file. A double-click opens the file as a score, a click
// on a ".mid" file previews it through the current track (gMidiPreview), files drag onto the
// page and main view ("FileTree"). The tree starts in the user's home folder. One instance,
// gBrowserView, made by the main view. Message thread only.
class CBrowserView : public CPanelContainer, public juce::FileBrowserListener, public CColorListener
{
public:
    explicit CBrowserView (const juce::File& initialFile = {});
    ~CBrowserView() override;

    juce::String GetTabName (int index) override;
    void SelectTab (int tab, bool animate) override;
    juce::Component* GetPage (int) override { return nullptr; }
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void ThemeChanged() override;

    void selectionChanged() override {}
    void fileClicked (const juce::File& file, const juce::MouseEvent& e) override;
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}

    CFileTree& GetTree() { return *m_fileTree; }
    // A click on a file: previews a ".mid" file; a file too large to read is refused with a message.
    void PreviewFile (const juce::File& file);

    CSectionPane m_section;
    int32_t m_tab = 0;
    std::unique_ptr<CFileTree> m_fileTree;
    juce::File m_savedRoot;
    CScroLLBarLF m_lf;
};

extern CBrowserView* gBrowserView;
