/*
 * Changes one barline of the cursor's measure and lays out the affected systems again. Execute
 * first saves every measure that the new justification can move, then picks the change by command
 * and by the half of the measure the cursor is in, and last recalculates the systems and marks
 * them for redrawing. The save has to precede the first change.
 */
#include "tasks/CBarlineTask.h"
#include "commands/ProgramLayoutContext.h"
#include "app/CommandIds.h"
#include <algorithm>
#include "app/TError.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"

namespace
{
constexpr int kStandard = kCmdStandardBarline, kDouble = kCmdDoubleBarline, kFinal = kCmdFinalBarline, kRepeat = kCmdRepeatBarline, kDashed = kCmdDashedBarline;
constexpr int kRepeatJumper = 8;

// Commands without a kind of their own give 0, so the clearing commands set the same end kind as
// the standard one.
int KindValue (int cmd)
{
    switch (cmd)
    {
        case kDouble: return 1;
        case kDashed: return 5;
        case kFinal: return 4;
        default: return 0;
    }
}

// Start symbols and margins are brought up to date before Justify spreads the system. A measure
// without a system is skipped.
void Relay (CLine* line, CBar* bar)
{
    if (line == nullptr)
        return;
    const TLayoutContext lc = ProgramLayoutContext (line->m_pScore);
    line->CalcStartSymbols (lc);
    if (bar != nullptr)
        bar->CalcMargins (lc);
    line->Justify (ProgramLayoutContext (line->m_pScore));
}
} // namespace

void CBarlineTask::Execute()
{
    CScore* s = m_pScore;
    const int m = m_cursor.m_bar;
    CBar* bar = s != nullptr ? s->GetBar (m) : nullptr;
    if (bar == nullptr)
        return;
    // the neighbours' barlines, and every measure whose width the systems' justification
    // changes: the measure's system and the one the previous measure ends
    int first = m - 1, last = m + 1;
    for (CBar* b : { s->GetBar (m - 1), bar })
        if (b != nullptr && b->GetLine() != nullptr)
        {
            // With m = 4, systems of measures 0-3 and 4-7 widen the range from 3-5 to 0-7.
            first = std::min (first, (int) b->GetLine()->m_firstBar);
            last = std::max (last, (int) (b->GetLine()->m_firstBar + b->GetLine()->m_numBars - 1));
        }
    if (! SaveBars (first, last))
        throw kErrOutOfMemory;
    const bool rightHalf = m_cursor.m_slot >= 512;
    const int kind = KindValue (m_cmd);
    CBar* previous = nullptr;
    if (m_cmd == kRepeat)
    {
        if (rightHalf)
            bar->AddEndRepeat (ProgramLayoutContext (bar->m_pScore));
        else
            bar->SetLeftType (2);
    }
    else if (m_cmd == kFinal || rightHalf)
    {
        // The repeat jumper goes first, so the end does not keep it beside the new kind.
        bar->DeleteJumperOfType (kRepeatJumper);
        bar->SetRightType (kind);
        // the last measure draws a final barline for end kind 0 while the score asks for one
        if (m + 1 == s->GetNumBars() && kind == 0 && s->m_bDoubleBarAtEnd)
        {
            s->m_bDoubleBarAtEnd = false;
            SetUpdateAll (true);
        }
    }
    else if (m_cmd == kStandard)
    {
        bar->SetLeftType (0);
        if (m > 0)
        {
            // The start barline is also the previous measure's end, so both sides are cleared.
            previous = s->GetBar (m - 1);
            previous->DeleteJumperOfType (kRepeatJumper);
            previous->SetRightType (0);
        }
        else
        {
            // Measure 0 has no neighbour to clear. Here the command toggles the score's left edge
            // with a single track and turns it on with several.
            s->m_bLeftEdge = s->GetNumTracks() == 1 ? ! s->m_bLeftEdge : true;
            SetUpdateAll (true);
        }
    }
    else if (m_cmd == kDouble || m_cmd == kDashed)
        bar->SetLeftType (kind);

    CLine* line = bar->GetLine();
    // the previous measure may end the system before
    if (previous != nullptr && previous->GetLine() != line)
    {
        Relay (previous->GetLine(), previous);
        AddLineRect (previous->GetLine());
    }
    else if (previous != nullptr)
        previous->CalcMargins (ProgramLayoutContext (previous->m_pScore));
    // Relay refreshes the margins of this measure only, which is why a previous measure on the
    // same system had its own recalculated above.
    Relay (line, bar);
    s->LinkJumpers();
    AddLineRect (line);
    SetChanged (true);
}
