#include "views/CommandState.h"
#include <map>
#include "app/Flags.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
#include "tasks/CSelect.h"
#include "views/CommandTexts.h"

namespace CommandState
{
namespace
{
int gBatchDepth = 0;
std::map<const CScore*, TSelection>& BatchCache()
{
    static std::map<const CScore*, TSelection> cache;
    return cache;
}

TSelection Count (CScore* score)
{
    TSelection s;
    CScoreItem* only = nullptr;
    // measure items count through the selection's own walk; track bars are walked here
    // for the per-track and raw-note answers
    if (CSelect* sel = score->GetSelection())
    {
        sel->Recount();
        s.selected = sel->m_numSelected;
        s.notes = sel->m_numNotes;
    }
    for (int t = 0; t < score->GetNumTracks(); ++t)
    {
        bool any = false;
        for (int b = 0; b < score->GetNumBars(); ++b)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
            {
                CScoreItem* it = nullptr;
                while (tb->GetNextItem (it, 0))
                {
                    if (! it->IsSelected())
                        continue;
                    any = true;
                    only = it;
                    if (s.channel == -1 && it->m_status == RAWNOTE_OBJ)
                        if (const CHead* h = static_cast<CRawNote*> (it)->GetHead (0))
                            s.channel = h->channel;
                }
            }
        s.tracks += any ? 1 : 0;
    }
    s.oneEditable = s.selected == 1 && only != nullptr && only->IsEditable();
    return s;
}
} // namespace

bool Playing() { return gFlags[kFlagSeqRunning] != 0; }

bool Busy()
{
    return gFlags[kFlagSaving] != 0 || gFlags[kFlagAutoSaving] != 0 || gFlags[kFlagSeqRunning] != 0
        || gFlags[kFlagPrinting] != 0;
}

bool IsPart (const CScore* score)
{
    return score != nullptr && score->m_pMainScore != nullptr && score->m_pMainScore != score;
}

TSelection Selection (CScore* score)
{
    if (score == nullptr)
        return {};
    if (gBatchDepth == 0)
        return Count (score);
    auto& cache = BatchCache();
    auto found = cache.find (score);
    if (found != cache.end())
        return found->second;
    return cache[score] = Count (score);
}

void FillText (juce::ApplicationCommandInfo& info, int id, const juce::String& category)
{
    info.commandID = id;
    info.categoryName = category;
    info.flags = 0;
    info.defaultKeypresses.clear();
    if (const TCommandText* row = FindCommandText (id))
    {
        juce::String name = juce::translate (row->name);
        if (row->dialog)
            name << "...";
        info.shortName = name;
        info.description = row->description != nullptr ? juce::translate (row->description) : name;
        for (const auto& key : row->keys)
            if (key.key != 0)
                info.defaultKeypresses.add (KeyTable::ToKeyPress (key));
    }
}

void SetName (juce::ApplicationCommandInfo& info, const juce::String& name, const juce::String& description)
{
    info.shortName = name;
    info.description = description;
}

void SetFlags (juce::ApplicationCommandInfo& info, bool disabled, bool ticked)
{
    info.flags = (disabled ? juce::ApplicationCommandInfo::isDisabled : 0)
               | (ticked ? juce::ApplicationCommandInfo::isTicked : 0);
}

CommandStateBatch::CommandStateBatch() { ++gBatchDepth; }

CommandStateBatch::~CommandStateBatch()
{
    if (--gBatchDepth == 0)
        BatchCache().clear();
}
} // namespace CommandState
