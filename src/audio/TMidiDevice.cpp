#include "audio/TMidiDevice.h"

TMidiDeviceList gMidiInputList;
TMidiDeviceList gMidiOutputList;
