/*
 * Keeps the chosen text type in step between the type list, the sections that share the space
 * below it, and the global tool state. SetTextType stores the type, publishes it in gTool and
 * gToolExtra and shows the section that belongs to it. PageActivated publishes the same pair again
 * when the page comes into view.
 */
#include "panels/tools/CTextPanel.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include "app/TPreferences.h"
#include "libraries/CExpressionLib.h"
#include "panels/CToolPanel.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/TScoreFontSet.h"

CTextPanel* gTextPanel = nullptr;

namespace
{
// The font shown for a type: the active score's (its current font set) or the preference's.
TFontInfo TypeFont (int type)
{
    if (type == CTextPanel::kExpression)
        return TExpressionDef().font;
    static constexpr int kScoreEntries[4] = { TScoreFontSet::kMeasure, TScoreFontSet::kSystem, TScoreFontSet::kRehearsal,
                                              TScoreFontSet::kPage };
    static constexpr int kPrefFonts[4] = { kFontBarText, kFontSystemText, kFontRehearsalText, kFontPageText };
    // Part extraction, type 5, has no table entry and shows the measure font of index 0.
    const int i = juce::isPositiveAndBelow (type, 4) ? type : 0;
    if (CScore* s = gActiveScore)
        return s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[kScoreEntries[i]];
    return gPrefs.m_fonts[kPrefFonts[i]];
}
} // namespace

CTextPanel::CTextPanel()
{
    setName ("Text");
    gTextPanel = this;
    m_textType = 0;
    m_typeSection.m_selRow = 0;
    AddChildAt (&m_typeSection, 8, 8, 232, 170);
    AddChildAt (&m_exprPanel, 8, 188, 232, 300);
    AddChildAt (&m_extractionPanel, 8, 188, 232, 320);
    AddChildAt (&m_fontPanel, 8, 188, 232, 210);
    m_fontPanel.setVisible (false);
    SetTextType (0);
}

CTextPanel::~CTextPanel()
{
    // A page clears the pointer only while it is the registered one, so another page's
    // registration survives.
    if (gTextPanel == this)
        gTextPanel = nullptr;
}

void CTextPanel::SetTextType (int type)
{
    if (type != -1)
    {
        m_textType = juce::jlimit (0, 5, type);
        m_typeSection.m_selRow = m_textType;
        m_typeSection.repaint();
        gTool = m_textType;
        // gToolExtra is input as well as output here: outside the expression type, a value of 0 to
        // 6 is read as a kind and replaced by its cell.
        if (m_textType == kExpression)
            gToolExtra = m_exprPanel.GetSelection();
        else if (juce::isPositiveAndBelow (gToolExtra, 7))
        {
            // a kind the page view reported: its word
            const int cell = CExtractionPanel::CellOfKind (gToolExtra);
            m_extractionPanel.SetSelection (cell);
            gToolExtra = cell;
        }
        else
            gToolExtra = m_extractionPanel.GetSelection();
        if (m_textType == kExpression)
            resized(); // the list's height follows the library
        m_fontPanel.Show (m_textType < kExpression);
        m_exprPanel.Show (m_textType == kExpression);
        m_extractionPanel.Show (m_textType == kPartExtraction);
    }
    // Also runs for -1, which refreshes the preview without touching the tool state.
    m_fontPanel.ShowFont (TypeFont (m_textType));
}

bool CTextPanel::HandleKey (const juce::KeyPress& key)
{
    if (m_textType != kExpression || key.getModifiers().isShiftDown())
        return false;
    return m_exprPanel.FindByTyping (key);
}

bool CTextPanel::IsExtractionText (const juce::String& text)
{
    return std::any_of (std::begin (gExtractionTexts), std::end (gExtractionTexts),
                        [&] (const juce::String& w) { return w == text; });
}

void CTextPanel::resized()
{
    const int a = getWidth() - 16;
    m_typeSection.setBounds (8, 8, a, 180);
    const int b = m_typeSection.getBottom() + 10;
    const int h = gPrefs.m_bLargeTools != 0 ? 24 : 20;
    // Three expressions share a row and a partial row counts as full: 7 expressions give (7 + 2) /
    // 3 = 3 rows, so 3 * 20 + 58 = 118 pixels with small tools.
    const int rows = (gExpressionLib.GetCount() + 2) / 3;
    m_fontPanel.setBounds (8, b, a, 210);
    m_exprPanel.setBounds (8, b, a, rows * h + 58);
    m_extractionPanel.setBounds (8, b, a, 3 * h + 58);
}

void CTextPanel::PageActivated (bool shown)
{
    if (! shown)
        return;
    // The heights depend on the library's count and the tool size, which may have changed while
    // the page was hidden.
    resized();
    gTool = m_textType;
    gToolExtra = m_textType == kPartExtraction ? m_extractionPanel.GetSelection() : m_exprPanel.GetSelection();
    SelectTool (kTextToolSet);
    // The pair is set again after SelectTool, so this page's type and cell stand whatever that
    // call leaves in them.
    gTool = m_textType;
    gToolExtra = m_textType == kPartExtraction ? m_extractionPanel.GetSelection() : m_exprPanel.GetSelection();
    if (isShowing())
        grabKeyboardFocus();
}
