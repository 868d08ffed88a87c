#include "app/CReadAhead.h"
#include <sys/stat.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "formats/KstxFile.h"

namespace
{
// the thread that made it asks it; readers on any other thread read in place
thread_local CReadAhead* sCurrent = nullptr;
} // namespace

struct CReadAhead::TState
{
    // What tells a file's versions apart: a file replaced, rewritten or touched gets another stamp.
    struct TFileStamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {}, changed {};

        bool operator== (const TFileStamp& o) const
        {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size
                   && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
                   && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };

    static TFileStamp StampOf (const juce::File& file)
    {
        struct stat st {};
        TFileStamp s;
        if (::stat (file.getFullPathName().toRawUTF8(), &st) != 0)
            return s;
        s.exists = true;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modified = st.st_mtim;
        s.changed = st.st_ctim;
        return s;
    }

    enum class TKind { kXmlFile, kScore, kImage };

    struct TItem
    {
        TItem (TKind k, const juce::String& name, const juce::File& f, const void* d = nullptr, int n = 0)
            : kind (k), key (name), file (f), data (d), size (n)
        {
        }

        // what to read: set before the thread starts, never changed
        TKind kind;
        juce::String key; // the file's full path or the picture's name
        juce::File file;
        const void* data;
        int size;
        // what it gave: written by the thread under the lock, then only by the one who takes it
        bool done = false, taken = false, usable = false;
        TFileStamp stamp;
        int error = 0;
        std::unique_ptr<juce::XmlElement> root;
        juce::Image image;
    };

    std::vector<TItem> items;
    std::mutex lock;
    std::condition_variable doneSignal;
    std::atomic<bool> stop { false };
    std::thread thread;

    void Read (TItem& item)
    {
        TFileStamp before;
        int error = 0;
        std::unique_ptr<juce::XmlElement> root;
        juce::Image image;
        bool usable = true;
        try
        {
            switch (item.kind)
            {
                case TKind::kXmlFile:
                    before = StampOf (item.file);
                    root = ParseXmlFileSafely (item.file);
                    usable = StampOf (item.file) == before;
                    break;
                case TKind::kScore:
                    before = StampOf (item.file);
                    error = KstxFile::Read (item.file, root);
                    usable = StampOf (item.file) == before;
                    break;
                case TKind::kImage: image = juce::ImageFileFormat::loadFrom (item.data, (size_t) item.size); break;
            }
        }
        catch (...)
        {
            // the reader asked reads it in place and meets the failure there
            usable = false;
        }
        const std::lock_guard<std::mutex> hold (lock);
        item.stamp = before;
        item.error = error;
        item.root = std::move (root);
        item.image = std::move (image);
        item.usable = usable;
        item.done = true;
    }

    void Run()
    {
        for (auto& item : items)
        {
            if (stop.load())
                break;
            Read (item);
            doneSignal.notify_all();
        }
    }

    // The current read-ahead's item of the file once read, marked taken; null when there is
    // none left to take or the file changed since.
    static TItem* TakeFile (TKind kind, const juce::File& file);

    // The item of kind and key once read, marked taken; null when there is none left to take.
    TItem* Claim (TKind kind, const juce::String& key)
    {
        for (auto& item : items)
            if (item.kind == kind && item.key == key)
            {
                std::unique_lock<std::mutex> hold (lock);
                if (item.taken)
                    continue;
                doneSignal.wait (hold, [&item] { return item.done; });
                item.taken = true;
                return &item;
            }
        return nullptr;
    }
};

CReadAhead::CReadAhead (TRequests requests) : m_state (std::make_unique<TState>())
{
    jassert (sCurrent == nullptr);
    using TKind = TState::TKind;
    auto& items = m_state->items;
    for (const auto& f : requests.xmlFiles)
        items.emplace_back (TKind::kXmlFile, f.getFullPathName(), f);
    for (const auto& f : requests.scores)
        items.emplace_back (TKind::kScore, f.getFullPathName(), f);
    for (const auto& name : requests.images)
    {
        const void* data = nullptr;
        int size = 0;
        if (GetResourceData (name, data, size))
            items.emplace_back (TKind::kImage, name, juce::File(), data, size);
    }
    try
    {
        m_state->thread = std::thread ([state = m_state.get()] { state->Run(); });
    }
    catch (const std::system_error&)
    {
        // no thread: every reader reads in place
        items.clear();
    }
    sCurrent = this;
}

CReadAhead::~CReadAhead()
{
    if (sCurrent == this)
        sCurrent = nullptr;
    m_state->stop = true;
    if (m_state->thread.joinable())
        m_state->thread.join();
}

CReadAhead::TState::TItem* CReadAhead::TState::TakeFile (TKind kind, const juce::File& file)
{
    auto* item = sCurrent != nullptr ? sCurrent->m_state->Claim (kind, file.getFullPathName()) : nullptr;
    return item != nullptr && item->usable && StampOf (file) == item->stamp ? item : nullptr;
}

bool CReadAhead::TakeXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& out)
{
    auto* item = TState::TakeFile (TState::TKind::kXmlFile, file);
    if (item == nullptr)
        return false;
    out = std::move (item->root);
    return true;
}

bool CReadAhead::TakeScore (const juce::File& file, std::unique_ptr<juce::XmlElement>& out, int& error)
{
    auto* item = TState::TakeFile (TState::TKind::kScore, file);
    if (item == nullptr)
        return false;
    out = std::move (item->root);
    error = item->error;
    return true;
}

juce::Image CReadAhead::TakeImage (const juce::String& name)
{
    auto* item = sCurrent != nullptr ? sCurrent->m_state->Claim (TState::TKind::kImage, name) : nullptr;
    return item != nullptr && item->usable ? std::move (item->image) : juce::Image();
}
