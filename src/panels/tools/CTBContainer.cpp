/*
 * Draws a titled section around one palette box and turns mouse actions on it into layout changes.
 * A press selects the palette, a click opens or closes the section, and a longer movement drags it
 * until the release hands its position to the panel for reordering. The box belongs to the panel
 * and is looked up by the section's palette id. Completed changes are then stored with the active
 * score through one helper.
 */
#include "panels/tools/CTBContainer.h"
#include "commands/CurrentRecords.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CSymbolPanel.h"
#include "score/CScore.h"

namespace
{
// The palette layout travels with the active score when the preferences say so.
void StoreLayoutWithScore()
{
    if (CScore* s = gActiveScore)
        s->SavePaletteLayout();
}

// How far the mouse is from the press: on the screen, as the dragged section moves with it.
int ScreenDistance (const juce::MouseEvent& e)
{
    return juce::roundToInt (e.getScreenPosition().getDistanceFrom (e.getMouseDownScreenPosition()));
}
} // namespace

void CTBContainer::CConstrain::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                            const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // Keeping the previous x makes the drag purely vertical. The outer max wins if the lower limit
    // is negative, as in a very low parent, and y is then 0.
    bounds.setPosition (previous.getX(), std::max (0, std::min (bounds.getY(), m_maxY)));
}

CTBContainer::CTBContainer()
{
    m_title = {};
    m_inset = kMargin;
    m_titleBarHeight = kTitleHeight;
    m_bHighlighted = false;
    m_bDrawsFrame = true;
    m_bFillsContent = true;
}

// Pass false when several sections are being reassigned: the caller then stacks them once at the
// end, and no half-built layout is stored with the score.
void CTBContainer::SetPalette (CSymbolPanel& panel, int id, bool relayout)
{
    m_pPanel = &panel;
    removeAllChildren();
    m_type = id;
    CToolBox* box = panel.GetToolBox (id);
    if (box == nullptr)
        return;
    addAndMakeVisible (box);
    LayoutSection (relayout);
    m_title = GetPaletteInfo (id).name;
    repaint();
    if (relayout)
    {
        StoreLayoutWithScore();
        box->Reselect();
    }
}

void CTBContainer::LayoutSection (bool restackAll)
{
    CToolBox* box = m_pPanel != nullptr ? m_pPanel->GetToolBox (m_type) : nullptr;
    if (box == nullptr)
        return;
    const auto size = box->ResizeBox();
    box->setVisible (m_bOpen);
    box->setBounds (kMargin, kTitleHeight, size.getWidth() + 1, size.getHeight());
    // A closed section keeps just its title bar and one pixel; the box is hidden but retains its
    // bounds.
    const int height = m_bOpen ? kTitleHeight + size.getHeight() + kMargin + 1 : kTitleHeight + 1;
    setSize (size.getWidth() + 2 * kMargin + 2, height);
    if (restackAll)
        m_pPanel->StackSections();
}

void CTBContainer::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    const float w = (float) getWidth();
    g.setColour (juce::Colour (0xFFC0C0C0u).withAlpha (0.5f));
    if (m_bOpen)
        g.drawLine (w - 16.0f, 11.0f, w - 8.0f, 11.0f, 2.0f);
    else
        g.drawRect (juce::Rectangle<float> (w - 16.0f, 7.0f, 8.0f, 8.0f), 2.0f);
}

void CTBContainer::mouseDown (const juce::MouseEvent& e)
{
    m_bDragging = false;
    if (! InToggleZone (e) && gToolPanel != nullptr)
        gToolPanel->ShowPalette (m_type, -1);
}

void CTBContainer::mouseDrag (const juce::MouseEvent& e)
{
    if (! m_bDragging)
    {
        // Until the mouse has moved this far the press still counts as a click, so a slight tremor
        // does not start a drag.
        if (ScreenDistance (e) < kDragStart)
            return;
        m_bDragging = true;
        m_dragger.startDraggingComponent (this, e);
    }
    m_constrain.m_maxY = getParentComponent() != nullptr ? getParentComponent()->getHeight() - 32 : 0;
    m_dragger.dragComponent (this, e, &m_constrain);
    toFront (false);
}

void CTBContainer::mouseUp (const juce::MouseEvent& e)
{
    if (m_bDragging)
    {
        m_bDragging = false;
        if (ScreenDistance (e) < kDropMinimum)
            return;
        m_dragger.dragComponent (this, e, &m_constrain);
        if (m_pPanel != nullptr)
            m_pPanel->DropSection (*this, getY());
    }
    else
    {
        if (InToggleZone (e))
            m_bOpen = ! m_bOpen;
        else if (! m_bOpen)
            m_bOpen = true;
        else
            return;
        // The panel is restacked because the sections below must move when this one changes
        // height.
        if (gSymbolPanel != nullptr)
            gSymbolPanel->StackSections();
    }
    StoreLayoutWithScore();
}

void CTBContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The toggle zone is left to mouseUp, which already switches the state for clicks there.
    if (InToggleZone (e) || ! m_bOpen)
        return;
    m_bOpen = false;
    if (gSymbolPanel != nullptr)
        gSymbolPanel->StackSections();
    StoreLayoutWithScore();
}
