/*
 * Gives the program's buttons, menus, tooltips and alert boxes their look by overriding JUCE's
 * drawing hooks. Much of the work goes to shared helpers and to CTheme for fonts and colours, so
 * those decide the result as much as this code. Tooltips and alerts take two steps that must
 * agree: one method works out a size or area and another draws inside it.
 */
#include "views/CMainLookAndFeel.h"
#include "platform/XEventWake.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"
#include "views/CBrowserArrowBtn.h"

namespace
{
const juce::Colour kTextOff (0xff808080);
const juce::Colour kMenuFrame (0xffe0e0e0);
const juce::Colour kTipFill (0xff4682b4);
const juce::Colour kTipFrame (0xffd3d3d3);

// Used for measuring only; drawTooltip draws with the theme's font.
juce::Font TooltipMeasureFont() { return juce::Font (13.0f); }
} // namespace

void CMainLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool isMouseOver,
                                             bool isDown)
{
    // A toggled-on button is drawn as if it were held down.
    DrawFlatButton (g, 0, 0, b.getWidth(), b.getHeight(), {}, 0, b.isEnabled(), isMouseOver,
                    isDown || b.getToggleState(), false, false);
}

void CMainLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (b.getToggleState() ? juce::Colours::white : kTextOff);
    g.setFont (CTheme::UIFont (14.0f));
    g.drawSingleLineText (b.getButtonText(), b.getWidth() / 2, b.getHeight() / 2 + 5, juce::Justification::horizontallyCentred);
}

// The file browser that asks for the button takes ownership of it.
juce::Button* CMainLookAndFeel::createFileBrowserGoUpButton() { return new CBrowserArrowBtn(); }

void CMainLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (CTheme::Colour (2).withAlpha (0.9f));
    g.fillRect (0, 0, width, height);
    g.setColour (kMenuFrame);
    g.drawRect (0, 0, width, height, 1);
}

void CMainLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcut,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base class gets an empty shortcut because DrawPopupShortcut draws it below; passing it
    // on would draw it twice.
    LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, {},
                                       icon, textColour);
    if (! isSeparator)
        DrawPopupShortcut (g, area, shortcut);
}

juce::Font CMainLookAndFeel::getPopupMenuFont() { return CTheme::UIFont (15.0f); }

void CMainLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    DrawMenuBarGradient (g, width, height);
}

juce::Font CMainLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return CTheme::UIFont (15.0f);
}

void CMainLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& text,
                                        bool isMouseOverItem, bool, bool, juce::MenuBarComponent&)
{
    DrawMenuBarItemFace (g, width, height, text, isMouseOverItem);
}

// One line gives its width plus 10 by 18. Text with a line break is as wide as its widest line
// plus 10 and 30 high: lines of 80 and 120 give 130 by 30.
juce::Point<int> CMainLookAndFeel::GetTooltipSize (const juce::String& text)
{
    const juce::Font font = TooltipMeasureFont();
    if (! text.containsChar ('\n'))
        return { font.getStringWidth (text) + 10, 18 };
    juce::StringArray lines;
    lines.addLines (text);
    int widest = 0;
    for (const auto& line : lines)
        widest = std::max (widest, font.getStringWidth (line));
    return { widest + 10, 30 };
}

juce::Rectangle<int> CMainLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    const auto size = GetTooltipSize (text);
    const int w = size.x, h = size.y;
    // The tip opens towards the middle of the parent area. In an area 1000 wide from 0, a tip 130
    // wide at pointer x = 900 starts at 758 and ends 12 short of the pointer, while at x = 100 it
    // starts at 124. Constraining comes last, so it can still move a tip that would stick out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void CMainLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (kTipFill);
    g.setColour (kTipFrame);
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colours::white);
    g.setFont (CTheme::UIFont (13.0f));
    // The box was measured with another font, so the text may be squeezed to 0.7 of its width to
    // fit.
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

namespace
{
// The width juce::AlertWindow keeps left of its text when it shows an icon.
constexpr int kAlertIconColumn = 80;
} // namespace

juce::Rectangle<int> CMainLookAndFeel::AlertIconArea (const juce::Rectangle<int>& textArea)
{
    // The square is at most 60 wide, which leaves 20 of the icon column free before the text, and
    // it shrinks with low text: a height of 40 gives a side of 40.
    const int side = juce::jmin (kAlertIconColumn - 20, textArea.getHeight());
    return { textArea.getX(), textArea.getY(), side, side };
}

void CMainLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    int textLeft = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto r = AlertIconArea (textArea).toFloat();
        juce::Path icon;
        // These starting values are the warning's; the other icon types replace both below.
        juce::uint32 colour = 0x55ff5555;
        char character = '!';
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            const bool info = type == juce::MessageBoxIconType::InfoIcon;
            colour = info ? 0x605555ffu : 0x40b69900u;
            character = info ? 'i' : '?';
            icon.addEllipse (r);
        }
        // the mark is cut out of the shape, sized to its lower part so it stays inside a triangle
        juce::GlyphArrangement ga;
        // With a side of 60 the character is 36 high and centred in the lower 48 pixels, where a
        // triangle is wide enough for it.
        ga.addFittedText (juce::Font (r.getHeight() * 0.6f, juce::Font::bold), juce::String::charToString (character),
                          r.getX(), r.getY() + r.getHeight() * 0.2f, r.getWidth(), r.getHeight() * 0.8f,
                          juce::Justification::centred, 1);
        // The glyph outline is added to the same path as the shape. Even-odd filling then leaves
        // the overlap empty, so the character shows the background; with non-zero winding it could
        // be filled over.
        ga.createPath (icon);
        icon.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (colour));
        g.fillPath (icon);
        textLeft = kAlertIconColumn;
    }
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // Without an icon textLeft is still 0 and the text uses the full area.
    textLayout.draw (g, textArea.withTrimmedLeft (textLeft).toFloat());
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

void CMainLookAndFeel::preparePopupMenuWindow (juce::Component&)
{
    // The hook serves only as the moment a popup window is being set up; the window itself is not
    // changed.
    WatchQueuedXEvents();
}
