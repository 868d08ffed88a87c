#pragma once
#include <juce_core/juce_core.h>

// The run's list of the automatic backups it wrote ("Backups.list" in the support folder): its
// being there at start means the last run did not end normally. Message thread only.
namespace BackupSession
{
// Offers the listed backups that still exist ("Recover Scores"), opens them when asked and
// starts a fresh list for this run.
void Begin();
// A normal quit: the list goes.
void End();
// Adds a backup written by this run to the list, or takes off the backup of a score closed on
// purpose (its file stays). Nothing before Begin.
void List (const juce::File& backup, bool add);
// The backup just written for the score `owner`: listed in place of one listed for it before
// under another name (an untitled score saved since, a renamed one).
void ListFor (const void* owner, const juce::File& backup);
// The score `owner` was saved or closed on purpose: nothing of it is left unsaved, so its
// listed backup is no longer offered (its file stays).
void Unlist (const void* owner);
} // namespace BackupSession
