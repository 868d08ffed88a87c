#pragma once
#include <array>
#include <vector>
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CDlgTable.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "score/CScore.h"

// "Export Audio": renders the main score, its ticked tracks, or each ticked track into
// AIFF or WAV files through the audio engine and the transport, polling the play position
// every 100 ms; after every file the tracks' mute and solo and the cursor are put back.
// Message thread.
class CExportAudioDlg : public CDialog
{
public:
    static constexpr int kMaxTracks = 128;

    CExportAudioDlg();
    ~CExportAudioDlg() override;

    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void TableCellClicked (int row, int column, juce::Point<int> position, juce::ModifierKeys mods) override;
    void PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void PaintTableRow (juce::Graphics& g, int row, int width, int height, bool selected) override;
    // Every 100 ms while a file is written: the progress, and the end of the file once
    // playback has passed the last measure.
    void timerCallback() override;

    // The sample rates and bit depths offered for gExportFormat.
    void FillRateLists();
    // A file name, a sample rate and a bit depth are chosen.
    bool CanStart() const;
    // The first free path for the typed name, the suffix ("_" + suffix) and the format; with
    // Replace Existing Files an existing file is deleted and its name used.
    juce::String MakeExportFileName (const juce::String& suffix) const;
    void ExportOneFile();
    void ExportNextTrack();
    void StopExport();
    void UpdateControls();
    bool IsExporting() { return isTimerRunning(); }

    std::vector<int> m_sampleRates, m_bitDepths;
    int m_curTrack = 0;
    double m_progress = 0.0;
    juce::uint32 m_tailUntil = 0; // the end played: the file closes at this time (0: still playing)
    juce::File m_writing;          // the file being written
    bool m_stopped = false;        // the user stopped the export before the score's end
    juce::StringArray m_written;   // the names of the files the last export closed, for the status
    double m_stoppedSeconds = 0.0; // what the stopped file holds
    juce::uint32 m_startedMs = 0;  // when the file being written was started
    CEditBox m_fileName;
    CButton m_folderBtn, m_startBtn;
    CComboBox m_channelList, m_formatList, m_rateList, m_bitsList;
    CCheckBox m_replaceBox;
    std::array<CRadioBtn, 3> m_modeRadios;
    std::array<CRadioBtn, 2> m_playFromRadios; // "Beginning", "Current Position"
    CLabel m_playFromLabel, m_renderLabel;
    TScoreCursor m_savedCursor {};
    std::array<bool, kMaxTracks> m_exportTrack {};
    std::array<bool, kMaxTracks> m_trackDisabled {};
    std::array<CRadioBtn, 3> m_renderRadios;
    CDlgTable m_trackTable;
    std::unique_ptr<juce::ProgressBar> m_progressBar;
    CGroupBox m_tracksBox, m_fileBox;
    CLabel m_exportLabel, m_nameLabel, m_pathLabel, m_channelLabel, m_formatLabel, m_rateLabel, m_bitsLabel, m_status;
    CScore* m_pScore = nullptr;

private:
    void Start();
    // Starts the engine writing to path; when no file can be opened there, tells the user,
    // puts the tracks back and stays idle.
    bool StartWriting (const juce::String& path);
    int NumTracks() const;
    bool MakeFolder() const;
};

// What the dialog remembers for the rest of the run.
extern int gExportMode;      // 0 score to one file, 1 ticked tracks to one file, 2 a file per ticked track
extern int gExportFormat;    // 0 AIFF, 1 WAV
extern int gExportChannels;  // 0 mono, 1 stereo
extern int gExportSampleRate;
extern int gExportBits;
extern juce::String gExportFolder;
extern juce::String gExportFileName;
extern bool gExportReplace;
