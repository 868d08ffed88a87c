#include "platform/CPrintSystem.h"
#include <cups/cups.h>

namespace
{
CPrintSystem gCupsSystem;
CPrintSystem* gInstalled = nullptr;

// "queue" or "queue/instance" split for cupsGetDest.
cups_dest_t* FindDest (const juce::String& name, int count, cups_dest_t* dests)
{
    const juce::String queue = name.upToFirstOccurrenceOf ("/", false, false);
    const juce::String instance = name.fromFirstOccurrenceOf ("/", false, false);
    return cupsGetDest (queue.toRawUTF8(), instance.isEmpty() ? nullptr : instance.toRawUTF8(), count, dests);
}
} // namespace

CPrintSystem& CPrintSystem::Get() { return gInstalled != nullptr ? *gInstalled : gCupsSystem; }

void CPrintSystem::Set (CPrintSystem* system) { gInstalled = system; }

std::vector<CPrintSystem::TDestination> CPrintSystem::GetDestinations()
{
    std::vector<TDestination> out;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests (&dests);
    for (int i = 0; i < count; ++i)
    {
        TDestination d;
        d.name = juce::String::fromUTF8 (dests[i].name);
        if (dests[i].instance != nullptr)
            d.name << "/" << juce::String::fromUTF8 (dests[i].instance);
        d.isDefault = dests[i].is_default != 0;
        out.push_back (d);
    }
    cupsFreeDests (count, dests);
    return out;
}

bool CPrintSystem::GetDefaultPaper (const juce::String& destination, double& widthPt, double& heightPt)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests (&dests);
    bool found = false;
    if (cups_dest_t* dest = FindDest (destination, count, dests))
        if (cups_dinfo_t* info = cupsCopyDestInfo (CUPS_HTTP_DEFAULT, dest))
        {
            cups_size_t size {};
            if (cupsGetDestMediaDefault (CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0 && size.width > 0
                && size.length > 0)
            {
                // Hundredths of a millimetre.
                widthPt = size.width * 72.0 / 2540.0;
                heightPt = size.length * 72.0 / 2540.0;
                found = true;
            }
            cupsFreeDestInfo (info);
        }
    cupsFreeDests (count, dests);
    return found;
}

int CPrintSystem::PrintFile (const juce::String& destination, const juce::File& pdf, const juce::String& title,
                             const TOptions& options)
{
    cups_option_t* list = nullptr;
    int n = 0;
    for (const auto& [name, value] : options)
        n = cupsAddOption (name.toRawUTF8(), value.toRawUTF8(), n, &list);
    const juce::String queue = destination.upToFirstOccurrenceOf ("/", false, false);
    const int job = cupsPrintFile (queue.toRawUTF8(), pdf.getFullPathName().toRawUTF8(), title.toRawUTF8(), n, list);
    cupsFreeOptions (n, list);
    return job;
}
