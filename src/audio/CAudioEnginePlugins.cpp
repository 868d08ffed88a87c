// The known-plug-in list: storing it, scanning one format's folders and the plug-in manager.
#include <juce_audio_processors/juce_audio_processors.h>
#include "audio/CAudioEngine.h"
#include "libraries/CSoundMaps.h"
#include "dialogs/CScanDialog.h"
#include "platform/CModalSeam.h"

namespace
{
// Lets the message loop serve repaints and clicks for a while (the scan runs on this thread).
void Pump (int ms)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil (ms);
}

juce::AudioPluginFormat* FindFormatNamed (juce::AudioPluginFormatManager& formats, const char* name)
{
    for (auto* f : formats.getFormats())
        if (f->getName() == name)
            return f;
    return nullptr;
}

// Format index as the scan buttons number them: 0 Audio Unit, 1 VST 2, 2 VST 3.
juce::AudioPluginFormat* FindFormat (juce::AudioPluginFormatManager& formats, int format)
{
    static const char* const kNames[] = { "AudioUnit", "VST", "VST3" };
    return format >= 0 && format <= 2 ? FindFormatNamed (formats, kNames[format]) : nullptr;
}

// Every later entry equal to an earlier one by name, format and manufacturer goes.
void RemoveDuplicates (juce::KnownPluginList& list)
{
    for (int i = 0; i < list.getNumTypes(); ++i)
    {
        const auto types = list.getTypes();
        const auto a = types[i];
        for (int j = types.size(); --j > i;)
        {
            const auto& b = types.getReference (j);
            if (a.name == b.name && a.pluginFormatName == b.pluginFormatName && a.manufacturerName == b.manufacturerName)
                list.removeType (b);
        }
    }
}
} // namespace

juce::File CAudioEngine::GetCrashRecordFile() const
{
    const juce::File settings = m_settings != nullptr ? m_settings->getFile() : juce::File();
    return settings != juce::File() ? settings.getSiblingFile ("RecentlyCrashedPluginsList") : juce::File();
}

void CAudioEngine::SaveKnownPluginList()
{
    auto xml = m_knownPlugins.createXml();
    if (xml == nullptr || m_settings == nullptr)
        return;
    m_settings->setValue ("pluginList", xml.get());
    m_settings->save();
}

juce::StringArray CAudioEngine::ScanPlugins (juce::Component* listView, int format)
{
    juce::AudioPluginFormat* f = FindFormat (m_formatManager, format);
    if (f == nullptr)
        return {};
    // the scanner black-lists what the crash record names and keeps it out of the scan
    juce::PluginDirectoryScanner scanner (m_knownPlugins, *f, format > 1 ? m_vst3Paths : m_vstPaths, true,
                                          GetCrashRecordFile());
    m_knownPlugins.sort (juce::KnownPluginList::sortByManufacturer, true);
    CScanDialog* dlg = gScanDialog;
    if (dlg != nullptr)
        dlg->ShowProgress (true);
    const auto repaint = [listView] {
        if (listView != nullptr)
            listView->repaint();
    };
    for (;;)
    {
        const juce::String next = scanner.getNextPluginFileThatWillBeScanned();
        if (next.isNotEmpty() && ! m_knownPlugins.isListingUpToDate (next, *f))
        {
            if (dlg != nullptr)
                dlg->SetProgressTexts (TRANS ("Testing"), next);
            Pump (50);
            // the entries found so far outlive a crash on this file
            SaveKnownPluginList();
            repaint();
        }
        Pump (40);
        juce::String name;
        if (! scanner.scanNextFile (true, name))
            break;
        // Cancel hides the pane: the scan ends after the file it was testing
        if (dlg != nullptr && (gScanDialog != dlg || ! dlg->IsProgressShown()))
            break;
        if (dlg != nullptr)
            dlg->SetProgress (scanner.getProgress());
    }
    if (dlg != nullptr && gScanDialog == dlg)
        dlg->ShowProgress (false);
    m_knownPlugins.sort (juce::KnownPluginList::sortAlphabetically, true);
    RemoveDuplicates (m_knownPlugins);
    SaveKnownPluginList();
    repaint();
    Pump (300);

    juce::StringArray failed;
    for (const auto& path : scanner.getFailedFiles())
        failed.add (juce::File::createFileWithoutCheckingPath (path).getFileName());
    if (! failed.isEmpty())
        CModalSeam::MessageBox (juce::MessageBoxIconType::NoIcon, TRANS ("Scan complete"),
                                TRANS ("Note") + ": " + TRANS ("The following files appeared to be plugin files, but failed to load correctly")
                                    + ":\n\n" + failed.joinIntoString (", "));
    return failed;
}

void CAudioEngine::ShowPluginManager()
{
    m_knownPlugins.sort (juce::KnownPluginList::sortAlphabetically, true);
    {
        CScanDialog dlg;
        dlg.Build (m_knownPlugins, m_vstPaths, m_vst3Paths);
        dlg.RunModal (TRANS ("Plugin Manager"));
    }
    // the paths the dialog edited are kept for the next start
    if (m_settings != nullptr)
    {
        m_settings->setValue ("pluginPaths", m_vstPaths.toString());
        m_settings->setValue ("pluginPathsV3", m_vst3Paths.toString());
    }
    SaveKnownPluginList();
    // which definition documents apply depends on the plug-ins known
    gSoundMaps.LoadInstrumentDefinitions();
    m_knownPlugins.sort (juce::KnownPluginList::sortByManufacturer, true);
}
