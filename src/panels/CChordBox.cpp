#include "panels/CChordBox.h"
#include "commands/ProgramDrawState.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CGuitarFrame.h"
#include "libraries/CGuitarLib.h"
#include "panels/CChordPanel.h"
#include "panels/CDragFrame.h"

void DrawChordPreview (juce::Graphics& g, int w, int h, CGuitarFrame frame)
{
    g.fillAll (CTheme::Colour (7));
    g.setColour (juce::Colours::darkgrey);
    g.fillRect (0, 0, w, 2);
    g.fillRect (0, 0, 2, h);
    g.setColour (juce::Colours::silver);
    g.fillRect (0, h - 2, w, 2);
    g.fillRect (w - 2, 0, 2, h);
    if (gArtist == nullptr)
        return;
    const bool frames = gPrefs.m_bChordPanelFrames != 0;
    frame.alwaysShow = frames ? 1 : 0;
    frame.capo = 0;
    int baseline = h - 22;
    if (gDocManager.GetChordBassBelow() && frame.bass != frame.root)
    {
        frame.bassBelow = 1;
        baseline = h - 8;
    }
    // the name alone sits higher; a frame the document shows needs the room above it
    if (! frames && ! gDocManager.GetShowGuitarFrames())
        baseline -= 30;
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->SetColour (CTheme::Colour (18));
    int pos[2] = { w / 2, baseline };
    // the previews ignore the score's large-chords option
    frame.DrawFrame (PreviewDrawContext(), pos, 0, true, 0, gDocManager.GetLargeChords() ? 140.0f / 1.25f : 140.0f);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CChordBox::paint (juce::Graphics& g)
{
    CGuitarFrame copy (gCurChordFrame);
    copy.enharmonic = gChordRootEnharmonic ? 1 : 0;
    copy.bassEnharmonic = gChordBassEnharmonic ? 1 : 0;
    DrawChordPreview (g, getWidth(), getHeight(), copy);
}

void CChordBox::mouseDown (const juce::MouseEvent&)
{
    if (gDragFrame == nullptr)
        return;
    if (const CGuitarFrame* f = gGuitarLib.GetFrame (gCurChordIndex))
        SetDragFrame (*f);
    gDragFrame->setBounds (95, -5, 150, 100);
}

void CChordBox::mouseDrag (const juce::MouseEvent& e) { StartFrameDrag (*this, *this, e); }

void CChordBox::mouseUp (const juce::MouseEvent&) { EndFrameDrag (*this); }

bool CChordBox::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "FrameDrop";
}
