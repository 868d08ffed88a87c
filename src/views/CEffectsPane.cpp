/*
 * Paints a strip's insert rows, or its device text in MIDI mode, and turns mouse positions into
 * slots. The pane keeps no state of its own: each call finds the parent strip and reads its bus
 * and mode, so a change there shows at the next repaint. Clicks on a slot are handed back to the
 * strip, which acts on them.
 */
#include "views/CEffectsPane.h"
#include "audio/CAudioEngine.h"
#include "audio/TBus.h"
#include "commands/CDocManager.h"
#include "score/CScore.h"
#include "views/CBusComponent.h"
#include "views/CMixerView.h"

int gInsertSlot = 0;

namespace
{
const juce::Colour kInsertBlue (77, 195, 234);
}

CBusComponent* CEffectsPane::Strip() const { return dynamic_cast<CBusComponent*> (getParentComponent()); }

// Rows start one pixel down: y 0 gives -1, y 1 to 13 slot 0, y 14 slot 1, and y 53 is past the
// last row.
int CEffectsPane::SlotAt (int y)
{
    for (int i = 0; i < 4; ++i)
        if (y >= 1 + kRowHeight * i && y < 1 + kRowHeight * (i + 1))
            return i;
    return -1;
}

void CEffectsPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.brighter (0.1f));
    CBusComponent* strip = Strip();
    const TBus* bus = strip != nullptr ? strip->GetBus() : nullptr;
    if (bus == nullptr)
        return;
    g.setFont (13.0f);
    if (strip->m_midiMode)
    {
        g.setColour (juce::Colours::silver);
        juce::String port;
        const juce::String device = strip->GetDeviceLabel (port);
        g.drawFittedText (device, 0, 0, getWidth(), (int) (0.75f * (float) getHeight()), juce::Justification::centred, 3, 1.0f);
        if (port.isNotEmpty())
            g.drawFittedText (port, getLocalBounds(), juce::Justification::centredBottom, 1);
        return;
    }
    for (int i = 0; i < TBus::kNumInserts; ++i)
    {
        const int y = 1 + kRowHeight * i;
        const juce::String name = gAudioEngine != nullptr ? gAudioEngine->GetPluginName (bus->m_inserts[i], false) : juce::String();
        // Bypass greys the lamp only; the name stays blue, so a bypassed effect differs from an
        // empty slot, where both are grey.
        g.setColour (bus->IsInsertBypassed (i) || name.isEmpty() ? juce::Colours::grey : kInsertBlue);
        g.fillRect (2, y + 2, 9, 9);
        g.setColour (name.isEmpty() ? juce::Colours::grey : kInsertBlue);
        g.drawText (name.isEmpty() ? TRANS ("None") : name, 15, y, getWidth() - 15, kRowHeight, juce::Justification::centredLeft, true);
    }
}

void CEffectsPane::mouseUp (const juce::MouseEvent& e)
{
    CBusComponent* strip = Strip();
    if (strip == nullptr || strip->GetBus() == nullptr)
        return;
    // This must come before the slot handling: in the mixer's MIDI mode a click anywhere on a
    // track strip's pane opens the part chooser at the pane's lower left corner, even for a
    // MIDI-only strip.
    if (strip->m_type == 0 && gMixerView != nullptr && gMixerView->m_midiMode)
    {
        gDocManager.ChooseInstrumentPart (localPointToGlobal (juce::Point<int> (0, getHeight())), strip->m_index, 0);
        repaint();
        return;
    }
    if (strip->m_midiOnly)
        return;
    const int slot = SlotAt (e.y);
    if (slot >= 0)
        strip->ClickInsertSlot (e, slot);
}

void CEffectsPane::mouseMove (const juce::MouseEvent& e)
{
    CBusComponent* strip = Strip();
    if (strip == nullptr || strip->m_midiOnly)
        return;
    if (SlotAt (e.y) < 0)
        setTooltip ({});
    else if (e.x <= kLampRight)
        setTooltip (TRANS ("Bypass effect"));
    else
        setTooltip (e.x < getX() + getWidth() - 20 ? TRANS ("Change effect") : TRANS ("Show effect"));
}
