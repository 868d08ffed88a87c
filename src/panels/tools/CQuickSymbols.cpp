/*
 * Shows a second symbol panel in a call-out at the mouse. The constructor copies the box states
 * from the tool panel's page, then places the open sections from the top down and sizes the panel
 * to them; the finished panel is handed to the call-out, which owns it from then on.
 */
#include "panels/tools/CQuickSymbols.h"
#include "views/CMainView.h"

CQuickSymbols::CQuickSymbols() : CSymbolPanel (true) { CopyFromSymbolPanel(); }

CQuickSymbols::~CQuickSymbols() = default;

void CQuickSymbols::CopyFromSymbolPanel()
{
    CSymbolPanel* source = gSymbolPanel;
    if (source != nullptr)
        for (int id = 0; id < kNumPalettes; ++id)
            if (id != kMixerPalette)
                GetToolBox (id)->CopyState (*source->GetToolBox (id));
    m_noteTools.UpdateMarkedCells();
    int y = 0;
    for (int i = 0; i < kNumPalettes; ++i)
    {
        CTBContainer& s = m_sections[i];
        s.m_bOpen = source != nullptr && source->GetSection (i).m_bOpen;
        s.setVisible (s.m_bOpen);
        // A closed section takes no room, as y advances just for open ones. Without a source page
        // they are all closed and the height is 0.
        if (! s.m_bOpen)
            continue;
        s.setBounds (kLeft, y, 100, CTBContainer::kTitleHeight);
        s.LayoutSection (false);
        y += s.getHeight() + kSectionGap;
        if (CToolBox* box = GetToolBox (s.m_type))
            for (int cell = 0; cell < box->GetCount(); ++cell)
                box->SetCellState (cell, false);
    }
    setSize (kWidth, y);
}

void ShowQuickSymbols (juce::Point<int> screen)
{
    auto panel = std::make_unique<CQuickSymbols>();
    // With no parent component given, the target area is in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (panel), { screen.x, screen.y, 10, 10 }, nullptr);
}

void RunQuickSymbolsCommand()
{
    if (gMainView == nullptr)
        return;
    const auto mouse = gMainView->getMouseXYRelative();
    ShowQuickSymbols (gMainView->localPointToGlobal (mouse));
}
