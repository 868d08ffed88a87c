/*
 * Shows a folder tree through JUCE's file browser, with the browser itself acting as the file
 * filter, since no other filter is handed to the base class. The filter mode picks the extension
 * that isFileSuitable tests, so a changed mode shows only once the root is listed again, as Rescan
 * does. Both listing queries read the same contents list behind the display component.
 */
#include "panels/CFileTree.h"
#include "controls/CTheme.h"

CFileTree::CFileTree (const juce::File& initialFile)
    : juce::FileBrowserComponent (openMode | canSelectFiles | useTreeView | filenameBoxIsReadOnly, initialFile,
                                  nullptr, nullptr)
{
    m_pTree = dynamic_cast<juce::FileTreeComponent*> (getDisplayComponent());
    if (m_pTree != nullptr)
    {
        m_pTree->setDragAndDropDescription ("FileTree");
        m_pTree->setItemHeight (18);
        m_pTree->setIndentSize (16);
        m_pTree->setColour (juce::TreeView::linesColourId, CTheme::Colour (40).withAlpha (0.5f));
    }
}

juce::String CFileTree::TabExtension (int tab)
{
    switch (tab)
    {
        case 0: return ".kst";
        case 1: return ".kstx";
        case 2: return ".xml";
        default: return ".mid";
    }
}

bool CFileTree::isFileSuitable (const juce::File& file) const
{
    const juce::String e = TabExtension (m_filterMode);
    const juce::String name = file.getFileName();
    // Case is ignored, so "Song.MID" passes in mode 3. In mode 0, "a.kst" passes the first test
    // and "a.kstx" the second, while mode 1 takes "a.kstx" and refuses "a.kst".
    return name.endsWithIgnoreCase (e) || (m_filterMode == 0 && name.endsWithIgnoreCase (e + "x"));
}

void CFileTree::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    if (file.isDirectory())
        deselectAllFiles();
    juce::FileBrowserComponent::fileClicked (file, e);
}

void CFileTree::fileDoubleClicked (const juce::File& file)
{
    if (file.isDirectory())
    {
        setRoot (file);
        deselectAllFiles();
        return;
    }
    juce::FileBrowserComponent::fileDoubleClicked (file);
}

bool CFileTree::IsScanning() const
{
    auto* display = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (getDisplayComponent());
    return display != nullptr && display->directoryContentsList.isStillLoading();
}

// Wait until IsScanning is false for the full list; during a scan these are the names found so
// far.
juce::StringArray CFileTree::GetListedNames() const
{
    juce::StringArray names;
    if (auto* display = dynamic_cast<juce::DirectoryContentsDisplayComponent*> (getDisplayComponent()))
        for (int i = 0; i < display->directoryContentsList.getNumFiles(); ++i)
            names.add (display->directoryContentsList.getFile (i).getFileName());
    return names;
}
