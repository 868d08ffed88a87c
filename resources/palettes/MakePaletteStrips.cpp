// Draws the tool panel's palette icon strips from Bravura glyphs: one PNG per palette, 24-pixel
// icons side by side (icon n at x = 24 n), white on transparent (the panel tints them).
//   make_palette_strips BRAVURA.otf OUTPUT_FOLDER
// Each cell is "G:" code points of the music font, "T:" a text, or "P:" a drawn shape.
#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>

namespace
{
// Serves as cell width and strip height. The offsets in DrawShape are written for 24 pixels, so
// changing this alone moves the cells apart without resizing the shapes inside them.
constexpr int kIcon = 24;

// One output image. The pointers refer to string literals, which live as long as the program, so
// nothing here owns or frees text.
struct TStrip
{
    const char* file;
    // Position is identity: a cell inserted in the middle shifts every later icon by 24 pixels, so
    // whoever picks icons by index must change with it.
    std::vector<const char*> cells;
};

// Repeated entries are allowed and keep their own places, as E05C does three times in
// ClefTools24.png. A bare "T:" matches no drawing branch in main and leaves a transparent cell: in
// NoteTools24.png it is cell 33, at x = 792.
const std::vector<TStrip> kStrips = {
    { "NoteTools24.png",
      { "G:E1D0", "G:E1D2", "G:E1D3", "G:E1D5", "G:E1D7", "G:E1D9", "G:E1DB", "G:E1DD", "G:E1DF",
        "G:E4E2", "G:E4E3", "G:E4E4", "G:E4E5", "G:E4E6", "G:E4E7", "G:E4E8", "G:E4E9", "G:E4EA",
        "G:E1E7", "G:E1E7 E1E7", "G:E1E7 E1E7 E1E7", "G:E883", "G:E560", "G:E262", "G:E260", "G:E261",
        "G:E263", "G:E264", "G:E26A E262 E26B", "G:E26A E260 E26B", "G:E26A E261 E26B", "G:E26A E263 E26B",
        "G:E26A E264 E26B", "T:", "G:E101", "G:E1F0" } },
    { "GroupTools24.png",
      { "P:dottedtie", "P:tie", "P:dashedslur", "P:slur", "P:gliss", "G:EAAF EAAF", "G:E883", "G:E883 E88A E882",
        "G:E511", "G:E51C", "G:E650", "G:E656", "P:pedalline", "G:E26A E26B", "G:E681 E680 E683 E682", "G:E000",
        "G:E002" } },
    { "ArticulationTools24.png",
      { "G:E4A0", "G:E4B0", "G:E4B4", "G:E4AC", "G:E4AE", "G:E4BA", "G:E4B2", "G:E4A8", "G:E4A6", "G:E4A2",
        "G:E4A4", "G:E612", "G:E610", "G:E613", "G:E611", "G:E631", "G:E614", "G:E0DD", "G:E633", "G:E220",
        "G:E221", "G:E222", "G:E223", "G:E63C", "G:E634", "G:E635", "G:E4C0", "G:E4C1", "G:E650", "G:E655",
        "G:E4CE", "G:E4D1", "G:E664", "G:E661", "G:E664 E661", "G:E661 E664" } },
    { "OrnamentTools24.png",
      { "G:E566", "G:E566 E260", "G:E566 EAA4", "G:E56C", "G:E56D", "G:E56E", "G:E567", "G:E833", "G:ED11",
        "G:ED12", "G:ED13", "G:ED14", "G:ED15", "G:E262", "G:E260", "G:E261" } },
    { "HeadTools24.png",
      { "G:E0A4", "P:invisible", "G:E100", "G:E101", "G:E0A9", "G:E0CF", "G:E0D1", "G:E0E7", "G:E0BF", "G:E0BE",
        "G:E0DB", "G:E1BB", "G:E1BD", "G:E1B9", "G:E1B5", "G:E1B1", "G:E1B3", "G:E1BF" } },
    { "GuitarTools24.png",
      { "T:p", "T:i", "T:m", "T:a", "T:c", "T:T", "T:H", "T:P", "G:E834", "G:E835", "G:E836", "G:E837", "G:E838",
        "G:E839", "G:E83A", "G:E83B", "P:prebend", "P:bend", "P:prebendrelease", "P:bendrelease",
        "P:prebendreleaseslow", "P:bendreleaseslow", "G:E220", "P:gliss", "G:EAB4 EAB4", "T:BIII", "T:--" } },
    { "DrumTools24.png",
      { "G:E560", "G:E0F5", "G:E0E8", "G:E633", "T:<", "T:>", "P:uparrow", "P:downarrow" } },
    { "JazzTools24.png",
      { "G:E5E0", "G:E5D0", "G:E5D1", "G:E5D2", "G:E5D5", "G:E5D7", "G:E5DA", "G:E5DD", "G:E5E1", "G:E5E2",
        "G:E5E3", "G:E567", "G:EAB4 EAB4" } },
    { "DynamicTools24.png",
      { "G:E529", "G:E52A", "G:E52B", "G:E520", "G:E52C", "G:E52D", "G:E522", "G:E52F", "G:E530", "G:E531",
        "G:E539", "G:E535", "G:E536", "G:E53B", "G:E534", "G:E537", "P:cresc", "P:decresc", "P:doublehairpin",
        "T:cresc.", "T:dim." } },
    { "GraphicTools24.png",
      { "P:rect", "P:roundrect", "P:oval", "P:line", "P:curve", "P:wedge", "T:A", "P:dashes", "P:thickness",
        "P:opacity", "P:arrows", "T:IN", "T:OUT" } },
    { "ClefTools24.png",
      { "G:E050", "G:E062", "G:E05C", "G:E053", "G:E05C", "G:E05C", "G:E052", "G:E06A", "G:E069", "G:E069" } },
    { "Tuplet_Styles.png", { "P:tuplet0", "P:tuplet1", "P:tuplet2", "P:tuplet3", "P:tuplet4" } },
    { "BarlineTools24.png",
      { "G:E030", "G:E031", "G:E032", "G:E041", "G:E037", "G:E500", "G:E501", "T:1.", "T:2.", "G:E002", "G:E003",
        "G:E000", "G:E004", "P:crossstaff" } },
};

// Turns space-separated hex numbers into one string, so "E26A E262 E26B" becomes three characters
// that DrawFitted lays out on one line and scales as a single sign.
juce::String CodePoints (const juce::String& cellText)
{
    juce::String s;
    for (auto& token : juce::StringArray::fromTokens (cellText, " ", ""))
        s += juce::String::charToString ((juce::juce_wchar) token.getHexValue32());
    return s;
}

// Draws text centred in the icon, scaled until its outline fits with a pixel to spare (small
// signs grow at most by maxScale).
void DrawFitted (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<float> cell,
                 float maxScale)
{
    // The text becomes a path so that it can be measured and centred by its ink; centring by font
    // metrics would leave many music signs off the middle.
    juce::GlyphArrangement ga;
    ga.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path p;
    ga.createPath (p);
    const auto b = p.getBounds();
    // Text without ink, such as a space, has no width or height and would divide by zero below.
    if (b.isEmpty())
        return;
    const auto room = cell.reduced (1.0f);
    // The tightest of three limits wins. In a 24-pixel cell the room is 22 x 22: an outline of 44
    // x 10 gets min (2.2, 0.5, 2.2) = 0.5, while one of 4 x 5 could grow 4.4 times but stops at
    // 2.2.
    const float scale = std::min ({ maxScale, room.getWidth() / b.getWidth(), room.getHeight() / b.getHeight() });
    // The order matters: the outline's centre goes to the origin first, so that scaling leaves it
    // there and the last step puts it exactly on the cell's centre.
    p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                          .scaled (scale)
                          .translated (cell.getCentreX(), cell.getCentreY()));
    g.fillPath (p);
}

// Picks a shape by name and draws it in the colour already set on g. Coordinates are taken from
// the cell's edges because all cells of a strip share one Graphics. A name that matches no branch
// draws nothing, without an error, so a misspelt "P:" entry shows up as a blank icon.
void DrawShape (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> c)
{
    const float x = c.getX(), y = c.getY(), r = c.getRight(), b = c.getBottom(), mx = c.getCentreX(), my = c.getCentreY();
    juce::Path p;
    const juce::PathStrokeType thin (1.5f), thick (2.5f);
    // The curve rises only halfway to its control point: its top lies at my + (3 - lift) / 2, so a
    // lift of 8 peaks 2.5 pixels above the middle and 14 peaks 5.5 above.
    auto arc = [&] (bool dashed, bool dotted, float lift) {
        juce::Path a;
        a.startNewSubPath (x + 3, my + 3);
        a.quadraticTo (mx, my - lift, r - 3, my + 3);
        if (! dashed && ! dotted)
        {
            g.strokePath (a, thick);
            return;
        }
        juce::Path d;
        // On and off lengths. A dot is as long as the 1.5-pixel stroke is wide, which makes it
        // square.
        const float dash[] = { dotted ? 1.5f : 3.5f, dotted ? 2.5f : 2.5f };
        // The result is the outline of the dashes, already given its thickness, so it is filled
        // and not stroked again.
        thin.createDashedStroke (d, a, dash, 2);
        g.fillPath (d);
    };
    auto arrow = [&] (float x1, float y1, float x2, float y2) {
        juce::Path a;
        // The head sits at the second point, so swapping the points turns the arrow round.
        a.addArrow ({ x1, y1, x2, y2 }, 1.5f, 6.0f, 5.0f);
        g.fillPath (a);
    };
    if (name.startsWith ("tuplet"))
    {
        // the five tuplet styles: number, slur, broken slur, bracket, broken bracket
        const int style = name.getLastCharacters (1).getIntValue();
        g.setFont (juce::Font (juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::bold | juce::Font::italic));
        g.drawText ("3", juce::Rectangle<float> (mx - 5, b - 13, 10, 12), juce::Justification::centred);
        const bool broken = style == 2 || style == 4;
        const float top = y + 6;
        if (style == 1 || style == 2)
        {
            juce::Path a;
            a.startNewSubPath (x + 2, top + 6);
            a.quadraticTo (mx, top - 5, r - 2, top + 6);
            if (broken)
            {
                // Without the save and restore, the cut-out would stay in force for the cells
                // drawn afterwards.
                g.saveState();
                // Clip regions use image coordinates, hence mx and not a cell offset. For tuplet2
                // in cell 2, mx is 60 and the gap covers x 55 to 65 over the full height.
                g.excludeClipRegion (juce::Rectangle<int> ((int) mx - 5, 0, 10, kIcon));
                g.strokePath (a, thin);
                g.restoreState();
            }
            else
                g.strokePath (a, thin);
        }
        else if (style == 3 || style == 4)
        {
            g.drawLine (x + 2, top + 6, x + 2, top, 1.5f);
            g.drawLine (r - 2, top + 6, r - 2, top, 1.5f);
            if (broken)
            {
                // The two halves stop 6 pixels short of the middle on either side, leaving a
                // 12-pixel gap.
                g.drawLine (x + 2, top, mx - 6, top, 1.5f);
                g.drawLine (mx + 6, top, r - 2, top, 1.5f);
            }
            else
                g.drawLine (x + 2, top, r - 2, top, 1.5f);
        }
    }
    else if (name == "tie")
        arc (false, false, 8);
    else if (name == "dottedtie")
        arc (false, true, 8);
    else if (name == "slur")
        arc (false, false, 14);
    else if (name == "dashedslur")
        arc (true, false, 14);
    else if (name == "gliss" || name == "line")
        g.drawLine (x + 3, b - 4, r - 3, y + 4, 1.8f);
    else if (name == "pedalline")
    {
        g.drawLine (x + 3, y + 8, x + 3, b - 6, 1.5f);
        g.drawLine (x + 3, b - 6, r - 3, b - 6, 1.5f);
        g.drawLine (r - 3, b - 6, r - 3, y + 8, 1.5f);
    }
    else if (name == "invisible")
    {
        juce::Path e;
        // An inset of 5 centres the 14-pixel ellipse, as 5 + 14 + 5 = 24.
        e.addEllipse (x + 5, my - 4, 14, 8);
        juce::Path d;
        const float dash[] = { 1.5f, 2.0f };
        thin.createDashedStroke (d, e, dash, 2);
        g.fillPath (d);
    }
    else if (name.startsWith ("prebend") || name.startsWith ("bend"))
    {
        // Three independent flags cover the six bend names: "prebendreleaseslow" sets them all and
        // "bend" none.
        const bool pre = name.startsWith ("pre"), release = name.contains ("release"), slow = name.endsWith ("slow");
        juce::Path a;
        a.startNewSubPath (x + 4, b - 3);
        if (pre)
            a.lineTo (x + 4, y + 9);
        else
            a.quadraticTo (x + 10, b - 3, x + 10, y + 9);
        g.strokePath (a, thin);
        // The shaft starts at y + 12, below the stem's end at y + 9, so the two overlap and no gap
        // shows.
        arrow (pre ? x + 4 : x + 10, y + 12, pre ? x + 4 : x + 10, y + 3);
        if (release)
        {
            // A slow release reaches 4 pixels further right, which flattens its curve.
            const float end = slow ? r - 2 : r - 6;
            juce::Path d;
            d.startNewSubPath (pre ? x + 5 : x + 11, y + 5);
            // With the control point straight above the end, the curve leaves level and arrives
            // vertically, in line with the downward arrow that follows.
            d.quadraticTo (end, y + 5, end, b - 8);
            g.strokePath (d, thin);
            arrow (end, b - 11, end, b - 3);
        }
    }
    else if (name == "uparrow")
        arrow (mx, b - 3, mx, y + 3);
    else if (name == "downarrow")
        arrow (mx, y + 3, mx, b - 3);
    else if (name == "cresc" || name == "decresc")
    {
        // The lines meet at o and spread towards open, so exchanging the two sides mirrors the
        // hairpin.
        const float o = name == "cresc" ? x + 3 : r - 3, open = name == "cresc" ? r - 3 : x + 3;
        g.drawLine (o, my, open, my - 6, 1.5f);
        g.drawLine (o, my, open, my + 6, 1.5f);
    }
    else if (name == "doublehairpin")
    {
        g.drawLine (x + 2, my, mx, my - 6, 1.5f);
        g.drawLine (x + 2, my, mx, my + 6, 1.5f);
        g.drawLine (mx, my - 6, r - 2, my, 1.5f);
        g.drawLine (mx, my + 6, r - 2, my, 1.5f);
    }
    else if (name == "rect")
        g.drawRect (c.reduced (4.0f, 6.0f), 1.5f);
    else if (name == "roundrect")
        g.drawRoundedRectangle (c.reduced (4.0f, 6.0f), 4.0f, 1.5f);
    else if (name == "oval")
        g.drawEllipse (c.reduced (3.0f, 6.0f), 1.5f);
    else if (name == "curve")
    {
        juce::Path a;
        a.startNewSubPath (x + 3, b - 5);
        a.cubicTo (x + 8, y + 2, r - 8, b - 2, r - 3, y + 5);
        g.strokePath (a, thin);
    }
    else if (name == "wedge")
    {
        juce::Path a;
        // Angles are radians clockwise from the top, so the wedge runs from about 17 to 126
        // degrees; an inner size of 0 brings its point to the centre.
        a.addPieSegment (c.reduced (3.0f), 0.3f, 2.2f, 0.0f);
        g.strokePath (a, thin);
    }
    else if (name == "dashes")
    {
        g.drawLine (x + 3, y + 7, r - 3, y + 7, 1.5f);
        // In the first cell dx takes 3, 8, 13 and 18, and the last dash ends at 21, level with the
        // solid line above. The dots below start at 3, 7, 11, 15 and 19.
        for (float dx = x + 3; dx < r - 4; dx += 5)
            g.drawLine (dx, my, dx + 3, my, 1.5f);
        for (float dx = x + 3; dx < r - 3; dx += 4)
            g.fillRect (dx, b - 8, 1.5f, 1.5f);
    }
    else if (name == "thickness")
    {
        g.drawLine (x + 3, y + 6, r - 3, y + 6, 0.8f);
        g.drawLine (x + 3, my, r - 3, my, 1.8f);
        g.drawLine (x + 3, b - 6, r - 3, b - 6, 3.0f);
    }
    else if (name == "opacity")
    {
        g.drawRect (juce::Rectangle<float> (x + 3, y + 3, 11, 11), 1.2f);
        g.fillRect (juce::Rectangle<float> (mx - 2, my - 2, 11, 11));
    }
    else if (name == "arrows")
    {
        // Both arrows start at the middle, so together they read as one double-headed line.
        arrow (mx, my, x + 3, my);
        arrow (mx, my, r - 3, my);
    }
    else if (name == "crossstaff")
    {
        g.drawLine (mx, y + 2, mx, b - 2, 1.5f);
        g.drawLine (x + 4, y + 6, r - 4, y + 6, 1.0f);
        g.drawLine (x + 4, b - 6, r - 4, b - 6, 1.0f);
    }
}
} // namespace

// Returns 2 for missing arguments, 1 when a file cannot be read or written and 0 on success. The
// first failed write ends the run, and strips written before it stay in the folder.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: make_palette_strips BRAVURA.otf OUTPUT_FOLDER\n";
        return 2;
    }
    // Declared before the fonts and images so that JUCE is running when they are made and is shut
    // down only after they are destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::MemoryBlock fontData;
    if (! juce::File (argv[1]).loadFileAsData (fontData))
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    auto face = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    const juce::Font music (face);
    const juce::File folder (argv[2]);
    for (const auto& strip : kStrips)
    {
        // The final true clears the image to transparent, which the unpainted areas rely on. Eight
        // cells give 192 x 24 pixels.
        juce::Image image (juce::Image::ARGB, kIcon * (int) strip.cells.size(), kIcon, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        for (size_t i = 0; i < strip.cells.size(); ++i)
        {
            const juce::String cellText (strip.cells[i]);
            const juce::Rectangle<float> cell ((float) (kIcon * (int) i), 0.0f, (float) kIcon, (float) kIcon);
            const juce::String body = cellText.substring (2);
            // The height of 20 is only a starting size, since DrawFitted rescales the outline; it
            // affects the result just where the 2.2 limit applies.
            if (cellText.startsWith ("G:"))
                DrawFitted (g, music.withPointHeight (20.0f), CodePoints (body), cell, 2.2f);
            else if (cellText.startsWith ("T:") && body.isNotEmpty())
                DrawFitted (g, juce::Font (juce::Font::getDefaultSansSerifFontName(), 13.0f, juce::Font::bold), body,
                            cell.reduced (2.0f, 5.0f), 1.0f);
            else if (cellText.startsWith ("P:"))
                DrawShape (g, body, cell);
        }
        juce::PNGImageFormat png;
        const juce::File out = folder.getChildFile (strip.file);
        // FileOutputStream appends to an existing file, so a second run would otherwise leave the
        // old picture at the front.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << out.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
