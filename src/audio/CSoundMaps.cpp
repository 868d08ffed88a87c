#include "audio/CSoundMaps.h"

CSoundMaps gSoundMaps;

void CSoundMaps::Shutdown() {}

bool CSoundMaps::GetControllers (int, int, const char*, const uint8_t*, CBuffer&, bool, bool) { return false; }
bool CSoundMaps::GetKeySwitches (int, int, const char*, const uint8_t*, CBuffer&) { return false; }
bool CSoundMaps::GetBank (int, int, int, int&, juce::String&) { return false; }

bool CSoundMaps::GetPatchName (int, int, int, int, int program, juce::String& name, juce::String& number)
{
    name = "None";
    number = juce::String (program);
    return false;
}

int CSoundMaps::CountPatches (int, int, int, int) { return 0; }
bool CSoundMaps::GetEntryList (int, int, const char*, const uint8_t*, CBuffer&) { return false; }

int CSoundMaps::CountLibraries (int) const { return 0; }
juce::String CSoundMaps::GetLibraryName (int, int) const { return {}; }
int CSoundMaps::FindLibrary (int, const juce::String&) const { return -1; }
