/*
 * Makes an expression button both clickable and draggable, with the one shared gDragExprFrame as
 * the drag source. A press fills the frame's definition from the current track and parks the frame
 * hidden inside the button. The first drag movement shows it and starts the drag, and the release
 * hides and detaches it, so its visibility tells whether a drag has begun.
 */
#include "panels/CExprRadioBtn.h"
#include "commands/CurrentRecords.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "libraries/CExpressionLib.h"
#include "panels/CDragExprFrame.h"
#include "score/CScore.h"
#include "score/CTrack.h"

namespace
{
constexpr int kChineseSimplifiedUI = 5;

juce::Font FontLimitedTo12 (TFontInfo f)
{
    f.size = (int16_t) juce::jmin ((int) f.size, 12);
    return MakeFont (gFontNames, f);
}
} // namespace

void CExprRadioBtn::PrepareDrag (int slot)
{
    if (gDragExprFrame == nullptr)
        return;
    TExpressionDef& def = gDragExprFrame->m_expression;
    std::memset ((void*) &def, 0, sizeof def);
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    const juce::String name = t->GetExpressionName (slot);
    const int found = FindExpressionDef (gExpressionLib, name);
    // Name and font come from the library definition of that name if there is one; the playback
    // fields set below come from the track's slot instead.
    if (found >= 0)
        GetExpressionDef (def, gExpressionLib, found);
    else
    {
        def.SetName (name);
        def.font = TExpressionDef().font;
    }
    TPlayback pb {};
    t->GetExpression (slot, &pb);
    TExprPlayback& e = def.playback;
    e.prgChg = (uint8_t) pb.prgSwitch0;
    e.ctrlNum = (uint8_t) pb.ctrlNum0;
    e.ctrlValue = pb.ctrlValue0;
    e.ksPitch = (uint8_t) pb.keySwitch0;
    e.ksVelocity = pb.keySwitchVel0;
    e.channelNum = (uint8_t) pb.channelNumber;
    // 0 stands for no velocity change, so the kind is stored one higher: kind 2 with the bit set
    // gives 3.
    e.velType = (pb.flags & 4) != 0 ? (uint8_t) (pb.velocityType + 1) : 0;
    e.velValue = (int8_t) (pb.velValue & 0xff);
    e.durType = (pb.flags & 2) != 0 ? 1 : 0;
    e.durValue = (uint8_t) (pb.durValue & 0xff);
}

void CExprRadioBtn::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    CRadioBtn::mouseDown (e);
    PrepareDrag (m_exprIndex);
    if (gDragExprFrame != nullptr)
    {
        gDragExprFrame->setBounds (getLocalBounds());
        addChildComponent (gDragExprFrame);
    }
}

void CExprRadioBtn::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || gDragExprFrame == nullptr || gDragExprFrame->isVisible())
        return;
    gDragExprFrame->setVisible (true);
    startDragging (CDragExprFrame::kDescription, gDragExprFrame, juce::ScaledImage(), true, nullptr, &e.source);
}

void CExprRadioBtn::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    // Tested before the frame is hidden below: a release that ends a drag must not also count as a
    // click.
    if (gDragExprFrame == nullptr || ! gDragExprFrame->isVisible())
        CRadioBtn::mouseUp (e);
    if (gDragExprFrame != nullptr)
    {
        gDragExprFrame->setVisible (false);
        removeChildComponent (gDragExprFrame);
    }
}

// The library font of the caption comes first, then the UI typeface for the Chinese interface,
// then the track's font for the slot. Library and track fonts are capped at size 12, so 18 becomes
// 12 and 10 stays 10.
juce::Font CExprRadioBtn::GetFont()
{
    if (gActiveScore == nullptr)
        return MakeFont (gFontNames, TExpressionDef().font);
    const int found = FindExpressionDef (gExpressionLib, getButtonText());
    if (found >= 0)
    {
        TExpressionDef def;
        GetExpressionDef (def, gExpressionLib, found);
        return FontLimitedTo12 (def.font);
    }
    if (gPrefs.m_language == kChineseSimplifiedUI)
    {
        juce::Font f = MakeFont (gFontNames, TExpressionDef().font);
        f.setTypefaceName (CTheme::UIFontName());
        return f;
    }
    CTrack* t = gDocManager.GetCurrentTrack();
    return t != nullptr ? FontLimitedTo12 (t->GetExpressionFont (m_exprIndex)) : MakeFont (gFontNames, TExpressionDef().font);
}
