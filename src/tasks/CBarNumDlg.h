#pragma once
#include <vector>
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CDialog.h"
#include "controls/CEditBox.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/CPickColor.h"

class CBarNumber;
class CScore;

// "Set Measure Numbers": how measures are numbered from a measure on: the start number,
// enclosure, staves, font, colour, interval, prefix, justification, letters and, by dragging
// in a small picture, where the number stands at the barline. Edits the caller's working
// item and per-track show flags in place. A part score's dialog leaves out what only the
// main score has. Message thread.
class CBarNumDlg : public CDialog
{
public:
    // The picture of a measure with the number's box: a drag moves the box, its zone sets the
    // position (left barline, centre, right barline) and its distance the offsets.
    class CPositionPane : public CPane
    {
    public:
        static constexpr int kWidth = 160, kHeight = 90;
        static constexpr int kTopLine = 34, kLineGap = 6;
        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        // One drag step to pane point p (the first step of a drag starts at the press).
        void DragTo (juce::Point<int> p);
        // The centre of the number's box from the item's position and offsets.
        juce::Point<int> GetBoxCentre() const;

        CBarNumber* m_pItem = nullptr;
        juce::Point<int> m_last;
        bool m_bDragging = false;
    };

    CBarNumDlg (CBarNumber* item, int actualNumber, CScore* score, std::vector<uint8_t>* showFlags, bool part);
    void CreateControls() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;
    // Every control from the working item.
    void Refresh();

    CBarNumber* m_pItem;
    int m_actualNumber;
    CScore* m_pScore;
    std::vector<uint8_t>* m_pShowFlags;
    bool m_bPart;

    CGroupBox m_displayBox, m_intervalBox, m_positionBox, m_textBox, m_charsBox;
    CLabel m_startLabel, m_colorLabel, m_measuresLabel, m_prefixLabel, m_justifyLabel;
    CNumeric m_start, m_interval;
    CCheckBox m_enclosure, m_showAtStart, m_onTop, m_onBottom, m_startWith;
    CButton m_fontBtn, m_tracksBtn;
    CPickColor m_colour;
    CRadioBtn m_types[4], m_justify[3], m_doubleUp, m_single;
    CEditBox m_prefix, m_startChar;
    CPositionPane m_position;
};
