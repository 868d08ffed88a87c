/*
 * Edits a font record in place through a pointer its owner supplies. SetFont loads the controls
 * from the record; after that each control's callback writes its own field and repaints, and paint
 * draws the preview from the record itself. The panel does not own the record, which must outlive
 * its use here or be replaced by another SetFont call. With a null pointer the callbacks do
 * nothing and the preview box stays empty.
 */
#include "dialogs/CFontPanel.h"
#include "app/AppGlobals.h"
#include "controls/CTheme.h"
#include "dialogs/CFontListBox.h"

CFontPanel::CFontPanel()
{
    AddLabel (&m_fontLabel, { 0, 70, 50, 20 }, true, TRANS ("Font") + ":", 2);
    AddButton (&m_fontBtn, this, { 52, 70, 172, 20 }, false, {});
    AddLabel (&m_sizeLabel, { 0, 100, 50, 20 }, true, TRANS ("Size") + ":", 2);
    AddNumeric (&m_sizeNum, this, { 52, 100, 30, 19 }, true, false);
    m_sizeNum.SetRange (6, 72);
    AddLabel (&m_styleLabel, { 78, 100, 50, 20 }, true, TRANS ("Style") + ":", 2);
    AddComboBox (&m_styleCombo, this, { 130, 100, 94, 20 }, true);
    FillFontStyleCombo (m_styleCombo);
}

void CFontPanel::SetFont (TFontInfo* font)
{
    m_pFont = font;
    if (font == nullptr)
        return;
    // The whole record is replaced, size and style included, and the caller's own data changes at
    // once, before any edit.
    if (font->index < 0 || font->index >= GetFontCount (gFontNames))
        *font = gDefaultTextFont;
    m_sizeNum.SetValue (font->size);
    m_fontBtn.setButtonText (GetFontName (gFontNames, font->index));
    FillFontStyleCombo (m_styleCombo);
    // The mask limits the index to the four bold and italic combinations. Without a notification,
    // loading the record does not come back through comboBoxChanged as an edit.
    m_styleCombo.setSelectedItemIndex (font->style & 3, juce::dontSendNotification);
    repaint();
}

void CFontPanel::paint (juce::Graphics& g)
{
    const juce::Rectangle<int> box (0, 0, getWidth(), 60);
    g.setColour (CTheme::Colour (22));
    g.fillRect (box);
    g.setColour (CTheme::Colour (17));
    g.drawRect (box, 1);
    if (m_pFont == nullptr)
        return;
    g.setColour (CTheme::Colour (15));
    g.setFont (MakeFont (gFontNames, *m_pFont));
    // The name is drawn in its own face and may shrink to 70 percent of its width to fit the box.
    g.drawFittedText (GetFontName (gFontNames, m_pFont->index), box.reduced (2), juce::Justification::centred, 1, 0.7f);
}

void CFontPanel::buttonClicked (juce::Button* button)
{
    if (button != &m_fontBtn || m_pFont == nullptr)
        return;
    juce::Component* host = getParentComponent();
    // Hosting the list in the panel's parent lets it reach past the panel's bottom edge. The 224
    // pixels are 14 rows of 16, fewer if the host ends sooner.
    const int chosen = CFontListBox::Run (m_fontBtn, m_pFont->index, 224, host);
    // A dismissed list returns -1 and leaves the record as it was.
    if (chosen >= 0)
    {
        m_pFont->index = (int16_t) chosen;
        m_fontBtn.setButtonText (GetFontName (gFontNames, chosen));
    }
    m_fontBtn.setToggleState (false, juce::dontSendNotification);
    repaint();
}

void CFontPanel::labelTextChanged (juce::Label* label)
{
    if (label != &m_sizeNum || m_pFont == nullptr)
        return;
    m_pFont->size = (int16_t) m_sizeNum.GetValue();
    repaint();
}

void CFontPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_styleCombo || m_pFont == nullptr)
        return;
    juce::Component::unfocusAllComponents();
    // With nothing selected the index is -1, which is stored as 0, the plain style.
    m_pFont->style = (uint8_t) juce::jmax (0, m_styleCombo.getSelectedItemIndex());
    repaint();
}
