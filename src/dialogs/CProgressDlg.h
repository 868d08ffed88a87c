#pragma once
#include <functional>
#include <memory>
#include <juce_core/juce_core.h>

// The progress window of long conversions: a title, a bar for a value 0..1 and a Cancel button.
// The work runs on the message thread and keeps the window alive by calling Pump at its
// progress points; a cancel is seen only there. Message thread only.
class CProgressDlg
{
public:
    // Real message-loop runs are at least this far apart, however often Pump is called.
    static constexpr int kMinPumpIntervalMs = 100;

    explicit CProgressDlg (const juce::String& title);
    ~CProgressDlg();
    CProgressDlg (const CProgressDlg&) = delete;
    CProgressDlg& operator= (const CProgressDlg&) = delete;

    void SetTitle (const juce::String& title);
    juce::String GetTitle() const { return m_title; }
    // Clamped to 0..1.
    void SetProgress (double value);
    double GetProgress() const { return m_progress; }

    // A progress point: runs the message loop for up to ms milliseconds (when the last run is
    // kMinPumpIntervalMs old), or asks the installed seam instead. False once cancelled.
    bool Pump (int ms);
    void Cancel() { m_bCancelled = true; }

    // Replaces every message-loop run (and the window) of every progress window; tests and
    // batch tools install one, an empty function restores real runs.
    using Seam = std::function<void (CProgressDlg&)>;
    static void SetSeam (Seam seam);

private:
    class Window;
    juce::String m_title;
    double m_progress = 0;
    bool m_bCancelled = false;
    juce::int64 m_lastPumpMs = 0;
    std::unique_ptr<Window> m_pWindow;
};

// The progress window of the conversion running, null when none.
extern CProgressDlg* gProgressDlg;
// The shared progress value 0..1 of that conversion.
extern double gProgress;
