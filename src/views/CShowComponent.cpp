/*
 * Draws the movie player's current frame on black and keeps the player rendering at the size
 * shown. A new frame triggers a repaint, and paint then fetches the frame and its area. A resize
 * hands the fitted size to the player; both paths use FitNaturalSize, so the requested size and
 * the drawn size agree.
 */
#include "views/CShowComponent.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "platform/CMpvPlayer.h"
#include "views/CVideoView.h"

CShowComponent::CShowComponent() : m_player (std::make_unique<CMpvPlayer>())
{
    // Nothing behind an opaque component is painted, so paint has to cover every pixel, with black
    // or with the frame.
    setOpaque (true);
    m_player->onNewFrame = [this] { repaint(); };
}

// The callback captures this, so it is detached before the player member is destroyed.
CShowComponent::~CShowComponent() { m_player->onNewFrame = nullptr; }

juce::Rectangle<int> CShowComponent::GetFrameArea() const
{
    if (! m_player->GetCurrentFrame().isValid())
        return {};
    return FitNaturalSize();
}

juce::Rectangle<int> CShowComponent::FitNaturalSize() const
{
    const juce::Rectangle<int> natural = m_player->GetNaturalSize();
    if (natural.isEmpty())
        return {};
    // The smaller scale wins: 1920 x 1080 in an 800 x 600 component becomes 800 x 450 at y 75.
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .appliedTo (natural.toFloat(), getLocalBounds().toFloat())
        .toNearestInt();
}

void CShowComponent::FitFrame() { m_player->SetFrameSize (FitNaturalSize()); }

void CShowComponent::paint (juce::Graphics& g)
{
    const juce::Image frame = m_player->GetCurrentFrame();
    const juce::Rectangle<int> area = GetFrameArea();
    {
        juce::Graphics::ScopedSaveState around (g);
        // Without a frame the area is empty, nothing is excluded and the whole component turns
        // black. The saved state restores the clip so that the frame can be drawn afterwards.
        g.excludeClipRegion (area);
        g.fillAll (juce::Colours::black);
    }
    if (area.isEmpty())
        return;
    // the frame is rendered at the size shown: a plain copy, unless a new size is not yet rendered
    if (frame.getWidth() == area.getWidth() && frame.getHeight() == area.getHeight())
        g.drawImageAt (frame, area.getX(), area.getY());
    else
        g.drawImage (frame, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void CShowComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* view = dynamic_cast<CVideoView*> (getParentComponent());
    if (! e.mods.isRightButtonDown() || view == nullptr)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, view->AreControlsVisible() ? TRANS ("Hide Controls") : TRANS ("Show Controls"));
    menu.addItem (2, view->IsTimePaneVisible() ? TRANS ("Hide Time Pane") : TRANS ("Show Time Pane"));
    const int result = CModalSeam::PopupMenu (menu);
    if (result == 1)
        view->ShowControls (! view->AreControlsVisible());
    else if (result == 2)
        view->ShowTimePane (! view->IsTimePaneVisible());
}
