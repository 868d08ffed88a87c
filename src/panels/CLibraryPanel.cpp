#include "panels/CLibraryPanel.h"
#include "controls/CTheme.h"
#include <map>

namespace
{
std::map<int, int>& DeviceLibraries()
{
    static std::map<int, int> libraries;
    return libraries;
}
} // namespace

CLibraryPanel::CLibraryPanel() { setName ("Library Panel"); }

void CLibraryPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}

int CLibraryPanel::GetDeviceLibrary (int device)
{
    const auto it = DeviceLibraries().find (device);
    return it != DeviceLibraries().end() ? it->second : -1;
}

void CLibraryPanel::SetDeviceLibrary (int device, int library) { DeviceLibraries()[device] = library; }
