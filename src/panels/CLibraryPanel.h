#pragma once
#include "controls/CPane.h"

// The library panel on the main view's left edge: instruments, scores and styles.
// A shell for now: an empty container that the main view opens, closes and slides; its
// pages come with the panel's own work.
class CLibraryPanel : public CPane
{
public:
    CLibraryPanel();
    void paint (juce::Graphics& g) override;

    // The library last chosen for each device (instrument chooser), kept while the program
    // runs; -1 when none was chosen for the device.
    static int GetDeviceLibrary (int device);
    static void SetDeviceLibrary (int device, int library);
};
