/*
 * Edits the lyric font and passes each change on. SetFont shows the font, gives it to the
 * surrounding lyrics page and stores it in the active score's font set. Text already in the score
 * changes only through the replace button, which goes to gDocManager. The constructor calls
 * ShowFont instead, so building the panel alters no score.
 */
#include "panels/CLyricFontPanel.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "panels/CLyricPanel.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"

namespace
{
constexpr int kLyricKind = 6;
} // namespace

CLyricFontPanel::CLyricFontPanel()
{
    m_title = TRANS ("Lyric Font");
    setSize (232, 180);
    AddFontControls (140);
    const juce::Font measure (gUIFontName, 15.0f, juce::Font::plain);
    AddButton (&m_replaceBtn, this, { 10, 150, 0, 21 }, false, TRANS ("Replace in score"), &measure);

    TFontInfo font = gPrefs.m_fonts[kFontLyricText];
    if (gPrefs.m_language == 5 || gPrefs.m_language == 6)
    {
        const TFontInfo ui = MakeFontInfo (gFontNames, juce::Font (gUIFontName, (float) font.size, font.style & 3));
        // For these two languages just the font index comes from the user interface font; size and
        // style stay as preferred.
        font.index = ui.index;
    }
    ShowFont (font);
}

void CLyricFontPanel::SetFont (const TFontInfo& font)
{
    ShowFont (font);
    if (auto* page = dynamic_cast<CLyricPanel*> (getParentComponent()))
        page->TakeLyricFont (font);
    // Clamped because m_fontType serves as an index into the font sets.
    if (CScore* s = gActiveScore)
        s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric] = font;
}

void CLyricFontPanel::resized()
{
    CFontSection::resized();
    m_replaceBtn.setBounds ((getWidth() - m_replaceBtn.getWidth()) / 2, m_replaceBtn.getY(), m_replaceBtn.getWidth(), 21);
}

void CLyricFontPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_fontBtn)
        ChooseFromList();
    else if (b == &m_replaceBtn)
        gDocManager.ChangeTextFont (kLyricKind, m_font);
}
