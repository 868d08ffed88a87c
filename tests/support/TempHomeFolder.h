#pragma once
#include <cstdlib>
#include <string>
#include <juce_core/juce_core.h>

// Points KESTRUNE_HOME at a fresh temporary folder for the life of the object, so library
// files are made and read there and never in the real home. The name is unique across the
// test processes that ctest runs side by side. The home in place before comes back after.
class TempHome
{
public:
    TempHome()
        : m_folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("kestrune-libs-" + juce::Uuid().toString())),
          m_before (std::getenv ("KESTRUNE_HOME") != nullptr ? std::getenv ("KESTRUNE_HOME") : "")
    {
        m_folder.createDirectory();
        setenv ("KESTRUNE_HOME", m_folder.getFullPathName().toRawUTF8(), 1);
    }
    ~TempHome()
    {
        if (m_before.empty())
            unsetenv ("KESTRUNE_HOME");
        else
            setenv ("KESTRUNE_HOME", m_before.c_str(), 1);
        m_folder.deleteRecursively();
    }
    const juce::File& Folder() const { return m_folder; }

private:
    juce::File m_folder;
    std::string m_before;
};
