#include "dialogs/CImportDlg.h"
#include "playback/TImportInfo.h"

namespace
{
enum { kColImport = 1, kColName = 2 };
constexpr int kWidth = 520, kHeight = 330;
} // namespace

CImportDlg::CImportDlg (TImportInfo& info) : CDialog ({}), m_info (info)
{
    SetDialogSize (kWidth, kHeight);
    CDialog::CreateControls();
    AddButton (&m_scoreOrder, this, { 10, 10, 150, 18 }, false, TRANS ("Score Order"));
    AddButton (&m_hideEmpty, this, { 170, 10, 160, 18 }, false, TRANS ("Hide Empty Staves"));
    AddButton (&m_mapChannels, this, { 340, 10, 170, 18 }, false, TRANS ("Map Channels to Staves"));
    m_hideEmpty.setToggleState (info.hideEmptyStaves, juce::dontSendNotification);
    m_mapChannels.setToggleState (info.mapChannelsToStaves, juce::dontSendNotification);
    m_table.setModel (this);
    m_table.getHeader().addColumn (TRANS ("Import"), kColImport, 60);
    m_table.getHeader().addColumn (TRANS ("Track"), kColName, 300);
    addAndMakeVisible (m_table);
    AddLabel (&m_label, { 10, kHeight - 66, kWidth - 20, 18 }, true, TRANS ("Choose the tracks to import"), 1);
    resized();
}

CImportDlg::~CImportDlg()
{
    m_table.setModel (nullptr);
}

bool CImportDlg::RunImportDialog (const juce::String& fileName)
{
    m_table.updateContent();
    return RunModal (TRANS ("Import") + " " + fileName) > 0;
}

int CImportDlg::getNumRows() { return m_info.slotCount; }

void CImportDlg::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? juce::Colour (80, 90, 107) : juce::Colours::white);
}

void CImportDlg::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= m_info.slotCount)
        return;
    const auto& slot = m_info.slots[row];
    g.setColour (juce::Colours::black);
    const juce::String text = column == kColImport ? juce::String (slot.import ? "x" : "") : slot.GetName();
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft);
}

void CImportDlg::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (column == kColImport && row >= 0 && row < m_info.slotCount)
    {
        m_info.slots[row].import ^= 1;
        m_table.repaintRow (row);
    }
}

void CImportDlg::resized()
{
    CDialog::resized();
    m_table.setBounds (10, 36, getWidth() - 20, std::max (40, getHeight() - 110));
}

void CImportDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_hideEmpty)
        m_info.hideEmptyStaves = m_hideEmpty.getToggleState();
    else if (button == &m_mapChannels)
        m_info.mapChannelsToStaves = m_mapChannels.getToggleState();
    else if (button == &m_doneBtn)
        EndDialog (1);
    else if (button == &m_cancelBtn)
        EndDialog (0);
}
