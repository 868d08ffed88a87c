// A graphics context that notes every glyph drawn through it and hands all drawing on to an
// image, so that a test can tell which words a component painted, not only that pixels changed.
#pragma once
#include <vector>
#include <juce_graphics/juce_graphics.h>

// Stands between a juce::Graphics and a software renderer: the calls that set state, clip, fill
// and draw go straight to the renderer, which alone holds the transform, clip and font. Only
// drawGlyph does more, adding the glyph number and the font in force to a list before passing the
// call on. Drew later searches that list for a text turned into glyph numbers by the same fonts,
// so painting must come before the question. Nothing clears the list, so one recorder gathers all
// that is drawn through it.
class CGlyphRecorder : public juce::LowLevelGraphicsContext
{
public:
    // juce::Image shares its pixels between copies, so the caller's image shows what is drawn
    // here.
    explicit CGlyphRecorder (const juce::Image& image) : m_inner (image) {}

    // True when `text` was drawn whole, in one run of glyphs of one font (the spaces are not
    // drawn); a text cut short with an ellipsis is not.
    bool Drew (const juce::String& text) const
    {
        for (size_t start = 0; start < m_glyphs.size(); ++start)
        {
            // Glyph numbers mean something only within one font, so the text is converted afresh
            // with the font noted at each start.
            const auto expected = GlyphsOf (text, m_glyphs[start].font);
            // A text of spaces alone gives no glyphs and so never counts as drawn.
            if (expected.empty() || start + expected.size() > m_glyphs.size())
                continue;
            bool same = true;
            // A run may begin or end inside a longer one: after "Notes" is drawn, "Note" is found
            // too. A change of font partway ends the match.
            for (size_t i = 0; i < expected.size() && same; ++i)
                same = m_glyphs[start + i].glyph == expected[i] && m_glyphs[start + i].font == m_glyphs[start].font;
            if (same)
                return true;
        }
        return false;
    }

    int CountGlyphs() const { return (int) m_glyphs.size(); }

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> p) override { m_inner.setOrigin (p); }
    void addTransform (const juce::AffineTransform& t) override { m_inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return m_inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return m_inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return m_inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { m_inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { m_inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { m_inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return m_inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return m_inner.getClipBounds(); }
    bool isClipEmpty() const override { return m_inner.isClipEmpty(); }
    void saveState() override { m_inner.saveState(); }
    void restoreState() override { m_inner.restoreState(); }
    void beginTransparencyLayer (float opacity) override { m_inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { m_inner.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { m_inner.setFill (f); }
    void setOpacity (float o) override { m_inner.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { m_inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { m_inner.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { m_inner.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { m_inner.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { m_inner.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { m_inner.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { m_inner.drawLine (l); }
    void setFont (const juce::Font& f) override { m_inner.setFont (f); }
    const juce::Font& getFont() override { return m_inner.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        // The font is asked of the renderer at each glyph, as restoreState can bring back an
        // earlier one without a call to setFont. The transform isn't kept, so matching goes by
        // drawing order, not position.
        m_glyphs.push_back ({ glyph, m_inner.getFont() });
        m_inner.drawGlyph (glyph, t);
    }

private:
    struct TGlyph
    {
        int glyph;
        // A copy, since the renderer's own font changes as painting goes on.
        juce::Font font;
    };

    // The glyphs `font` draws for the text's characters other than spaces.
    static std::vector<int> GlyphsOf (const juce::String& text, const juce::Font& font)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (text, glyphs, offsets);
        std::vector<int> out;
        int i = 0;
        // i counts spaces as well, to stay in step with the characters: "a b" gives glyphs 0, 1
        // and 2, of which 0 and 2 are kept.
        for (auto p = text.getCharPointer(); ! p.isEmpty() && i < glyphs.size(); ++i)
            if (! juce::CharacterFunctions::isWhitespace (p.getAndAdvance()))
                out.push_back (glyphs[i]);
        return out;
    }

    juce::LowLevelGraphicsSoftwareRenderer m_inner;
    std::vector<TGlyph> m_glyphs;
};
