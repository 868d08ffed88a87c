/*
 * Runs the controls that steer the mixer view. A click on a filter or the mode switch writes a
 * flag in the mixer view and then has it rebuild its strips, since the rebuild is what reads the
 * flags. A new group bus is made in the audio engine first and picked up by the same rebuild. The
 * options menu uses the same paths.
 */
#include "views/CMixerInfo.h"
#include "commands/CurrentRecords.h"
#include "audio/CAudioEngine.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "views/CMixerView.h"

CMixerInfo* gMixerInfo = nullptr;

namespace
{
int CountGroups() { return gAudioEngine != nullptr ? gAudioEngine->CountGroupBuses() : 0; }
} // namespace

CMixerInfo::CMixerInfo()
{
    setName ("Mixer Info");
    for (int k = 0; k < 4; ++k)
    {
        auto& b = m_filterButtons[k];
        b.m_kind = k;
        // The filters start switched on. The mode switch starts off, which stands for MIDI, as its
        // toggle state is set to true for audio.
        b.setToggleState (k != CMixerInfoBtn::kMode, juce::dontSendNotification);
        b.addListener (this);
        addAndMakeVisible (b);
    }
    m_addGroupButton.setButtonText ("+");
    m_addGroupButton.addListener (this);
    addAndMakeVisible (m_addGroupButton);
    addAndMakeVisible (m_masterStrip);
    m_masterStrip.SetType (CBusComponent::kMaster);
    m_masterStrip.m_index = 0;
    m_masterStrip.UpdateControls();
    gMixerInfo = this;
}

CMixerInfo::~CMixerInfo()
{
    // Cleared only if it still points here, so destroying an older instance leaves a newer one
    // registered.
    if (gMixerInfo == this)
        gMixerInfo = nullptr;
}

void CMixerInfo::Refresh()
{
    if (gMainScore == nullptr)
        return;
    m_addGroupButton.setEnabled (CountGroups() < kMaxGroupBuses);
    m_masterStrip.UpdateControls();
}

void CMixerInfo::resized()
{
    const int w = getWidth(), h = getHeight();
    m_masterStrip.setBounds (w - 244, h - 424, 90, CMixerView::kStripHeight);
    m_masterStrip.SetName (TRANS ("Master Bus"));
    // Placed from the right and bottom edges: in a column 600 high the buttons start at y 176,
    // 206, 236 and 266.
    for (int k = 0; k < 4; ++k)
        m_filterButtons[k].setBounds (w - 124, h - 424 + 30 * k, 100, 26);
    const auto groups = m_filterButtons[CMixerInfoBtn::kGroups].getBounds();
    m_addGroupButton.setBounds (groups.getRight() + 5, groups.getY() + 8, 10, 10);
}

void CMixerInfo::paint (juce::Graphics& g) { g.fillAll (CTheme::Colour (1)); }

void CMixerInfo::AddGroupBus()
{
    if (gAudioEngine != nullptr && CountGroups() < kMaxGroupBuses)
        gAudioEngine->AddGroupBus();
    if (gMixerView != nullptr)
        gMixerView->RebuildStrips();
    // Counted again after the addition, so making the eighth bus disables the button at once.
    m_addGroupButton.setEnabled (CountGroups() < kMaxGroupBuses);
}

void CMixerInfo::buttonClicked (juce::Button* button)
{
    if (button == &m_addGroupButton)
    {
        AddGroupBus();
        return;
    }
    auto* b = dynamic_cast<CMixerInfoBtn*> (button);
    if (b == nullptr || gMixerView == nullptr)
        return;
    if (b->m_kind == CMixerInfoBtn::kMode)
    {
        // where the press fell on the switch: its right half is "Audio"
        const bool audio = b->m_mouseDownPos[0] >= b->getWidth() / 2;
        if (gMainScore != nullptr)
        {
            gMixerView->m_midiMode = ! audio;
            gMixerView->RebuildStrips();
        }
        b->setToggleState (audio, juce::dontSendNotification);
        b->repaint();
        return;
    }
    const bool show = ! b->getToggleState();
    // The order must match the kinds 0 to 2. The mode switch, kind 3, has returned above and never
    // indexes this array.
    bool* flags[3] = { &gMixerView->m_showTracks, &gMixerView->m_showGroups, &gMixerView->m_showEffects };
    *flags[b->m_kind] = show;
    gMixerView->RebuildStrips();
    b->setToggleState (show, juce::dontSendNotification);
}

void CMixerInfo::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        ShowMixerOptionsMenu();
}

void ShowMixerOptionsMenu()
{
    const int groups = CountGroups();
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Narrow channel strips"), true, gNarrowStrips);
    // One below kMaxGroupBuses: with 7 buses an eighth still fits, with 8 the item is left out.
    if (groups <= 7)
        menu.addItem (2, TRANS ("Add group channel"));
    const int r = CModalSeam::PopupMenu (menu);
    // Goes through the button's own handler, so the strips and the button's enabled state are
    // updated as for a click.
    if (r == 2 && gMixerInfo != nullptr)
        gMixerInfo->buttonClicked (&gMixerInfo->m_addGroupButton);
    else if (r == 1)
    {
        gNarrowStrips = ! gNarrowStrips;
        // The width must be set before the rebuild, which places the strips by it.
        gStripWidth = gNarrowStrips ? 50 : 80;
        if (gMixerView != nullptr)
            gMixerView->RebuildStrips();
    }
}
