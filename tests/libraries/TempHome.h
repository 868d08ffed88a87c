#pragma once
#include <cstdlib>
#include <juce_core/juce_core.h>

// Points KESTRUNE_HOME at a fresh temporary folder for the life of the object, so library
// files are made and read there and never in the real home.
class TempHome
{
public:
    TempHome()
        : m_folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("kestrune-libs", "", false))
    {
        m_folder.createDirectory();
        setenv ("KESTRUNE_HOME", m_folder.getFullPathName().toRawUTF8(), 1);
    }
    ~TempHome()
    {
        unsetenv ("KESTRUNE_HOME");
        m_folder.deleteRecursively();
    }
    const juce::File& Folder() const { return m_folder; }

private:
    juce::File m_folder;
};
