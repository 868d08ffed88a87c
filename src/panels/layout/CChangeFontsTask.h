#pragma once
#include "score/THeaderItem.h"
#include "score/TScoreFontSet.h"
#include "score/TTitleItem.h"
#include "tasks/CScoreTask.h"

// "Change Fonts": the score's three font sets, its font type, title items, headers and footers
// before the change, with the whole score (items take the new fonts); undo and redo exchange
// them.
class CChangeFontsTask : public CScoreTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void UndoRedo() override;

    TScoreFontSet m_savedSets[3];
    int16_t m_savedFontType = 0;
    TTitleItem m_savedTitles[4];
    THeaderItem m_savedHeaders[4]; // headers 0-1, footers 2-3
};
