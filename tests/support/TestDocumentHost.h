// A document host for the model's own tests: it answers what the document manager would for
// what a test sets (the palettes' choices, the user's answer to a message box) and keeps what
// the model asked of it (the messages shown, the titles of the progress window). It installs
// itself for its lifetime and puts back the host it replaced.
#pragma once
#include <algorithm>
#include <functional>
#include <vector>
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/ScoreGlobals.h"

class CTestDocumentHost : public CDocumentHost
{
public:
    struct TMessage
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
        int buttons = 1; // as the box shows them: no named button is one "OK"
    };

    CTestDocumentHost() : m_previous (InstallDocumentHost (this)) {}
    ~CTestDocumentHost() override { InstallDocumentHost (m_previous); }
    CTestDocumentHost (const CTestDocumentHost&) = delete;
    CTestDocumentHost& operator= (const CTestDocumentHost&) = delete;

    // ---- the palettes
    TToolChoice tool;
    bool palettesWithScore = false; // the user keeps the palettes' arrangement with each score
    bool PalettesWithScore() const override { return palettesWithScore; }
    // the layout the preferences store, or none
    std::unique_ptr<juce::XmlElement> storedPalettes;
    bool StoredPaletteLayout (juce::XmlElement& element) override
    {
        if (storedPalettes == nullptr)
            return false;
        element = *storedPalettes;
        return true;
    }
    TToolChoice CurrentTool() const override { return tool; }
    void ClearEntryAccidental() override
    {
        tool.accidental = 0;
        tool.cautionary = false;
    }

    // ---- the file a score was last converted from
    juce::File importedFrom;
    void ImportedFrom (const juce::File& file) override { importedFrom = file; }

    // ---- the shown score, as the page view shows it: made the shown one (laid out again), a
    // score's selection cleared, its chord-symbol options read (none shown: the options' start values
    // and the program's text font)
    CScore* shown = nullptr;
    void SetActiveScore (CScore* score) override
    {
        shown = score;
        if (score == nullptr)
            return;
        score->Activate (&gScreenArtist);
        score->Relayout (LayoutContextOf (score, &gScreenArtist, {}));
    }
    bool IsShown (const CScore& score) const override { return shown == &score; }
    bool DeselectAll (CScore& score) override
    {
        CSelect* sel = score.GetSelection();
        return sel != nullptr && sel->DeselectAny (&gScreenArtist);
    }
    TChordDisplay ChordDisplay (const CScore* score) override
    {
        if (score != nullptr || shown == nullptr)
            return CDocumentHost::ChordDisplay (score);
        TChordDisplay d;
        FillChordDisplay (d, *shown);
        return d;
    }

    // ---- message boxes: `press` answers which button the user presses (1 the first; 0
    // dismisses the box), unset: the first. The model gets what a real box answers for it.
    std::vector<TMessage> messages;
    std::function<int (const TMessage&)> press;
    int AskUser (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                 const juce::String& button1, const juce::String& button2, const juce::String& button3) override
    {
        const int buttons = button1.isEmpty() || button2.isEmpty() ? 1 : button3.isEmpty() ? 2 : 3;
        messages.push_back ({ icon, title, message, buttons });
        const int n = press ? press (messages.back()) : 1;
        // a box answers 1 and 2 for its first two buttons and 0 for the last one or a dismissal
        return n >= 1 && n < buttons ? n : 0;
    }

    // ---- choosers: `chooseFile` answers a file chooser (unset or the empty file: cancelled);
    // `chooseFromMenu` the index from 1 of the chosen menu item (unset or 0: dismissed).
    struct TFileRequest
    {
        juce::String title;
        juce::File start;
        juce::String patterns;
        bool saving = false;
    };
    std::vector<TFileRequest> fileRequests;
    std::function<juce::File (const TFileRequest&)> chooseFile;
    std::vector<juce::StringArray> menus;
    std::function<int (const juce::StringArray&)> chooseFromMenu;
    juce::File ChooseFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                           bool saving) override
    {
        fileRequests.push_back ({ title, start, patterns, saving });
        return chooseFile ? chooseFile (fileRequests.back()) : juce::File();
    }
    int ChooseFromMenu (const juce::StringArray& names) override
    {
        menus.push_back (names);
        const int chosen = chooseFromMenu ? chooseFromMenu (names) : 0;
        return chosen >= 1 && chosen <= names.size() ? chosen : 0;
    }

    // ---- the progress window: the titles it showed while open; it is cancelled at the title
    // `cancelAt`.
    juce::StringArray progressTitles;
    juce::String cancelAt;
    void BeginProgress (const juce::String&) override
    {
        m_progressOpen = true;
        m_cancelled = false;
    }
    bool ShowProgress (const juce::String& title, double, int) override
    {
        if (! m_progressOpen)
            return true;
        progressTitles.add (title);
        if (cancelAt.isNotEmpty() && title == cancelAt)
            m_cancelled = true;
        return ! m_cancelled;
    }
    void EndProgress() override { m_progressOpen = false; }

private:
    CDocumentHost* m_previous;
    bool m_progressOpen = false;
    bool m_cancelled = false;
};
