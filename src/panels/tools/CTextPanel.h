#pragma once
#include "panels/CChildPanel.h"
#include "controls/CPane.h"
#include "panels/tools/CExprPanel.h"
#include "panels/tools/CExtractionPanel.h"
#include "panels/tools/CTextFontPanel.h"
#include "panels/tools/CTextSection.h"

// The tool panel's "Text" page: the type of text the pencil inserts (gTool with tool set 15)
// and, below the type list, the font of plain texts, the expression list or the part-extraction
// words. One page for the program's life. Message thread only.
class CTextPanel : public CChildPanel
{
public:
    enum { kMeasure, kSystem, kRehearsal, kPage, kExpression, kPartExtraction };

    CTextPanel();
    ~CTextPanel() override;

    // Chooses the type (-1 only shows the font of the current one again).
    void SetTextType (int type);
    int GetTextType() const { return m_textType; }
    // A key while the page is shown: typed letters search the expressions; true when taken.
    bool HandleKey (const juce::KeyPress& key);
    // Whether a text is one of the part-extraction words, exactly.
    static bool IsExtractionText (const juce::String& text);

    void resized() override;
    void PageActivated (bool shown) override;

    int32_t m_textType = 0;
    CTextSection m_typeSection;
    CExprPanel m_exprPanel;
    CExtractionPanel m_extractionPanel;
    CTextFontPanel m_fontPanel;
};

extern CTextPanel* gTextPanel; // the tool panel's Text page, null without one
