/*
 * Edits a font one property at a time. Each control handler copies m_font, changes a single field
 * of the copy and hands it to the subclass's SetFont; m_font itself is written here only by
 * ShowFont, which also brings the controls into line. A subclass must therefore call ShowFont for
 * a font it accepts, or the preview and the next edit still start from the old one.
 */
#include "panels/CFontSection.h"
#include "controls/CTheme.h"
#include "dialogs/CFontListBox.h"

namespace
{
void SetupFontLabel (CLabel& label, const juce::String& text)
{
    label.setText (text + ":", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
}
} // namespace

void CFontSection::AddFontControls (int fontWidth)
{
    SetupFontLabel (m_fontLabel, TRANS ("Font"));
    SetupFontLabel (m_sizeLabel, TRANS ("Size"));
    SetupFontLabel (m_styleLabel, TRANS ("Style"));
    AddChildAt (&m_fontLabel, 0, 90, 50, 20);
    AddChildAt (&m_sizeLabel, 0, 120, 50, 20);
    AddChildAt (&m_styleLabel, 78, 120, 50, 20);
    // This place and width last until resized runs, which puts the button at x 54 with the
    // section's width less 64: a section 240 wide gives 176.
    m_fontBtn.setBounds (52, 90, fontWidth, 20);
    m_fontBtn.addListener (this);
    addAndMakeVisible (m_fontBtn);
    AddNumeric (&m_sizeField, this, { 52, 120, 30, 19 }, false, false);
    m_sizeField.SetRange (6, 72);
    FillFontStyleCombo (m_styleBox);
    AddComboBox (&m_styleBox, this, { 130, 120, 94, 20 }, false);
}

void CFontSection::ShowFont (const TFontInfo& font)
{
    m_font = font;
    m_fontBtn.setButtonText (GetFontName (gFontNames, font.index));
    m_sizeField.SetValue (font.size);
    // The low two bits choose entry 0 to 3, so style 5 shows entry 1. Without dontSendNotification
    // the box would call comboBoxChanged, and merely showing a font would set it again.
    m_styleBox.setSelectedItemIndex (font.style & 3, juce::dontSendNotification);
    repaint();
}

void CFontSection::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    const juce::Rectangle<int> r (10, 30, getWidth() - 20, 50);
    g.setColour (CTheme::Colour (16));
    g.fillRect (r);
    g.setColour (CTheme::Colour (17));
    g.drawRect (r, 1);
    g.setColour (CTheme::Colour (15));
    g.setFont (MakeFont (gFontNames, m_font));
    g.drawFittedText (GetFontName (gFontNames, m_font.index), r.reduced (m_previewInset), juce::Justification::centred, 1, 0.7f);
}

void CFontSection::resized()
{
    m_fontBtn.setBounds (54, 90, getWidth() - 64, 20);
    m_sizeField.setBounds (54, 120, 30, 20);
}

void CFontSection::handleCommandMessage (int step)
{
    if (step == 0)
        return;
    const int index = m_font.index + step;
    // Steps past either end are dropped, not wrapped: from font 0, a step of -1 gives -1 and
    // changes nothing.
    if (index < 0 || index >= GetFontCount (gFontNames))
        return;
    TFontInfo f = m_font;
    f.index = (int16_t) index;
    SetFont (f);
}

void CFontSection::ChooseFromList()
{
    const int chosen = CFontListBox::Run (m_fontBtn, m_font.index, 320, getParentComponent());
    if (chosen >= 0)
    {
        TFontInfo f = m_font;
        f.index = (int16_t) chosen;
        SetFont (f);
    }
}

void CFontSection::labelTextChanged (juce::Label* l)
{
    if (l != &m_sizeField)
        return;
    TFontInfo f = m_font;
    f.size = (int16_t) m_sizeField.GetValue();
    SetFont (f);
}

void CFontSection::comboBoxChanged (juce::ComboBox* box)
{
    // With nothing selected the index is -1, which the cast below would turn into style 255.
    if (box != &m_styleBox || box->getSelectedItemIndex() < 0)
        return;
    TFontInfo f = m_font;
    f.style = (uint8_t) box->getSelectedItemIndex();
    SetFont (f);
}
