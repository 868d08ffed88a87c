#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "platform/CTableKernTypeface.h"

// The main window's own look-and-feel, made the application's default: its menu bar, pop-up
// menus, tooltips and tool-style buttons; it hands file browsers a CBrowserArrowBtn. Message
// thread only.
class CMainLookAndFeel : public CTypefaceLookAndFeel
{
public:
    CMainLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool isMouseOver,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // Has the window events Xlib holds handled while the new menu opens, not a moment too late.
    void preparePopupMenuWindow (juce::Component&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    // A tip with a line break is as wide as its widest line + 10 and 30 high, whatever its line
    // count; a one-line tip is as wide as its text + 10 and 18 high.
    static juce::Point<int> GetTooltipSize (const juce::String& text);
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    // An alert's icon sits in the column the window keeps for it, left of the title and message
    // (the stock icon is larger than that column and ran over the title).
    static juce::Rectangle<int> AlertIconArea (const juce::Rectangle<int>& textArea);
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
};
