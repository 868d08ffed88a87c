#include "panels/CLyricFontPanel.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "dialogs/CFontListBox.h"
#include "panels/CLyricPanel.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"

namespace
{
constexpr int kLyricKind = 6;

void SetupLabel (CLabel& label, const juce::String& text)
{
    label.setText (text + ":", juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
}
} // namespace

CLyricFontPanel::CLyricFontPanel()
{
    m_title = TRANS ("Lyric Font");
    setSize (232, 180);
    SetupLabel (m_fontLabel, TRANS ("Font"));
    SetupLabel (m_sizeLabel, TRANS ("Size"));
    SetupLabel (m_styleLabel, TRANS ("Style"));
    AddChildAt (&m_fontLabel, 0, 90, 50, 20);
    AddChildAt (&m_sizeLabel, 0, 120, 50, 20);
    AddChildAt (&m_styleLabel, 78, 120, 50, 20);
    m_fontBtn.setBounds (52, 90, 140, 20);
    m_fontBtn.addListener (this);
    addAndMakeVisible (m_fontBtn);
    AddNumeric (&m_sizeField, this, { 52, 120, 30, 19 }, false, false);
    m_sizeField.SetRange (6, 72);
    FillFontStyleCombo (m_styleBox);
    AddComboBox (&m_styleBox, this, { 130, 120, 94, 20 }, false);
    const juce::Font measure (gUIFontName, 15.0f, juce::Font::plain);
    AddButton (&m_replaceBtn, this, { 10, 150, 0, 21 }, false, TRANS ("Replace in score"), &measure);

    TFontInfo font = gPrefs.m_fonts[kFontLyricText];
    if (gPrefs.m_language == 5 || gPrefs.m_language == 6)
    {
        const TFontInfo ui = MakeFontInfo (gFontNames, juce::Font (gUIFontName, (float) font.size, font.style & 3));
        font.index = ui.index;
    }
    ShowFont (font);
}

void CLyricFontPanel::ShowFont (const TFontInfo& font)
{
    m_font = font;
    m_fontBtn.setButtonText (GetFontName (gFontNames, font.index));
    m_sizeField.SetValue (font.size);
    m_styleBox.setSelectedItemIndex (font.style & 3, juce::dontSendNotification);
    repaint();
}

void CLyricFontPanel::SetFont (const TFontInfo& font)
{
    ShowFont (font);
    if (auto* page = dynamic_cast<CLyricPanel*> (getParentComponent()))
        page->TakeLyricFont (font);
    if (CScore* s = gActiveScore)
        s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric] = font;
}

void CLyricFontPanel::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    const juce::Rectangle<int> r (10, 30, getWidth() - 20, 50);
    g.setColour (CTheme::Colour (16));
    g.fillRect (r);
    g.setColour (CTheme::Colour (17));
    g.drawRect (r, 1);
    g.setColour (CTheme::Colour (15));
    g.setFont (MakeFont (gFontNames, m_font));
    g.drawFittedText (GetFontName (gFontNames, m_font.index), r.reduced (4), juce::Justification::centred, 1, 0.7f);
}

void CLyricFontPanel::resized()
{
    m_fontBtn.setBounds (54, 90, getWidth() - 64, 20);
    m_sizeField.setBounds (54, 120, 30, 20);
    m_replaceBtn.setBounds ((getWidth() - m_replaceBtn.getWidth()) / 2, m_replaceBtn.getY(), m_replaceBtn.getWidth(), 21);
}

void CLyricFontPanel::handleCommandMessage (int step)
{
    if (step == 0)
        return;
    const int index = m_font.index + step;
    if (index < 0 || index >= GetFontCount (gFontNames))
        return;
    TFontInfo f = m_font;
    f.index = (int16_t) index;
    SetFont (f);
}

void CLyricFontPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_fontBtn)
    {
        // in the Lyrics page itself: the section is too short for a list 320 high
        const int chosen = CFontListBox::Run (m_fontBtn, m_font.index, 320, getParentComponent());
        if (chosen >= 0)
        {
            TFontInfo f = m_font;
            f.index = (int16_t) chosen;
            SetFont (f);
        }
    }
    else if (b == &m_replaceBtn)
        gDocManager.ChangeTextFont (kLyricKind, m_font);
}

void CLyricFontPanel::labelTextChanged (juce::Label* l)
{
    if (l != &m_sizeField)
        return;
    TFontInfo f = m_font;
    f.size = (int16_t) m_sizeField.GetValue();
    SetFont (f);
}

void CLyricFontPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_styleBox || box->getSelectedItemIndex() < 0)
        return;
    TFontInfo f = m_font;
    f.style = (uint8_t) box->getSelectedItemIndex();
    SetFont (f);
}
