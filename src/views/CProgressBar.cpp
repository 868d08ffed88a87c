/*
 * Fills a share of the strip's width, capped at full, and gives a long operation on the message
 * thread a throttled way to let repaints through.
 */
#include "views/CProgressBar.h"
#include "dialogs/CProgressDlg.h"

void CProgressBar::paint (juce::Graphics& g)
{
    if (gProgress <= 0.0)
        return;
    g.setColour (juce::Colour (0xFF87CEEBu));
    g.fillRect (0.0f, 0.0f, (float) (juce::jmin (1.0, gProgress) * getWidth()), (float) getHeight());
}

void CProgressBar::PumpMessages()
{
    const auto now = juce::Time::currentTimeMillis();
    if (now - m_lastPumpMs < 20)
        return;
   #if JUCE_MODAL_LOOPS_PERMITTED
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (20);
   #endif
    // Read again after the loop has run, so the 20 ms pause counts from its end.
    m_lastPumpMs = juce::Time::currentTimeMillis();
}
