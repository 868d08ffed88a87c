#pragma once
#include <vector>
#include <juce_gui_basics/juce_gui_basics.h>

// The framework's typeface of an installed font face, with the same glyphs, widths and kerning
// pairs, but the pairs looked up only among those the face's 'kern' table holds. The framework
// reads a face's kerning by asking the face for every character it maps, for each glyph it
// loads: some 4,600 look-ups a glyph for a text font such as Liberation Sans, which made a
// quarter of the program's start and a sixth of a conversion. Message thread.
class CTableKernTypeface : public juce::CustomTypeface
{
public:
    ~CTableKernTypeface() override;

    // The faster copy of the framework's typeface `made` of `file` (face 0); null when the file
    // cannot be read, has no kerning table that FreeType reads, or the copy cannot be made:
    // the framework's typeface then serves as it is.
    static juce::Typeface::Ptr Create (const juce::Typeface& made, const juce::File& file);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    CTableKernTypeface() = default;

    void* m_face = nullptr;       // FT_Face of the file: glyphs and kerning
    float m_height = 1.0f;        // ascender - descender, font units
    std::vector<bool> m_leftGlyphs; // by glyph index: the left glyph of a pair
    std::vector<std::pair<juce::juce_wchar, unsigned>> m_rights; // characters whose glyph is a right glyph of a pair, in the face's order
};

// The typeface a look-and-feel hands the framework for a font: the framework's own `made`, or
// when it is an installed face with a kerning table, its faster copy (one for each face).
juce::Typeface::Ptr TypefaceWithTableKerning (juce::Typeface::Ptr made);

// A look-and-feel whose typefaces are those of TypefaceWithTableKerning.
class CTypefaceLookAndFeel : public juce::LookAndFeel_V2
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        return TypefaceWithTableKerning (juce::LookAndFeel_V2::getTypefaceForFont (font));
    }
};
