/*
 * Hands queued snapshots to one worker thread, which builds, compresses and writes the documents
 * in the order received. Write and the destructor signal the worker through m_wake; the worker
 * signals WaitUntilDone through m_idle. m_lock guards the queue and both flags but is free during
 * the slow work, so queuing does not wait for the disk.
 */
#include "commands/CBackupWriter.h"
#include "commands/CBackupSnapshot.h"
#include "formats/KstxFile.h"

CBackupWriter::~CBackupWriter()
{
    {
        std::lock_guard<std::mutex> g (m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CBackupWriter::Write (std::unique_ptr<CBackupSnapshot> snapshot, const juce::File& file, TDone done)
{
    {
        std::lock_guard<std::mutex> g (m_lock);
        m_jobs.push_back ({ std::move (snapshot), file, std::move (done) });
        if (! m_thread.joinable())
            m_thread = std::thread ([this] { Run(); });
    }
    m_wake.notify_all();
}

void CBackupWriter::WaitUntilDone()
{
    std::unique_lock<std::mutex> g (m_lock);
    m_idle.wait (g, [this] { return m_jobs.empty() && ! m_busy; });
}

void CBackupWriter::Run()
{
    for (;;)
    {
        TJob job;
        {
            std::unique_lock<std::mutex> g (m_lock);
            m_wake.wait (g, [this] { return m_stop || ! m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping with nothing left to write
            job = std::move (m_jobs.front());
            m_jobs.pop_front();
            // Set under the same lock as the pop, so WaitUntilDone cannot take an empty queue for
            // a finished write.
            m_busy = true;
        }
        juce::MemoryBlock data;
        {
            const std::unique_ptr<juce::XmlElement> root = job.snapshot->BuildXml();
            job.snapshot.reset();
            data = KstxFile::Compress (*root);
        }
        const int err = KstxFile::WriteAtomically (job.file, data.getData(), data.getSize());
        // Runs before m_busy is cleared, so WaitUntilDone returns after the callback too.
        if (job.done)
            job.done (err);
        {
            std::lock_guard<std::mutex> g (m_lock);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}
