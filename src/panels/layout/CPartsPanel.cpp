// The "Active Parts" page: construction, the row model, the table's size, the current row and
// the tab set that follows it, and the table's clicks. The settings pages' handlers are in
// CPartsPanelPages.cpp, the part-list edits in CPartsPanelEdit.cpp.
#include "panels/layout/CPartsPanel.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "controls/ComboFillers.h"
#include "controls/CTheme.h"
#include "dialogs/CEditPartNameDlg.h"
#include "dialogs/CPartVoicingDlg.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/PartsPanelLink.h"
#include "commands/ProgramLayoutContext.h"

// Builds the parts page and keeps the table's rows, the current row (m_row, m_part, m_instrument)
// and the tabs below the table in step. Row 0 stands for the main score; the other rows are
// counted out of gMainScore's parts at each call, so a row number holds only until the part list
// changes. SetCurrentRow fills the three fields first, then enables controls, swaps tabs and
// refreshes the Layout page from them. Clicks and typed values go on by the index of the current
// tab, after toolbar buttons have been taken out. While the page is active, a timer updates the
// buttons and the table's height.
CPartsPanel* gPartsPanel = nullptr;
// The timer compares this with gActiveScore to notice that another score became active between two
// ticks. It is never dereferenced here.
CScore* gLastPartsScore = nullptr;

namespace
{
const juce::Colour kPartsTabColour = juce::Colours::grey;
constexpr int kTableTop = 6;

// A free function, because gResizePartsTable holds a plain function pointer. It waits until both
// the panel and a main score exist.
void ResizePartsTableLink (bool force)
{
    if (gPartsPanel != nullptr && gMainScore != nullptr)
        gPartsPanel->ResizePartsTable (force);
}
} // namespace

CPartsPanel::CPartsPanel()
{
    setName ("Active Parts");
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    gPartsPanel = this;
    gResizePartsTable = &ResizePartsTableLink;
    BuildPartsArea();
    BuildLayoutPage();
    BuildTextPage();
    BuildPagePage();
    BuildTitlePage();
    BuildHeaderFooterPage (m_footerPage, m_footer, false);
    BuildHeaderFooterPage (m_headerPage, m_header, true);

    // each page shows whole: the tabs take the height of the page shown
    m_tabs = std::make_unique<CTabbedComponent> (0, 1);
    m_tabs->setComponentID ("In Panel");
    addAndMakeVisible (m_tabs.get());
    m_tabs->setBounds (8, m_table.getBottom() + 10, 284, 300);
    // Six tabs go in here, a count SetTabSet never asks for (it wants 5 or 3). The first
    // SetCurrentRow therefore rebuilds the set and gives the tabs a height that fits the page
    // shown; the 300 above is provisional.
    m_tabs->AddPage (TRANS ("Page"), kPartsTabColour, &m_pagePage);
    m_tabs->AddPage (TRANS ("Layout"), kPartsTabColour, &m_layoutPage);
    m_tabs->AddPage (TRANS ("Title"), kPartsTabColour, &m_titlePage);
    m_tabs->AddPage (TRANS ("Header"), kPartsTabColour, &m_headerPage);
    m_tabs->AddPage (TRANS ("Footer"), kPartsTabColour, &m_footerPage);
    m_tabs->AddPage (TRANS ("Text"), kPartsTabColour, &m_textPage);
}

CPartsPanel::~CPartsPanel()
{
    // The Timer base would stop itself only after the members below are gone, so the timer is
    // stopped by hand first.
    stopTimer();
    if (gResizePartsTable == &ResizePartsTableLink)
        gResizePartsTable = nullptr;
    // The pages are declared after m_tabs and so would be destroyed before it. Dropping the tabs
    // here lets them go while the pages they show still exist.
    m_tabs.reset();
    // m_tableLookAndFeel is declared after m_table and dies before it, so the list must let go of
    // it now.
    m_table.m_list.setLookAndFeel (nullptr);
    m_table.setLookAndFeel (nullptr);
    m_sizeSlider.removeListener (this);
    setLookAndFeel (nullptr);
    // A panel created later may have taken over the global; it is cleared only when it still means
    // this one.
    if (gPartsPanel == this)
        gPartsPanel = nullptr;
}

// ---- rows

int CPartsPanel::GetRowCount()
{
    // Zero without a main score, when not even row 0 exists.
    return gMainScore != nullptr ? 1 + gMainScore->GetNumPartTracks() : 0;
}

// Walks the parts with r as the first row of part p. With parts of 2 and 3 entries, row 4 fails 4
// < 1 + 2, r becomes 3, and 4 < 3 + 3 gives part 1, entry 1. On false the outputs are left
// untouched, so callers preset them.
bool CPartsPanel::FindRow (int row, int* part, int* entry)
{
    CScore* main = gMainScore;
    if (main == nullptr || row < 1)
        return false;
    int r = 1;
    for (int p = 0; p < main->GetNumParts(); ++p)
    {
        // The clamp stops a bad count from giving entries outside m_tracks. GetPartRow clamps in
        // the same way, and the two must agree or rows and parts drift apart.
        const int n = std::clamp (main->GetPart (p)->m_numTracks, 0, TPartInfo::kMaxTracks);
        if (row < r + n)
        {
            *part = p;
            *entry = row - r;
            return true;
        }
        r += n;
    }
    return false;
}

// The reverse of FindRow for entry 0: one for the main row plus the entries of the parts before.
// With parts of 2 and 3 entries, part 1 starts at row 3.
int CPartsPanel::GetPartRow (int part)
{
    CScore* main = gMainScore;
    if (main == nullptr || part < 0 || part >= main->GetNumParts())
        return -1;
    int r = 1;
    for (int p = 0; p < part; ++p)
        r += std::clamp (main->GetPart (p)->m_numTracks, 0, TPartInfo::kMaxTracks);
    return r;
}

// Looked up afresh at each call rather than kept, because the pointer leads into a part list that
// edits can change.
TPartInfo* CPartsPanel::GetCurrentPart()
{
    return m_row > 0 && gMainScore != nullptr ? gMainScore->GetPart (m_part) : nullptr;
}

// ---- the parts area

void CPartsPanel::BuildPartsArea()
{
    AddChildAt (&m_table, 8, kTableTop, 283, 400);
    SetupPartsTable();
    struct TToolBtn
    {
        CImageBtn* btn;
        int x, image;
        const char* tip;
    };
    // The order is that of gPartsToolTips, which the context menu in PartCellClicked also follows.
    // The positions step by 26 pixels, with a wider gap of 36 before the two arrows.
    const TToolBtn kButtons[] = {
        { &m_printBtn, 18, 6, gPartsToolTips[0] },
        { &m_saveBtn, 44, 2, gPartsToolTips[1] },
        { &m_createBtn, 70, 0, gPartsToolTips[2] },
        { &m_deleteBtn, 96, 7, gPartsToolTips[3] },
        { &m_addInstrumentBtn, 122, 4, gPartsToolTips[4] },
        { &m_upBtn, 158, 8, gPartsToolTips[5] },
        { &m_downBtn, 184, 9, gPartsToolTips[6] },
    };
    for (const auto& b : kButtons)
    {
        b.btn->Create ("StdToolbar_png", &m_table, this, 10, b.image);
        b.btn->setBounds (b.x, 33, 24, 24);
        b.btn->setTooltip (TRANS (b.tip));
        // The name keeps the untranslated text, so it is the same in every language, unlike the
        // tooltip.
        b.btn->setName (b.tip);
    }
    m_table.AddButton (&m_copyBtn, this, { 220, 35, 60, 20 }, false, TRANS ("Copy"));
}

void CPartsPanel::SetupPartsTable()
{
    auto& list = m_table.m_list;
    // 72 pixels above the list and 4 below make the 76 that ResizePartsTable adds again when it
    // sets the table's height.
    m_table.AddChildAt (&list, 4, 72, 275, m_table.getHeight() - 76);
    list.setColour (juce::ListBox::outlineColourId, CTheme::Colour (38).withAlpha (0.3f));
    list.setColour (juce::ListBox::backgroundColourId, CTheme::Colour (7));
    list.setOutlineThickness (0);
    // The header takes up no height, but its columns still give the cells their widths.
    list.setHeaderHeight (0);
    list.setRowHeight (CPartsTable::kRowHeight);
    list.getViewport()->setSingleStepSizes (CPartsTable::kRowHeight, CPartsTable::kRowHeight);
    // DeleteSelectedRows can take several rows at once because of this.
    list.setMultipleSelectionEnabled (true);
    auto& header = list.getHeader();
    const int flags = juce::TableHeaderComponent::defaultFlags;
    // The column ids 1, 2 and 3 are the numbers PartCellClicked tests, so they must change
    // together.
    header.addColumn (TRANS ("Part Name"), 1, 170, 30, -1, flags);
    header.addColumn (TRANS ("Voice"), 2, 45, 30, -1, flags);
    header.addColumn (TRANS ("Divisi"), 3, 45, 30, -1, flags);
    list.setLookAndFeel (&m_tableLookAndFeel);
}

void CPartsPanel::resized()
{
    if (gMainScore != nullptr)
        ResizePartsTable (true);
}

void CPartsPanel::ResizePartsTable (bool)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    // At most 20 entries count towards the height; a longer list scrolls.
    const int n = std::min (main->GetNumPartTracks(), 20);
    // Room is kept for the tallest page and not just the one shown, so a change of tab does not
    // need a smaller table.
    const int avail = getHeight() - 142 - m_table.getY() - m_tabs->GetTallestPageHeight();
    int h = std::min (16 * n + 16, avail);
    // Rounds to the nearest whole row of 16: 88 gives 80 and 90 gives 96. The result can pass the
    // available height by up to 7 pixels.
    h = (h + 7) / 16 * 16;
    // a panel too short for even one row keeps one
    h = std::max (h, CPartsTable::kRowHeight);
    m_table.setSize (m_table.getWidth(), h + 76);
    m_table.m_list.setSize (m_table.m_list.getWidth(), h);
    // Must follow the table's new size, since the tabs hang 10 pixels below its bottom edge.
    m_tabs->setBounds (8, m_table.getBottom() + 10, 284, m_tabs->getHeight());
    m_table.m_list.updateContent();
    m_table.m_list.repaint();
}

void CPartsPanel::SelectPartRow (int row)
{
    auto& list = m_table.m_list;
    // A JUCE list ignores selectRow for a row that is already the only one selected. Deselecting
    // it first makes the selection count as a change.
    list.deselectRow (row);
    list.selectRow (row, false, true);
}

void CPartsPanel::ReselectRow (int row)
{
    auto& list = m_table.m_list;
    list.deselectRow (row);
    // Comes before the selection, so that the list checks the row against the current number of
    // rows.
    list.updateContent();
    list.selectRow (row, false, true);
    repaint();
}

void CPartsPanel::PageActivated (bool active)
{
    if (active)
        startTimer (kTimerMs);
    else
        stopTimer();
}

void CPartsPanel::timerCallback()
{
    if (gActiveScore == nullptr || gMainScore == nullptr)
        return;
    const int k = gMainScore->GetNumParts();
    // These need at least two parts. Print and Save are not in the list and keep their state.
    for (auto* b : std::initializer_list<juce::Button*> { &m_deleteBtn, &m_createBtn, &m_upBtn, &m_downBtn, &m_copyBtn })
        b->setEnabled (k > 1);
    const TPartInfo* p = GetCurrentPart();
    // The record can be null when the part list has shrunk under the current row, so it is tested
    // before its count is read.
    m_addInstrumentBtn.setEnabled (k > 1 && m_row > 0 && p != nullptr && p->m_numTracks < 7);
    ResizePartsTable (gActiveScore != gLastPartsScore);
    gLastPartsScore = gActiveScore;
}

// ---- the current row

void CPartsPanel::EnableStaffOptions()
{
    // The main score has only the left edge option of this group; chords, clefs, key signatures
    // and point size belong to a part.
    const bool part = m_row > 0;
    m_leftEdgeBox.setEnabled (true);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &m_chordsBox, &m_chordTrackBox, &m_clefsBox, &m_keysBox,
                                                                       &m_clefsTopBox, &m_keysTopBox, &m_pointSizeLabel,
                                                                       &m_pointSizeNum })
        c->setEnabled (part);
    // Cleared without notification, because a click message would run LayoutButtonClicked and
    // write settings back.
    if (! part)
        m_chordsBox.setToggleState (false, juce::dontSendNotification);
}

void CPartsPanel::SetTabSet (bool mainScore)
{
    // The number of tabs tells which set is present, so the two sets must keep different counts.
    const int wanted = mainScore ? 5 : 3;
    if (m_tabs->getNumTabs() == wanted)
        return;
    const int remembered = m_tabs->getCurrentTabIndex();
    m_tabs->clearTabs();
    m_tabs->AddPage (TRANS ("Page"), kPartsTabColour, &m_pagePage);
    m_tabs->AddPage (TRANS ("Layout"), kPartsTabColour, &m_layoutPage);
    if (mainScore)
    {
        m_tabs->AddPage (TRANS ("Title Page"), kPartsTabColour, &m_titlePage);
        m_tabs->AddPage (TRANS ("Header"), kPartsTabColour, &m_headerPage);
        m_tabs->AddPage (TRANS ("Footer"), kPartsTabColour, &m_footerPage);
    }
    else
        m_tabs->AddPage (TRANS ("Text"), kPartsTabColour, &m_textPage);
    // The tab is kept by position, not by title: Title Page (2) becomes Text (2), and Footer (4)
    // is pulled back to 2 when a part is chosen.
    const int index = std::clamp (remembered, 0, wanted - 1);
    m_tabs->setCurrentTabIndex (index, false);
    if (juce::Component* page = m_tabs->getTabContentComponent (index))
        m_tabs->setSize (m_tabs->getWidth(), page->getHeight() + 20);
}

void CPartsPanel::SetCurrentRow (int row)
{
    // A list reports a negative row when nothing is selected; the current row then stays as it
    // was.
    if (row < 0)
        return;
    if (row == 0)
    {
        // Row 0 has no part, and m_part = -1 says so to the handlers that test or pass it on.
        m_row = 0;
        m_part = -1;
        m_instrument = 0;
    }
    else
    {
        int part = -1, entry = 0;
        FindRow (row, &part, &entry);
        m_row = row;
        m_part = part;
        m_instrument = entry;
        if (const TPartInfo* p = GetCurrentPart())
            m_pointSizeNum.SetValue (p->m_staffSize);
    }
    // These three read m_row and m_part, so they come after the fields are set.
    EnableStaffOptions();
    SetTabSet (m_row == 0);
    RefreshLayoutPage();
}

// ---- clicks in the table

void CPartsPanel::PartCellClicked (int row, int column, const juce::MouseEvent& e)
{
    // Row 0 is the main score, which has no name, voice or divisi cell to edit and gets no context
    // menu.
    if (row <= 0 || gMainScore == nullptr)
        return;
    int part = -1, entry = 0;
    if (! FindRow (row, &part, &entry))
        return;
    TPartInfo* p = gMainScore->GetPart (part);
    if (p == nullptr)
        return;
    if (e.getNumberOfClicks() == 2 && ! e.mods.isPopupMenu())
    {
        if (column == 3)
        {
            if (RunPartVoicingDlg (p, entry))
                gMainScore->m_bModified = true;
            ReselectRow (row);
        }
        else if (column == 2)
        {
            juce::PopupMenu menu;
            InitPopupMenu (&menu);
            // Item ids are one above the stored value, because a JUCE menu returns 0 when
            // dismissed. "All" is id 1 and stores 0; voice 3 is id 4 and stores 3.
            menu.addItem (1, TRANS ("All"));
            for (int v = 1; v <= 8; ++v)
                menu.addItem (v + 1, juce::String (v));
            const int k = CModalSeam::PopupMenu (menu);
            // The menu runs a message loop in which the part list may change, so the record is
            // fetched again before the write.
            if (k > 0 && (p = gMainScore->GetPart (part)) != nullptr)
            {
                p->m_tracks[entry].splitVoices = k - 1;
                // a direct change of the part: the document has changed
                gMainScore->m_bModified = true;
                gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
                repaint();
            }
        }
        else if (column == 1)
        {
            if (RunEditPartNameDlg (p))
                gMainScore->m_bModified = true;
            ReselectRow (row);
        }
        return;
    }
    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // Button i answers menu item i + 1, whose text is gPartsToolTips[i]; both arrays must keep
        // the same order.
        juce::Button* const buttons[7] = { &m_printBtn, &m_saveBtn, &m_createBtn, &m_deleteBtn, &m_addInstrumentBtn, &m_upBtn, &m_downBtn };
        for (int i = 0; i < 7; ++i)
            menu.addItem (i + 1, TRANS (gPartsToolTips[i]));
        const int r = CModalSeam::PopupMenu (menu);
        if (r >= 1 && r <= 7)
            buttonClicked (buttons[r - 1]);
    }
}

// ---- listener dispatch

void CPartsPanel::buttonClicked (juce::Button* button)
{
    // The toolbar works the same under every tab, so its buttons are taken out before the tab
    // index is looked at.
    if (button == &m_printBtn || button == &m_saveBtn || button == &m_createBtn || button == &m_deleteBtn
        || button == &m_addInstrumentBtn || button == &m_upBtn || button == &m_downBtn || button == &m_copyBtn)
        return DoPartsCommand (button);
    const bool mainRow = m_row == 0;
    // Index 2 is Title Page for the main score and Text for a part, so TitleButtonClicked serves
    // both. Indexes 3 and 4 exist only in the main score's set.
    switch (m_tabs->getCurrentTabIndex())
    {
        case 0: PageButtonClicked (button); break;
        case 1: LayoutButtonClicked (button); break;
        case 2: TitleButtonClicked (button); break;
        case 3:
        case 4:
            if (mainRow)
                HeaderFooterButtonClicked (button, m_tabs->getCurrentTabIndex() == 3);
            break;
        default: break;
    }
}

void CPartsPanel::labelTextChanged (juce::Label* label)
{
    // The value handlers work on the active score, so typed text without one is dropped here.
    if (gActiveScore == nullptr)
        return;
    switch (m_tabs->getCurrentTabIndex())
    {
        case 0: PageValueChanged (label); break;
        case 1: LayoutValueChanged (label); break;
        case 2: TitleTextChanged (label); break;
        case 3:
        case 4:
            if (m_row == 0)
                HeaderFooterTextChanged (label, m_tabs->getCurrentTabIndex() == 3);
            break;
        default: break;
    }
}
