#pragma once
#include "score/TScoreFontSet.h"
#include "tasks/CScoreTask.h"

// "Change Fonts": the score's three font sets and its font type before the change, with the
// whole score (items take the new fonts); undo and redo exchange them.
class CChangeFontsTask : public CScoreTask
{
public:
    bool Begin (CScore* score, const juce::String& name, CScoreItem* item = nullptr) override;
    void UndoRedo() override;

    TScoreFontSet m_savedSets[3];
    int16_t m_savedFontType = 0;
};
