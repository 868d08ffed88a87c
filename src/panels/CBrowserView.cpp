#include "panels/CBrowserView.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "controls/CColorListenerList.h"
#include "controls/CTheme.h"
#include "panels/CPlayMidiFile.h"
#include "platform/CModalSeam.h"
#include "views/CTransport.h"

CBrowserView* gBrowserView = nullptr;

CBrowserView::CBrowserView (const juce::File& initialFile)
{
    setName ("Browser");
    m_numTabs = 4;
    m_section.m_titleBarHeight = 25;
    addAndMakeVisible (m_section);
    const juce::File start = initialFile != juce::File() ? initialFile : GetHomeFolder();
    m_fileTree = std::make_unique<CFileTree> (start);
    m_fileTree->addListener (this);
    m_savedRoot = m_fileTree->getRoot();
    m_fileTree->setLookAndFeel (&m_lf);
    m_section.addAndMakeVisible (m_fileTree.get());
    gMidiPreview = new CPlayMidiFile();
    gBrowserView = this;
    CColorListenerList::Get().AddColorListener (this);
}

CBrowserView::~CBrowserView()
{
    m_fileTree->setLookAndFeel (nullptr);
    delete gMidiPreview;
    gMidiPreview = nullptr;
    m_fileTree->removeListener (this);
    m_section.removeChildComponent (m_fileTree.get());
    m_fileTree.reset();
    if (gBrowserView == this)
        gBrowserView = nullptr;
}

juce::String CBrowserView::GetTabName (int index)
{
    static const char* const kNames[4] = { "Scores", "Templates", "MusicXML", "MIDI" };
    return juce::isPositiveAndBelow (index, 4) ? TRANS (kNames[index]) : juce::String();
}

void CBrowserView::SelectTab (int tab, bool)
{
    if (! juce::isPositiveAndBelow (tab, 4))
        return;
    const int previous = m_fileTree->GetFilterMode();
    m_tab = tab;
    m_currentTab = tab;
    repaint();
    if (tab == 1)
    {
        // only entering the templates from another tab keeps the folder the others show
        if (previous != 1)
            m_savedRoot = m_fileTree->getRoot();
        m_fileTree->SetRoot (GetSupportFolder ("Templates"));
    }
    else
        m_fileTree->SetRoot (m_savedRoot);
    m_fileTree->SetFilterMode (tab);
    m_fileTree->Rescan();
    resized();
    repaint();
}

void CBrowserView::resized()
{
    CPanelContainer::resized();
    const int w = getWidth(), h = getHeight();
    m_section.setBounds (8, 28, juce::jmax (0, w - 16), juce::jmax (0, h - 36));
    m_fileTree->setBounds (0, 0, m_section.getWidth() + 8, m_section.getHeight() + 20);
}

void CBrowserView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaX > 0 && wheel.deltaX > 2 * wheel.deltaY && gBrowserBtn != nullptr)
        gBrowserBtn->triggerClick();
}

void CBrowserView::ThemeChanged()
{
    m_lf.setColour (juce::DirectoryContentsDisplayComponent::textColourId, CTheme::Colour (15));
    m_lf.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, CTheme::Colour (3));
    if (m_fileTree != nullptr)
        m_fileTree->repaint();
}

void CBrowserView::fileClicked (const juce::File& file, const juce::MouseEvent&) { PreviewFile (file); }

void CBrowserView::PreviewFile (const juce::File& file)
{
    if (gMidiPreview == nullptr)
        return;
    if (gMidiPreview->Start (file) == CPlayMidiFile::kTooLarge)
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Preview"),
                                TRANS ("This file is too large to preview."));
}

void CBrowserView::fileDoubleClicked (const juce::File& file)
{
    if (gMidiPreview != nullptr)
        gMidiPreview->Stop();
    if (! gDocManager.RoomForAnotherScore())
        return;
    gDocManager.OpenScore (file, true);
}
