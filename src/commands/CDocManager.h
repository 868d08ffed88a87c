#pragma once
#include <juce_core/juce_core.h>
#include <vector>

// The list of open scores (at most four) and the File-menu commands.
// Stand-in for now: no score documents exist yet, so OpenScore only lists the file as open
// (refusing one already open, adding it to the recent files when asked), CloseAll closes the
// list without prompting and DoFileCommand does nothing. Every call is recorded in
// GetCallLog so that tests can see what reached the document list.
class CDocManager
{
public:
    static constexpr int kMaxScores = 4;

    struct TCall
    {
        enum Kind { kOpenScore, kDoFileCommand, kCloseAll };
        Kind kind;
        juce::File file;        // kOpenScore
        bool addToRecent;       // kOpenScore
        int command, param;     // kDoFileCommand
    };

    // Number of open scores, 0-4.
    int GetNumScores() const;
    // Opens a score document and makes it active; a file already open or a fifth score is
    // refused. addToRecent puts the file first in gRecentFiles.
    void OpenScore (const juce::File& file, bool addToRecent);
    // Closes every score, last opened first; false when the user cancelled a save prompt.
    bool CloseAll();
    // Performs a File-menu command (8192 New).
    void DoFileCommand (int command, int param);

    const std::vector<TCall>& GetCallLog() const { return m_calls; }
    void ClearCallLog() { m_calls.clear(); }

private:
    juce::Array<juce::File> m_openFiles;
    std::vector<TCall> m_calls;
};

extern CDocManager gDocManager;
