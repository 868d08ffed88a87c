/*
 * Edits one header or footer record through a working copy, m_item. Each control callback changes
 * a field of the copy and calls Store, which writes the whole record to the score and updates it
 * through the task. The font row works on a second copy, m_font, which must go into m_item.font
 * before Store or the change is lost.
 */
#include "dialogs/CHeaderPane.h"
#include <algorithm>
#include "dialogs/CFontListBox.h"
#include "dialogs/FontControls.h"
#include "score/CScore.h"
#include "tasks/CEditHeaderTask.h"

void CHeaderPane::Init (const THeaderItem& item, CEditHeaderTask* task, int index, CScore* score, int w, int)
{
    m_item = item;
    m_task = task;
    m_index = std::clamp (index, 0, 3);
    m_score = score;
    m_font = m_item.font;
    auto colon = [] (const char* s) { return TRANS (s) + ":"; };

    AddGroupBox (&m_fontGroup, { 0, 0, w, 50 }, true, TRANS ("Font"));
    FontRow().Add (*this, 10, 20, 150);

    AddGroupBox (&m_textGroup, { 0, 56, w, 46 }, true, TRANS ("Text"));
    AddChildInRect (&m_text, { 10, 74, 402, 23 });
    // Filled without a change message and before the listener is added, so opening the pane stores
    // nothing.
    m_text.setText (THeaderItem::GetText (m_item), false);
    m_text.addListener (this);

    const char* const just[3] = { "Left", "Center", "Right" };
    for (int i = 0; i < 3; ++i)
    {
        AddButton (&m_just[i], this, { 10, 110 + 22 * i, 90, 18 }, false, TRANS (just[i]));
        m_just[i].setToggleState (i == m_item.justification, juce::dontSendNotification);
    }
    AddLabel (&m_startLabel, { 110, 110, 90, 19 }, true, colon ("Starting Page"), 2);
    AddNumeric (&m_start, this, { 204, 110, 50, 19 }, true, false);
    // Pages are kept from zero and shown from one: a stored 0 reads 1, and labelTextChanged takes
    // the one off again.
    m_start.SetRangeAndValue (m_item.startingPage + 1, 1, 1000);
    AddLabel (&m_offsetLabel, { 110, 134, 90, 19 }, true, colon ("Page Offset"), 2);
    AddNumeric (&m_pageOffset, this, { 204, 134, 50, 19 }, true, false);
    m_pageOffset.SetRangeAndValue (m_item.pageOffset, -1000, 1000);
    const char* const hints[4] = { "Use #P for Page", "Use #D for date", "Use #T fortime", "Use #L for last page" };
    for (int i = 0; i < 4; ++i)
        AddLabel (&m_hints[i], { 270, 108 + 20 * i, 160, 19 }, true, TRANS (hints[i]), 1);
    AddLabel (&m_xyLabel, { 10, 190, 80, 19 }, true, colon ("X Y Offset"), 2);
    AddNumeric (&m_x, this, { 94, 190, 60, 19 }, true, false);
    // The fields show a sixteenth of the stored offset: 32 reads as 2, and a typed 2 is stored as
    // 32.
    m_x.SetRangeAndValue (m_item.xOffset / 16, -32767, 32767);
    AddNumeric (&m_y, this, { 158, 190, 60, 19 }, true, false);
    m_y.SetRangeAndValue (m_item.yOffset / 16, -32767, 32767);
    AddButton (&m_flip, this, { 10, 216, 200, 18 }, false, TRANS ("Flip on even/odd pages"));
    m_flip.setToggleState (m_item.allPages != 0, juce::dontSendNotification);
    ShowFont();
}

void CHeaderPane::ShowFont()
{
    FontRow().Show (m_font);
}

void CHeaderPane::Store()
{
    // Without a score nothing is stored; without a task the record is stored but no update
    // follows.
    if (m_score == nullptr)
        return;
    m_score->SetHeaderFooter (m_index, m_item);
    if (m_task != nullptr)
    {
        m_task->SetUpdateAll (true);
        m_task->Update();
    }
}

void CHeaderPane::buttonClicked (juce::Button* b)
{
    if (b == &m_flip)
        m_item.allPages = m_flip.getToggleState() ? 1 : 0;
    else if (b == &m_fontBtn)
    {
        const int index = CFontListBox::Run (m_fontBtn, m_font.index, CFontListBox::HeightBelow (m_fontBtn));
        // A negative index means no font was picked, so the record stays as it was and Store is
        // skipped.
        if (index < 0)
            return;
        m_font.index = (int16_t) index;
        m_item.font = m_font;
        ShowFont();
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            if (b == &m_just[i])
                m_item.justification = i;
        // Lights all three from the record, so exactly the stored justification is on even after a
        // click on the one already lit.
        for (int i = 0; i < 3; ++i)
            m_just[i].setToggleState (i == m_item.justification, juce::dontSendNotification);
    }
    Store();
}

void CHeaderPane::labelTextChanged (juce::Label* l)
{
    if (l == &m_size)
    {
        m_font.size = (int16_t) m_size.GetValue();
        m_item.font = m_font;
    }
    else if (l == &m_x)
        m_item.xOffset = m_x.GetValue() * 16;
    else if (l == &m_y)
        m_item.yOffset = m_y.GetValue() * 16;
    else if (l == &m_start)
        m_item.startingPage = m_start.GetValue() - 1;
    else if (l == &m_pageOffset)
        m_item.pageOffset = m_pageOffset.GetValue();
    Store();
}

void CHeaderPane::comboBoxChanged (juce::ComboBox* c)
{
    if (c != &m_style)
        return;
    // With nothing selected the combo box returns -1, which becomes style 0.
    m_font.style = (uint8_t) std::clamp (m_style.getSelectedItemIndex(), 0, 3);
    m_item.font = m_font;
    Store();
}

void CHeaderPane::textEditorTextChanged (juce::TextEditor&)
{
    // Runs on each change of the text, so the score follows the typing.
    THeaderItem::SetText (m_item, m_text.getText());
    Store();
}
