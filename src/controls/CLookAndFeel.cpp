/*
 * Restyles JUCE's standard widgets by overriding LookAndFeel_V2 hooks. Some overrides paint the
 * widget entirely themselves; others let the V2 version run and then adjust or paint over its
 * result, so the order of those calls matters. Theme colours are fetched while painting, so a
 * repaint picks up a new theme, except for the call-out box, which paints from a cached image.
 * Several hooks choose between dialog and panel colours, and that choice rests on component IDs.
 */
#include "controls/CLookAndFeel.h"
#include "platform/XEventWake.h"
#include "controls/CArrowBtn.h"
#include "app/Helpers.h"
#include "controls/CTheme.h"
#include "controls/ControlDrawing.h"

CLookAndFeel* gLookAndFeel = nullptr;

namespace
{
const juce::Colour kLine (0xFF404040u);
} // namespace

CLookAndFeel::CLookAndFeel()
{
    // With an empty name JUCE's own default sans-serif stays in use.
    if (CTheme::UIFontName().isNotEmpty())
        setDefaultSansSerifTypefaceName (CTheme::UIFontName());
}

bool CLookAndFeel::IsInDialog (const juce::Component* c)
{
    // Only the presence of an ID counts; its text is not compared, so an ID given for another
    // purpose also switches a component to dialog colours.
    return c != nullptr && c->getComponentID().isNotEmpty();
}

void CLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                        int direction, bool vertical, bool, bool isDown)
{
    juce::Colour c1 = juce::Colours::white, c2 = CTheme::Colour (57).brighter (0.4f);
    if (! bar.isEnabled())
        c1 = CTheme::kGrey.brighter (0.4f), c2 = CTheme::kGrey;
    // The shading runs across the bar, not along it: left to right on a vertical bar, top to
    // bottom on a horizontal one.
    if (vertical)
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, 0.0f, c2, (float) width, 0.0f, false));
    else
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, 0.0f, c2, 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);

    g.setColour (kLine);
    if (vertical)
    {
        g.drawVerticalLine (0, 0.0f, (float) height);
        g.drawVerticalLine (width - 1, 0.0f, (float) height);
        // JUCE numbers the directions 0 up, 1 right, 2 down, 3 left. Only the outer end is closed
        // with a line; the side facing the track stays open.
        g.drawHorizontalLine (direction == 2 ? height - 1 : 0, 0.0f, (float) width);
    }
    else
    {
        g.drawHorizontalLine (0, 0.0f, (float) width);
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
        g.drawVerticalLine (direction == 3 ? 0 : width - 1, 0.0f, (float) height);
    }

    g.setColour (isDown ? CTheme::kDarkGrey : CTheme::kGrey);
    if (vertical)
    {
        // The arrow's y is derived from the width, which centres it as long as the button is
        // square. The up arrow is the down arrow with offset and height negated.
        if (direction == 2)
            DrawTriangle (g, width / 2, width / 2 - 4, 8, 8, false);
        else
            DrawTriangle (g, width / 2, width / 2 + 4, 8, -8, false);
    }
    else
    {
        if (direction == 3)
            DrawTriangle (g, width / 2 + 4, height / 2, -8, 8, true);
        else
            DrawTriangle (g, width / 2 - 4, height / 2, 8, 8, true);
    }
}

void CLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    const bool buttons = areScrollbarButtonsVisible();
    g.setColour (buttons ? CTheme::Colour (57) : CTheme::kDarkGrey);
    g.fillRect (x, y, width, height);

    juce::Colour c1 = juce::Colours::white, c2 = CTheme::Colour (57), outline = kLine;
    if (! bar.isEnabled())
        c1 = CTheme::kGrey.brighter (0.4f), c2 = CTheme::kGrey, outline = juce::Colour (0xFF696969u).darker (0.1f);

    juce::Rectangle<float> thumb;
    if (vertical)
    {
        thumb = { (float) x, (float) thumbStart, (float) width, (float) thumbSize };
        // Starting 5 pixels outside the thumb keeps its edge from being pure c1: with x = 0 and
        // width = 15 the left edge is already a quarter of the way to c2.
        g.setGradientFill (juce::ColourGradient (c1, (float) (x - 5), 0.0f, c2, (float) width, 0.0f, false));
    }
    else
    {
        thumb = { (float) thumbStart, (float) y, (float) thumbSize, (float) height };
        g.setGradientFill (juce::ColourGradient (c1, 0.0f, (float) (y - 5), c2, 0.0f, (float) height, false));
    }
    // At size zero there is no thumb, but the track outline below is still drawn.
    if (thumbSize > 0)
    {
        g.fillRoundedRectangle (thumb, 2.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
    }
    g.setColour (outline);
    if (vertical)
    {
        g.drawVerticalLine (x, (float) y, (float) (y + height));
        g.drawVerticalLine (x + width - 1, (float) y, (float) (y + height));
        // When arrow buttons are shown, drawScrollbarButton draws the line at each outer end;
        // without them the track has to close its ends itself.
        if (! buttons)
        {
            g.drawHorizontalLine (y, (float) x, (float) (x + width));
            g.drawHorizontalLine (y + height - 1, (float) x, (float) (x + width));
        }
    }
    else
    {
        g.drawHorizontalLine (y, (float) x, (float) (x + width));
        g.drawHorizontalLine (y + height - 1, (float) x, (float) (x + width));
        if (! buttons)
        {
            g.drawVerticalLine (x, (float) y, (float) (y + height));
            g.drawVerticalLine (x + width - 1, (float) y, (float) (y + height));
        }
    }
}

void CLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool isDown)
{
    // A toggled button is passed as pressed, so it keeps looking held down. Enabled is passed as
    // true, so a disabled button gets the same face, and the background colour JUCE hands in is
    // ignored.
    DrawButtonBackground (g, 0, 0, b.getWidth(), b.getHeight(), true, false, isDown || b.getToggleState(), false,
                          true, false, false, false);
}

juce::CaretComponent* CLookAndFeel::createCaretComponent (juce::Component* owner)
{
    auto* caret = new juce::CaretComponent (owner);
    // The colour is copied once, when the caret is made; a caret that outlives a later change of
    // the owner's text colour keeps the old one. The caller owns the returned object.
    if (owner != nullptr)
        caret->setColour (juce::CaretComponent::caretColourId, owner->findColour (juce::TextEditor::textColourId));
    return caret;
}

juce::Button* CLookAndFeel::createFileBrowserGoUpButton()
{
    // The file browser that asks for the button takes ownership of it.
    return new CArrowBtn();
}

void CLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                               juce::DirectoryContentsDisplayComponent* list,
                                               juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                               juce::TextEditor* nameBox, juce::Button* upButton)
{
    // IsInDialog looks at the component it is given and not at its parents, so the browser's mark
    // has to be handed on to the path box and the button.
    if (browser.getComponentID().isNotEmpty())
    {
        if (pathBox != nullptr)
            pathBox->setComponentID ("In Dialog");
        if (upButton != nullptr)
            upButton->setComponentID ("In Dialog");
    }
    // Must run before the adjustments below. It sets fresh bounds on every layout, so the shifts
    // of -2, +14 and -8 don't add up from one layout to the next.
    LookAndFeel_V2::layoutFileBrowserComponent (browser, list, preview, pathBox, nameBox, upButton);
    // Hidden only after the layout has placed it, so the room it was given stays empty.
    if (nameBox != nullptr)
        nameBox->setVisible (false);
    if (pathBox != nullptr)
    {
        auto r = pathBox->getBounds();
        pathBox->setBounds (r.getX(), r.getY() - 2, r.getWidth() + 14, r.getHeight());
        pathBox->setEditableText (false);
        // Placed from the path box's new right edge, so this has to follow the widening above.
        if (upButton != nullptr)
            upButton->setBounds (pathBox->getRight() + 4, pathBox->getY(), upButton->getWidth() - 8, pathBox->getHeight());
    }
}

void CLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The factor can take the value past 1, hence the clamp below: 0.9 becomes 1.035 and is used
    // as 1.
    const float opacity = CTheme::DialogOpacity() * 1.15f;
    g.setColour (CTheme::Colour (2).withAlpha (juce::jlimit (0.0f, 1.0f, opacity)));
    g.fillRect (0, 0, width, height);
    g.setColour (CTheme::kSilver);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.5f);
}

void CLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcut,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    // V2 gets an empty shortcut so that it draws none; DrawPopupShortcut then adds the real one on
    // top of the finished row.
    LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                       {}, icon, textColour);
    if (! isSeparator)
        DrawPopupShortcut (g, area, shortcut);
}

void CLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               const juce::String& name)
{
    const juce::Colour white = juce::Colours::white;
    // A header is drawn as an ordinary item: active so that it isn't dimmed, not highlighted, and
    // white through the text colour pointer.
    LookAndFeel_V2::drawPopupMenuItem (g, area, false, true, false, false, false, name, {}, nullptr, &white);
}

juce::Font CLookAndFeel::getPopupMenuFont() { return CTheme::UIFont (15.0f); }

void CLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                              int& idealWidth, int& idealHeight)
{
    // V2 is called for the width; its height is replaced below, so standardHeight has no say in
    // how tall a row is.
    LookAndFeel_V2::getIdealPopupMenuItemSize (text, isSeparator, standardHeight, idealWidth, idealHeight);
    idealHeight = isSeparator ? 12 : 18;
}

void CLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    DrawMenuBarGradient (g, width, height);
}

juce::Font CLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return CTheme::UIFont (15.0f);
}

void CLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& text,
                                    bool isMouseOverItem, bool, bool, juce::MenuBarComponent&)
{
    // Only the hover flag is passed on; the flag for an open menu is dropped, so it has no effect
    // on the face.
    DrawMenuBarItemFace (g, width, height, text, isMouseOverItem);
}

void CLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const bool dialog = IsInDialog (&box);
    DrawMenuButton (g, {}, { 0, 0, width, height }, dialog, box.isEnabled(), false, false, true,
                    juce::Justification::centredLeft);
    // The true argument also counts focus held by a child, such as the box's inner label.
    if (box.hasKeyboardFocus (true))
    {
        g.setColour (juce::Colour (0xFFE0E0E0u).withAlpha (0.6f));
        g.drawRect (0, 0, width, height, 1);
    }
    // Set at each paint to follow the theme. JUCE reports a colour change only when the value
    // differs, so this doesn't set off endless repaints.
    box.setColour (juce::ComboBox::textColourId, dialog ? juce::Colour (0xFFEEEEEEu) : CTheme::Colour (40));
}

juce::Font CLookAndFeel::getComboBoxFont (juce::ComboBox&) { return CTheme::UIFont (13.0f, juce::Font::bold); }

void CLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float minPos, float maxPos,
                                               const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    LookAndFeel_V2::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minPos, maxPos, style, slider);
    // A slider opts out of the coloured bar by having fully transparent black under the ID after
    // trackColourId; it then keeps the plain V2 track.
    if (slider.findColour (juce::Slider::trackColourId + 1) == juce::Colour (0x00000000u))
        return;
    // The track exactly as the framework lays it out, inset by 1.5.
    const float r = (float) (getSliderThumbRadius (slider) - 2);
    juce::Rectangle<float> track;
    if (slider.isHorizontal())
        track = { (float) x - r * 0.5f, (float) y + (float) height * 0.5f - r * 0.5f, (float) width + r, r };
    else
        track = { (float) x + (float) width * 0.5f - r * 0.5f, (float) y - r * 0.5f, r, (float) height + r };
    // With x = 10, width = 100 and r = 6 a horizontal track runs from 7 to 113, and from 8.5 to
    // 111.5 once inset. The jmax calls keep a tiny slider from giving a negative size.
    track = { track.getX() + 1.5f, track.getY() + 1.5f, juce::jmax (0.0f, track.getWidth() - 3.0f),
              juce::jmax (0.0f, track.getHeight() - 3.0f) };
    juce::Rectangle<float> bar;
    if (slider.isHorizontal())
    {
        // The thumb can lie left of the inset track. With the track at 8.5, sliderPos = 60 gives a
        // bar 51.5 wide, while sliderPos = 7 moves left to 7 and gives width 0.
        const float left = juce::jmin (sliderPos, track.getX());
        bar = { left, track.getY(), juce::jmax (0.0f, sliderPos - left), track.getHeight() };
    }
    else
    {
        const float top = juce::jmin (sliderPos, track.getY());
        bar = { track.getX(), top, track.getWidth(), juce::jmax (0.0f, sliderPos - top) };
    }
    g.setColour (CTheme::Colour (67));
    g.fillRoundedRectangle (bar, 4.0f);
}

// Fills nothing, so a resizable window with this look has to paint its own background.
void CLookAndFeel::fillResizableWindowBackground (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                  juce::ResizableWindow&)
{
}

void CLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool, bool isMouseOver,
                                                    bool isDragging)
{
    if (isMouseOver || isDragging)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFFF00u), 0.0f, 0.0f, juce::Colour (0xFFFFA500u),
                                                 0.0f, (float) h, false));
    else
        g.setGradientFill (juce::ColourGradient (CTheme::kDarkGrey, 0.0f, 0.0f, juce::Colour (0xFFB0B0B0u).brighter (0.1f),
                                                 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    // The grip dot's radius is 40 percent of the shorter side: a 200 by 10 bar gets a dot of
    // radius 4 centred at (100, 5).
    const float cx = (float) (w / 2), cy = (float) (h / 2), t = 0.4f * (float) juce::jmin (w, h);
    // This gradient is radial, centred on the dot's lower edge and black at a distance of 5t. The
    // dot's top is 2t away, so it gets only about 40 percent of the way to black.
    g.setGradientFill (juce::ColourGradient (CTheme::kSilver, cx + 0.1f * t, cy + t, juce::Colours::black, cx, cy - 4.0f * t, true));
    g.fillEllipse (cx - t, cy - t, 2.0f * t, 2.0f * t);
}

int CLookAndFeel::getTabButtonSpaceAroundImage() { return 0; }
int CLookAndFeel::getTabButtonOverlap (int) { return 0; }
int CLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& b, int depth)
{
    // The extra 4 pixels cover the 2 pixel margins that drawTabButtonText leaves on each side.
    return LookAndFeel_V2::getTabButtonBestWidth (b, depth) + 4;
}

namespace
{
// The ID is read from the component holding the tab bar, not from the bar or the tab. A bar
// without a parent counts as a panel one.
bool TabInDialog (juce::TabBarButton& b)
{
    auto* bar = &b.getTabbedButtonBar();
    return CLookAndFeel::IsInDialog (bar->getParentComponent());
}
} // namespace

void CLookAndFeel::drawTabButtonText (juce::TabBarButton& b, juce::Graphics& g, bool, bool)
{
    const bool front = b.isFrontTab();
    const bool dialog = TabInDialog (b);
    g.setColour (CTheme::Colour (dialog ? (front ? 73 : 70) : (front ? 79 : 76)));
    g.setFont (CTheme::UIFont (13.0f, juce::Font::bold));
    g.drawFittedText (b.getButtonText(), 2, 0, b.getWidth() - 4, b.getHeight(), juce::Justification::centred, 1, 0.7f);
}

void CLookAndFeel::createTabButtonShape (juce::TabBarButton& b, juce::Path& p, bool, bool)
{
    // One pixel short of the full width, which leaves a gap between neighbours since tabs don't
    // overlap. The shape starts at y = 2 but has the full height, so its lower rounded corners
    // fall below the button and the visible sides run straight down.
    p.addRoundedRectangle (0.0f, 2.0f, (float) (b.getWidth() - 1), (float) b.getHeight(), 2.0f);
}

void CLookAndFeel::fillTabButtonShape (juce::TabBarButton& b, juce::Graphics& g, const juce::Path& p, bool, bool)
{
    const bool front = b.isFrontTab();
    const bool dialog = TabInDialog (b);
    // Each tab state has three adjacent theme slots: two gradient ends, then the text colour used
    // by drawTabButtonText. A front dialog tab takes 71 and 72 here and 73 there, so the numbers
    // in both methods must change together.
    const int top = dialog ? (front ? 71 : 68) : (front ? 77 : 74);
    g.setGradientFill (juce::ColourGradient (CTheme::Colour (top), 0.0f, 0.0f, CTheme::Colour (top + 1), 0.0f,
                                             (float) b.getHeight(), false));
    g.fillPath (p);
}

void CLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name,
                                          int, int width, int height, bool, bool, int)
{
    g.setColour (juce::Colours::black);
    // The text scales with the header: a height of 24 gives a font height of 12.
    g.setFont (CTheme::UIFont ((float) height * 0.5f, juce::Font::bold));
    g.drawFittedText (name, 4, 0, juce::jmax (0, width - 8), juce::jmax (0, height), juce::Justification::centred, 1, 0.7f);
}

void CLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                             juce::Image& cachedImage)
{
    // The box is rendered once and reused until the image is missing or its size no longer fits,
    // so a new theme colour shows only after one of these.
    if (cachedImage.isNull() || cachedImage.getWidth() != box.getWidth() || cachedImage.getHeight() != box.getHeight())
    {
        // An image needs at least one pixel each way, even while the box has no size. It starts
        // out cleared, so the area outside the path stays transparent.
        cachedImage = juce::Image (juce::Image::ARGB, juce::jmax (1, box.getWidth()), juce::jmax (1, box.getHeight()), true);
        juce::Graphics ig (cachedImage);
        ig.setColour (CTheme::Colour (0));
        ig.fillPath (path);
        ig.setColour (juce::Colours::white.withAlpha (0.8f));
        ig.strokePath (path, juce::PathStrokeType (2.0f));
    }
    // The shadow is made from the image's alpha and must go down first, so that the box covers all
    // but its offset edge.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 5, { 2, 3 }).drawForImage (g, cachedImage);
    g.drawImageAt (cachedImage, 0, 0);
}

void CLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    g.setColour (CTheme::kDarkGrey);
    g.fillRect (0, 0, width, height);
    // Painted over the dark fill, which stays visible at the corners because V2's own background
    // is rounded.
    LookAndFeel_V2::drawLevelMeter (g, width, height, level);
}

void CLibraryLF::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                           bool isOpen, bool)
{
    // An open node gets a triangle pointing down, a closed one a triangle pointing right. A 16 by
    // 20 area leaves 8 by 10 for it, and areas too small collapse to zero instead of turning
    // negative.
    const juce::Rectangle<float> r (area.getX() + 4.0f, area.getY() + 5.0f, juce::jmax (0.0f, area.getWidth() - 8.0f),
                                    juce::jmax (0.0f, area.getHeight() - 10.0f));
    juce::Path p;
    if (isOpen)
        p.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getCentreX(), r.getBottom());
    else
        p.addTriangle (r.getX(), r.getY(), r.getRight(), r.getCentreY(), r.getX(), r.getBottom());
    g.setColour (CTheme::Colour (21));
    g.fillPath (p);
}

void CLookAndFeel::preparePopupMenuWindow (juce::Component&)
{
    // JUCE calls this hook while building each popup window, submenus included, so
    // WatchQueuedXEvents has to cope with repeated calls.
    WatchQueuedXEvents();
}
