/*
 * Edits the font of the plain text types 0 to 3 and sends it to one of three places. SetFont
 * writes it into the active score's current font set, while the two buttons copy the shown font
 * m_font to the preferences or hand it to gDocManager. The type belongs to the parent page, so
 * each of these paths asks TextType first.
 */
#include "panels/tools/CTextFontPanel.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "libraries/TExpressionDef.h"
#include "panels/tools/CTextPanel.h"
#include "score/CScore.h"
#include "score/TScoreFontSet.h"

namespace
{
// The score font entry and the preference font of text types 0-3.
constexpr int kScoreEntries[4] = { TScoreFontSet::kMeasure, TScoreFontSet::kSystem, TScoreFontSet::kRehearsal,
                                   TScoreFontSet::kPage };
constexpr int kPrefFonts[4] = { kFontBarText, kFontSystemText, kFontRehearsalText, kFontPageText };
} // namespace

CTextFontPanel::CTextFontPanel()
{
    m_title = TRANS ("Text Font");
    setSize (232, 210);
    AddFontControls (160);
    m_previewInset = 2;
    const juce::Font measure (gUIFontName, 15.0f, juce::Font::plain);
    // Both buttons take the width of the wider translated caption, so they match in any language.
    const int w = std::max (measure.getStringWidth (TRANS ("Make default")), measure.getStringWidth (TRANS ("Replace in score")));
    AddButton (&m_defaultBtn, this, { 10, 154, w + 4, 21 }, false, TRANS ("Make default"));
    AddButton (&m_replaceBtn, this, { 10, 178, w + 4, 21 }, false, TRANS ("Replace in score"));
    ShowFont (TExpressionDef().font);
}

int CTextFontPanel::TextType() const
{
    // Unless the direct parent is a CTextPanel, the type falls back to 0, measure.
    auto* page = dynamic_cast<CTextPanel*> (getParentComponent());
    return page != nullptr ? page->GetTextType() : 0;
}

void CTextFontPanel::SetFont (const TFontInfo& font)
{
    ShowFont (font);
    const int type = TextType();
    // Types 4 and 5 have no entry in kScoreEntries and would index past its end, so they leave the
    // score alone.
    if (CScore* s = gActiveScore)
        if (juce::isPositiveAndBelow (type, 4))
            s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[kScoreEntries[type]] = font;
    repaint();
}

void CTextFontPanel::resized()
{
    CFontSection::resized();
    const int w = m_defaultBtn.getWidth(), x = (getWidth() - w) / 2;
    m_defaultBtn.setBounds (x, m_defaultBtn.getY(), w, 21);
    m_replaceBtn.setBounds (x, m_defaultBtn.getY() + 24, w, 21);
}

void CTextFontPanel::buttonClicked (juce::Button* b)
{
    const int type = TextType();
    if (b == &m_fontBtn)
        ChooseFromList();
    else if (b == &m_defaultBtn)
    {
        if (juce::isPositiveAndBelow (type, 4))
            gPrefs.m_fonts[kPrefFonts[type]] = m_font;
    }
    else if (b == &m_replaceBtn)
        gDocManager.ChangeTextFont (type, m_font);
}
