/*
 * Draws text, lines, shapes and images of a printed page onto a cairo context handed over through
 * SetContext. Colour and text settings live in members beside cairo's own state, so SaveState and
 * RestoreState move the two together and ApplySource copies the colour members back to cairo.
 * Shape methods build a path and end in Stroke or Fill, which consume it; drawing calls without a
 * context do nothing. Text goes from SetFont, which picks a face and a scale, to ShowText or
 * MeasureText, which lay it out through pango. Pango is opened at run time, ahead of need by
 * BeginLoading when that was called, and PrepareText waits for that work.
 */
#include "platform/CPrintContext.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <system_error>
#include <thread>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include "platform/CairoLibrary.h"
#include "platform/FontCoverage.h"
#include "platform/SharedLibrary.h"

CPrintContext gPrintContext;

namespace
{
// pango (with HarfBuzz and GObject beneath it), opened with cairo when text is first printed.
#define KESTRUNE_PANGO_FUNCTIONS(X)                                                                    \
    X (g_object_unref) X (hb_font_get_extents_for_direction) X (pango_cairo_create_layout)            \
    X (pango_cairo_font_map_get_default) X (pango_cairo_show_layout_line) X (pango_context_load_font)  \
    X (pango_context_set_round_glyph_positions) X (pango_font_description_free)                       \
    X (pango_font_description_new) X (pango_font_description_set_absolute_size)                       \
    X (pango_font_description_set_family) X (pango_font_description_set_style)                        \
    X (pango_font_description_set_weight) X (pango_font_get_hb_font) X (pango_font_map_create_context) \
    X (pango_layout_get_context) X (pango_layout_get_extents) X (pango_layout_get_line_readonly)       \
    X (pango_layout_set_font_description) X (pango_layout_set_single_paragraph_mode) X (pango_layout_set_text)

struct TPangoLibrary
{
// The function list is expanded twice, here into pointers typed from pango's headers and in
// Pango() into the symbols to look up, so a function added to the list gets both its member and
// its lookup.
#define KESTRUNE_PANGO_MEMBER(f) decltype (&::f) f = nullptr;
    KESTRUNE_PANGO_FUNCTIONS (KESTRUNE_PANGO_MEMBER)
#undef KESTRUNE_PANGO_MEMBER
};

// The functions once the library is open; null when it (or cairo) cannot be. Any thread; a
// call while another thread opens it waits for that one.
const TPangoLibrary* Pango()
{
    static TLibraryOnce<TPangoLibrary> once;
    // Cairo has to open first; if it cannot, the && stops and pango's library is not tried.
    return once.Get ([] (TPangoLibrary& library) {
#define KESTRUNE_PANGO_SYMBOL(f) LibrarySymbol (library.f, #f),
        return OpenCairoLibrary() != nullptr
            && OpenSharedLibrary ({ "libpangocairo-1.0.so.0", "libpangocairo-1.0.so" },
                                  { KESTRUNE_PANGO_FUNCTIONS (KESTRUNE_PANGO_SYMBOL) });
#undef KESTRUNE_PANGO_SYMBOL
    });
}

// The threads that read fontconfig's configuration and open the libraries ahead of the first
// page; joined before the text engine is set up, and at exit.
struct TTextEngineLoader
{
    // Joined before destruction in any case, because destroying a std::thread that is still
    // joinable ends the program.
    std::thread configuration, libraries;
    ~TTextEngineLoader() { Wait(); }
    void Wait()
    {
        // A thread that was never started or is already joined is not joinable, so Wait may run
        // again, as it does at exit after PrepareText.
        for (auto* t : { &configuration, &libraries })
            if (t->joinable())
                t->join();
    }
};

TTextEngineLoader& Loader()
{
    static TTextEngineLoader loader;
    return loader;
}

constexpr double kPi = 3.141592653589793;

double Rad (double degrees) { return degrees * kPi / 180.0; }

// cairo puts a context into a sticky error state on a zero scale or an all-zero dash; such
// marks are simply left out.
bool Drawable (const juce::Rectangle<float>& r) { return r.getWidth() != 0.0f && r.getHeight() != 0.0f; }

// Sets an on/off dash, or a solid line for a pattern cairo would reject: a negative length, both
// zero, or a sum that is not finite. A zero dash with a positive gap is kept, since with round
// caps it prints as dots.
void SetDashPattern (cairo_t* cr, double dash, double gap)
{
    if (dash < 0.0 || gap < 0.0 || (dash == 0.0 && gap == 0.0) || ! std::isfinite (dash + gap))
    {
        Cairo().cairo_set_dash (cr, nullptr, 0, 0.0);
        return;
    }
    const double pattern[2] = { dash, gap };
    Cairo().cairo_set_dash (cr, pattern, 2, 0.0);
}
} // namespace

CPrintContext::CPrintContext() = default;

CPrintContext::~CPrintContext()
{
    if (m_font != nullptr) // made by pango, so it is open
        Pango()->pango_font_description_free (m_font);
}

// The context is borrowed: it is neither referenced here nor released by the destructor. Saved
// colours of the previous page are dropped and the text scale returns to 1, while the current
// colour and font carry over, so the colour has to be applied to the new context, which starts
// with a source of its own.
void CPrintContext::SetContext (cairo_t* cr)
{
    m_cr = cr;
    m_colourStack.clear();
    m_textScaleX = 1.0f;
    if (m_cr != nullptr)
        ApplySource();
}

// Pushes the colour even without a context, so that pairs stay balanced either way. cairo_save
// keeps the source as well, but the members would not follow its restore without this stack.
void CPrintContext::SaveState()
{
    // An entry holds the colour alone; the font and m_textScaleX are not part of it.
    m_colourStack.push_back ({ m_red, m_green, m_blue, m_alpha });
    if (m_cr != nullptr)
        Cairo().cairo_save (m_cr);
}

void CPrintContext::RestoreState()
{
    // Runs before the check for an empty stack, so it takes place even on an unbalanced call.
    EndStretch();
    if (m_colourStack.empty())
        return; // unbalanced: cairo would refuse the restore anyway
    const auto c = m_colourStack.back();
    m_colourStack.pop_back();
    m_red = c[0];
    m_green = c[1];
    m_blue = c[2];
    m_alpha = c[3];
    if (m_cr != nullptr)
        Cairo().cairo_restore (m_cr);
}

// ShowText applies this factor horizontally about the text's start point, and a factor of 0 prints
// nothing. MeasureText does not include it.
void CPrintContext::SetTextScaleX (float sx) { m_textScaleX = sx; }

// Paper gets either full ink or none: an alpha of 0.3 becomes 1, and only exactly 0 stays
// transparent. The colour is remembered without a context too, and SetContext applies it later.
void CPrintContext::SetColour (float red, float green, float blue, float alpha)
{
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_alpha = alpha != 0.0f ? 1.0f : 0.0f;
    if (m_cr != nullptr)
        ApplySource();
}

void CPrintContext::SetColour (const juce::Colour& c)
{
    SetColour ((float) c.getRed() / 255.0f, (float) c.getGreen() / 255.0f, (float) c.getBlue() / 255.0f,
               c.getAlpha() != 0 ? 1.0f : 0.0f);
}

// juce::Colour keeps eight bits a channel, so a component set as a float comes back rounded to the
// nearest of those steps.
juce::Colour CPrintContext::GetColour() const { return juce::Colour::fromFloatRGBA (m_red, m_green, m_blue, m_alpha); }

// Needs a context; callers check m_cr first. The erase methods call it after painting with a white
// source that the members never saw.
void CPrintContext::ApplySource() { Cairo().cairo_set_source_rgba (m_cr, m_red, m_green, m_blue, m_alpha); }

// ---------------------------------------------------------------- text

double CPrintContext::AscentPerEm (const juce::String& family, int style)
{
    // Ratios are kept for the rest of the run, keyed by family and the two style bits that matter
    // here, 1 for bold and 2 for italic.
    static std::map<juce::String, double> cache;
    // a page sets one font after another for every mark: the last one answers without a key
    static juce::String lastFamily;
    // No masked style is negative, so the first call cannot match and goes on to the map.
    static int lastStyle = -1;
    static double lastRatio = 1.0;
    if ((style & 3) == lastStyle && family == lastFamily)
        return lastRatio;
    const juce::String key = family + "|" + juce::String (style & 3);
    if (auto it = cache.find (key); it != cache.end())
    {
        lastFamily = family;
        lastStyle = style & 3;
        lastRatio = it->second;
        return it->second;
    }
    double ratio = 1.0;
    const TPangoLibrary* pango = Pango();
    if (pango == nullptr)
        return ratio;
    const TPangoLibrary& P = *pango;
    PangoContext* context = P.pango_font_map_create_context (P.pango_cairo_font_map_get_default());
    PangoFontDescription* d = P.pango_font_description_new();
    P.pango_font_description_set_family (d, family.toRawUTF8());
    // Measuring at 1000 pixels keeps the rounding small: an ascender of 927.3 pixels is rounded up
    // to 928 and gives a ratio of 0.928.
    P.pango_font_description_set_absolute_size (d, 1000.0 * PANGO_SCALE);
    P.pango_font_description_set_weight (d, (style & 1) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    P.pango_font_description_set_style (d, (style & 2) != 0 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (PangoFont* font = P.pango_context_load_font (context, d))
    {
        // The ascent pango's metrics give, taken from the shaper's extents as pango takes it and
        // rounded up to a whole pixel as pango's hinted metrics are: the metrics themselves
        // would lay out a sample sentence in the font first.
        hb_font_extents_t extents {};
        if (hb_font_t* hb = P.pango_font_get_hb_font (font))
            P.hb_font_get_extents_for_direction (hb, HB_DIRECTION_LTR, &extents);
        const int ascent = PANGO_PIXELS_CEIL (extents.ascender) * PANGO_SCALE;
        // A face that does not load, or reports no positive ascent, keeps the ratio 1; SetFont
        // divides by this value, so it must never be 0.
        if (ascent > 0)
            ratio = ascent / (1000.0 * PANGO_SCALE);
        P.g_object_unref (font);
    }
    P.pango_font_description_free (d);
    P.g_object_unref (context);
    cache[key] = ratio;
    return ratio;
}

// Starts the slow set-up in the background so that the first page need not wait for it. It is
// optional: whatever has not been opened by then is opened on first use.
void CPrintContext::BeginLoading()
{
    static bool begun = false;
    if (begun)
        return;
    // Set before the threads start, so a failed start is not tried again. If only the second
    // thread fails, the first goes on and is still joined by Wait.
    begun = true;
    try
    {
        // pango's own set-up waits for the configuration first: it then finds it read
        Loader().configuration = std::thread ([] { FcInit(); });
        Loader().libraries = std::thread ([] { Pango(); });
    }
    catch (const std::system_error&)
    {
        // no thread to spare: the first page opens and reads them
    }
}

void CPrintContext::PrepareText()
{
    // Both threads have to finish before pango's font map is made, since that reads the same font
    // configuration. Without an earlier BeginLoading there is nothing to wait for and Pango()
    // opens the library here.
    Loader().Wait();
    // the default font map is the calling thread's own, so it is made here
    if (const TPangoLibrary* pango = Pango())
        pango->pango_cairo_font_map_get_default();
}

// Chooses the face and the size by ascent rather than by em. With an ascent of 12 and a ratio of
// 0.8 the em is 12 / 0.8 = 15, and m_emScale becomes 15 / kLayoutEm. A font size of 0 is the
// signal by which ShowText and MeasureText skip the text.
void CPrintContext::SetFont (int style, const juce::String& name, float ascent)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (! (ascent > 0.0f) || ! std::isfinite (ascent))
    {
        m_fontSize = 0.0f; // text of no size leaves no mark, as on screen
        return;
    }
    if (name.isEmpty())
        return; // the previous font stays in use
    const TPangoLibrary* pango = Pango();
    if (pango == nullptr)
    {
        m_fontSize = 0.0f; // without the text engine no text prints
        return;
    }
    const TPangoLibrary& P = *pango;
    // Every size of a face is laid out at one size and scaled on paper: pango matches, loads
    // and measures a face anew for each size it is asked for. The paper has no hinting, so the
    // scaled glyphs and advances are those of the size itself.
    const double em = ascent / AscentPerEm (name, style);
    // Only a change of face or style builds a new description; a change of size just alters
    // m_emScale below.
    if (m_font == nullptr || m_fontStyle != style || m_fontName != name)
    {
        PangoFontDescription* font = P.pango_font_description_new();
        P.pango_font_description_set_family (font, name.toRawUTF8());
        P.pango_font_description_set_absolute_size (font, kLayoutEm * PANGO_SCALE);
        P.pango_font_description_set_weight (font, (style & 1) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        P.pango_font_description_set_style (font, (style & 2) != 0 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // The new description is complete before the old one is released, and m_font is the only
        // owner of either.
        if (m_font != nullptr)
            P.pango_font_description_free (m_font);
        m_font = font;
        m_fontName = name;
        m_fontStyle = style;
    }
    m_emScale = em / kLayoutEm;
    m_fontSize = ascent;
}

namespace
{
// The text as paper prints it: a character that no installed face has prints as the screen
// draws it, an empty box, not as the text engine's box of its code in hex digits, which a
// reader of the page takes for words of the text.
juce::String WithMissingAsBoxes (const juce::String& family, int style, const juce::String& s)
{
    constexpr juce::juce_wchar kBox = 0x25A1;
    // A first pass looks for a character that might need another face, so that ordinary text
    // returns unchanged without font lookups.
    bool any = false;
    for (auto p = s.getCharPointer(); ! p.isEmpty() && ! any;)
        any = MayComeFromAnotherFace (p.getAndAdvance());
    if (! any)
        return s;
    // The checks run from cheap to dear: the character's own range, then the chosen face, then a
    // search of the other families.
    const auto printable = [&] (juce::juce_wchar c) {
        return ! MayComeFromAnotherFace (c) || FontHasCode (family, style, (int) c) || FindFamilyWithCode (family, style, (int) c).isNotEmpty();
    };
    juce::String out;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        // A character that cannot be printed becomes a box; if no face has the box either, it is
        // left out.
        if (printable (c))
            out += juce::String::charToString (c);
        else if (printable (kBox))
            out += juce::String::charToString (kBox);
    }
    return out;
}

// The caller owns the returned layout and releases it with g_object_unref. The font is set at the
// common layout size, so callers have to apply m_emScale to the drawing or to the width.
PangoLayout* MakeLayout (const TPangoLibrary& P, cairo_t* cr, const PangoFontDescription* font, const juce::String& s)
{
    PangoLayout* layout = P.pango_cairo_create_layout (cr);
    // Glyph positions stay fractional: rounded to whole units at the layout size, they would carry
    // the error into the scaled text.
    P.pango_context_set_round_glyph_positions (P.pango_layout_get_context (layout), FALSE);
    P.pango_layout_set_font_description (layout, font);
    // No extra letter spacing: unspaced pango text is as wide as JUCE measures it on screen, and
    // the layout placed centred and right-aligned text by that width.
    P.pango_layout_set_single_paragraph_mode (layout, TRUE);
    P.pango_layout_set_text (layout, s.toRawUTF8(), -1);
    return layout;
}
} // namespace

// Prints one line with its left end at x and its baseline at y, the point pango draws a layout
// line from. Both scales stay inside the save and restore, so nothing here changes the caller's
// state.
void CPrintContext::ShowText (const juce::String& s, float x, float y)
{
    // A text scale of 0 has to stop here, because cairo_scale with a zero factor would put the
    // context into an error state.
    if (m_cr == nullptr || m_font == nullptr || m_fontSize <= 0.0f || s.isEmpty() || m_textScaleX == 0.0f)
        return;
    Cairo().cairo_save (m_cr);
    Cairo().cairo_translate (m_cr, x, y);
    Cairo().cairo_scale (m_cr, m_textScaleX, 1.0);
    Cairo().cairo_move_to (m_cr, 0.0, 0.0);
    const TPangoLibrary& P = *Pango(); // open: it made the font
    // laid out before the size's scale, so that every size shares the face pango loaded
    PangoLayout* layout = MakeLayout (P, m_cr, m_font, WithMissingAsBoxes (m_fontName, m_fontStyle, s));
    Cairo().cairo_scale (m_cr, m_emScale, m_emScale);
    P.pango_cairo_show_layout_line (m_cr, P.pango_layout_get_line_readonly (layout, 0));
    P.g_object_unref (layout);
    Cairo().cairo_restore (m_cr);
}

void CPrintContext::DrawText (const juce::String& s, float x, float y) { ShowText (s, x, y); }

// Turns the text about its own start point: moving the origin to (x, y), rotating and moving back
// leaves that point where it was. With y running down the page, positive degrees turn clockwise.
void CPrintContext::DrawTextRotated (float degrees, const juce::String& s, float x, float y)
{
    SaveState();
    if (m_cr != nullptr)
    {
        Cairo().cairo_translate (m_cr, x, y);
        Cairo().cairo_rotate (m_cr, Rad (degrees));
        Cairo().cairo_translate (m_cr, -x, -y);
    }
    ShowText (s, x, y);
    RestoreState();
}

// Returns the advance width at the current size, not the extent of the ink. The layout gives pango
// units at the layout size: 20480 units with an m_emScale of 0.5 make 20480 * 0.5 / 1024 = 10.
float CPrintContext::MeasureText (const juce::String& s)
{
    if (m_cr == nullptr || m_font == nullptr || m_fontSize <= 0.0f || s.isEmpty())
        return 0.0f;
    const TPangoLibrary& P = *Pango(); // open: it made the font
    PangoLayout* layout = MakeLayout (P, m_cr, m_font, WithMissingAsBoxes (m_fontName, m_fontStyle, s));
    PangoRectangle logical {};
    P.pango_layout_get_extents (layout, nullptr, &logical);
    P.g_object_unref (layout);
    return (float) (logical.width * m_emScale / PANGO_SCALE);
}

// ---------------------------------------------------------------- strokes

void CPrintContext::Stroke() { Cairo().cairo_stroke (m_cr); }

// Uses up the current path, as Stroke does, so a shape that is both filled and outlined has to
// build its path twice.
void CPrintContext::Fill() { Cairo().cairo_fill (m_cr); }

// Lengths grow with the line width: for w = 2, type 1 gives dashes of 10 on a single line or 8 on
// an outline, with gaps of 8. Other types leave the dash as it is. It needs a context, and callers
// save the state around it, since dash, width and cap would otherwise stay.
void CPrintContext::SetDash (int type, bool singleLine, float w)
{
    if (type == 1)
        SetDashPattern (m_cr, (singleLine ? 5.0 : 4.0) * w, 4.0 * w);
    else if (type == 2)
    {
        // Round dots of 1.5 w every 5 w.
        SetDashPattern (m_cr, 0.0, 5.0 * w);
        // Replaces the width the caller has just set, so SetDash must come after
        // cairo_set_line_width. A dash of no length with round caps prints as a dot as wide as the
        // line: for w = 2, dots of 3 every 10.
        Cairo().cairo_set_line_width (m_cr, 1.5 * w);
        Cairo().cairo_set_line_cap (m_cr, CAIRO_LINE_CAP_ROUND);
    }
}

void CPrintContext::StrokeLine (int type, float x1, float y1, float x2, float y2, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    Cairo().cairo_set_line_width (m_cr, w);
    SetDash (type, true, w);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_move_to (m_cr, x1, y1);
    Cairo().cairo_line_to (m_cr, x2, y2);
    Stroke();
    RestoreState();
}

void CPrintContext::StrokeLineCapped (bool roundCaps, float x1, float y1, float x2, float y2, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    Cairo().cairo_set_line_cap (m_cr, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    Cairo().cairo_set_line_width (m_cr, w);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_move_to (m_cr, x1, y1);
    Cairo().cairo_line_to (m_cr, x2, y2);
    Stroke();
    RestoreState();
}

void CPrintContext::StrokeRect (const juce::Rectangle<float>& r, int type, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    Cairo().cairo_set_line_width (m_cr, w);
    SetDash (type, false, w);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_rectangle (m_cr, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    Stroke();
    RestoreState();
}

void CPrintContext::RoundRectPath (const juce::Rectangle<float>& r, float radius)
{
    const double x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The radius is held to half the shorter side, or the corner arcs would overlap: a 40 by 10
    // rectangle asked for 8 gets 5. A negative radius gives square corners.
    const double rr = std::max (0.0, std::min ((double) radius, std::min (std::abs (w), std::abs (h)) / 2.0));
    Cairo().cairo_new_path (m_cr);
    // From the left edge's middle, clockwise through the four corners.
    Cairo().cairo_move_to (m_cr, x, y + h / 2.0);
    Cairo().cairo_arc (m_cr, x + rr, y + rr, rr, kPi, 1.5 * kPi);
    Cairo().cairo_arc (m_cr, x + w - rr, y + rr, rr, 1.5 * kPi, 2.0 * kPi);
    Cairo().cairo_arc (m_cr, x + w - rr, y + h - rr, rr, 0.0, 0.5 * kPi);
    Cairo().cairo_arc (m_cr, x + rr, y + h - rr, rr, 0.5 * kPi, kPi);
    Cairo().cairo_close_path (m_cr);
}

void CPrintContext::StrokeRoundRect (const juce::Rectangle<float>& r, int type, float radius, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    Cairo().cairo_set_line_width (m_cr, w);
    SetDash (type, false, w);
    RoundRectPath (r, radius);
    Stroke();
    RestoreState();
}

// Builds a unit circle under a scaled matrix. Callers rule out a zero width or height first, as
// that scale would be invalid.
void CPrintContext::OvalPath (const juce::Rectangle<float>& r)
{
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_save (m_cr);
    Cairo().cairo_translate (m_cr, r.getCentreX(), r.getCentreY());
    Cairo().cairo_scale (m_cr, r.getWidth() / 2.0, r.getHeight() / 2.0);
    Cairo().cairo_arc (m_cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
    Cairo().cairo_close_path (m_cr);
    // Restoring the matrix keeps the path, which is not part of cairo's saved state. The stroke
    // that follows then has an even width instead of one stretched with the oval.
    Cairo().cairo_restore (m_cr);
}

void CPrintContext::StrokeOval (const juce::Rectangle<float>& r, int type, float w)
{
    if (m_cr == nullptr || ! Drawable (r))
        return;
    SaveState();
    Cairo().cairo_set_line_width (m_cr, w);
    SetDash (type, false, w);
    OvalPath (r);
    Stroke();
    RestoreState();
}

// The tip lies at the middle of the left or right edge and the opposite edge is the base. A filled
// triangle is outlined too, in the same colour, so it grows by half the line width on every side.
void CPrintContext::DrawTriangle (const juce::Rectangle<float>& r, int type, bool pointsLeft, bool filled, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    Cairo().cairo_set_line_width (m_cr, w);
    SetDash (type, false, w);
    const double x = r.getX(), y = r.getY(), rw = r.getWidth(), h = r.getHeight();
    // Rebuilt for the outline after a fill, because filling clears the path.
    auto path = [&] {
        Cairo().cairo_new_path (m_cr);
        if (pointsLeft)
        {
            Cairo().cairo_move_to (m_cr, x + rw, y);
            Cairo().cairo_line_to (m_cr, x, y + h / 2.0);
            Cairo().cairo_line_to (m_cr, x + rw, y + h);
        }
        else
        {
            Cairo().cairo_move_to (m_cr, x, y);
            Cairo().cairo_line_to (m_cr, x + rw, y + h / 2.0);
            Cairo().cairo_line_to (m_cr, x, y + h);
        }
        Cairo().cairo_close_path (m_cr);
    };
    if (filled)
    {
        path();
        Fill();
    }
    path();
    Stroke();
    RestoreState();
}

// Angles are in degrees clockwise from the top. Start 0 with sweep 90 gives a = 90 and an arc from
// 0 to 90, the quarter between right and top. The line width set here is not restored afterwards.
void CPrintContext::StrokeArc (float startDeg, float sweepDeg, float w, const juce::Rectangle<float>& r)
{
    if (m_cr == nullptr || ! Drawable (r))
        return;
    // A y-up unit circle: angles count anticlockwise from the right, so a clockwise angle a
    // from the top is 90 - a.
    Cairo().cairo_save (m_cr);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_translate (m_cr, r.getCentreX(), r.getCentreY());
    Cairo().cairo_scale (m_cr, r.getWidth() / 2.0, -r.getHeight() / 2.0);
    const double a = 90.0 - startDeg;
    // cairo_arc runs towards growing angles, so the smaller angle has to come first. For a sweep
    // of -90 from the top it goes from 90 to 180, the quarter between top and left.
    if (sweepDeg > 0.0f)
        Cairo().cairo_arc (m_cr, 0.0, 0.0, 1.0, Rad (a - sweepDeg), Rad (a));
    else
        Cairo().cairo_arc (m_cr, 0.0, 0.0, 1.0, Rad (a), Rad (a - sweepDeg));
    // The stretched matrix is gone before the stroke, so the pen keeps the same width all round.
    Cairo().cairo_restore (m_cr);
    Cairo().cairo_set_line_width (m_cr, w);
    Stroke();
}

// p holds start, two control points and end as x, y pairs. Type 0 is a filled crescent, 1 a dashed
// curve and 2 a dotted one; other types draw nothing. Only type 1 reads dash.
void CPrintContext::DrawCurve (const float p[8], int type, const float dash[2], bool heavy, float w)
{
    if (m_cr == nullptr)
        return;
    SaveState();
    // Lowers the control points only, so curves of different depth still meet at both ends. The
    // middle moves by three quarters of the amount.
    auto upper = [&] (float down) {
        Cairo().cairo_new_path (m_cr);
        Cairo().cairo_move_to (m_cr, p[0], p[1]);
        Cairo().cairo_curve_to (m_cr, p[2], p[3] + down, p[4], p[5] + down, p[6], p[7]);
    };
    if (type == 0)
    {
        // A crescent: out along the curve, back along one 2 w lower.
        upper (0.0f);
        // Goes back to the start with the control points in reverse order. Lowered by 2 w, they
        // make the crescent 1.5 w thick at the middle and pointed at the ends.
        Cairo().cairo_curve_to (m_cr, p[4], p[5] + 2.0f * w, p[2], p[3] + 2.0f * w, p[0], p[1]);
        Cairo().cairo_close_path (m_cr);
        Fill();
        // The fill used up the outline, so the upper edge is laid again for a thin stroke that
        // keeps the pointed ends visible.
        upper (0.0f);
        if (heavy)
        {
            Cairo().cairo_set_line_width (m_cr, w / 2.0f);
            Cairo().cairo_set_line_cap (m_cr, CAIRO_LINE_CAP_ROUND);
        }
        else
            Cairo().cairo_set_line_width (m_cr, 0.75);
        Stroke();
    }
    else if (type == 1)
    {
        // Thickness comes from repeated thin strokes, each with control points one unit lower: w =
        // 3.7 gives 3 strokes, lowered by 0, 1 and 2. A width below 1 still gives one.
        const int n = (int) std::max (1.0f, w);
        Cairo().cairo_set_line_width (m_cr, 0.75);
        SetDashPattern (m_cr, 0.4 * dash[0], 0.4 * dash[1]);
        for (int i = 0; i < n; ++i)
        {
            upper ((float) i);
            Stroke();
        }
    }
    else if (type == 2)
    {
        Cairo().cairo_set_line_width (m_cr, 1.25 * w);
        // Dots of 1.25 w every 4 w, made from dashes of no length with round caps; for w = 2 they
        // are 2.5 wide and 8 apart.
        SetDashPattern (m_cr, 0.0, 4.0 * w);
        Cairo().cairo_set_line_cap (m_cr, CAIRO_LINE_CAP_ROUND);
        upper (0.0f);
        Stroke();
    }
    RestoreState();
}

// ---------------------------------------------------------------- fills

void CPrintContext::FillRect (const juce::Rectangle<float>& r)
{
    if (m_cr == nullptr)
        return;
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_rectangle (m_cr, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    Fill();
}

void CPrintContext::FillRoundRect (const juce::Rectangle<float>& r, const juce::Colour& c, float radius)
{
    if (m_cr == nullptr)
        return;
    // The saved state brings the caller's colour back after c has been used.
    SaveState();
    SetColour (c);
    RoundRectPath (r, radius);
    Fill();
    RestoreState();
}

void CPrintContext::FillOval (const juce::Rectangle<float>& r, const juce::Colour& c)
{
    if (m_cr == nullptr || ! Drawable (r))
        return;
    // Only the colour changes here, so it is put back by itself without a full save.
    const juce::Colour current = GetColour();
    SetColour (c);
    OvalPath (r);
    Fill();
    SetColour (current);
}

void CPrintContext::EraseRect (const juce::Rectangle<float>& r)
{
    if (m_cr == nullptr)
        return;
    // White goes straight to cairo and not through SetColour, so the members still hold the
    // caller's colour for ApplySource to bring back.
    Cairo().cairo_set_source_rgba (m_cr, 1.0, 1.0, 1.0, 1.0);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_rectangle (m_cr, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    Fill();
    ApplySource();
}

void CPrintContext::EraseRoundRect (const juce::Rectangle<float>& r, float radius)
{
    FillRoundRect (r, juce::Colours::white, radius);
}

void CPrintContext::EraseOval (const juce::Rectangle<float>& r)
{
    if (m_cr == nullptr || ! Drawable (r))
        return;
    Cairo().cairo_set_source_rgba (m_cr, 1.0, 1.0, 1.0, 1.0);
    OvalPath (r);
    Fill();
    ApplySource();
}

// The clip is intersected with the one in force, so it can only shrink. Wrap the call in SaveState
// and RestoreState to get the wider area back.
void CPrintContext::ClipToRect (const juce::Rectangle<float>& r)
{
    if (m_cr == nullptr)
        return;
    // Drops an unfinished path, which would otherwise become part of the clip.
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_rectangle (m_cr, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    Cairo().cairo_clip (m_cr);
}

// The corners are joined in order and the last one back to the first. It replaces a path the
// caller may have begun.
void CPrintContext::FillPolygon (const juce::Point<float>* pts, int n)
{
    if (m_cr == nullptr || pts == nullptr || n < 2)
        return;
    BeginPath();
    MoveTo (pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i)
        LineTo (pts[i].x, pts[i].y);
    ClosePath();
    Fill();
}

void CPrintContext::StrokePolygon (const juce::Point<float>* pts, int n, float w)
{
    if (m_cr == nullptr || pts == nullptr || n < 2)
        return;
    BeginPath();
    MoveTo (pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i)
        LineTo (pts[i].x, pts[i].y);
    ClosePath();
    StrokePathWidth (w);
}

// ---------------------------------------------------------------- paths

void CPrintContext::BeginPath()
{
    // A path built step by step has to be painted before a method such as StrokeLine or FillRect
    // runs, since those start a new path of their own.
    if (m_cr != nullptr)
        Cairo().cairo_new_path (m_cr);
}

void CPrintContext::MoveTo (float x, float y)
{
    if (m_cr != nullptr)
        Cairo().cairo_move_to (m_cr, x, y);
}

void CPrintContext::LineTo (float x, float y)
{
    if (m_cr != nullptr)
        Cairo().cairo_line_to (m_cr, x, y);
}

void CPrintContext::CurveTo (float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (m_cr != nullptr)
        Cairo().cairo_curve_to (m_cr, x1, y1, x2, y2, x3, y3);
}

void CPrintContext::ClosePath()
{
    if (m_cr != nullptr)
        Cairo().cairo_close_path (m_cr);
}

// Strokes the path built so far with the dash and cap in force, and leaves the new width set.
void CPrintContext::StrokePathWidth (float w)
{
    if (m_cr == nullptr)
        return;
    Cairo().cairo_set_line_width (m_cr, w);
    Stroke();
}

void CPrintContext::StrokePathDashed (float dash, float gap, float w)
{
    if (m_cr == nullptr)
        return;
    // Keeps width and dash from reaching later strokes. The path is not part of the saved state,
    // so it is still there to be stroked.
    Cairo().cairo_save (m_cr);
    Cairo().cairo_set_line_width (m_cr, w);
    SetDashPattern (m_cr, dash, gap);
    Stroke();
    Cairo().cairo_restore (m_cr);
}

void CPrintContext::FillCurrentPath (bool nonZeroWinding)
{
    if (m_cr == nullptr)
        return;
    // The rule decides on holes: with one rectangle inside another, both drawn in the same
    // direction, winding fills the whole and even-odd leaves the inner one open.
    Cairo().cairo_set_fill_rule (m_cr, nonZeroWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    Fill();
    // Winding is cairo's default and the rule that other fills here rely on without setting it.
    Cairo().cairo_set_fill_rule (m_cr, CAIRO_FILL_RULE_WINDING);
}

// ---------------------------------------------------------------- images

void CPrintContext::DrawImage (const juce::Image& img, float x, float y, float w, float h)
{
    if (m_cr == nullptr || ! img.isValid() || w == 0.0f || h == 0.0f)
        return;
    // Both are premultiplied 32-bit ARGB in native byte order, so rows copy as they are.
    const juce::Image argb = img.convertedToFormat (juce::Image::ARGB);
    const int iw = argb.getWidth(), ih = argb.getHeight();
    cairo_surface_t* surface = Cairo().cairo_image_surface_create (CAIRO_FORMAT_ARGB32, iw, ih);
    if (Cairo().cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS)
    {
        Cairo().cairo_surface_destroy (surface);
        return;
    }
    // Cairo requires a flush before its pixels are written directly, and the matching mark_dirty
    // afterwards, so that it does not use stale contents.
    Cairo().cairo_surface_flush (surface);
    {
        const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
        unsigned char* dst = Cairo().cairo_image_surface_get_data (surface);
        const int stride = Cairo().cairo_image_surface_get_stride (surface);
        // Copied row by row because the two images may pad their rows differently; only the iw * 4
        // bytes of pixels are taken.
        for (int row = 0; row < ih; ++row)
            std::memcpy (dst + (size_t) row * (size_t) stride, src.getLinePointer (row), (size_t) iw * 4);
    }
    Cairo().cairo_surface_mark_dirty (surface);
    SaveState();
    Cairo().cairo_translate (m_cr, x, y);
    // Maps image pixels to the target size: 200 pixels across a width of 100 give a factor of 0.5.
    // The source is set after this, because cairo fixes a pattern to the matrix in force at that
    // moment.
    Cairo().cairo_scale (m_cr, w / (double) iw, h / (double) ih);
    Cairo().cairo_set_source_surface (m_cr, surface, 0.0, 0.0);
    Cairo().cairo_new_path (m_cr);
    Cairo().cairo_rectangle (m_cr, 0.0, 0.0, iw, ih);
    Fill();
    RestoreState();
    // Gives up this method's own reference; cairo holds another for as long as it still needs the
    // surface.
    Cairo().cairo_surface_destroy (surface);
}
