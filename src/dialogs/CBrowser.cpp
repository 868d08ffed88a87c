/*
 * A folder tree for opening files that remembers the last clicked entry in gLastBrowseFolder, so a
 * browser created later can select it again.
 */
#include "dialogs/CBrowser.h"
#include "dialogs/CNewScoreDlg.h"

CBrowser::CBrowser (const juce::File& initialFolder)
    : juce::FileBrowserComponent (openMode | canSelectDirectories | useTreeView | filenameBoxIsReadOnly, initialFolder,
                                  nullptr, nullptr)
{
    setComponentID ("In Dialog");
    // The display component is a tree only in tree mode, so the cast is tested before use.
    if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (getDisplayComponent()))
    {
        tree->setItemHeight (18);
        tree->setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::white);
        tree->setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    }
    // Root and selection are set only for a folder that exists.
    if (initialFolder.isDirectory())
    {
        setRoot (initialFolder);
        if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (getDisplayComponent()))
            if (gLastBrowseFolder != juce::File())
                tree->setSelectedFile (gLastBrowseFolder);
    }
}

void CBrowser::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    juce::FileBrowserComponent::fileClicked (file, e);
    // Stores whatever was clicked, file or folder.
    gLastBrowseFolder = file;
}

void CBrowser::fileDoubleClicked (const juce::File& file)
{
    // A double-clicked folder becomes the new root; only files go on to the base class.
    if (file.isDirectory())
        setRoot (file);
    else
        juce::FileBrowserComponent::fileDoubleClicked (file);
}
