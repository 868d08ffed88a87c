/*
 * Answers what commands may do right now from the global flags and a walk over a score's selected
 * items, and fills JUCE command records with texts, keys and flags. Selection() counts afresh on
 * every call unless a CommandStateBatch is alive; then the first result for each score is kept
 * until the outermost batch ends. For a command record, FillText must run before SetName and
 * SetFlags, because it resets the flags and overwrites the names.
 */
#include "views/CommandState.h"
#include <map>
#include "app/Flags.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemBuffer.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"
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

// One walk over the selected items that stops as soon as every answer the providers use
// is decided: they only ask for "none, one or more" of items and tracks, "fewer than two"
// notes and the first selected raw note's channel.
TSelection Count (CScore* score)
{
    // A count can pass 2 while another answer is still open: three notes selected on one track
    // give selected 3, notes 3, tracks 1. Compare with "2 or more", not with exactly 2.
    TSelection s;
    CScoreItem* only = nullptr;
    const auto decided = [&s] { return s.selected >= 2 && s.notes >= 2 && s.tracks >= 2 && s.channel != -1; };
    for (int t = 0; t < score->GetNumTracks() && ! decided(); ++t)
    {
        // Set once per track, so two selected items in different bars of one track raise the track
        // count once.
        bool any = false;
        for (int b = 0; b < score->GetNumBars() && ! decided(); ++b)
            if (CTrkBar* tb = score->GetTrkBar (t, b))
            {
                CScoreItem* it = nullptr;
                while (tb->GetNextItem (it, 0))
                {
                    if (! it->IsSelected())
                        continue;
                    if (! any)
                        ++s.tracks;
                    any = true;
                    ++s.selected;
                    only = it;
                    const int status = it->m_status;
                    if (status == NOTE_OBJ || status == REST_OBJ || status == RAWNOTE_OBJ)
                        ++s.notes;
                    // The status test is what permits the cast to CRawNote. Rests count as notes
                    // above but give no channel, and a note without a first head leaves the search
                    // open for the next one.
                    if (s.channel == -1 && (status == NOTE_OBJ || status == RAWNOTE_OBJ))
                        if (const CHead* h = static_cast<CRawNote*> (it)->GetHead (0))
                            s.channel = h->channel;
                    if (decided())
                        break;
                }
            }
    }
    // measure items count as selected items, not as notes or tracks
    for (int b = 0; b < score->GetNumBars() && s.selected < 2; ++b)
    {
        CBar* bar = score->GetBar (b);
        if (bar == nullptr || bar->m_pItems == nullptr)
            continue;
        for (CBarItem* it = bar->m_pItems->First(); it != nullptr && it->m_status != EOB_OBJ && s.selected < 2; it = it->NextItem())
            if (! it->IsDeleted() && it->IsSelected())
            {
                ++s.selected;
                only = it;
            }
    }
    // The pointer holds the last item seen, so it means something only when exactly one was
    // counted.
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
    // Kept by score address and not refreshed, so a selection changed while a batch is alive does
    // not show until the batch is over.
    return cache[score] = Count (score);
}

// An id without a row in the text table keeps its old name and description, but its keys and flags
// are still cleared.
void FillText (juce::ApplicationCommandInfo& info, int id, const juce::String& category)
{
    info.commandID = id;
    info.categoryName = category;
    info.flags = 0;
    info.defaultKeypresses.clear();
    if (const TCommandText* row = FindCommandText (id))
    {
        juce::String name = juce::translate (row->name);
        // Added after translation, so translated names must not bring their own dots.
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
    // Replaces the whole flags value, so both states have to be given in one call.
    info.flags = (disabled ? juce::ApplicationCommandInfo::isDisabled : 0)
               | (ticked ? juce::ApplicationCommandInfo::isTicked : 0);
}

CommandStateBatch::CommandStateBatch() { ++gBatchDepth; }

CommandStateBatch::~CommandStateBatch()
{
    // Batches may nest: going from depth 2 to 1 keeps the cache, and only the step to 0 empties
    // it.
    if (--gBatchDepth == 0)
        BatchCache().clear();
}
} // namespace CommandState
