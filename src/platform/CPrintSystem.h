#pragma once
#include <utility>
#include <vector>
#include <juce_core/juce_core.h>

// The system's printers, reached through CUPS. Tests install a fake in its place.
// Message thread only.
class CPrintSystem
{
public:
    struct TDestination
    {
        juce::String name;     // queue name, with "/instance" when it has one
        bool isDefault = false;
    };
    using TOptions = std::vector<std::pair<juce::String, juce::String>>;

    virtual ~CPrintSystem() = default;

    // The printers CUPS knows (cupsGetDests); empty when no scheduler answers or CUPS is not
    // installed (its library is opened on the first call).
    virtual std::vector<TDestination> GetDestinations();
    // The destination's default paper in points (cupsGetDestMediaDefault); false when unknown.
    virtual bool GetDefaultPaper (const juce::String& destination, double& widthPt, double& heightPt);
    // Queues a PDF (cupsPrintFile) with name=value options; the job id, 0 on failure.
    virtual int PrintFile (const juce::String& destination, const juce::File& pdf, const juce::String& title,
                           const TOptions& options);

    // The one in use: CUPS unless a test installed another (not owned; null restores CUPS).
    static CPrintSystem& Get();
    static void Set (CPrintSystem* system);
};
