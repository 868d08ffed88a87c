/*
 * Keeps one chord symbol for dragging and runs the drag's start and end. SetDragFrame fills
 * gDragFrame before StartFrameDrag shows it, and EndFrameDrag must get the same source component
 * to take it off again.
 */
#include "panels/CDragFrame.h"
#include "commands/ProgramDrawState.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/CChordPanel.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

CDragFrame* gDragFrame = nullptr;

void CDragFrame::paint (juce::Graphics& g)
{
    if (gArtist == nullptr)
        return;
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    gArtist->SetColour (juce::Colours::red);
    // A start fret of 9 or more moves the symbol 6 pixels left of the centre, 1 to 8 moves it 4,
    // and 0 leaves it centred.
    const int d = m_frame.startFret >= 9 ? -6 : m_frame.startFret >= 1 ? -4 : 0;
    int pos[2] = { getWidth() / 2 + d, getHeight() - 10 };
    // Drawing works on a copy, so m_frame stays as SetDragFrame left it.
    CGuitarFrame frame (m_frame);
    frame.DrawFrame (PreviewDrawContext(), pos, 0, true, 0, (float) m_scalePct);
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void SetDragFrame (const CGuitarFrame& frame)
{
    if (gDragFrame == nullptr)
        return;
    gDragFrame->m_frame = frame;
    // The spelling flags come from the page's globals and replace those of the frame passed in.
    gDragFrame->m_frame.enharmonic = gChordRootEnharmonic ? 1 : 0;
    gDragFrame->m_frame.bassEnharmonic = gChordBassEnharmonic ? 1 : 0;
    gDragFrame->m_frame.alwaysShow = 0;
    gDragFrame->m_scalePct = gPrefs.m_bLargeTools != 0 ? 150 : 125;
}

void StartFrameDrag (juce::DragAndDropContainer& container, juce::Component& source, const juce::MouseEvent& e)
{
    // Mouse drag events keep coming during a gesture; the last two tests keep a second drag from
    // starting.
    if (gDragFrame == nullptr || e.getDistanceFromDragStart() < 11 || gDragFrame->isVisible() || container.isDragAndDropActive())
        return;
    source.addChildComponent (gDragFrame);
    gDragFrame->toFront (false);
    SetCursor (&source, 0);
    if (CScore* s = gActiveScore)
    {
        TScoreCursor c = *s->ValidateCurrent();
        // The cursor gets the address of gDragFrame's symbol, not a copy, so gDragFrame must
        // outlive the cursor's use of it.
        c.m_pItem = &gDragFrame->m_frame;
        s->SetCursor (c);
    }
    container.startDragging ("FrameDrop", gDragFrame, juce::ScaledImage(), true);
}

void EndFrameDrag (juce::Component& source)
{
    SetCursor (&source, 1);
    // A release without a drag, or on another component, finds a different parent and leaves
    // gDragFrame alone.
    if (gDragFrame != nullptr && gDragFrame->getParentComponent() == &source)
    {
        gDragFrame->setVisible (false);
        source.removeChildComponent (gDragFrame);
    }
}
