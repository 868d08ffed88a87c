/*
 * Keeps the artist's state (palette, clip, transform, font, the score's font map) and measures
 * text with it. The font setters end in SetFont, which stores index, style and size in members and
 * then sets the context's font; measuring reads the context's font, not the members. So a context
 * newly given to SetGraphics needs a SetFont before its widths mean anything. PushFont and PopFont
 * work on the members, while the state calls work on the context alone. Constructors and
 * destructor keep a list of living artists, through which ForgetFontMap clears pointers to a map
 * about to go.
 */
#include "drawing/CArtist.h"
#include <algorithm>
#include <unordered_map>
#include <vector>
#include "app/AppGlobals.h"

// The palette is defined before the screen artist, whose constructor fills it.
juce::Colour gPalette[kPaletteSize];
CArtist gScreenArtist;

namespace
{
// Plain RGB without alpha, which RebuildPalette adds. The array is longer than its list, and the
// language fills the rest with zeros.
constexpr uint32_t kPaletteRgb[kPaletteColours] = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,
    0xE6E6E6, 0xDADADA, 0xCDCDCD, 0xC1C1C1, 0xB4B4B4, 0xA7A7A7, 0x9A9A9A, 0x8E8E8E, 0x818181,
    0xED1C24, 0xFFF200, 0x00A651, 0x00AEEF, 0x2E3192, 0xEC008C,
    0x737373, 0x666666, 0x595959, 0x4B4B4B, 0x3D3D3D, 0x303030, 0x212121, 0x131313, 0x0A0A0A,
    0xF69679, 0xF9AD81, 0xFDC689, 0xFFF799, 0xC4DF9B, 0xA3D39C, 0x82CA9C, 0x7ACCC8,
    0x6DCFF6, 0x7DA7D9, 0x8393CA, 0x8781BD, 0xA186BE, 0xBD8CBF, 0xF49AC1, 0xF5989D,
    0xF26C4F, 0xF68E56, 0xFBAF5D, 0xFFF568, 0xACD373, 0x7CC576, 0x3CB878, 0x1CBBB4,
    0x00BFF3, 0x448CCB, 0x5674B9, 0x605CA8, 0x8560A8, 0xA864A8, 0xF06EAA, 0xF26D7D,
    0xED1C24, 0xF26522, 0xF7941D, 0xFFF200, 0x8DC63F, 0x39B54A, 0x00A651, 0x00A99D,
    0x00AEEF, 0x0072BC, 0x0054A6, 0x2E3192, 0x662D91, 0x92278F, 0xEC008C, 0xED145B,
    0x9E0B0E, 0xA0410D, 0xA36209, 0xABA000, 0x598527, 0x197B30, 0x007236, 0x00746B,
    0x0076A3, 0x004A80, 0x003471, 0x1B1464, 0x440E62, 0x630460, 0x9E005D, 0x9E0039,
    0x790000, 0x7B2E00, 0x7D4900, 0x827B00, 0x406618, 0x005E20, 0x005826, 0x005952,
    0x005B7F, 0x003663, 0x002157, 0x0D004C, 0x32004B, 0x4B0049, 0x7B0046, 0x7A0026,
    0xC7B29A, 0x998675, 0x736357, 0x534741, 0x362F2D, 0xC69C6D, 0xA67C52, 0x8C6239, 0x754C24, 0x603913,
    // 122-143 black
};

// Every artist alive, so that a score's going takes its font map out of all of them.
std::vector<CArtist*>& LivingArtists()
{
    // Built on first use, so an artist constructed during static initialisation finds it ready
    // whatever the order of the source files. It is complete before that artist's constructor
    // ends, and therefore outlives the artist.
    static std::vector<CArtist*> artists;
    return artists;
}

} // namespace

CArtist::CArtist()
{
    RebuildPalette();
    LivingArtists().push_back (this);
}

// Written out because a copy has to register itself too. A new member must be added to this list
// by hand, whereas the defaulted assignment picks it up; assignment needs no registering, as both
// artists are already listed.
CArtist::CArtist (const CArtist& other)
    : m_bGroove (other.m_bGroove), m_headWidth (other.m_headWidth), m_stemWidth (other.m_stemWidth),
      m_paper (other.m_paper), m_fontStack (other.m_fontStack), m_fontIndex (other.m_fontIndex),
      m_fontSize (other.m_fontSize), m_fontStyle (other.m_fontStyle), m_graphics (other.m_graphics),
      m_fontMap (other.m_fontMap), m_musicFont (other.m_musicFont), m_bScoreFonts (other.m_bScoreFonts)
{
    LivingArtists().push_back (this);
}

CArtist::~CArtist()
{
    auto& artists = LivingArtists();
    // Both constructors add the artist exactly once, so this takes out its single entry.
    artists.erase (std::remove (artists.begin(), artists.end(), this), artists.end());
}

void CArtist::SetScoreFonts (TFontMap* map, const TFontInfo& musicFont)
{
    m_fontMap = map;
    m_musicFont = musicFont;
    m_bScoreFonts = true;
}

const TFontInfo& CArtist::MusicFont() const { return m_bScoreFonts ? m_musicFont : gDefaultMusicFont; }

// Map pointers are only compared, not followed. The artist keeps the lent music font and its flag,
// so MusicFont goes on returning that score's font.
void CArtist::ForgetFontMap (const TFontMap* map)
{
    for (CArtist* artist : LivingArtists())
        if (artist->m_fontMap == map)
            artist->m_fontMap = nullptr;
}

void CArtist::RebuildPalette()
{
    // The OR makes each colour opaque: 0xED1C24 becomes 0xFFED1C24. Slots from kPaletteColours up
    // are not touched.
    for (int i = 0; i < kPaletteColours; ++i)
        gPalette[i] = juce::Colour (0xFF000000u | kPaletteRgb[i]);
}

void CArtist::SetGraphics (juce::Graphics* g) { m_graphics = g; }

void CArtist::SetPaper (int paper) { m_paper = paper; }

// ---------------------------------------------------------------- state and clipping

void CArtist::GetClipRect (int rect[4])
{
    // Starts as an empty rectangle, so without a context the caller gets four zeros.
    juce::Rectangle<int> r;
    if (m_graphics != nullptr)
        r = m_graphics->getClipBounds();
    rect[0] = r.getX();
    rect[1] = r.getY();
    rect[2] = r.getWidth();
    rect[3] = r.getHeight();
}

void CArtist::ClipToRect (const int rect[4])
{
    // This intersects with the present clip and can only make it smaller; put PushState and
    // PopState round it to get the wider clip back.
    if (m_graphics != nullptr)
        m_graphics->reduceClipRegion (rect[0], rect[1], rect[2], rect[3]);
}

// Saves the context's clip, transform, colour and font, but not m_fontIndex, m_fontSize and
// m_fontStyle. After a font change in between, PopState brings back the context's font while the
// members keep the later one; PushFont and PopFont keep the two in step.
void CArtist::PushState()
{
    if (m_graphics != nullptr)
        m_graphics->saveState();
}

void CArtist::PopState()
{
    if (m_graphics != nullptr)
        m_graphics->restoreState();
}

void CArtist::SaveState()
{
    if (m_graphics != nullptr)
        m_graphics->saveState();
}

void CArtist::RestoreState()
{
    if (m_graphics != nullptr)
        m_graphics->restoreState();
}

void CArtist::Rotate (int degrees, const int point[2])
{
    // Degrees become radians; with y downward a positive angle turns clockwise. The transform adds
    // to the present one and lasts until the state is restored.
    if (m_graphics != nullptr)
        m_graphics->addTransform (juce::AffineTransform::rotation ((float) degrees * 3.14159f / 180.0f,
                                                                   (float) point[0], (float) point[1]));
}

// ---------------------------------------------------------------- colours

void CArtist::SetColorIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, kPaletteSize))
        return;
    // Printing goes through the virtual SetColour, so an overriding artist sees the change; on
    // screen the context is set directly.
    if (IsPrinting())
        SetColour (gPalette[index]);
    else if (m_graphics != nullptr)
        m_graphics->setColour (gPalette[index]);
}

// The alpha is limited after scaling: 1.5 gives 382 and is held at 255, where a bare cast to 8
// bits would wrap to 126.
void CArtist::SetColorIndexAlpha (int index, float alpha)
{
    if (! juce::isPositiveAndBelow (index, kPaletteSize))
        return;
    if (IsPrinting())
    {
        SetColorIndex (index);
        return;
    }
    // Truncated: half alpha is 127, as stored colours have always been.
    const auto a = (juce::uint8) juce::jlimit (0, 255, (int) (alpha * 255.0f));
    if (m_graphics != nullptr)
        m_graphics->setColour (gPalette[index].withAlpha (a));
}

void CArtist::SetColour (const juce::Colour& c)
{
    if (m_graphics != nullptr)
        m_graphics->setColour (c);
}

// ---------------------------------------------------------------- fonts

void CArtist::SetFont (int index, int style, float size)
{
    // Stored even without a context, so that SetFontSize, SetFontStyle and PushFont have the right
    // values to build on.
    m_fontIndex = (int16_t) index;
    m_fontSize = size;
    m_fontStyle = (int16_t) style;
    if (m_graphics != nullptr)
        m_graphics->setFont (MakeFontFromIndex (gFontNames, index, style, size));
}

void CArtist::SetFontInfo (const TFontInfo& info) { SetFont (info.index, info.style, (float) info.size); }

void CArtist::SetFontRecord (const TFontSpec& fontRecord) { SetFont (fontRecord.index, fontRecord.style, fontRecord.size); }

void CArtist::SetFontSize (float size) { SetFont (m_fontIndex, m_fontStyle, size); }

void CArtist::SetFontStyle (int style) { SetFont (m_fontIndex, style, m_fontSize); }

void CArtist::SetFontSizePercent (int percent, float size)
{
    // The size is cut to a whole number before scaling: 12.9 at 75 percent gives 12 * 75 / 100 =
    // 9. The base is the size passed in, not the current one.
    SetFontSize ((float) MulDiv ((int) size, percent == 0 ? 100 : percent, 100));
}

void CArtist::UseMusicFont (int style, float size)
{
    const TFontInfo& music = MusicFont();
    SetFont (music.index, style == -1 ? 0 : style, size == -1.0f ? (float) music.size : size);
}

// The size loses its fraction here, 10.5 becoming 10. To restore a font exactly use GetFontSpec,
// as PushFont does.
TFontInfo CArtist::GetFont()
{
    TFontInfo info {};
    info.index = m_fontIndex;
    info.size = (int16_t) (int) m_fontSize;
    info.style = (uint8_t) m_fontStyle;
    return info;
}

TFontSpec CArtist::GetFontSpec() { return { m_fontIndex, m_fontSize, m_fontStyle }; }

void CArtist::PushFont() { m_fontStack.push_back (GetFontSpec()); }

void CArtist::PopFont()
{
    if (m_fontStack.empty())
    {
        SetFont (0, 0, 0.0f);
        return;
    }
    const TFontSpec fontRecord = m_fontStack.back();
    m_fontStack.pop_back();
    SetFontRecord (fontRecord);
}

void CArtist::GetFontMetrics (TFontMetrics& m)
{
    m = {};
    if (m_graphics == nullptr)
        return;
    const juce::Font font = m_graphics->getCurrentFont();
    m.ascent = font.getAscent();
    m.descent = font.getDescent();
    m.height = font.getHeightInPoints() * 1.1f;
    // The remainder of height after ascent and descent, which can be negative.
    m.leading = m.height - (m.ascent + m.descent);
}

void CArtist::GetCharBounds (TFontMetrics& m, int code)
{
    GetFontMetrics (m);
    if (m_graphics == nullptr)
        return;
    m.width = juce::roundToInt (m_graphics->getCurrentFont().getStringWidthFloat (
        juce::String::charToString ((juce::juce_wchar) code)));
    // Trims the box for music glyphs only. With ascent 20 and descent 8, the ten codes from 0xE834
    // and from 0xE880 get 5 and 0, the others 20 and 4. Height and leading keep their untrimmed
    // values.
    if (m_fontIndex == MusicFont().index && code >= 0xE520)
    {
        // Fingerings and string numbers sit low on their baseline.
        if ((code >= 0xE834 && code < 0xE834 + 10) || (code >= 0xE880 && code < 0xE880 + 10))
        {
            m.ascent /= 4.0f;
            m.descent = 0.0f;
        }
        else
            m.descent /= 2.0f;
    }
}

juce::Rectangle<int> CArtist::GetCharInk (int code, float x, float y) const
{
    if (m_graphics == nullptr)
        return {};
    // The bounds come from the glyph's outline, not its advance width, and are rounded outward:
    // ink from 10.3 to 14.2 gives 10 to 15.
    juce::GlyphArrangement ga;
    ga.addLineOfText (m_graphics->getCurrentFont(), juce::String::charToString ((juce::juce_wchar) code), x, y);
    juce::Path path;
    ga.createPath (path);
    return path.getBounds().getSmallestIntegerContainer();
}

void CArtist::FitText (const juce::String& s, float width)
{
    if (m_graphics == nullptr)
        return;
    juce::Font font = m_graphics->getCurrentFont();
    // Such a string stays at the lambda's minimum of 1 at every scale, and the growing loop below
    // would not end.
    if (font.getStringWidthFloat (s) <= 0.0f)
        return;
    // Grows in tenths until the text is at least as wide as asked, then shrinks until it fits.
    // Text 100 wide at scale 1 and a width of 125: 1.1, 1.2, 1.3 (130), then back to 1.2 (120).
    float scale = 1.0f;
    auto widthAt = [&] (float sc) {
        font.setHorizontalScale (sc);
        return std::max (1.0f, font.getStringWidthFloat (s));
    };
    // Bounded at a tenth so a width below one pixel cannot shrink forever.
    while (width > widthAt (scale))
        scale += 0.1f;
    while (width < widthAt (scale) && scale > 0.15f)
        scale -= 0.1f;
    font.setHorizontalScale (scale);
    m_graphics->setFont (font);
}

// ---------------------------------------------------------------- measuring

namespace
{
// Notes, rests and marks measure the same few glyphs in the same few fonts over and over: a
// character's width in a font is found once. A font's width of a character never changes.
struct TFontCharWidths
{
    juce::Font font;
    std::unordered_map<juce::juce_wchar, float> widths;
};

float CachedCharWidth (const juce::Font& font, juce::juce_wchar c)
{
    // One list per thread, so no lock is needed. Font equality includes the horizontal scale, so a
    // font squeezed by FitText gets its own entry.
    thread_local std::vector<TFontCharWidths> fonts;
    TFontCharWidths* entry = nullptr;
    for (auto& f : fonts)
        if (f.font == font)
        {
            entry = &f;
            break;
        }
    if (entry == nullptr)
    {
        // bounded: sizes come from files and sliders
        if (fonts.size() >= 64)
            fonts.clear();
        entry = &fonts.emplace_back (TFontCharWidths { font, {} });
    }
    if (const auto it = entry->widths.find (c); it != entry->widths.end())
        return it->second;
    // TextWidth also covers characters taken from another face, so the cached width matches what
    // the Text methods draw.
    const float w = TextWidth (font, juce::String::charToString (c));
    entry->widths.emplace (c, w);
    return w;
}
} // namespace

float CArtist::GetCharWidthF (int code)
{
    if (m_graphics == nullptr)
        return 0.0f;
    return CachedCharWidth (m_graphics->getCurrentFont(), (juce::juce_wchar) code);
}

// Rounds each character by itself, so sums drift: three widths of 4.4 add up to 12 here, while
// 13.2 rounds to 13. Add GetCharWidthF values when summing.
int CArtist::GetCharWidth (int code)
{
    if (m_graphics == nullptr)
        return 0;
    return juce::roundToInt (CachedCharWidth (m_graphics->getCurrentFont(), (juce::juce_wchar) code));
}

int CArtist::GetStrWidth (const juce::String& s)
{
    if (m_graphics == nullptr)
        return 0;
    return juce::roundToInt (TextWidth (m_graphics->getCurrentFont(), s));
}

// A null string is measured as an empty one.
int CArtist::GetStrWidth (const char* s) { return GetStrWidth (juce::String::fromUTF8 (s != nullptr ? s : "")); }
