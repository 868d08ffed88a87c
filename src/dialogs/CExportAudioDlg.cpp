/*
 * Exports the score or chosen tracks to audio files by playing the score while the audio engine
 * writes. The start button leads to ExportOneFile or ExportNextTrack, which prepare the mutes,
 * then to StartWriting and Start, which begins playback and a timer. That timer doubles as the
 * running flag: its callback shows progress, calls StopExport at the end and, with one file per
 * track, goes on to the next. StopExport closes the file and restores the cursor and mutes saved
 * in CreateControls. The choices are kept in globals and preferences, so they outlast the dialog.
 */
#include "dialogs/CExportAudioDlg.h"
#include "commands/CurrentRecords.h"
#include "playback/CScorePlayback.h"
#include "app/CommandIds.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "audio/COutputProcessor.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "platform/FolderChooser.h"
#include "playback/Sequencer.h"
#include "score/CBar.h"
#include "score/CTrack.h"
#include "views/CTransport.h"

// Index into kModeTexts: 0 is the score in one file, 1 the ticked tracks in one file, 2 a file for
// each ticked track.
int gExportMode = 0;
// Index into kExtensions and the format list: 0 AIFF, 1 WAV, 2 MP3.
int gExportFormat = 0;
// Position in the channel list, not a number of channels: 0 is mono, 1 is stereo.
int gExportChannels = 1;
int gExportSampleRate = 44100;
int gExportBits = 16;
juce::String gExportFolder;
juce::String gExportFileName;
bool gExportReplace = false;

namespace
{
constexpr int kPlayFromStart = kCmdPlayFromStart, kPlay = kCmdPlay, kStop = kCmdStop;

const char* const kModeTexts[] = { "Current score to one file", "Selected tracks to one file",
                                   "Selected tracks to individual files" };
const char* const kRenderTexts[] = { "Offline", "Real Time (Silent)", "Real Time (Monitor)" };
const char* const kExtensions[] = { ".aiff", ".wav", ".mp3" };

// The last sounds die away this long after the score's end before the file closes.
constexpr double kTailSeconds = 0.25;

// MP3 is written through the outside encoder: offered only when it is installed.
bool CanWriteMp3() { return COutputProcessor::FindMp3Encoder().existsAsFile(); }

// A typed name or a track name as part of a file name: no folder separators and no "..", so
// the file stays in the chosen folder.
juce::String SafeNamePart (const juce::String& text)
{
    // Separators are replaced first, then double dots: "../Mix" becomes ".._Mix" and then "__Mix".
    return text.replaceCharacters ("/\\", "__").replace ("..", "_");
}
} // namespace

CExportAudioDlg::CExportAudioDlg() : CDialog ({}) {}

CExportAudioDlg::~CExportAudioDlg()
{
    // Closed while writing: the file is finished and the score put back as Stop does.
    if (isTimerRunning())
        StopExport();
    stopTimer();
}

int CExportAudioDlg::NumTracks() const
{
    // The cap keeps row numbers below kMaxTracks wherever they index m_exportTrack and
    // m_trackDisabled. The 0 without a score is what lets loops over this count use m_pScore
    // without a null check.
    return m_pScore != nullptr ? std::min (m_pScore->GetNumTracks(), kMaxTracks) : 0;
}

void CExportAudioDlg::CreateControls()
{
    SetDialogSize (890, 420);
    CDialog::CreateControls();
    m_doneBtn.setButtonText (TRANS ("Close"));
    HideCancelButton();
    m_curTrack = 0;
    // Works on the score that GetMainScore() names, or on gMainScore itself when that gives none.
    // m_pScore may still be null after this.
    m_pScore = gMainScore != nullptr ? gMainScore->GetMainScore() : nullptr;
    if (m_pScore == nullptr)
        m_pScore = gMainScore;
    // With a single track there is nothing to select, so the mode goes back to the whole score.
    if (m_pScore != nullptr && m_pScore->GetNumTracks() == 1)
        gExportMode = 0;
    // The folder is the last export folder, else the music folder, else "Audio" inside the scores
    // folder.
    gExportFolder = gPrefs.m_audioExportFolder;
    if (gExportFolder.isEmpty())
        gExportFolder = gPrefs.m_musicFolder;
    if (gExportFolder.isEmpty())
        gExportFolder = GetScoresFolder().getChildFile ("Audio").getFullPathName();

    const int H = 420;
    const juce::Font font = CTheme::UIFont (15.0f);
    AddGroupBox (&m_tracksBox, { 8, 10, 300, H - 20 }, true, TRANS ("Tracks to Export"));
    AddLabel (&m_exportLabel, { 16, 30, 200, 19 }, true, TRANS ("Export"), 1);
    for (int i = 0; i < 3; ++i)
    {
        const auto text = TRANS (kModeTexts[i]);
        AddButton (&m_modeRadios[(size_t) i], this, { 24, 50 + 20 * i, font.getStringWidth (text) + 20, 16 }, false, text);
        m_modeRadios[(size_t) i].setToggleState (gExportMode == i, juce::dontSendNotification);
    }
    m_trackTable.m_owner = this;
    AddChildInRect (&m_trackTable, { 26, 118, 264, 290 });
    m_trackTable.m_list.setHeaderHeight (0);
    auto& header = m_trackTable.m_list.getHeader();
    header.addColumn ({}, 1, 20, 50, 500);
    header.addColumn ({}, 2, 190, 50, 500);
    m_trackTable.m_numRows = NumTracks();

    AddGroupBox (&m_fileBox, { 320, 10, 480, H - 20 }, true, TRANS ("File Information"));
    AddLabel (&m_nameLabel, { 330, 30, 100, 19 }, true, TRANS ("File Name"), 1);
    AddEditBox (&m_fileName, this, { 330, 50, 450, 19 }, true);
    m_fileName.setText (gExportFileName, juce::dontSendNotification);
    AddLabel (&m_pathLabel, { 330, 80, 100, 19 }, true, TRANS ("Path"), 1);
    AddButton (&m_folderBtn, this, { 330, 100, 450, 19 }, false, gExportFolder);
    AddLabel (&m_channelLabel, { 330, 130, 100, 19 }, true, TRANS ("Channel Format"), 1);
    AddComboBox (&m_channelList, this, { 330, 150, 150, 20 }, true);
    m_channelList.addItem (TRANS ("Mono"), 1);
    m_channelList.addItem (TRANS ("Stereo"), 2);
    m_channelList.setSelectedItemIndex (gExportChannels, juce::sendNotificationAsync);
    AddLabel (&m_formatLabel, { 330, 174, 100, 19 }, true, TRANS ("File Format"), 1);
    AddComboBox (&m_formatList, this, { 330, 194, 150, 20 }, true);
    m_formatList.addItem (TRANS ("AIFF File"), 1);
    m_formatList.addItem (TRANS ("WAV File"), 2);
    if (CanWriteMp3())
        m_formatList.addItem (TRANS ("MP3 File"), 3);
    // a format not offered is read as AIFF
    if (gExportFormat < 0 || gExportFormat >= m_formatList.getNumItems())
        gExportFormat = 0;
    m_formatList.setSelectedItemIndex (gExportFormat, juce::sendNotificationAsync);
    AddLabel (&m_rateLabel, { 530, 130, 100, 19 }, true, TRANS ("Sample Rate"), 1);
    AddComboBox (&m_rateList, this, { 530, 150, 150, 20 }, true);
    AddLabel (&m_bitsLabel, { 530, 174, 100, 19 }, true, TRANS ("Bit Rate"), 1);
    AddComboBox (&m_bitsList, this, { 530, 194, 150, 20 }, true);
    AddButton (&m_replaceBox, this, { 330, 244, 180, 16 }, false, TRANS ("Replace Existing Files"));
    m_replaceBox.setToggleState (gExportReplace, juce::dontSendNotification);
    AddLabel (&m_playFromLabel, { 330, 264, 150, 19 }, true, TRANS ("Play From") + ":", 1);
    AddButton (&m_playFromRadios[0], this, { 338, 284, 150, 16 }, false, TRANS ("Beginning"));
    AddButton (&m_playFromRadios[1], this, { 338, 304, 150, 16 }, false, TRANS ("Current Position"));
    m_playFromRadios[0].setToggleState (true, juce::dontSendNotification);
    const auto render = TRANS ("Render") + ":";
    AddLabel (&m_renderLabel, { 530, 244, font.getStringWidth (render) + 2, 19 }, true, render, 1);
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_renderRadios[(size_t) i], this, { 542, 264 + 20 * i, 150, 16 }, false, TRANS (kRenderTexts[i]));
        m_renderRadios[(size_t) i].setToggleState (gPrefs.m_renderType == i, juce::dontSendNotification);
    }
    AddButton (&m_startBtn, this, { 330, 344, 140, 42 }, true, TRANS ("Start Recording"));
    AddLabel (&m_status, { 490, 344, 270, 19 }, true, {}, 1);
    // The bar keeps a reference to m_progress and follows it, so the code only has to change that
    // value.
    m_progressBar = std::make_unique<juce::ProgressBar> (m_progress);
    m_progressBar->setTextToDisplay (TRANS ("Writing audio to file"));
    m_progressBar->setColour (juce::ProgressBar::foregroundColourId, CTheme::Colour (0));
    AddChildInRect (m_progressBar.get(), { 490, 364, 270, 16 });
    m_progressBar->setVisible (false);

    for (int i = 0; i < NumTracks(); ++i)
    {
        CTrack& t = m_pScore->Tracks()[i];
        // Saved before an export touches the mutes; StopExport and a failed StartWriting restore
        // this state.
        t.SaveMuteSolo();
        // A track can be exported if it is not tablature and its first voice has an instrument or
        // uses device 0 or 1. Other tracks start unticked, and TableCellClicked refuses to tick
        // them.
        const bool renderable = t.m_trackType != CTrack::kTablature
                                && (t.m_voices[0].instrumentId != -1 || t.m_voices[0].deviceId == 0 || t.m_voices[0].deviceId == 1);
        m_exportTrack[(size_t) i] = renderable;
        m_trackDisabled[(size_t) i] = ! renderable;
    }
    // This position serves twice: Start plays from it when "Current Position" is chosen, and
    // StopExport puts the cursor back on it.
    if (m_pScore != nullptr)
        if (const TScoreCursor* c = m_pScore->ValidateCurrent())
            m_savedCursor = *c;
    m_trackTable.m_list.updateContent();
    UpdateControls();
    FillRateLists();
}

// Rebuilds both lists for the current format. Each item's id is the rate or depth itself, so the
// remembered value can be selected directly. With MP3, a remembered 96000 finds no item, nothing
// is selected and CanStart turns false.
void CExportAudioDlg::FillRateLists()
{
    switch (gExportFormat)
    {
        case 0:
            m_sampleRates = { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
            m_bitDepths = { 8, 16, 24 };
            break;
        case 1:
            m_sampleRates = { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
            m_bitDepths = { 8, 16, 24, 32 };
            break;
        case 2:
            // the encoder reads what the WAV writer writes: no 64-bit samples
            m_sampleRates = { 44100 };
            m_bitDepths = { 16, 24, 32 };
            break;
        default: break;
    }
    m_rateList.clear (juce::sendNotificationAsync);
    for (int r : m_sampleRates)
        m_rateList.addItem (juce::String (r), r);
    m_bitsList.clear (juce::sendNotificationAsync);
    for (int b : m_bitDepths)
        m_bitsList.addItem (juce::String (b), b);
    m_rateList.setSelectedId (gExportSampleRate, juce::sendNotificationAsync);
    m_bitsList.setSelectedId (gExportBits, juce::sendNotificationAsync);
    UpdateControls();
}

bool CExportAudioDlg::CanStart() const
{
    // a rate or depth the new format lacks leaves its list without a selection
    return gExportFileName.isNotEmpty() && m_rateList.getSelectedId() != 0 && m_bitsList.getSelectedId() != 0;
}

void CExportAudioDlg::comboBoxChanged (juce::ComboBox* box)
{
    juce::Component::unfocusAllComponents();
    if (box == &m_formatList)
    {
        gExportFormat = m_formatList.getSelectedItemIndex();
        FillRateLists();
    }
    else if (box == &m_rateList || box == &m_bitsList)
    {
        // The id is the rate itself, such as 48000, or 0 when nothing is selected.
        if (box == &m_rateList)
            gExportSampleRate = m_rateList.getSelectedId();
        else
            gExportBits = m_bitsList.getSelectedId();
        UpdateControls();
    }
    else if (box == &m_channelList)
        gExportChannels = m_channelList.getSelectedItemIndex();
}

void CExportAudioDlg::labelTextChanged (juce::Label*)
{
    gExportFileName = m_fileName.getText();
    // An emptied file name turns the start button off at once.
    m_startBtn.setEnabled (CanStart());
}

void CExportAudioDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        EndDialog (0);
        return;
    }
    if (button == &m_startBtn)
    {
        m_progress = 0.0;
        // The preference is a flag while the choice is a list position, so position 0 becomes 1
        // and position 1 becomes 0.
        gPrefs.m_bExportMono = gExportChannels == 0 ? 1 : 0;
        // One button both starts and stops; a running timer tells which of the two is meant.
        if (! isTimerRunning())
        {
            m_curTrack = 0;
            // Emptied for each new export, so the final status lists only the files of this one.
            m_written.clear();
            m_stopped = false;
            if (gExportMode == 2)
                ExportNextTrack();
            else
                ExportOneFile();
        }
        else
        {
            // Set before StopExport, which reads it to work out how much was written and calls
            // UpdateControls to report it. No further track follows a stop, because only the timer
            // callback moves on to the next one.
            m_stopped = true;
            StopExport();
        }
        // Needed after a successful start too: Start sets the timer going but does not refresh the
        // controls.
        UpdateControls();
        return;
    }
    if (button == &m_folderBtn)
    {
        const auto folder = ChooseFolder (TRANS ("Choose Folder"), juce::File (m_folderBtn.getButtonText()));
        // An empty result keeps the folder as it was.
        if (folder != juce::File())
        {
            gExportFolder = folder.getFullPathName();
            m_folderBtn.setButtonText (gExportFolder);
            gPrefs.m_audioExportFolder = gExportFolder;
        }
        return;
    }
    if (button == &m_replaceBox)
    {
        gExportReplace = m_replaceBox.getToggleState();
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (button == &m_playFromRadios[(size_t) i])
        {
            // With two buttons, 1 - i is the other one: clicking button 0 clears button 1.
            m_playFromRadios[(size_t) (1 - i)].setToggleState (false, juce::dontSendNotification);
            return;
        }
    for (int i = 0; i < 3; ++i)
    {
        if (button == &m_renderRadios[(size_t) i])
        {
            gPrefs.m_renderType = i;
            for (int k = 0; k < 3; ++k)
                m_renderRadios[(size_t) k].setToggleState (k == i, juce::dontSendNotification);
            return;
        }
        if (button == &m_modeRadios[(size_t) i])
        {
            gExportMode = i;
            for (int k = 0; k < 3; ++k)
                m_modeRadios[(size_t) k].setToggleState (k == i, juce::dontSendNotification);
            return;
        }
    }
}

void CExportAudioDlg::TableCellClicked (int row, int, juce::Point<int>, juce::ModifierKeys)
{
    // A click outside the rows, or on a track that cannot be exported, changes nothing.
    if (row < 0 || row >= NumTracks() || m_trackDisabled[(size_t) row])
        return;
    m_exportTrack[(size_t) row] = ! m_exportTrack[(size_t) row];
    repaint();
    m_trackTable.repaint();
}

void CExportAudioDlg::PaintTableRow (juce::Graphics& g, int, int width, int height, bool)
{
    g.fillAll (CTheme::Colour (22));
    g.setColour (juce::Colour (0xffeeeeeeu).withAlpha (0.2f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void CExportAudioDlg::PaintTableCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= NumTracks())
        return;
    // Tracks that cannot be exported are drawn at a quarter of the opacity, box and name alike.
    g.setColour (juce::Colours::white.withAlpha (m_trackDisabled[(size_t) row] ? 0.25f : 1.0f));
    if (column == 1)
    {
        g.drawRect (3, 3, 12, 12, 1);
        if (m_exportTrack[(size_t) row])
        {
            g.drawLine (6.0f, 9.0f, 9.0f, 12.0f, 1.5f);
            g.drawLine (9.0f, 12.0f, 12.0f, 6.0f, 1.5f);
        }
    }
    else if (column == 2)
    {
        g.setFont (CTheme::UIFont (13.0f));
        g.drawText (m_pScore->Tracks()[row].GetName (false), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
}

bool CExportAudioDlg::MakeFolder() const
{
    const juce::File folder (gExportFolder);
    // A relative path is refused before a folder could be created from it. Creation is tried only
    // if the folder is not there yet.
    return juce::File::isAbsolutePath (gExportFolder) && (folder.isDirectory() || folder.createDirectory().wasOk());
}

// Tries names until one is free: "Song" with the suffix "Flute" gives Song_Flute.wav, then
// Song_Flute(1).wav. When replacing, the existing file is deleted here, before the export opens
// its own. The second existence test covers a deletion that failed: the loop then goes on to the
// next number.
juce::String CExportAudioDlg::MakeExportFileName (const juce::String& suffix) const
{
    const juce::File folder (gExportFolder);
    for (int n = 0;; ++n)
    {
        juce::String leaf = SafeNamePart (gExportFileName);
        if (suffix.isNotEmpty())
            leaf << "_" << SafeNamePart (suffix);
        if (n > 0)
            leaf << "(" << n << ")";
        // Values other than 1 and 2 use the first extension, which keeps the index inside the
        // table.
        leaf << kExtensions[gExportFormat == 1 || gExportFormat == 2 ? gExportFormat : 0];
        const juce::File file = folder.getChildFile (leaf);
        const juce::String name = file.getFullPathName();
        if (gExportReplace && file.exists())
            file.deleteFile();
        if (! file.exists())
            return name;
    }
}

void CExportAudioDlg::Start()
{
    if (gAudioEngine == nullptr || m_pScore == nullptr)
        return;
    if (m_playFromRadios[0].getToggleState())
    {
        CTransport::DoCommand (kPlayFromStart);
    }
    else
    {
        // Playback starts from the current clock, so the clock is first set to the position saved
        // when the dialog opened.
        if (gActiveScore != nullptr)
            gActiveScore->SetCurrentClock (m_savedCursor.m_bar, (int) m_savedCursor.m_clock);
        CTransport::DoCommand (kPlay);
    }
    startTimer (100);
}

void CExportAudioDlg::ExportOneFile()
{
    if (! MakeFolder() || m_pScore == nullptr || gAudioEngine == nullptr)
        return;
    // Mode 1 sets each track's mute from its tick, replacing the user's own mute, and takes solo
    // off the ticked tracks. Mode 0 leaves the mix as it is, so the file holds what normal
    // playback gives.
    if (gExportMode == 1)
        for (int i = 0; i < NumTracks(); ++i)
        {
            CTrack& t = m_pScore->Tracks()[i];
            const bool on = m_exportTrack[(size_t) i] && ! m_trackDisabled[(size_t) i];
            t.SetMute (-1, ! on);
            if (on)
                t.SetSolo (-1, false);
        }
    // Playback starts only once the file is open. If opening fails, StartWriting has already
    // restored the mutes.
    if (StartWriting (MakeExportFileName ({})))
        Start();
}

// Starts the file of the next ticked track at or after m_curTrack. StopExport moves m_curTrack
// past a finished track, so repeated calls walk the list: with three tracks and ticks on 0 and 2,
// the calls write 0, then 2, then find none.
void CExportAudioDlg::ExportNextTrack()
{
    if (! MakeFolder() || m_pScore == nullptr || gAudioEngine == nullptr)
        return;
    int i = m_curTrack;
    while (i < NumTracks() && ! m_exportTrack[(size_t) i])
        ++i;
    if (i >= NumTracks())
    {
        // No ticked track is left. m_writing is empty at this point, so this call adds no file to
        // the list.
        StopExport();
        return;
    }
    // StopExport has undone the mutes of the previous round, so track i no longer carries the one
    // set for it then.
    for (int k = 0; k < NumTracks(); ++k)
        if (k != i)
            m_pScore->Tracks()[k].SetMute (-1, true);
    // Stored for the status line, which names this track, and for StopExport, which counts on from
    // it.
    m_curTrack = i;
    if (StartWriting (MakeExportFileName (m_pScore->Tracks()[i].GetName (false))))
        Start();
}

// Opens the file but does not start playback. The callers have checked the engine and the score
// and have set the mutes, which this method restores if the file cannot be opened.
bool CExportAudioDlg::StartWriting (const juce::String& path)
{
    // an offline render ends its file itself, the tail after the score's last sound
    gAudioEngine->SetExportTail ((int64_t) std::llround (kTailSeconds * gExportSampleRate));
    // The tail has just been set in samples: a quarter second at 44100 is 11025. On success
    // m_writing records that a file is open, and the start time allows its length to be estimated
    // later.
    if (gAudioEngine->StartAudioExport (path, gExportFormat, gExportSampleRate, gExportBits))
    {
        m_writing = juce::File (path);
        m_startedMs = juce::Time::getMillisecondCounter();
        return true;
    }
    // StopExport does not run for a file that never opened, so the mutes are put back here, before
    // the message box waits for the user.
    for (int i = 0; i < NumTracks(); ++i)
        m_pScore->Tracks()[i].RestoreMuteSolo();
    UpdateControls();
    CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, TRANS ("File Save Error"),
                            TRANS ("The audio could not be exported as \"%s\".").replace ("%s", path));
    return false;
}

// Ends the current file, whether the music is over, the user pressed stop or the dialog is being
// destroyed. It also runs without an open file, when ExportNextTrack finds no further track.
void CExportAudioDlg::StopExport()
{
    // Stopped first, because UpdateControls below takes a stopped timer to mean that the controls
    // may be enabled again.
    stopTimer();
    // Zero means that no tail has begun, so the next file gets a full one.
    m_tailUntil = 0;
    CTransport::DoCommand (kStop);
    if (gAudioEngine != nullptr)
        gAudioEngine->StopAudioExport();
    // Only an export stopped by the user reports a length. This must come before m_writing is
    // cleared, as that tells whether a file was open.
    if (m_stopped && m_writing != juce::File())
    {
        // an offline render counts what it wrote (its thread ended above); in real time the
        // file grew with the clock
        const int64_t samples = gAudioEngine != nullptr ? gAudioEngine->GetExportedSamples() : 0;
        // 441000 samples at 44100 make 10 seconds. Without a sample count, the time since
        // StartWriting is used.
        m_stoppedSeconds = samples > 0 && gExportSampleRate > 0 ? (double) samples / gExportSampleRate
                                                               : (juce::Time::getMillisecondCounter() - m_startedMs) / 1000.0;
    }
    if (m_writing != juce::File())
        m_written.add (m_writing.getFileName());
    m_writing = juce::File();
    if (m_pScore != nullptr)
        m_pScore->SetCursor (m_savedCursor);
    UpdateControls();
    // Steps past the finished track for ExportNextTrack. In the other modes this has no effect,
    // since each start sets the index back to 0.
    ++m_curTrack;
    for (int i = 0; i < NumTracks(); ++i)
        m_pScore->Tracks()[i].RestoreMuteSolo();
}

// Each tick does one of three things: it updates the progress while music remains, waits for the
// tail to pass, or closes the file and moves on.
void CExportAudioDlg::timerCallback()
{
    if (m_pScore == nullptr)
        return;
    TPlayPosition pos {};
    GetPlayPosition (*m_pScore, &pos);
    const int bars = m_pScore->GetNumBars();
    const bool offline = gAudioEngine != nullptr && gAudioEngine->IsRenderingOffline();
    // Offline, the engine says when the render is complete. In real time the play position
    // decides: bars count from 0, so in a ten-bar score position 10 is past the end.
    if (offline ? ! gAudioEngine->IsExportRendered() : pos.bar < bars && bars > 0)
    {
        // With no bars there is no last bar to measure against, so the progress stays as it is
        // while the offline render finishes.
        if (bars <= 0)
            return;
        const CBar* last = m_pScore->GetBar (bars - 1);
        // The score's length is the start of the last bar plus its own length. If that bar starts
        // at 3000, lasts 1000 and has beats of 250, tick 1750 gives (1750 + 250) / 4000 = 0.5. The
        // added beat can push the ratio past 1, hence the limit.
        const double end = (double) last->m_scoreTime + last->GetTotalClocks();
        const double now = (double) SeqLoad (gSeqState.currentTick) + last->GetBeatClocks(); // the render thread moves it
        m_progress = end > 0.0 ? std::min (1.0, now / end) : 1.0;
        return;
    }
    // in real time the last sounds die away before the file closes; the window goes on
    // answering meanwhile
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // The first tick after the music sets the deadline and later ones wait for it: at 10000 ms in
    // real time it becomes 10250. Offline the wait is 0, because the render has already written
    // its tail, so the same tick goes on to close the file.
    if (m_tailUntil == 0)
        m_tailUntil = now + (offline ? 0 : (juce::uint32) (kTailSeconds * 1000.0));
    if (now < m_tailUntil)
        return;
    // Must come before ExportNextTrack, which relies on the restored mutes and on the raised
    // m_curTrack.
    StopExport();
    if (gExportMode == 2)
        ExportNextTrack();
    // StopExport has shown the idle state; if another track has started since, this shows the
    // running state again.
    UpdateControls();
}

// Works out the state of the controls afresh from the timer, the mode and the list of written
// files, so it can be called after any change to these.
void CExportAudioDlg::UpdateControls()
{
    const bool running = isTimerRunning();
    // Locked during an export so that the name, format and mode in use do not change under it; the
    // Close button is locked as well.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &m_doneBtn, &m_fileName, &m_folderBtn, &m_channelList, &m_formatList, &m_rateList, &m_bitsList,
             &m_modeRadios[0], &m_modeRadios[1], &m_modeRadios[2], &m_renderRadios[0], &m_renderRadios[1],
             &m_renderRadios[2], &m_playFromRadios[0], &m_playFromRadios[1] })
        c->setEnabled (! running);
    // While running, this is the stop button and must stay enabled whatever CanStart says.
    m_startBtn.setEnabled (running || CanStart());
    m_startBtn.setButtonText (TRANS (running ? "Stop Recording" : "Start Recording"));
    // The result stays on view after an export until the next one empties m_written.
    m_status.setVisible (running || ! m_written.isEmpty());
    // The bar is created partway through CreateControls; the check allows for calls made before
    // that.
    if (m_progressBar != nullptr)
        m_progressBar->setVisible (running);
    if (! running)
    {
        // the end of an export is told with the files it wrote
        if (m_stopped && ! m_written.isEmpty())
        {
            // a stopped file holds only the start of the score: said, with how much it holds
            const int seconds = (int) m_stoppedSeconds;
            // Fractions are dropped and the seconds padded to two digits: 125.7 seconds reads
            // 2:05.
            m_status.setText (TRANS ("Export stopped") + ": " + m_written.joinIntoString (", ") + " ("
                                  + juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2) + " "
                                  + TRANS ("written") + ")",
                              juce::dontSendNotification);
        }
        else if (! m_written.isEmpty())
            m_status.setText (TRANS ("Export finished") + ": " + m_written.joinIntoString (", "), juce::dontSendNotification);
        return;
    }
    // With one file per track, m_curTrack is compared with the track count before it is used as an
    // index, because StopExport can raise it past the last track.
    if (gExportMode != 2)
        m_status.setText (TRANS ("Writing Entire Score"), juce::dontSendNotification);
    else if (m_curTrack < NumTracks())
        m_status.setText (TRANS ("Writing Track") + ": " + m_pScore->Tracks()[m_curTrack].GetName (false),
                          juce::dontSendNotification);
}
