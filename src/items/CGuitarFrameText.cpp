// Laying out and drawing chord texts: a full-size root, smaller suffix groups, raised
// alterations (stacked in a column when the document asks), music-font signs for major
// seventh, diminished and half-diminished, and the slanted slash of "6/9".
#include <algorithm>
#include <cmath>
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "items/CGuitarFrame.h"
#include "items/TextItemDraw.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"

namespace
{
constexpr int kFlat = 0xE260, kSharp = 0xE262, kDim = 0xE870, kHalfDim = 0xE871, kMaj7 = 0xE873;
constexpr juce::juce_wchar kHalfDimChar = 0x00F8; // "ø" as typed in chord texts

// This test picks the font both when an element is laid out and when it is drawn, so a new sign
// has to fall inside one of the two ranges. The first range also takes in 0xE261, the code between
// flat and sharp.
bool IsMusicCode (int code) { return (code >= kFlat && code <= kSharp) || (code >= kDim && code <= kMaj7); }

// Collects elements; never writes past the array (the last slot is kept for the end mark).
struct TLayout
{
    TChordGlyph* out;
    int count = 0;
    float x = 0;
    float maxX = 0;
    TFontInfo base {};
    int16_t musicIndex = -1; // the music font's typeface

    // Positions count from the start of the text and its baseline, with negative y above it.
    // Rounding happens here, on the stored copy, so the caller's floating pen gathers no rounding
    // errors. When the array is full the element is dropped and maxX stays as it was, though the
    // caller's pen still moves on.
    void Add (int code, float size, float atX, float atY, float width, int fit = 0, float endX = 0, float endY = 0)
    {
        if (count >= kMaxChordGlyphs - 1)
            return;
        TChordGlyph& g = out[count++];
        g = {};
        g.fontIndex = IsMusicCode (code) ? musicIndex : base.index;
        g.fontSize = (int16_t) std::max (1, (int) std::lround (size));
        g.fontStyle = IsMusicCode (code) ? 0 : base.style;
        g.x = (int32_t) std::lround (atX);
        g.y = (int32_t) std::lround (atY);
        g.endX = (int32_t) std::lround (endX);
        g.endY = (int32_t) std::lround (endY);
        g.code = code;
        g.fitWidth = fit;
        maxX = std::max (maxX, atX + width);
    }
};

// Leaves the artist on the font it measured with. DrawChordText draws straight after measuring and
// depends on that; both callers put PushFont and PopFont around their work to get their own font
// back.
float CharWidth (CArtist& artist, int code, float size, const TFontInfo& base)
{
    if (IsMusicCode (code))
    {
        artist.UseMusicFont (-1, size);
        return artist.GetGlyphWidthF (code);
    }
    artist.SetFontInfo (TFontInfo { base.index, (int16_t) std::max (1, (int) std::lround (size)), base.style, 0 });
    return artist.GetCharWidthF (code);
}

bool StartsWith (const juce::String& t, int at, const char* word) { return t.substring (at).startsWith (word); }

// An "o" standing for diminished: not a letter of a word ("no3", "or", "omit").
bool IsDimO (const juce::String& t, int at)
{
    // The neighbouring letters decide: in "no3" the n before it rules the letter out, in "omit3"
    // the letters after it do, while the o of "Co7" passes.
    return t[at] == 'o' && ! StartsWith (t, at, "or") && ! StartsWith (t, at, "omit") && ! (at > 0 && t[at - 1] == 'n');
}
} // namespace

// An estimate in the artist's current font, made without laying the text out. With characters 12
// wide, "Cm7" gives 12 + 12 + 8 = 32, as a digit counts for two thirds. DrawChordLine centres by
// this number.
int GetChordTextWidth (CArtist& artist, const juce::String& text)
{
    float w = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        const float full = artist.GetCharWidthF ((int) c);
        if (c == 'o')
            w += full / 2;
        else if (c == 'b')
            w += full * 2 / 3;
        else if (c == '[' || c == ']' || juce::CharacterFunctions::isLetter (c))
            w += full;
        else
            w += full * 2 / 3;
    }
    return (int) std::lround (w);
}

// A pen, lay.x, moves right from 0 as elements are added. The artist's font on entry supplies face
// and style for the ordinary characters. The text must begin with the root, because only the
// root's length is used to find where the suffix starts. The array needs room for kMaxChordGlyphs
// elements; it ends with an element of code 0 whose x repeats the returned width.
int LayoutChordText (CArtist& artist, const CScore* score, const TFontInfo& musicFont, int rootPitchClass, int size, const juce::String& text,
                     TChordGlyph* out, const juce::String& root, const juce::String& bass)
{
    juce::ignoreUnused (rootPitchClass, bass);
    artist.PushFont();
    TLayout lay { out };
    lay.base = artist.GetFont();
    lay.musicIndex = musicFont.index;
    const float s = (float) std::max (1, size);
    const bool jazz = TextItemDraw::Jazz (score);
    const TChordDisplay chords = DocumentHost().ChordDisplay (score);
    auto groupSize = [&] (int g) { return s * (float) chords.scale[g] / 100.0f; };
    auto baseline = [&] (int g) { return chords.baseline[g] != 0; };

    // root: its letter at full size, a following sharp or flat as a music glyph
    int i = 0;
    const int rootLength = std::min (root.length(), text.length());
    for (; i < rootLength; ++i)
    {
        const auto c = text[i];
        // From the second character on a "b" is a flat, so the root "Bb" gives a letter and a
        // sign. At index 0 it would stay a letter.
        if (i > 0 && (c == '#' || c == 'b'))
        {
            const int code = c == '#' ? kSharp : kFlat;
            const float gs = s * 1.1f;
            const float gx = lay.x + (jazz ? 0.0f : 0.075f * s);
            const float w = CharWidth (artist, code, gs, lay.base);
            lay.Add (code, gs, gx, -s * (c == '#' ? 0.35f : 0.3f), w);
            lay.x = gx + w;
        }
        else
        {
            const float w = CharWidth (artist, (int) c, s, lay.base);
            lay.Add ((int) c, s, lay.x, 0, w);
            lay.x += w;
        }
    }

    // The group indexes the document's scale and baseline tables and stays in force until
    // something selects another: in "sus4" the first s selects 3 and the 4 keeps it. Scales are
    // percentages, so size 20 at 60 gives 12.
    int group = 0;
    bool major7 = false, inMinor = false, parenOpen = false, alterations = false, stacked = false;
    float stackTop = 0, stackX = 0, stackWidth = 0;
    int stackLine = 0;
    auto open = [&] (float gs) {
        // One pair of parentheses serves the whole text; the closing one is added after the loop.
        if (parenOpen)
            return;
        const float ps = 0.9f * gs * (jazz ? 1.2f : 1.0f);
        const float w = CharWidth (artist, '(', ps, lay.base);
        lay.Add ('(', ps, lay.x + (jazz ? ps / 10 : 0), -ps / 4, w);
        lay.x += w;
        parenOpen = true;
    };

    while (i < text.length())
    {
        const auto c = text[i];
        if (c == ' ' && ! alterations)
        {
            // The first space ends the ordinary suffix and is not drawn itself. From here on the
            // group stays 5 and words no longer change it. The parenthesis has to be opened before
            // stackX is taken, so that the column starts to its right.
            alterations = true;
            group = 5;
            ++i;
            int accidentals = 0;
            for (int j = i; j < text.length(); ++j)
                if (text[j] == '#' || text[j] == 'b')
                    ++accidentals;
            if (chords.parentheses[0] != 0)
                open (groupSize (5));
            if (chords.spelling[5] != 0 && accidentals >= 2)
            {
                stacked = true;
                const float line = 0.58f * s;
                int lines = 0;
                for (int j = i; j < text.length(); ++j)
                    if (text[j] == '#' || text[j] == 'b')
                        ++lines;
                // This is one row above the baseline of the first row. With s 20, two alterations
                // and no jazz font, a row is 11.6 high and stackTop is -11.6 - 1.16 - 6 = -18.76,
                // which puts the rows at -7.16 and 4.44.
                stackTop = -(lines * line) / 2 - line * (jazz ? 0.15f : 0.1f) - s * 0.3f;
                stackX = lay.x;
                stackLine = -1;
            }
            continue;
        }
        if (stacked)
        {
            const float line = 0.58f * s;
            const float gs = 0.58f * s;
            if (c == '#' || c == 'b')
            {
                // A sharp or flat starts a new row at the column's left edge. Commas and spaces
                // are dropped, as the rows already keep the alterations apart.
                ++stackLine;
                lay.x = stackX;
                const int code = c == '#' ? kSharp : kFlat;
                const float w = CharWidth (artist, code, gs * 0.95f, lay.base);
                lay.Add (code, gs * 0.95f, lay.x, stackTop + (stackLine + 1) * line - gs * 0.3f, w);
                lay.x += w;
            }
            else if (c != ',' && c != ' ')
            {
                const float w = CharWidth (artist, (int) c, gs, lay.base);
                lay.Add ((int) c, gs, lay.x, stackTop + (stackLine + 1) * line, w);
                lay.x += w;
            }
            stackWidth = std::max (stackWidth, lay.x - stackX);
            ++i;
            // Rows differ in length, so the pen finally goes to the right of the widest one; a
            // closing parenthesis placed after a short last row would run into a longer row above.
            if (i == text.length())
                lay.x = stackX + stackWidth;
            continue;
        }
        if (! alterations)
        {
            // "ma" has to be tested before the single "m" below, or "maj7" would be taken for
            // minor.
            if (StartsWith (text, i, "ma") || c == 'M' || c == '^')
            {
                group = 0;
                major7 = true;
                inMinor = false;
                if (c == '^')
                {
                    const float gs = groupSize (0) * 1.35f;
                    const float w = CharWidth (artist, kMaj7, gs, lay.base);
                    // With the baseline flag set, the sign also rises by the difference between
                    // the root's size and its own: for s 20 and gs 16, y is -8 instead of -4.
                    lay.Add (kMaj7, gs, lay.x, baseline (0) ? -(s - gs) - gs / 4 : -gs / 4, w);
                    lay.x += w;
                    ++i;
                    // With omitMaj7 the sign alone stands for the seventh. Otherwise the "7" stays
                    // in the text and the next pass gives it group 2.
                    if (chords.omitMaj7 && i < text.length() && text[i] == '7')
                        ++i;
                    continue;
                }
            }
            else if (c == 'm')
            {
                group = 1;
                inMinor = true;
            }
            else if (StartsWith (text, i, "omit") || StartsWith (text, i, "no") || StartsWith (text, i, "add")
                     || StartsWith (text, i, "sus"))
            {
                group = 3;
                if (chords.parentheses[1] != 0)
                    open (groupSize (3));
            }
            else if (StartsWith (text, i, "dim") || StartsWith (text, i, "half-dim") || c == '+' || StartsWith (text, i, "aug"))
            {
                group = 4;
            }
            else if (IsDimO (text, i) || c == kHalfDimChar)
            {
                group = 4;
                const int code = c == 'o' ? kDim : kHalfDim;
                const float gs = groupSize (4) * (baseline (4) ? 1.0f : 1.25f);
                const float w = CharWidth (artist, code, gs, lay.base);
                lay.Add (code, gs, lay.x, baseline (4) ? -(s - gs) - gs / 4 : 0, w);
                lay.x += w;
                ++i;
                continue;
            }
            else if (c >= '1' && c <= '9' && major7 && group == 0)
            {
                // A digit after the major mark has a size of its own: "maj7" sets its letters in
                // group 0 and the 7 in group 2.
                group = 2;
                if (inMinor && chords.parentheses[2] != 0)
                    open (groupSize (2));
            }
            else if (c == '/' || c == ' ')
            {
                inMinor = false;
            }
        }

        const float gs = groupSize (group);
        if (c == '#' || c == 'b')
        {
            const int code = c == '#' ? kSharp : kFlat;
            const float as = gs * 1.3f;
            // For s 20 and gs 12 a sharp is 15.6 large and raised by 5.46, or by 20 - 6.24 = 13.76
            // when the group's baseline flag is set.
            const float raise = baseline (group) ? s - as * (c == '#' ? 0.4f : 0.6f) : as * (c == '#' ? 0.35f : 0.2f);
            const float w = CharWidth (artist, code, as, lay.base);
            lay.Add (code, as, lay.x, -raise, w);
            lay.x += w;
        }
        else if (c == '/' && i + 1 < text.length() && text[i + 1] == '9')
        {
            const float w = CharWidth (artist, '/', gs, lay.base);
            // The end point given here makes DrawChordGlyphs stroke a line. A slash before
            // anything but a 9 takes the branch below, keeps a zero end point and is drawn as a
            // character.
            lay.Add ('/', gs, lay.x, 0, w * 1.25f, 0, lay.x + w * 1.25f, -gs * 0.7f);
            lay.x += w * 1.25f;
        }
        else
        {
            const float w = CharWidth (artist, (int) c, gs, lay.base);
            lay.Add ((int) c, gs, lay.x, 0, w);
            lay.x += w;
        }
        ++i;
    }

    if (parenOpen)
    {
        const float ps = 0.9f * groupSize (group) * (jazz ? 1.2f : 1.0f);
        const float w = CharWidth (artist, ')', ps, lay.base);
        lay.Add (')', ps, lay.x, -ps / 4, w);
        lay.x += w;
    }
    // The larger of pen and rightmost edge is rounded up, so the text never sticks out of the
    // reported width. Add keeps one slot free, hence the end mark always fits.
    const int width = (int) std::ceil (std::max (lay.maxX, lay.x));
    out[lay.count] = {};
    out[lay.count].x = width;
    artist.PopFont();
    return width;
}

// Draws an array made by LayoutChordText with its start and baseline at x, y, stopping at the
// element with code 0.
void DrawChordGlyphs (const TDrawContext& dc, int x, int y, const TChordGlyph* elements)
{
    CArtist& artist = *dc.artist;
    artist.PushFont();
    const bool groove = DocumentHost().ChordDisplay (dc.score).grooveSymbols && gGrooveMusicFont.index >= 0;
    for (int i = 0; i < kMaxChordGlyphs && elements[i].code != 0; ++i)
    {
        const TChordGlyph& g = elements[i];
        const float gx = (float) (x + g.x), gy = (float) (y + g.y);
        if (IsMusicCode (g.code))
        {
            // The groove font replaces only the chord quality signs, whose codes start at kDim;
            // sharps and flats stay in the document's music font. For music signs the stored
            // fontIndex is not consulted.
            const bool useGroove = groove && g.code >= kDim;
            artist.SetFont (useGroove ? gGrooveMusicFont.index : dc.musicFont.index, 0, (float) g.fontSize);
            artist.DrawGlyph (g.code, gx, gy);
            continue;
        }
        artist.SetFontInfo (TFontInfo { g.fontIndex, g.fontSize, g.fontStyle, 0 });
        if (g.fitWidth != 0)
            artist.FitText (juce::String::charToString ((juce::juce_wchar) g.code), (float) g.fitWidth);
        // The stroke grows with the text, a fourteenth of its size but at least 1: size 28 gives
        // 2.
        if (g.code == '/' && (g.endX != 0 || g.endY != 0))
            artist.DrawLine (gx, gy, (float) (x + g.endX), (float) (y + g.endY), std::max (1.0f, g.fontSize / 14.0f));
        else
            artist.DrawCharAt (g.code, gx, gy);
    }
    artist.PopFont();
}

// Draws while it reads, without an element array, and uses x as its pen. Sizes are fixed fractions
// of the given size instead of the document's scales; of the chord settings it uses just the
// parentheses.
void DrawChordText (const TDrawContext& dc, int y, int size, const juce::String& text, float x)
{
    CArtist& artist = *dc.artist;
    artist.PushFont();
    const TFontInfo base = artist.GetFont();
    const float s = (float) std::max (1, size);
    bool parenOpen = false;
    auto put = [&] (int code, float sz, float atY) {
        // Measuring also selects the right font and size, so the drawing call must come directly
        // after it.
        const float w = CharWidth (artist, code, sz, base);
        if (IsMusicCode (code))
            artist.DrawGlyph (code, x, atY);
        else
            artist.DrawCharAt (code, x, atY);
        x += w;
    };
    const TChordDisplay chords = DocumentHost().ChordDisplay (dc.score);
    auto open = [&] (int choice) {
        // The first trigger whose setting is on opens the parenthesis, and it stays open to the
        // end of the text. Choice 0 serves omitted, added and suspended notes, 1 alterations,
        // diminished and augmented, 2 a digit right after "m".
        if (! parenOpen && chords.parentheses[choice] != 0)
        {
            put ('(', s * 0.8f, (float) y);
            parenOpen = true;
        }
    };
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (StartsWith (text, i, "omit") || StartsWith (text, i, "add") || StartsWith (text, i, "sus"))
            open (0);
        else if (StartsWith (text, i, "dim") || StartsWith (text, i, "half-dim") || c == '+' || StartsWith (text, i, "aug"))
            open (1);
        if (c == '#' || c == 'b')
        {
            // Position tells a root's accidental from an alteration: in "C#m7b5" the sharp at
            // index 1 has full size, the flat at index 4 is smaller, sits higher and may open a
            // parenthesis.
            if (i < 2)
                put (c == '#' ? kSharp : kFlat, s, (float) y - s / 3 + (c == 'b' ? s / 8 : 0));
            else
            {
                open (1);
                put (c == '#' ? kSharp : kFlat, s * 0.9f, (float) y - 0.15f * s - s / 3 + (c == 'b' ? s / 8 : 0));
            }
        }
        else if (IsDimO (text, i))
        {
            open (1);
            put (kDim, s * 0.8f, (float) y);
        }
        else if (c == kHalfDimChar)
        {
            open (1);
            put (kHalfDim, s * 0.8f, (float) y);
        }
        else if (c == '^')
            put (kMaj7, s * 0.8f, (float) y - s / 4);
        else if (c >= '1' && c <= '9')
        {
            if (i > 0 && text[i - 1] == 'm')
                open (2);
            put ((int) c, s * 0.8f, (float) y - s / 4);
        }
        else if (c == '/' && i + 1 < text.length() && text[i + 1] == '9')
        {
            const float w = CharWidth (artist, '/', s * 0.8f, base) * 1.25f;
            artist.DrawLine (x, (float) y, x + w, (float) y - s * 0.6f, std::max (1.0f, s / 14));
            x += w;
        }
        else
            put ((int) c, s, (float) y);
    }
    if (parenOpen)
        put (')', s * 0.8f, (float) y);
    artist.PopFont();
}

// The widths are measured in the artist's current font, so that font must agree with the size
// passed in or the chord will stand off centre. Returns the estimated width, bass included.
int DrawChordLine (const TDrawContext& dc, int x, int y, int size, const juce::String& root, const juce::String& kind,
                   const juce::String& bass)
{
    CArtist& artist = *dc.artist;
    const int rootWidth = GetChordTextWidth (artist, root);
    const int kindWidth = GetChordTextWidth (artist, kind);
    int total = rootWidth + kindWidth + 1;
    if (bass.isNotEmpty())
        total += GetChordTextWidth (artist, "/" + bass) + 2;
    // Root 20 and kind 11 make a total of 32, so the text starts 16 left of x. The bass is placed
    // by the same estimates, not by where DrawChordText stopped.
    const float left = (float) (x - (total + 1) / 2);
    DrawChordText (dc, y, size, root + kind, left);
    if (bass.isNotEmpty())
        artist.TextLeft ("/" + bass, left + (float) (rootWidth + kindWidth + 2), (float) y);
    return total;
}
