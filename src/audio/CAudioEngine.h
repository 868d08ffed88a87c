#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include "audio/CAudioPlayHead.h"
#include "audio/CAudioProcessorGraph.h"
#include "audio/CAudioProcessorPlayer.h"
#include "audio/CDeviceFreeClock.h"
#include "audio/CMidiOutputSink.h"
#include "audio/COfflineDevice.h"
#include "audio/TMidiDevice.h"

// The one object through which the program reaches audio and MIDI hardware and hosted
// plug-ins: the MIDI output table, one audio graph per open score (at most five) with its
// mixer buses, the player that renders the selected graph and drives the sequencer clock, and
// the play head. Node, bus and connection operations act on the selected graph (m_curGraph)
// and answer -1, false, empty or null when it or the node is missing. Message thread unless
// said otherwise. The thread base is the offline export's render loop.
class CScore;

class CAudioEngine : public juce::Thread
{
public:
    // Graphs, the player and the two GM Players' output names: enough to render offline.
    CAudioEngine();
    ~CAudioEngine() override;

    // The rest of start-up, once, right after construction: "Audio.settings" beside the user
    // settings (a missing or damaged file is a first run: the audio settings are shown and every
    // MIDI input is enabled), plug-in paths and the known list, the audio device (none on a
    // machine without sound: rate 0, no callback), the MIDI outputs and inputs and their lists.
    // Engines that only render offline (tests, tools) leave it out.
    void OpenDevices();

    // The device selector (no inputs, up to 256 outputs, no MIDI) through the modal seam; then
    // the device state is stored, illegal connections go and the rate is read again.
    void ShowAudioSettings();
    // The MIDI settings dialog on copies of the two device lists; OK stores them.
    // The MIDI settings dialog on copies of the two device lists; Done stores them.
    void ShowMidiSettings();
    // "Plugin Manager" on the known list (sorted by name while it shows, by maker after);
    // its changes and the search paths it edits are stored, the definitions read again.
    void ShowPluginManager();
    // The known list under "pluginList" in "Audio.settings"; nothing without the file.
    void SaveKnownPluginList();
    // Scans the folders of format 0 Audio Unit, 1 VST 2 or 2 VST 3 (VST 3 searches its own
    // paths, the others the VST 2 paths) on this thread, storing the list before each new
    // file; a file named in the crash record is black-listed and skipped. Later entries equal
    // to an earlier one by name, format and maker go. The files that failed to load are
    // reported and answered (names without folder); none for a format this build lacks.
    juce::StringArray ScanPlugins (juce::Component* listView, int format);
    // "RecentlyCrashedPluginsList" beside "Audio.settings": the file being scanned.
    juce::File GetCrashRecordFile() const;
    // The device's load, 0..1; 0 without a device.
    double GetCpuUsage() const { return m_deviceManager.getCpuUsage(); }
    void AddAudioCallback (juce::AudioIODeviceCallback* callback) { m_deviceManager.addAudioCallback (callback); }
    void RemoveAudioCallback (juce::AudioIODeviceCallback* callback) { m_deviceManager.removeAudioCallback (callback); }
    // The search paths the scans use; the plug-in manager edits them in place.
    juce::FileSearchPath& GetVstPaths() { return m_vstPaths; }
    juce::FileSearchPath& GetVst3Paths() { return m_vst3Paths; }
    const juce::FileSearchPath& GetVstPaths() const { return m_vstPaths; }
    const juce::FileSearchPath& GetVst3Paths() const { return m_vst3Paths; }
    juce::AudioPluginFormatManager& GetFormatManager() { return m_formatManager; }
    juce::KnownPluginList& GetKnownPlugins() { return m_knownPlugins; }

    // ---- MIDI devices
    // With userName false entry id of the output names; with true the user name of output
    // record id (empty when it has none). Empty for an id outside the name list.
    juce::String GetMidiOutputName (int id, bool userName) const;
    void EnableMidiInputAt (int index, bool on);
    void EnableMidiInput (const juce::String& name, bool on);
    // Rebuilds both lists from the devices present and the stored "midiDeviceState": stored
    // records replace present ones of the same name; absent ones are kept disabled. Enables
    // the inputs that are present and enabled.
    void LoadMidiDeviceState (TMidiDeviceList& inputs, TMidiDeviceList& outputs);
    // Makes the lists the engine's, stores them, enables or disables each input, saves.
    void SaveMidiDeviceState (const TMidiDeviceList& inputs, const TMidiDeviceList& outputs);
    // Controller 122 (127 on, 0 off) on channel 1 of every MIDI output.
    void SendLocalControl (bool on);
    // Controller 123 on all 16 channels of every MIDI output and of both GM Players.
    void AllNotesOff();
    void SendAllNotesOff() { AllNotesOff(); }

    static constexpr int kNumMidiSlots = 256;
    static constexpr int kNumGraphSlots = 5;
    // Delivers one message by device id: below 0 dropped; 0 and 1 the GM Players of the
    // selected graph; 2-1999 at once to the output in slot id + 2; 2000-2999 node id - 2000 and
    // 3000 and above node id - 3000 (as a 16-bit value), into the node's pending MIDI with the
    // part. Any thread: the audio thread during playback, the message thread for test notes.
    void SendMidiMessage (int deviceId, int part, const juce::MidiMessage& message);
    // Puts a sink into a slot (null empties it); message thread, while nothing plays.
    void SetMidiOutput (int slot, std::unique_ptr<CMidiOutputSink> sink);
    // "GM Player 1", "GM Player 2", then every system output that was listed.
    const juce::StringArray& GetOutputNames() const { return m_outputNames; }
    int CountMidiOutputs() const { return m_outputNames.size(); }

    // ---- menus (CAudioEngineMenus.cpp), at the component or else at the mouse
    // kind -1 every section, 0 MIDI devices, 1 plug-ins other tracks play, 2 instrument
    // plug-ins by manufacturer. The chosen device id, 10000 for "None", -1 when dismissed.
    int ShowDevicePopup (juce::Component* at, int currentId, int kind, bool withNone);
    // -1 "Open", -2 "Remove", n + 1 the n-th effect plug-in, 2001 the Reverb, 2002 the
    // Equalizer (each the effect choice + 1); 0 when dismissed.
    int ShowInsertPopup (juce::Component* at, int current, bool canOpenOrRemove);

    // ---- graph slots
    // A new graph in the first free slot, selected and initialised (output node, bus nodes,
    // two GM Players on program 0); the slot or -1 when all five are taken.
    int CreateScoreGraph();
    void SelectScoreGraph (int slot);
    void DeleteScoreGraph (int slot);
    CAudioProcessorGraph* GetGraph (int slot) const;
    CAudioProcessorGraph* GetCurrentGraph() const { return m_curGraph; }
    int GetCurrentSlot() const { return m_currentSlot; }

    // ---- nodes (the selected graph takes ownership of processors it accepts)
    // nodeId 0 = a new id; the id, or -1 when refused (the processor is deleted then).
    int AddNode (juce::AudioProcessor* processor, int nodeId);
    void AddGMPlayer (int index);
    // 2000 a new Reverb, 2001 a new Equalizer, n the n-th effect of the known list; the node or -1.
    int CreateEffectNode (int choice);
    int CreatePluginNode (int knownIndex);
    int CreateInstrumentNode (int n);
    int ClonePluginNode (int node);
    // Kept while a track bus still has it as its source; otherwise removed.
    void RemoveNode (int node);
    void ReleaseNode (int node);
    bool HasNodeProcessor (int node) const;
    // The node's editor window (its own editor, else the generic one), made when missing, in
    // front and shown with caption before " : " in its bar; nothing without the node.
    void ShowPluginWindow (int node, const juce::String& caption);

    // ---- connections
    bool Connect (int src, int srcChannel, int dst, int dstChannel);
    bool Disconnect (int src, int srcChannel, int dst, int dstChannel);
    void DisconnectNode (int node);
    void ConnectNodeToOutput (int node);

    // ---- queries
    juce::AudioProcessor* GetNodeProcessor (int node) const;
    juce::String GetPluginName (int node, bool descriptive) const;
    int GetNodePartCount (int node) const;
    juce::String GetNodePartName (int node, int part) const;
    int GetNodeOutputCount (int node) const;
    // -1 for an index other than 0 or 1; 0 when not created.
    int GetGMPlayerNode (int index) const;
    int GetAudioOutputNode() const;
    int CountInstrumentPlugins() const;
    // Entry n of the known list among instruments (true) or effects (false); none when missing.
    std::optional<juce::PluginDescription> FindKnown (int n, bool instrument) const;
    // Index in the known list of its n-th instrument (or effect) entry; -1 when none.
    int KnownIndex (int n, bool instrument) const;

    // ---- buses of the selected graph
    TBus* GetBus (int kind, int index) const;
    TBus* GetTrackBus (int n) const { return GetBus (0, n); }
    TBus* GetGroupBus (int n) const { return GetBus (1, n); }
    TBus* GetEffectBus (int n) const { return GetBus (2, n); }
    TBus* GetMasterBus() const { return m_curGraph != nullptr ? GetBus (3, 0) : nullptr; }
    int CountGroupBuses() const { return m_curGraph != nullptr ? m_curGraph->CountGroupBuses() : 0; }
    int CountEffectBuses() const { return m_curGraph != nullptr ? m_curGraph->CountEffectBuses() : 0; }
    int AddTrackBus();
    int AddGroupBus();
    void RemoveGroupBus (int n);
    void AddGroupSource (int node, int n);
    void RemoveGroupSource (int node, int n);
    void RemoveMasterSource (int node);
    void CopyGroupBuses (std::vector<TBus>& copy) const;
    void SwapGroupBuses (std::vector<TBus>& other);

    // ---- the graph in a score document (CAudioEngineGraphState.cpp)
    // Appends "Header", "NODES" (each plug-in node with its description and state),
    // "CONNECTIONS" and the bus lists of the selected graph and the tracks of score (null: the
    // active score).
    void SaveGraphState (juce::XmlElement* parent, CScore* score = nullptr);
    // Rebuilds the selected graph from such a document: nodes keep their stored ids (1-4095),
    // counts are bounded, what cannot be made or connected is left out, buses whose output
    // node is missing get new ones, and a GM Player the document lacks is made again.
    void LoadGraphState (const juce::XmlElement& parent);
    // One node from a "FILTER" element, with idOverride (-1: its stored id); its id or -1.
    int LoadFilter (const juce::XmlElement& filter, int idOverride);
    // A "FILTER" file's "STATE" given to the node and the node prepared again; false for node
    // -1, a file that is not such XML, or no "STATE".
    bool RestoreFilterState (const juce::File& file, int node);

    // ---- node ids of a graph document being loaded
    // The graph node of a stored id; -1 for ids outside 0..4095 or not loaded.
    int RemapNodeId (int storedId) const;
    void SetNodeRemap (int storedId, int node);
    void ClearNodeRemap();

    // ---- user presets (CAudioEnginePresets.cpp)
    // Adds a "Patch" ("Info" with name, device and library; extra when given; "State" with
    // the plug-in's state when node is one) to the "Patches" file, made when missing. False
    // when the file is there but no XML, a plug-in device has no name, or the file cannot be
    // written.
    bool SavePatch (const juce::File& file, int deviceId, int node, const juce::String& library,
                    const juce::XmlElement* extra);
    // Hands an element's base-64 text to the node's plug-in as its state; false for node -1
    // or no element, true otherwise (also when the node is missing or the text is no state).
    bool ApplyNodeState (const juce::XmlElement* state, int node);

    // ---- clock and play head
    // Tempo in hundredths of beats per minute; the frame rate follows the active score. Audio thread.
    void SetPlayHeadTempo (int tempo, int numerator, int denominator);
    CAudioPlayHead& GetPlayHead() { return m_playHead; }
    CAudioProcessorPlayer& GetPlayer() { return m_player; }
    // The rate the sequencer clock counts with: the device's, or the export's; 0 = none.
    float GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate (float rate);
    // The devices were opened and no audio device is open: the built-in players are silent
    // and no device callback drives the sequencer.
    bool HasNoAudioOutput() const { return m_devicesOpened && m_deviceManager.getCurrentAudioDevice() == nullptr; }
    // Playback starts or ends: while there is no audio output (and no export renders) the
    // stand-in clock ticks the sequencer, so the position moves and MIDI outputs play.
    void StartDeviceFreeClock();
    void StopDeviceFreeClock() { m_deviceFreeClock.Stop(); }
    bool IsDeviceFreeClockRunning() const { return m_deviceFreeClock.IsRunning(); }

    // ---- audio export
    // Switches the device to sampleRate (the rate it accepts is the one used), starts the
    // master bus writing to path (format 0 AIFF, 1 WAV, 2 MP3) and, in the offline render mode
    // or without a device, renders on the engine's thread as fast as it can: without a device
    // in blocks of 512 samples, 2 channels. False, with everything put back as StopAudioExport
    // does, when no file writer could be opened (or there is no master bus). Message thread.
    bool StartAudioExport (const juce::String& path, int format, int sampleRate, int bitsPerSample);
    // Nothing unless an export runs. Joins the render thread, completes the file, restores the
    // device rate and gives the player back to the device. Message thread.
    void StopAudioExport();
    // The offline export renders (the sequencer is then filled from its thread).
    bool IsRenderingOffline() const { return m_offline.load() && isThreadRunning(); }
    // Samples the offline export has rendered since it started.
    int64_t GetExportedSamples() const { return m_exportedSamples.load(); }
    // The offline render ends `samples` after the block in which the sequencer played its last
    // event, so the file's length follows the score alone; -1 (the default) renders until the
    // export is stopped. Set before StartAudioExport; one export uses it.
    void SetExportTail (int64_t samples) { m_exportTail = samples; }
    // The offline render has written the tail; nothing more goes to the file.
    bool IsExportRendered() const { return m_exportRendered.load(); }
    juce::AudioDeviceManager& GetDeviceManager() { return m_deviceManager; }

    // The offline export's render loop (the engine's thread).
    void run() override;

private:
    void OpenMidiOutputs();
    void OpenSettingsFile();
    void ReadPluginPaths();
    // An element stored under key, checked before the framework's parser sees it; null when
    // there is none or it is damaged.
    std::unique_ptr<juce::XmlElement> GetStoredXml (const juce::String& key) const;
    void InitGraph();
    void RemoveNodeIfUnused (int node, bool closeWindows);
    juce::AudioProcessorGraph::Node* FindNode (int node) const;
    int CreateFromDescription (const juce::PluginDescription& description);

    std::array<int32_t, 4096> m_nodeRemap;
    std::array<std::unique_ptr<CMidiOutputSink>, kNumMidiSlots> m_outputs;
    juce::KnownPluginList m_knownPlugins;
    int32_t m_currentSlot = -1;
    CAudioProcessorPlayer m_player;
    juce::AudioDeviceManager m_deviceManager;
    CAudioPlayHead m_playHead;
    juce::AudioPluginFormatManager m_formatManager;
    juce::FileSearchPath m_vstPaths, m_vst3Paths;
    std::unique_ptr<juce::PropertiesFile> m_settings; // "Audio.settings"
    bool m_settingsRead = false; // it was there and readable: not a first run
    std::array<std::unique_ptr<CAudioProcessorGraph>, kNumGraphSlots> m_graphs;
    std::unique_ptr<juce::AudioProcessorGraph> m_emptyGraph;
    CAudioProcessorGraph* m_curGraph = nullptr;
    float m_sampleRate = 0.0f;
    juce::StringArray m_outputNames;
    // Export: the device the offline loop renders for (the real one, or the stand-in).
    juce::AudioIODevice* m_renderDevice = nullptr;
    std::unique_ptr<COfflineDevice> m_offlineDevice;
    std::atomic<bool> m_offline { false };
    std::atomic<int64_t> m_exportedSamples { 0 };
    int64_t m_exportTail = -1;
    std::atomic<bool> m_exportRendered { false };
    bool m_devicesOpened = false;
    CDeviceFreeClock m_deviceFreeClock;
};

extern float gExportSavedRate; // device rate before the export; 0 when none runs

extern CAudioEngine* gAudioEngine; // created by the application's start-up
