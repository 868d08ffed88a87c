#pragma once
#include <vector>
#include <juce_core/juce_core.h>

class CScore;

// Writing linked parts to files, one score document per part. The dialog that lets the user
// check parts and pick the folder and pattern calls these; they run without it as well.
// Message thread only.
class CExtractDlg
{
public:
    static constexpr const char* kDefaultPattern = "%t-P%i-%p";

    // The file name of part i by pattern: "%f" the score's display name, "%t" the first title
    // line ("Title" when empty), "%p" the part name, "%i" i + 1; another character after "%"
    // drops the "%". Empty unless "%p" or "%i" was used; with example, "Eg. " goes in front
    // (before that check, so an unusable pattern still shows its example).
    static juce::String ExpandPartName (CScore& main, const juce::String& pattern, int part, bool example);

    // Done: stores the pattern (and folder) in the main score, then for every checked part
    // (all when checked is empty) builds it, saves it as "<name>.kstx" in the folder and
    // releases it; then shows the main score's current part again. A pattern without "%p" or
    // "%i" writes nothing and says so. Path separators in a name become "_", so every file
    // lands inside the folder. Returns the number of files written.
    static int WriteParts (CScore& main, const juce::File& folder, const juce::String& pattern,
                           const std::vector<bool>& checked);
};
