#pragma once
#include "controls/CPane.h"
#include "views/CSplitter.h"
#include "views/linear/CDataLane.h"
#include "views/linear/CPianoLane.h"
#include "views/linear/CPianoViewport.h"
#include "views/linear/CStaffLane.h"

class CGraphicViewContainer;

// The graphic view's lane stack: the piano roll (in its own vertical viewport) or the staff
// lane above a splitter and the data lane. It is the graphic viewport's viewed component.
class CGraphicData : public CPane
{
public:
    explicit CGraphicData (CGraphicViewContainer* container);
    ~CGraphicData() override;

    void Repaint();
    void SetPlayPosition (int bar, int clock);
    void ShowPianoRoll (bool on);
    void ScrollPianoTo (int y);
    // The middle of the lowest and highest pitch of the current track's notes; `none` without notes.
    int NotesCentrePitch (int none) const;
    // The lane splitter spans the visible part of the stack.
    void SyncSplitter();
    int GetPianoViewHeight() const { return m_pianoViewport.getHeight(); }
    int GetDataTop() const;
    int GetDataBottom() const;
    void PassMouseMove (const juce::MouseEvent& e);

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void handleCommandMessage (int id) override;

    juce::StretchableLayoutManager m_layout;
    CSplitter m_splitter;
    int m_centrePitch = 60; // the roll's first showing centres the notes, or this pitch without any
    int m_dataSplitPct = 60; // the splitter's place in per cent of the stack, restored after a collapse
    CDataLane m_dataLane;
    CPianoLane m_pianoLane;
    CStaffLane m_staffLane;
    CPianoViewport m_pianoViewport;
    CGraphicViewContainer* m_container;
};
