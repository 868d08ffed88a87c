/*
 * Keeps a progress window responsive while long work occupies the message thread. The work sets a
 * title and value and calls Pump, which copies them to the window and runs the message loop
 * briefly, so that repaints and clicks are handled. The Cancel button merely sets a flag, which
 * Pump reports by returning false.
 */
#include "dialogs/CProgressDlg.h"
#include "controls/CTheme.h"
#include <juce_gui_basics/juce_gui_basics.h>

CProgressDlg* gProgressDlg = nullptr;
double gProgress = 0;

namespace
{
CProgressDlg::Seam& TheSeam()
{
    static CProgressDlg::Seam seam;
    return seam;
}
} // namespace

class CProgressDlg::Window : public juce::DocumentWindow
{
public:
    explicit Window (CProgressDlg& owner)
        : juce::DocumentWindow (owner.GetTitle(), juce::Colours::lightgrey, 0), m_owner (owner), m_bar (m_value)
    {
        m_cancel.setButtonText (TRANS ("Cancel"));
        m_cancel.onClick = [this] { m_owner.Cancel(); };
        m_content.addAndMakeVisible (m_bar);
        m_content.addAndMakeVisible (m_cancel);
        m_content.setSize (360, 90);
        m_bar.setBounds (16, 16, 328, 20);
        m_cancel.setBounds (264, 52, 80, 24);
        // The content is a member, so the window must not delete it; true makes the window take
        // its size from the content.
        setContentNonOwned (&m_content, true);
        setUsingNativeTitleBar (true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
        setAlwaysOnTop (true);
    }
    void Update()
    {
        setName (m_owner.GetTitle());
        m_value = m_owner.GetProgress();
    }

private:
    CProgressDlg& m_owner;
    // The bar holds a reference to this value and polls it by itself, so Update needs only to
    // store the new number.
    double m_value = 0;
    juce::Component m_content;
    juce::ProgressBar m_bar;
    juce::TextButton m_cancel;
};

CProgressDlg::CProgressDlg (const juce::String& title) : m_title (title) {}

CProgressDlg::~CProgressDlg()
{
    // Cleared only when it points here, so destroying one dialog leaves another's registration
    // alone.
    if (gProgressDlg == this)
        gProgressDlg = nullptr;
}

void CProgressDlg::SetTitle (const juce::String& title) { m_title = title; }

void CProgressDlg::SetProgress (double value) { m_progress = juce::jlimit (0.0, 1.0, value); }

void CProgressDlg::SetSeam (Seam seam) { TheSeam() = std::move (seam); }

bool CProgressDlg::Pump (int ms)
{
    if (TheSeam())
    {
        // The seam is called on every Pump, without the time limit below, and may call Cancel, so
        // the flag is read afterwards.
        TheSeam() (*this);
        return ! m_bCancelled;
    }
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return ! m_bCancelled;
    const juce::int64 now = juce::Time::currentTimeMillis();
    // Zero means no run yet, so the first call passes. After a run that ended at 1000 ms, a call
    // at 1060 returns here and one at 1100 goes on.
    if (m_lastPumpMs != 0 && now - m_lastPumpMs < kMinPumpIntervalMs)
        return ! m_bCancelled;
    if (m_pWindow == nullptr && CTheme::HasDisplay())
        m_pWindow = std::make_unique<Window> (*this);
    if (m_pWindow != nullptr)
        m_pWindow->Update();
#if JUCE_MODAL_LOOPS_PERMITTED
    mm->runDispatchLoopUntil (std::max (1, ms));
#else
    juce::ignoreUnused (ms);
#endif
    // Taken after the loop, so the interval counts from the end of a run and the work gets that
    // time to itself.
    m_lastPumpMs = juce::Time::currentTimeMillis();
    return ! m_bCancelled;
}
