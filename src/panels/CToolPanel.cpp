#include "panels/CToolPanel.h"
#include <algorithm>
#include "app/Flags.h"
#include "controls/CTheme.h"
#include "score/CScore.h"
#include "score/TScoreFontSet.h"
#include "views/CTransport.h"
#include "views/LyricEntry.h"
#include "views/PageViewGlobals.h"

CToolPanel* gToolPanel = nullptr;
int gLastPaletteCommand = -1;
juce::String CToolPanel::s_lyricPosition;

CToolPanel::CToolPanel() { setName ("Tool Panel"); }

void CToolPanel::paint (juce::Graphics& g)
{
    g.fillAll (CTheme::Colour (2));
    g.setColour (CTheme::Colour (38));
    g.drawRect (getLocalBounds());
}

void SelectTool (int set)
{
    // the text, chord and lyric sets live on their own pages of the panel
    gToolPanelPage = set == 15 ? 1 : set == 16 ? 2 : set == 17 ? 3 : 0;
    if (gTransport != nullptr)
        gTransport->SelectToolSet (set, true);
    else
        gToolSet = set;
}

void DoPaletteCommand (int id) { gLastPaletteCommand = id; }

void CToolPanel::SetShowVerse (bool on)
{
    gFlags[kFlagShowVerse] = on ? 1 : 0;
    if (gToolPanel != nullptr)
        gToolPanel->repaint();
}

void CToolPanel::ShowLyricPosition (const TScoreCursor& c, const TFontInfo& font)
{
    s_lyricPosition = TRANS ("Track") + " " + juce::String (c.m_track + 1) + ", " + TRANS ("Measure") + " "
                      + juce::String (c.m_bar + 1) + ", " + TRANS ("Voice") + " " + juce::String (c.m_voice + 1) + ", "
                      + TRANS ("Verse") + " " + juce::String (gLyricVerse + 1);
    if (CScore* s = gActiveScore)
        s->m_fontSets[std::clamp<int> (s->m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric] = font;
    if (gToolPanel != nullptr)
        gToolPanel->repaint();
}
