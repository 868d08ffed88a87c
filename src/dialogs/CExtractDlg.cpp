#include "dialogs/CExtractDlg.h"
#include "platform/CModalSeam.h"
#include "score/CExtractor.h"
#include "score/CScore.h"
#include "score/TTitleItem.h"

namespace
{
// A name never leaves the folder: separators and leading dots go.
juce::String SafeFileName (const juce::String& name)
{
    juce::String s = name.replaceCharacters ("/\\", "__").removeCharacters (juce::String::charToString (0));
    while (s.startsWithChar ('.'))
        s = s.substring (1);
    return s.trim();
}
} // namespace

juce::String CExtractDlg::ExpandPartName (CScore& main, const juce::String& pattern, int part, bool example)
{
    const TPartInfo* info = main.GetPart (part);
    juce::String out;
    bool valid = false;
    for (int i = 0; i < pattern.length(); ++i)
    {
        const juce::juce_wchar c = pattern[i];
        if (c != '%' || i == pattern.length() - 1)
        {
            out += juce::String::charToString (c);
            continue;
        }
        const juce::juce_wchar k = pattern[++i];
        if (k == 'f')
            out += main.GetDisplayName (-1);
        else if (k == 't')
        {
            TTitleItem title;
            main.GetTitleItem (0, &title);
            const juce::String line = TTitleItem::GetLine (title, 0);
            out += line.isEmpty() ? juce::String ("Title") : line;
        }
        else if (k == 'p')
        {
            valid = true;
            if (info != nullptr)
                out += juce::String::fromUTF8 (info->m_name, (int) strnlen (info->m_name, sizeof (info->m_name)));
        }
        else if (k == 'i')
        {
            valid = true;
            out += juce::String (part + 1);
        }
        else
            --i; // the "%" goes, the character is copied next
    }
    if (example)
        return "Eg. " + out;
    return valid ? out : juce::String();
}

int CExtractDlg::WriteParts (CScore& main, const juce::File& folder, const juce::String& pattern,
                             const std::vector<bool>& checked)
{
    main.m_extractNames = pattern;
    main.m_extractPath = folder.getFullPathName();
    if (! pattern.contains ("%p") && ! pattern.contains ("%i"))
    {
        // every part would get one and the same name
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("Extract parts"),
                                TRANS ("The file name pattern must contain %p or %i."));
        return 0;
    }
    int written = 0;
    // a part score shown now goes with the first build: only remember that one was shown
    const bool partShown = gActiveScore != nullptr && gActiveScore != &main && gActiveScore->m_pMainScore == &main;
    CScore* const shown = partShown ? &main : gActiveScore;
    CScore* const previousMain = gMainScore;
    for (int i = 0; i < main.GetNumParts(); ++i)
    {
        if (! checked.empty() && (i >= (int) checked.size() || ! checked[(size_t) i]))
            continue;
        main.DestroyPartScores();
        gMainScore = &main;
        if (! gExtractor.ExtractPart (i))
            continue;
        TPartInfo* rec = main.GetPart (i);
        CScore* part = rec != nullptr ? rec->m_pScore : nullptr;
        const juce::String name = SafeFileName (ExpandPartName (main, pattern, i, false));
        if (part != nullptr && name.isNotEmpty())
        {
            const juce::File file = folder.getChildFile (name).withFileExtension (".kstx");
            if (file.getParentDirectory() == folder && part->Save (file.getFullPathName()) == 0)
                ++written;
        }
        main.DestroyPartScores();
    }
    gActiveScore = shown;
    gMainScore = partShown || previousMain == nullptr ? &main : previousMain;
    if (partShown && main.m_curPart >= 0)
        main.ShowPart (main.m_curPart, false);
    return written;
}
