/*
 * Lists printers, looks up a queue's default paper and queues PDF jobs through a CUPS library
 * opened at run time. Each of the three operations first asks for the function table and gives up
 * with an empty list, false or 0 when there is none. What CUPS allocates during a call is released
 * before that call returns, so callers get only copied strings and numbers. The table is kept
 * between calls, while printers are asked for afresh each time.
 */
#include "platform/CPrintSystem.h"
#include "platform/SharedLibrary.h"
#include <cups/cups.h>

namespace
{
CPrintSystem gCupsSystem;
CPrintSystem* gInstalled = nullptr;

// CUPS brings some two dozen libraries (TLS, Kerberos, D-Bus) that every start would load and
// bind: it is opened when a print first needs it. Without it there are no printers.
struct TCupsApi
{
    // The types come from the CUPS header through decltype, which names the functions without
    // calling them, so no link to the library arises here.
    decltype (&::cupsGetDests) getDests;
    decltype (&::cupsFreeDests) freeDests;
    decltype (&::cupsGetDest) getDest;
    decltype (&::cupsCopyDestInfo) copyDestInfo;
    decltype (&::cupsFreeDestInfo) freeDestInfo;
    decltype (&::cupsGetDestMediaDefault) getDestMediaDefault;
    decltype (&::cupsAddOption) addOption;
    decltype (&::cupsFreeOptions) freeOptions;
    decltype (&::cupsPrintFile) printFile;
};

// The table once the library opened; null when it cannot (tried again on the next call).
const TCupsApi* Cups()
{
    // Static, so the returned pointer stays valid after the call; only a successful opening is
    // remembered.
    static TCupsApi api {};
    static bool opened = false;
    if (! opened)
        opened = OpenSharedLibrary (
            { "libcups.so.2", "libcups.so" },
            { LibrarySymbol (api.getDests, "cupsGetDests"), LibrarySymbol (api.freeDests, "cupsFreeDests"),
              LibrarySymbol (api.getDest, "cupsGetDest"), LibrarySymbol (api.copyDestInfo, "cupsCopyDestInfo"),
              LibrarySymbol (api.freeDestInfo, "cupsFreeDestInfo"),
              LibrarySymbol (api.getDestMediaDefault, "cupsGetDestMediaDefault"),
              LibrarySymbol (api.addOption, "cupsAddOption"), LibrarySymbol (api.freeOptions, "cupsFreeOptions"),
              LibrarySymbol (api.printFile, "cupsPrintFile") });
    return opened ? &api : nullptr;
}

// "queue" or "queue/instance" split for cupsGetDest.
cups_dest_t* FindDest (const TCupsApi& cups, const juce::String& name, int count, cups_dest_t* dests)
{
    // "Office/draft" gives queue "Office" and instance "draft". Without a slash the whole name is
    // the queue and the instance is empty, passed as null to ask for the plain queue.
    const juce::String queue = name.upToFirstOccurrenceOf ("/", false, false);
    const juce::String instance = name.fromFirstOccurrenceOf ("/", false, false);
    return cups.getDest (queue.toRawUTF8(), instance.isEmpty() ? nullptr : instance.toRawUTF8(), count, dests);
}
} // namespace

CPrintSystem& CPrintSystem::Get() { return gInstalled != nullptr ? *gInstalled : gCupsSystem; }

void CPrintSystem::Set (CPrintSystem* system) { gInstalled = system; }

std::vector<CPrintSystem::TDestination> CPrintSystem::GetDestinations()
{
    std::vector<TDestination> out;
    const TCupsApi* cups = Cups();
    if (cups == nullptr)
        return out;
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests (&dests);
    for (int i = 0; i < count; ++i)
    {
        TDestination d;
        d.name = juce::String::fromUTF8 (dests[i].name);
        if (dests[i].instance != nullptr)
            d.name << "/" << juce::String::fromUTF8 (dests[i].instance);
        d.isDefault = dests[i].is_default != 0;
        out.push_back (d);
    }
    cups->freeDests (count, dests);
    return out;
}

bool CPrintSystem::GetDefaultPaper (const juce::String& destination, double& widthPt, double& heightPt)
{
    const TCupsApi* cups = Cups();
    if (cups == nullptr)
        return false;
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests (&dests);
    bool found = false;
    // The entry found points into the array, so the array must outlive every use of it and is
    // freed last.
    if (cups_dest_t* dest = FindDest (*cups, destination, count, dests))
        if (cups_dinfo_t* info = cups->copyDestInfo (CUPS_HTTP_DEFAULT, dest))
        {
            cups_size_t size {};
            // An unknown or zero size leaves the caller's width and height untouched.
            if (cups->getDestMediaDefault (CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0 && size.width > 0
                && size.length > 0)
            {
                // Hundredths of a millimetre.
                widthPt = size.width * 72.0 / 2540.0;
                // An inch is 2540 units or 72 points: A4's length of 29700 gives about 841.9.
                heightPt = size.length * 72.0 / 2540.0;
                found = true;
            }
            cups->freeDestInfo (info);
        }
    cups->freeDests (count, dests);
    return found;
}

int CPrintSystem::PrintFile (const juce::String& destination, const juce::File& pdf, const juce::String& title,
                             const TOptions& options)
{
    const TCupsApi* cups = Cups();
    if (cups == nullptr)
        return 0;
    // A null list with a count of 0 is the empty start; cupsAddOption may move the array and
    // returns the new count, so both are carried through the loop.
    cups_option_t* list = nullptr;
    int n = 0;
    for (const auto& [name, value] : options)
        n = cups->addOption (name.toRawUTF8(), value.toRawUTF8(), n, &list);
    const juce::String queue = destination.upToFirstOccurrenceOf ("/", false, false);
    const int job = cups->printFile (queue.toRawUTF8(), pdf.getFullPathName().toRawUTF8(), title.toRawUTF8(), n, list);
    // Freed only after the print call has read the options.
    cups->freeOptions (n, list);
    return job;
}
