// Deterministic mutation fuzzer for the program's readers.
//
//   fuzz_readers --list
//   fuzz_readers TARGET [--runs N | --seconds S] [--seed K] [--fixtures DIR] [--artifacts DIR] [--timeout S]
//   fuzz_readers TARGET --replay FILE...
//
// Each execution takes one seed input of the target, applies a few mutations chosen by a seeded
// generator and feeds the result to the reader: the same arguments always give the same inputs.
// Built with AddressSanitizer and UBSan, a memory fault or undefined behaviour stops the run; the
// input is then written to the artifacts folder (as is one that runs past --timeout) so it can
// be replayed and become a test case.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <juce_events/juce_events.h>
#include "support/XErrorTolerance.h"
#include "FuzzTarget.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace
{
juce::File gWorkFolder;
// Borrowed pointer to the input in progress, set and cleared by RunGuarded. The signal handlers
// find the input through it.
const TBytes* gCurrent = nullptr;
// A fixed array filled in advance, so the handlers need not build a string or allocate. An empty
// path turns dumping off.
char gArtifactPath[4096] = {};

// Writes the input being run; async-signal-safe (used from the timeout signal).
void DumpCurrent()
{
    if (gCurrent == nullptr || gArtifactPath[0] == 0)
        return;
    // The name is fixed per target, so O_TRUNC makes a new finding replace an earlier one in the
    // same folder.
    const int fd = ::open (gArtifactPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    size_t done = 0;
    // write may take fewer bytes than asked for, so the loop resumes where it stopped. An error or
    // a zero count ends it.
    while (done < gCurrent->size())
    {
        const ssize_t n = ::write (fd, gCurrent->data() + done, gCurrent->size() - done);
        if (n <= 0)
            break;
        done += (size_t) n;
    }
    ::close (fd);
    const char msg[] = "\nfuzz_readers: finding written to ";
    [[maybe_unused]] ssize_t w = ::write (2, msg, sizeof msg - 1);
    w = ::write (2, gArtifactPath, std::strlen (gArtifactPath));
    w = ::write (2, "\n", 1);
}

// Leaves through _exit, because exit would run destructors and exit handlers in the middle of
// whatever the signal interrupted. Status 3 marks a timeout.
void OnTimeout (int)
{
    const char msg[] = "\nfuzz_readers: input ran past the time limit (a hang)\n";
    [[maybe_unused]] ssize_t w = ::write (2, msg, sizeof msg - 1);
    DumpCurrent();
    ::_exit (3);
}

// UBSan runs in its own runtime, which never calls the address sanitizer's death callback: it
// is made to abort instead, and the abort writes the input.
void OnAbort (int)
{
    DumpCurrent();
    // With the default action back in place, the second abort ends the process instead of entering
    // this handler again, and the caller still sees SIGABRT as the cause.
    std::signal (SIGABRT, SIG_DFL);
    std::raise (SIGABRT);
}

// ---- mutations
const int64_t kInterestingInts[] = { 0, 1, -1, 127, 128, 255, 256, 32767, -32768, 65535, 65536,
                                     2147483647, -2147483647 - 1, 4294967295LL, 100000000 };
// Values on and just past the 16-bit and 32-bit limits, plus an exponent form. The empty string
// removes the number altogether.
const char* const kInterestingNumbers[] = { "-1", "0", "2147483647", "-2147483648", "100000000", "32767",
                                            "-32768", "65536", "99999999999", "1e9", "" };
const char* const kOddText[] = { "\xE2", "\xC3\xA9", "\xF0\x9F\x8E\xB5", "\xFF", "&", "&#x", "&#0;", "<", "\"", "<a>", "]]>", "\0" };

// Every random choice comes from one generator, so the order of the draws is part of the result:
// adding, removing or moving a Below call changes the inputs that a given --seed produces from
// there on.
class Mutator
{
public:
    Mutator (uint64_t seed, bool text) : m_random (seed), m_text (text) {}

    // Gives 0 to n - 1. For n == 0 it returns 0 without a draw, which avoids a division by zero,
    // but the caller must not use that 0 as an index into something empty.
    size_t Below (size_t n) { return n == 0 ? 0 : (size_t) (m_random() % n); }

    void Mutate (TBytes& b, const std::vector<TBytes>& seeds)
    {
        // One to three mutations for text targets, one to four for the others, each working on the
        // result of the one before.
        const int count = 1 + (int) Below (m_text ? 3 : 4);
        for (int i = 0; i < count; ++i)
            MutateOnce (b, seeds);
        // The cap is 8388608 bytes. One mutation adds at most 1024 bytes (four copies of a
        // 256-byte run), so it only matters for seeds already close to it.
        constexpr size_t kMaxSize = 8u << 20;
        if (b.size() > kMaxSize)
            b.resize (kMaxSize);
    }

private:
    void MutateOnce (TBytes& b, const std::vector<TBytes>& seeds)
    {
        // The two text-only kinds have to stay last: a binary target draws from 0 to 8 and so
        // never reaches cases 9 and 10.
        const size_t kinds = m_text ? 11 : 9;
        switch (Below (kinds))
        {
            case 0: // flip a bit
                // An earlier mutation in the same round may have emptied the input, hence the
                // check here and in the other cases that index into it.
                if (! b.empty())
                    b[Below (b.size())] ^= (uint8_t) (1u << Below (8));
                break;
            case 1: // one byte
                if (! b.empty())
                    b[Below (b.size())] = (uint8_t) m_random();
                break;
            case 2: // insert a few bytes
            {
                // The + 1 lets the insertion point be the very end, which also makes this work on
                // an empty input.
                const size_t at = Below (b.size() + 1), n = 1 + Below (8);
                TBytes ins (n);
                for (auto& c : ins)
                    c = (uint8_t) m_random();
                b.insert (b.begin() + (long) at, ins.begin(), ins.end());
                break;
            }
            case 3: // delete a run
                if (! b.empty())
                {
                    // The length is clamped to what is left: with 10 bytes and at = 7, at most 3
                    // are deleted.
                    const size_t at = Below (b.size()), n = std::min (b.size() - at, 1 + Below (64));
                    b.erase (b.begin() + (long) at, b.begin() + (long) (at + n));
                }
                break;
            case 4: // repeat a run
                if (! b.empty())
                {
                    const size_t at = Below (b.size()), n = std::min (b.size() - at, 1 + Below (256));
                    // The run is copied out first, because inserting into b invalidates iterators
                    // into it.
                    const TBytes run (b.begin() + (long) at, b.begin() + (long) (at + n));
                    // Drawn once, before b grows, so it stays in range and the copies land back to
                    // back.
                    const size_t to = Below (b.size() + 1);
                    const size_t times = 1 + Below (4);
                    for (size_t k = 0; k < times; ++k)
                        b.insert (b.begin() + (long) to, run.begin(), run.end());
                }
                break;
            case 5: // cut short
                // The new length is below the old one, so at least one byte goes and the input may
                // become empty.
                if (! b.empty())
                    b.resize (Below (b.size()));
                break;
            case 6: // a run of another seed
            {
                const TBytes& other = seeds[Below (seeds.size())];
                if (other.empty() || b.empty())
                    break;
                const size_t from = Below (other.size()), n = std::min (other.size() - from, 1 + Below (512));
                const size_t to = Below (b.size());
                // Overwrites in place without changing the size. If b has 100 bytes, to = 95 and n
                // = 20, then end = 100 and only 5 bytes are copied.
                const size_t end = std::min (b.size(), to + n);
                std::copy (other.begin() + (long) from, other.begin() + (long) (from + (end - to)), b.begin() + (long) to);
                break;
            }
            case 7: // an extreme big-endian value
            case 8: // or little-endian
                if (b.size() >= 4)
                {
                    // The cast turns negative values into their two's complement pattern, so -1
                    // gives bytes of 0xFF at either width.
                    const uint64_t v = (uint64_t) kInterestingInts[Below (std::size (kInterestingInts))];
                    const size_t width = Below (2) == 0 ? 2 : 4;
                    // With at least 4 bytes present this cannot underflow: 4 bytes and width 4
                    // leave only at = 0.
                    const size_t at = Below (b.size() - width + 1);
                    for (size_t k = 0; k < width; ++k)
                    {
                        const size_t shift = 8 * (Below (2) == 0 ? (width - 1 - k) : k);
                        b[at + k] = (uint8_t) (v >> shift);
                    }
                }
                break;
            case 9: // a number in the text becomes an extreme one
                ReplaceNumber (b);
                break;
            case 10: // an odd character or piece of markup
            {
                const char* s = kOddText[Below (std::size (kOddText))];
                // strlen would give 0 for the entry that is a lone zero byte, so that one is
                // counted as a single byte and really gets inserted.
                const size_t n = s[0] == 0 ? 1 : std::strlen (s);
                const size_t at = Below (b.size() + 1);
                b.insert (b.begin() + (long) at, s, s + n);
                break;
            }
            default:
                break;
        }
    }

    // In "x=-120;" a random place on the 2 finds start = 2 and end = 6, so "-120" goes as a whole
    // and drawing "65536" gives "x=65536;".
    void ReplaceNumber (TBytes& b)
    {
        if (b.empty())
            return;
        // the first digit at or after a random place, then the whole number around it
        size_t at = Below (b.size());
        // The search does not wrap round: with no digit from the random place to the end, the
        // input stays unchanged.
        while (at < b.size() && ! (b[at] >= '0' && b[at] <= '9'))
            ++at;
        if (at >= b.size())
            return;
        size_t start = at, end = at;
        // Going backwards, minus signs count like digits, so a hit in the 05 of "2024-05" takes
        // the whole text, while a hit in 2024 stops before the sign.
        while (start > 0 && ((b[start - 1] >= '0' && b[start - 1] <= '9') || b[start - 1] == '-'))
            --start;
        while (end < b.size() && b[end] >= '0' && b[end] <= '9')
            ++end;
        const char* n = kInterestingNumbers[Below (std::size (kInterestingNumbers))];
        b.erase (b.begin() + (long) start, b.begin() + (long) end);
        b.insert (b.begin() + (long) start, n, n + std::strlen (n));
    }

    // The standard fixes this engine's output sequence, and Below reduces it with a plain modulo.
    // The standard distributions may differ between libraries, which would break repeating a run
    // from its seed.
    std::mt19937_64 m_random;
    bool m_text;
};

// Mixed into the seed so that targets given the same --seed get different sequences. Its result
// depends only on the name's bytes, and the unsigned multiplication wraps by definition.
uint64_t NameHash (const char* s)
{
    uint64_t h = 1469598103934665603ull;
    for (; *s != 0; ++s)
        h = (h ^ (uint8_t) *s) * 1099511628211ull;
    return h;
}

int Usage()
{
    std::fprintf (stderr,
                  "usage: fuzz_readers --list\n"
                  "       fuzz_readers TARGET [--runs N | --seconds S] [--seed K] [--fixtures DIR]\n"
                  "                           [--artifacts DIR] [--timeout S]\n"
                  "       fuzz_readers TARGET --replay FILE...\n");
    return 64;
}

// The pointer is set before the alarm is armed and cleared after it is cancelled, so a timeout
// always finds the input it belongs to. The input must outlive the call.
void RunGuarded (const TFuzzTarget& target, const TBytes& input, unsigned timeout)
{
    gCurrent = &input;
    ::alarm (timeout);
    target.run (input);
    ::alarm (0);
    gCurrent = nullptr;
}
} // namespace

juce::File FuzzWorkFolder() { return gWorkFolder; }

// The UBSan runtime looks this function up by name, so it needs C linkage. The option turns a
// report into SIGABRT, which OnAbort catches.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

int main (int argc, char** argv)
{
    ToleranceForXErrors(); // imports may open a progress window
    juce::ScopedJuceInitialiser_GUI juce;
    if (argc >= 2 && std::strcmp (argv[1], "--list") == 0)
    {
        for (const auto& t : GetFuzzTargets())
            std::printf ("%s\n", t.name);
        return 0;
    }
    if (argc < 2)
        return Usage();
    // Points into the list GetFuzzTargets returns and is used until the end of main, so that list
    // must live as long.
    const TFuzzTarget* target = nullptr;
    for (const auto& t : GetFuzzTargets())
        if (std::strcmp (t.name, argv[1]) == 0)
            target = &t;
    if (target == nullptr)
    {
        std::fprintf (stderr, "fuzz_readers: no target \"%s\" (--list names them)\n", argv[1]);
        return 64;
    }

    // Negative means not given. When both limits are set, whichever is reached first ends the run.
    long runs = -1;
    double seconds = -1.0;
    uint64_t seed = 1;
    // Seconds allowed for one input, not for the whole run. --timeout is raised to at least 1,
    // since alarm (0) would cancel the alarm rather than set one.
    unsigned timeout = 20;
    juce::File fixtures = juce::File::getCurrentWorkingDirectory().getChildFile ("tests/fixtures");
    juce::File artifacts = juce::File::getCurrentWorkingDirectory();
    std::vector<juce::File> replay;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        // An option missing its value matches no branch below and ends in the usage message.
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue)
            runs = std::atol (argv[++i]);
        else if (a == "--seconds" && hasValue)
            seconds = std::atof (argv[++i]);
        else if (a == "--seed" && hasValue)
            seed = std::strtoull (argv[++i], nullptr, 10);
        else if (a == "--timeout" && hasValue)
            timeout = (unsigned) std::max (1, std::atoi (argv[++i]));
        else if (a == "--fixtures" && hasValue)
            fixtures = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (a == "--artifacts" && hasValue)
            artifacts = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (a == "--replay")
        {
            // Takes all remaining arguments as files, so --replay has to come after the other
            // options.
            for (++i; i < argc; ++i)
                replay.push_back (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        }
        else
            return Usage();
    }
    // With --seconds alone, runs stays negative and the number of executions is unlimited.
    if (runs < 0 && seconds < 0 && replay.empty())
        runs = 1000;

    // Files the readers make go to a private home, never the real one.
    gWorkFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("kestrune-fuzz-" + juce::String (target->name) + "-" + juce::Uuid().toString());
    // The random part of the name keeps runs going on at the same time apart. The folder and
    // KESTRUNE_HOME are set before a target's seeds or reader are called.
    gWorkFolder.createDirectory();
    ::setenv ("KESTRUNE_HOME", gWorkFolder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);

    artifacts.createDirectory();
    const auto artifact = artifacts.getChildFile (juce::String ("fuzz-finding-") + target->name + ".bin").getFullPathName();
    // Filled before the handlers are installed, since they read it.
    std::snprintf (gArtifactPath, sizeof gArtifactPath, "%s", artifact.toRawUTF8());
    std::signal (SIGALRM, OnTimeout);
    std::signal (SIGABRT, OnAbort);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer by default exits after a report without raising SIGABRT, so it needs its
    // own way to DumpCurrent.
    __sanitizer_set_death_callback (DumpCurrent);
#endif

    int status = 0;
    if (! replay.empty())
    {
        gArtifactPath[0] = 0; // the input is already a file
        for (const auto& f : replay)
        {
            juce::MemoryBlock m;
            if (! f.loadFileAsData (m))
            {
                std::fprintf (stderr, "fuzz_readers: cannot read %s\n", f.getFullPathName().toRawUTF8());
                // An unreadable file does not stop the replay: the others still run and 66 is
                // returned at the end.
                status = 66;
                continue;
            }
            const auto* p = static_cast<const uint8_t*> (m.getData());
            RunGuarded (*target, TBytes (p, p + m.getSize()), timeout);
            std::printf ("%s: %s read\n", target->name, f.getFileName().toRawUTF8());
        }
    }
    else
    {
        const auto seeds = target->seeds (fixtures);
        // Mutator picks from the seeds by index, so the list must not be empty from here on.
        if (seeds.empty())
        {
            std::fprintf (stderr, "fuzz_readers: %s has no seed inputs (is --fixtures right?)\n", target->name);
            gWorkFolder.deleteRecursively();
            return 66;
        }
        for (const auto& s : seeds) // the seeds themselves must read cleanly
            RunGuarded (*target, s, timeout);
        Mutator mutator (seed ^ NameHash (target->name), target->text);
        const auto start = std::chrono::steady_clock::now();
        long done = 0;
        // Counts mutated inputs only, not the pass over the seeds above: --runs 0 reads just the
        // seeds.
        for (;; ++done)
        {
            if (runs >= 0 && done >= runs)
                break;
            // Checked between executions, so the last one may run past the limit. The time spent
            // on the plain seeds is not included.
            if (seconds >= 0 && std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() >= seconds)
                break;
            // A copy, so mutations never build up in the seeds. The pick itself draws from the
            // mutator's generator and is therefore repeatable too.
            TBytes input = seeds[mutator.Below (seeds.size())];
            mutator.Mutate (input, seeds);
            RunGuarded (*target, input, timeout);
        }
        const double took = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // A timeout or an abort ends the process inside RunGuarded, so arriving here means that
        // none occurred.
        std::printf ("%s: %ld executions in %.0f s (seed %llu, %zu seeds), no finding\n", target->name, done, took, (unsigned long long) seed, seeds.size());
    }
    gWorkFolder.deleteRecursively();
    return status;
}
