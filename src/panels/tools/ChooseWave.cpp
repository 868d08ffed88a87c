/*
 * Shows a popup menu of wave lines drawn in the music font and hands the pick back through kind. A
 * local look and feel paints the items and serves this one menu. Item ids are the kinds plus 1,
 * because a popup menu returns 0 when it is dismissed.
 */
#include "panels/tools/ChooseWave.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/ToolOptions.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "platform/CModalSeam.h"

namespace
{
constexpr int kWaveGlyphs[7] = { 0xEAB4, 0xEAB5, 0xEAB8, 0xEAB9, 0xEABA, 0xEABB, 0xEAAA };
} // namespace

bool ChooseWave (int* kind)
{
    // Menu items are the wave glyphs in the music font, not interface text.
    class CWaveLF : public CLookAndFeel
    {
    public:
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override
        {
            // The base class gets an empty text, so it paints the background and tick but no
            // caption; the glyphs follow in the music font.
            CLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, {},
                                             shortcutKeyText, icon, textColour);
            g.setColour (findColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId
                                                   : juce::PopupMenu::textColourId));
            g.setFont (MakeFont (gFontNames, ShownMusicFont()));
            // The y given here is the baseline, so the glyphs stand on the middle line of the
            // item.
            g.drawSingleLineText (text, area.getX() + 20, area.getY() + area.getHeight() / 2);
        }
    };
    if (kind == nullptr)
        return false;
    // Declared before the menu, so it outlives the menu that refers to it.
    CWaveLF lf;
    lf.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, CTheme::Colour (3));
    lf.setColour (juce::PopupMenu::textColourId, CTheme::Colour (4));
    lf.setColour (juce::PopupMenu::highlightedTextColourId, CTheme::Colour (4));
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.setLookAndFeel (&lf);
    for (int i = 0; i < 7; ++i)
    {
        const juce::String glyph = juce::String::charToString ((juce::juce_wchar) kWaveGlyphs[i]);
        // A *kind outside 0 to 6 is accepted and ticks no item.
        menu.addItem (i + 1, glyph + glyph + glyph, true, i == *kind);
    }
    const int r = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withMinimumWidth (100));
    // A dismissed menu leaves *kind untouched; the third item returns 3 and is stored as 2.
    if (r < 1 || r > 7)
        return false;
    *kind = r - 1;
    return true;
}
