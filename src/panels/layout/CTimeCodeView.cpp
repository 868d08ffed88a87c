/*
 * Edits the time code settings of the active score through one static working copy, sSettings.
 * Refresh fills the copy from the score and the controls from the copy; OnButton and OnEdit change
 * the copy, bring the controls into step and call Store, which writes all its fields back. Refresh
 * must therefore run after the active score changes and before an edit, or Store would write one
 * score's settings into another. Control events reach this view through the listener given to the
 * constructor.
 */
#include "panels/layout/CTimeCodeView.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "panels/layout/TimeCodeHandles.h"
#include "controls/CTheme.h"
#include "controls/TimeCode.h"
#include "dialogs/CFontDlg.h"
#include "score/CScore.h"

TTimeCodeSettings CTimeCodeView::sSettings;

// Read and Write must cover the same fields. One missing here would keep its default in the copy,
// and the next Store would write that over the score's value.
TTimeCodeSettings TTimeCodeSettings::Read (const CScore& s)
{
    TTimeCodeSettings t;
    t.pos = s.m_timeCodePos;
    t.atEnd = s.m_bTimeCodeAtEnd;
    t.type = s.m_timeCodeType;
    t.hideFirst = s.m_bTimeCodeHideFirst;
    t.centerText = s.m_bTimeCodeCenterText;
    t.drawGrid = s.m_bTimeCodeDrawGrid;
    t.drawTempo = s.m_bTimeCodeDrawTempo;
    t.videoAtTime = s.m_videoAtTime;
    t.videoFromTime = s.m_videoFromTime;
    t.frames = s.m_timeCodeFrames;
    t.start = s.m_timeCodeStart;
    return t;
}

void TTimeCodeSettings::Write (CScore& s) const
{
    s.m_timeCodePos = pos;
    s.m_bTimeCodeAtEnd = atEnd != 0;
    s.m_timeCodeType = type;
    s.m_bTimeCodeHideFirst = hideFirst != 0;
    s.m_bTimeCodeCenterText = centerText != 0;
    s.m_bTimeCodeDrawGrid = drawGrid != 0;
    s.m_bTimeCodeDrawTempo = drawTempo != 0;
    s.m_videoAtTime = videoAtTime;
    s.m_videoFromTime = videoFromTime;
    s.m_timeCodeFrames = frames;
    s.m_timeCodeStart = start;
}

// Gives the count of frame numbers in a second, not the exact rate: index 0, shown as 23.976,
// gives 24, and index 3, shown as 29.97, gives 30. An index outside 0 to 4 is clamped.
int CTimeCodeView::FramesPerSecond (int frames)
{
    static const int kPerSecond[5] = { 24, 24, 25, 30, 30 };
    return kPerSecond[std::clamp (frames, 0, 4)];
}

CTimeCodeView::CTimeCodeView (CPane* listener)
{
    setName ("Time Code");
    m_titleBarHeight = 0;
    setBounds (8, 0, 284, 462);
    AddGroupBox (&m_displayGroup, { 8, 10, 268, 184 }, false, TRANS ("Display"));
    const char* const pos[3] = { "None", "Above every measure", "Above every system" };
    for (int i = 0; i < 3; ++i)
        AddButton (&m_posBtns[i], listener, { 16, 30 + 20 * i, i == 0 ? 150 : 250, 16 }, false, TRANS (pos[i]));
    m_posBtns[0].setToggleState (true, juce::dontSendNotification);
    AddButton (&m_atEndBox, listener, { 16, 90, 250, 16 }, false, TRANS ("Total time at end of score"));
    AddButton (&m_hideFirstBox, listener, { 16, 110, 250, 16 }, false, TRANS ("Don't show above first measure"));
    AddButton (&m_gridBox, listener, { 16, 130, 240, 16 }, false, TRANS ("Show film cues"));
    AddButton (&m_tempoBox, listener, { 34, 150, 240, 16 }, false, TRANS ("Tempo"));
    AddButton (&m_centerBox, listener, { 16, 170, 240, 16 }, false, TRANS ("Center text"));
    AddButton (&m_fontBtn, listener, { 186, 160, 70, 21 }, false, TRANS ("Font") + "...");
    AddGroupBox (&m_rateGroup, { 8, 200, 268, 124 }, false, TRANS ("Frame Rate"));
    const juce::String rates[5] = { "23.976", "24", "25", "29.97 " + TRANS ("(drop)"), "30 " + TRANS ("(non-drop)") };
    for (int i = 0; i < 5; ++i)
        AddButton (&m_rateBtns[i], listener, { 16, 220 + 20 * i, i == 4 ? 200 : 150, 16 }, false, rates[i]);
    AddGroupBox (&m_startGroup, { 8, 330, 268, 120 }, false, TRANS ("Start Time"));
    const char* const parts[4] = { "Hours", "Minutes", "Seconds", "Frames" };
    // The frames limit of 29 suits the highest rate, and OnButton sets it again when a rate is
    // chosen.
    const int maxima[4] = { 99, 59, 59, 29 };
    for (int k = 0; k < 4; ++k)
    {
        AddLabel (&m_partLabels[k], { 23 + 60 * k, 348, 60, 16 }, false, TRANS (parts[k]), 0);
        AddNumeric (&m_partNums[k], listener, { 40 + 60 * k, 368, 26, 19 }, false, false);
        m_partNums[k].SetRangeAndValue (0, 0, maxima[k]);
    }
    const juce::Font font = CTheme::UIFont (15.0f);
    for (int v = 0; v < 2; ++v)
    {
        const int y = v == 0 ? 398 : 420;
        AddLabel (&m_videoLabels[v], { 16, y, 60, 19 }, false, TRANS ("Start video"), 1, &font);
        AddNumeric (&m_videoNums[v], listener, { m_videoLabels[v].getRight() + 3, y + 1, 44, 19 }, false, true);
        AddLabel (&m_videoUnits[v], { m_videoLabels[v].getRight() + 51, y, 150, 19 }, false,
                  TRANS (v == 0 ? "seconds in score" : "seconds in video"), 1);
    }
    m_videoNums[0].SetRange (-32000, 32000);
    m_videoNums[1].SetRange (0, 32000);
}

void CTimeCodeView::ShowRadios()
{
    for (int i = 0; i < 3; ++i)
        m_posBtns[i].setToggleState (sSettings.pos == i, juce::dontSendNotification);
    for (int i = 0; i < 5; ++i)
        m_rateBtns[i].setToggleState (sSettings.frames == i, juce::dontSendNotification);
}

// The start is stored in milliseconds, so the four fields depend on the frame rate too and are
// worked out again after a rate change, while the stored start stays as it is.
void CTimeCodeView::ShowStart()
{
    TTimeCode tc {};
    MsToTimeCode (sSettings.start, sSettings.frames, tc);
    const int values[4] = { tc.hours, tc.minutes, tc.seconds, tc.frames };
    for (int k = 0; k < 4; ++k)
        m_partNums[k].SetValue (values[k]);
}

void CTimeCodeView::Refresh()
{
    if (gActiveScore != nullptr)
        sSettings = TTimeCodeSettings::Read (*gActiveScore);
    // The fields hold a tenth of the stored times: a stored 1500 is set as 150, and OnEdit
    // multiplies by 10 on the way back.
    m_videoNums[0].SetValue (sSettings.videoAtTime / 10);
    m_videoNums[1].SetValue (sSettings.videoFromTime / 10);
    ShowRadios();
    m_atEndBox.setToggleState (sSettings.atEnd != 0, juce::dontSendNotification);
    m_hideFirstBox.setToggleState (sSettings.hideFirst != 0, juce::dontSendNotification);
    m_gridBox.setToggleState (sSettings.drawGrid != 0, juce::dontSendNotification);
    m_tempoBox.setToggleState (sSettings.drawTempo != 0, juce::dontSendNotification);
    m_centerBox.setToggleState (sSettings.centerText != 0, juce::dontSendNotification);
    ShowStart();
}

void CTimeCodeView::Store()
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    sSettings.Write (*s);
    // a setting of the document: it has changed
    s->m_bModified = true;
    s->m_bAutoSaveDirty = true;
    gDocManager.Repaint (false);
}

void CTimeCodeView::OnButton (juce::Button* button)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    const std::pair<CCheckBox*, uint8_t*> boxes[5] = { { &m_atEndBox, &sSettings.atEnd }, { &m_hideFirstBox, &sSettings.hideFirst },
                                                       { &m_gridBox, &sSettings.drawGrid }, { &m_tempoBox, &sSettings.drawTempo },
                                                       { &m_centerBox, &sSettings.centerText } };
    bool handled = false;
    for (auto [box, flag] : boxes)
        if (button == box)
        {
            *flag = box->getToggleState() ? 1 : 0;
            handled = true;
        }
    if (! handled && button == &m_fontBtn)
    {
        TFontInfo& font = s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kTimeCode];
        // The dialog works on a copy, so the score's font is replaced only when ChooseFont returns
        // true.
        TFontInfo chosen = font;
        if (ChooseFont (chosen))
            font = chosen;
    }
    else if (! handled)
    {
        for (int i = 0; i < 3; ++i)
            if (button == &m_posBtns[i])
                sSettings.pos = (uint8_t) i;
        for (int i = 0; i < 5; ++i)
            if (button == &m_rateBtns[i])
                sSettings.frames = (int16_t) i;
        // A click changes at most one of the two radio groups, and both are then set from the
        // copy. The frame limit follows the rate: index 2 allows 0 to 24.
        ShowRadios();
        m_partNums[3].SetRange (0, FramesPerSecond (sSettings.frames) - 1);
    }
    ShowStart();
    Store();
}

void CTimeCodeView::OnEdit (juce::Label* field)
{
    if (gActiveScore == nullptr)
        return;
    // an edit moves the start only by what its own field changed
    TTimeCode shown {};
    MsToTimeCode (sSettings.start, sSettings.frames, shown);
    TTimeCode typed = shown;
    int32_t* parts[4] = { &typed.hours, &typed.minutes, &typed.seconds, &typed.frames };
    for (int k = 0; k < 4; ++k)
        if (field == &m_partNums[k])
            *parts[k] = m_partNums[k].GetValue();
    // Adding just the difference between the typed and the shown time keeps milliseconds too small
    // to show as a frame. A start of 1010 with the minutes raised by one at 25 frames per second
    // gains 60000 and becomes 61010. An edit of a video field leaves typed equal to shown, so the
    // start stays put.
    const int64_t start = (int64_t) sSettings.start + TimeCodeToMs (typed, sSettings.frames) - TimeCodeToMs (shown, sSettings.frames);
    // The sum is made in 64 bits and limited to 0 to 359999999, one millisecond short of 100
    // hours, which fits the 32-bit field.
    sSettings.start = (int32_t) std::clamp<int64_t> (start, 0, 99LL * 3600000 + 3599999);
    sSettings.videoAtTime = m_videoNums[0].GetValue() * 10;
    sSettings.videoFromTime = m_videoNums[1].GetValue() * 10;
    ShowStart();
    Store();
}

void CTimeCodeView::visibilityChanged()
{
    // The handles follow this view's own visible flag, which isVisible reports without looking at
    // the parents.
    ShowTimeCodeHandles (isVisible());
}
