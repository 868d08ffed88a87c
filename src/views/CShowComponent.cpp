#include "views/CShowComponent.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "platform/CMpvPlayer.h"
#include "views/CVideoView.h"

CShowComponent::CShowComponent() : m_player (std::make_unique<CMpvPlayer>())
{
    setOpaque (true);
    m_player->onNewFrame = [this] { repaint(); };
}

CShowComponent::~CShowComponent() { m_player->onNewFrame = nullptr; }

juce::Rectangle<int> CShowComponent::GetFrameArea() const
{
    const juce::Image frame = m_player->GetCurrentFrame();
    if (! frame.isValid())
        return {};
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .appliedTo (frame.getBounds().toFloat(), getLocalBounds().toFloat())
        .toNearestInt();
}

void CShowComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    const juce::Image frame = m_player->GetCurrentFrame();
    if (frame.isValid())
        g.drawImage (frame, GetFrameArea().toFloat(), juce::RectanglePlacement::stretchToFit);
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
