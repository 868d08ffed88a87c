#pragma once
#include "tasks/CAddBendTask.h"
#include "app/CommandIds.h"

// "Add Parentheses" / "Add Brace" / "Add Bracket" (13573-13575; 13579-13581 by value): a group
// mark around the selected notes of each voice. Parentheses around one note go on its selected
// heads unless the command key is held.
class CAddGroupTask : public CAddBendTask
{
public:
    static constexpr int kParentheses = kCmdAddParentheses, kBrace = kCmdAddBrace, kBracket = kCmdAddBracket;

    CAddGroupTask() { m_bIsGroup = true; }
    void InitItem() override;
    void Finish() override;

private:
    class CGroup* m_pGroup = nullptr;
};
