#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <juce_core/juce_core.h>

class CBackupSnapshot;

// Writes automatic backups on a thread of its own. The message thread only takes a snapshot
// of the score (the editor may change the score right after); building most of the document
// from it, compressing the text and writing the file happen here, in the order given.
class CBackupWriter
{
public:
    // Called on the writer's thread with the writer's status (0 when the file was written).
    using TDone = std::function<void (int error)>;

    CBackupWriter() = default;
    ~CBackupWriter(); // writes what is queued, then stops
    CBackupWriter (const CBackupWriter&) = delete;
    CBackupWriter& operator= (const CBackupWriter&) = delete;

    void Write (std::unique_ptr<CBackupSnapshot> snapshot, const juce::File& file, TDone done);
    // Returns once every queued backup is on disk (or failed).
    void WaitUntilDone();

private:
    struct TJob
    {
        std::unique_ptr<CBackupSnapshot> snapshot;
        juce::File file;
        TDone done;
    };
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    std::deque<TJob> m_jobs;
    bool m_busy = false, m_stop = false;
    std::thread m_thread; // started with the first backup
};
