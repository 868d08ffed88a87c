/*
 * Draws up to eight voices of the current track as a grid and turns mouse input on a cell into
 * changes of that track. A press toggles mute or solo, or opens a chooser for the text columns, at
 * once; on a number column it only records the cell in the gVoiceEdit globals and starts a timer.
 * Whichever comes first decides the rest: mouseUp opens the typing field, timerCallback the value
 * menu. Both paths end in ApplyValue, after StoredValue has turned the shown number into the
 * stored one.
 */
#include "panels/CVoicePanel.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "audio/CDevices.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/CTrack.h"

// Pixels, in the order of the kCol enum; painting and hit testing both sum these, so cells and
// clicks stay aligned. The total is 611.
const int gVoiceColumnWidths[CVoicePanel::kNumColumns] = { 18, 18, 18, 36, 163, 36, 36, 36, 110, 140 };
int32_t gVoiceEditColumn = 0;
int32_t gVoiceEditVoice = 0;
// Left, top, width and height of the pending field in panel coordinates, set by mouseDown and read
// by mouseUp.
int32_t gVoiceEditRect[4] = { 0, 0, 0, 0 };

namespace
{
enum { kColVoice, kColMute, kColSolo, kColChan, kColName, kColVol, kColPan, kColPitch, kColBank, kColPatch };

// Null without a score or with an empty one. Callers look the track up afresh instead of keeping
// the pointer from the press, since the current track may differ by the time a timer or an edit
// ends.
CTrack* VoiceTableTrack()
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return nullptr;
    return s->GetTrack (gDocManager.GetCurrentTrackIndex());
}

bool CommandHeld() { return gFlags[kFlagCommand] != 0; }

// The range of a number column's field and the first value its menu shows.
struct TNumberColumn
{
    int min, max;
};
TNumberColumn NumberColumn (int column)
{
    switch (column)
    {
        case kColChan: return { 1, 16 };
        case kColVol: return { 0, 127 };
        case kColPan: return { -64, 63 };
        default: return { -24, 24 };
    }
}

// The shown value of a number column (channel + 1, pan - 64).
int ShownValue (const CTrack& t, int column, int voice)
{
    switch (column)
    {
        case kColChan: return t.GetChannel (voice) + 1;
        // A negative volume, drawn as "-" by CellText, starts the field at 0 to stay within its 0
        // to 127 range.
        case kColVol: return juce::jmax (0, t.GetVolume (voice));
        case kColPan: return t.GetPan (voice) - 64;
        default: return t.GetVoicePitch (voice);
    }
}

// Shown value to stored value.
int StoredValue (int column, int shown)
{
    // Inverse of ShownValue: channel 10 is stored as 9, pan -64 as 0 and pan 63 as 127; volume and
    // pitch pass through unchanged.
    switch (column)
    {
        case kColChan: return shown - 1;
        case kColPan: return shown + 64;
        default: return shown;
    }
}
} // namespace

void CVoicePanel::CVPNumeric::editorAboutToBeHidden (juce::TextEditor* ed)
{
    CNumeric::editorAboutToBeHidden (ed);
    // Hiding here covers an edit that ends without labelTextChanged being called.
    setVisible (false);
}

CVoicePanel::CVoicePanel() { setName ("Voices"); }

CVoicePanel::~CVoicePanel() { stopTimer(); }

int CVoicePanel::ColumnX (int column)
{
    int x = 0;
    for (int i = 0; i < column && i < kNumColumns; ++i)
        x += gVoiceColumnWidths[i];
    return x;
}

int CVoicePanel::ColumnAt (int x)
{
    // Each right edge is exclusive: x 53 is still column 2, x 54 is column 3. A negative x gives
    // column 0.
    int right = 0;
    for (int i = 0; i < kNumColumns; ++i)
    {
        right += gVoiceColumnWidths[i];
        if (x < right)
            return i;
    }
    return kNumColumns;
}

juce::String CVoicePanel::CellText (int column, int voice)
{
    CTrack* t = VoiceTableTrack();
    if (t == nullptr || voice < 0 || voice >= 8)
        return {};
    switch (column)
    {
        case kColVoice: return juce::String (voice + 1);
        case kColMute: return t->IsMuted (voice) ? "M" : "";
        case kColSolo: return t->IsSoloed (voice) ? "S" : "";
        case kColChan: return juce::String (t->GetChannel (voice) + 1);
        case kColName: return t->GetVoiceName (voice);
        case kColVol: return t->GetVolume (voice) < 0 ? juce::String ("-") : juce::String (t->GetVolume (voice));
        case kColPan: return juce::String (t->GetPan (voice) - 64);
        case kColPitch: return juce::String (t->GetVoicePitch (voice));
        case kColBank:
        {
            juce::String text;
            t->GetBankName (voice, text);
            return text;
        }
        case kColPatch:
        {
            juce::String text;
            t->GetPatchName (voice, text);
            return text;
        }
        default: return {};
    }
}

void CVoicePanel::paint (juce::Graphics& g)
{
    if (gActiveScore == nullptr)
        return;
    const int W = getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colour (0xff808080), 0.0f, 16.0f, false));
    g.fillRect (0, 0, W, kHeaderHeight);
    static const char* const kHeaders[kNumColumns] = { "V", "M", "S", "Chan", "Instrument", "Vol", "Pan", "Pitch", "Bank", "Patch" };
    g.setFont (CTheme::UIFont (13.0f));
    for (int c = 0, x = 0; c < kNumColumns; x += gVoiceColumnWidths[c], ++c)
    {
        const juce::String caption = c < 3 ? juce::String (kHeaders[c]) : TRANS (kHeaders[c]);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawText (caption, x, 0, gVoiceColumnWidths[c], 19, juce::Justification::centredBottom, false);
        g.setColour (CTheme::Colour (17));
        g.drawVerticalLine (x + gVoiceColumnWidths[c] - 1, 0.0f, (float) kHeaderHeight);
    }
    CTrack* t = VoiceTableTrack();
    if (t == nullptr || t->m_numVoices < 1)
        return;
    for (int v = 0; v < t->m_numVoices && v < 8; ++v)
    {
        const int y = kHeaderHeight + kRowHeight * v;
        for (int c = 0, x = 0; c < kNumColumns; x += gVoiceColumnWidths[c], ++c)
        {
            const juce::String text = CellText (c, v);
            juce::String unused;
            // The name is fetched again only for the return value: a bank for which the lookup
            // fails is drawn in light blue.
            const bool unnamedBank = c == kColBank && ! t->GetBankName (v, unused);
            g.setColour (unnamedBank ? juce::Colour (0xff87ceeb) : CTheme::Colour (15));
            g.drawText (text, x + 1, y, gVoiceColumnWidths[c] - 2, kRowHeight, juce::Justification::centred, true);
            g.setColour (CTheme::Colour (17));
            g.drawVerticalLine (x + gVoiceColumnWidths[c] - 1, (float) kHeaderHeight, (float) getHeight());
        }
        g.setColour (CTheme::Colour (17));
        g.drawHorizontalLine (y + kRowHeight - 1, 0.0f, (float) W);
    }
}

void CVoicePanel::ApplyValue (int column, int voice, int value, bool following)
{
    const int track = gDocManager.GetCurrentTrackIndex();
    // Following runs to voice index 7 regardless of m_numVoices, so voices without a row also take
    // the value.
    const int last = following ? 7 : voice;
    for (int v = voice; v <= last; ++v)
        switch (column)
        {
            case kColChan: gDocManager.SetTrackChannel (track, v, value); break;
            case kColVol: gDocManager.SetVoiceVolume (track, v, value, true); break;
            case kColPan: gDocManager.SetVoicePan (track, v, value, true); break;
            case kColPitch: gDocManager.SetVoicePitch (track, v, value); break;
            default: break;
        }
}

void CVoicePanel::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    SaveModifierKeys (e.mods);
    CTrack* t = VoiceTableTrack();
    // The header must be rejected before the row is worked out: integer division truncates toward
    // zero, so y 10 would otherwise count as row 0. The voice number column does not react.
    if (t == nullptr || e.y <= 19 || e.x < 18)
        return;
    const int column = ColumnAt (e.x);
    const int voice = (e.y - kHeaderHeight) / kRowHeight;
    gVoiceEditColumn = column;
    gVoiceEditVoice = voice;
    if (column < 1 || column > 9 || voice >= t->m_numVoices || voice >= 8)
        return;
    const int track = gDocManager.GetCurrentTrackIndex();
    switch (column)
    {
        case kColMute: gDocManager.SetTrackMute (track, voice, ! t->IsMuted (voice), false, gActiveScore); break;
        case kColSolo: gDocManager.SetTrackSolo (track, voice, ! t->IsSoloed (voice), false, gActiveScore); break;
        case kColName:
            if (e.mods.isPopupMenu())
            {
                juce::PopupMenu menu;
                menu.addItem (1, TRANS ("None"));
                if (CModalSeam::PopupMenu (menu) == 1)
                {
                    const int last = CommandHeld() ? 7 : voice;
                    // The name is cleared in the displayed track and in its main score
                    // counterpart, so both agree. This writes to the tracks directly, hence the
                    // modified flag set by hand below.
                    for (CTrack* each : { t, gDocManager.GetMainTrack (track) })
                        if (each != nullptr)
                            for (int v = voice; v <= last; ++v)
                                each->SetVoiceName (v, {});
                    if (gMainScore != nullptr)
                        gMainScore->m_bModified = true;
                }
            }
            else
            {
                const auto at = localPointToGlobal (juce::Point<int> (126, 24 + kRowHeight * voice));
                gDocManager.ChooseTrackInstrument (track, voice, &at);
            }
            break;
        case kColBank:
        {
            int word = t->GetBank (voice);
            // The device comes from voice 0 for every row, while library and channel are the
            // voice's own. The word goes in holding the current bank.
            gDevices.FillBankMenu (t->m_voices[0].deviceId, t->GetLibraryIndex (voice), t->GetChannel (voice), &word, true);
            gDocManager.SetVoiceBank (track, voice, word, true);
            break;
        }
        case kColPatch:
        {
            int word = t->GetPatch (voice);
            // The patch is written only when the menu reports a choice; with the command key it
            // goes to this voice and all after it.
            if (gDevices.FillPatchMenu (t->m_voices[0].deviceId, t->GetLibraryIndex (voice), t->GetChannel (voice), &word, true))
                for (int v = voice; v <= (CommandHeld() ? 7 : voice); ++v)
                    gDocManager.SetVoicePatch (track, v, word, true);
            break;
        }
        default:
        {
            // Number cells are 36 wide, so the field starts at the cell's left edge; for the
            // channel of voice 2 the rect is 54, 36, 37, 17. The return skips the repaint, as
            // nothing has changed yet.
            const int right = ColumnX (column) + gVoiceColumnWidths[column];
            const int rect[4] = { right - 36, kHeaderHeight + kRowHeight * voice, 37, 17 };
            std::copy (rect, rect + 4, gVoiceEditRect);
            startTimer (kHoldMs);
            return;
        }
    }
    repaint();
}

void CVoicePanel::mouseUp (const juce::MouseEvent&)
{
    // A stopped timer means the press was not on a number cell or the hold menu has already taken
    // it over, so no field opens.
    if (! isTimerRunning())
        return;
    stopTimer();
    CTrack* t = VoiceTableTrack();
    if (t == nullptr)
        return;
    const auto range = NumberColumn (gVoiceEditColumn);
    AddNumeric (&m_numeric, this, { gVoiceEditRect[0], gVoiceEditRect[1], gVoiceEditRect[2], gVoiceEditRect[3] }, false, false);
    m_numeric.SetRangeAndValue (ShownValue (*t, gVoiceEditColumn, gVoiceEditVoice), range.min, range.max);
    m_numeric.setVisible (true);
    m_numeric.setColour (juce::Label::backgroundColourId, CTheme::Colour (19));
    m_numeric.showEditor();
}

void CVoicePanel::timerCallback()
{
    // Stopped before the menu runs, so the callback cannot repeat and the later mouseUp does not
    // open the field as well.
    stopTimer();
    CTrack* t = VoiceTableTrack();
    if (t == nullptr)
        return;
    const int column = gVoiceEditColumn;
    const auto range = NumberColumn (column);
    const int current = ShownValue (*t, column, gVoiceEditVoice);
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (int v = range.min; v <= range.max; ++v)
        menu.addItem (v - range.min + 1, juce::String (v), true, v == current);
    juce::PopupMenu::Options options;
    if (column != kColChan)
    {
        // Pitch has 49 values in 3 columns, volume and pan 128 in 8; the 16 channels fit in the
        // default layout.
        const int columns = column == kColPitch ? 3 : 8;
        options = options.withMinimumNumColumns (columns).withMaximumNumColumns (columns);
    }
    const int r = CModalSeam::PopupMenu (menu, options);
    if (r <= 0)
        return;
    ApplyValue (column, gVoiceEditVoice, StoredValue (column, range.min + r - 1), CommandHeld());
    repaint();
}

void CVoicePanel::labelTextChanged (juce::Label* label)
{
    if (label != &m_numeric)
        return;
    const int value = m_numeric.GetValue();
    // The command key is read when the edit is committed, not when the cell was pressed. The cell
    // comes from the globals, so they must stay unchanged while the field is open.
    ApplyValue (gVoiceEditColumn, gVoiceEditVoice, StoredValue (gVoiceEditColumn, value), CommandHeld());
    removeChildComponent (&m_numeric);
    repaint();
}
