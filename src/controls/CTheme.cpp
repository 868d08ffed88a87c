#include "controls/CTheme.h"
#include "app/TPreferences.h"
#include "platform/FontAliases.h"
#include "platform/FontCoverage.h"

namespace
{
int& DisplayWidth()
{
    static int width = 0;
    return width;
}
} // namespace

juce::Colour CTheme::Colour (int n)
{
    return juce::isPositiveAndBelow (n, kNumColours) ? gPrefs.m_theme[n] : juce::Colour();
}

int CTheme::Index() { return gPrefs.m_themeIndex; }
float CTheme::DialogOpacity() { return gPrefs.m_dialogOpacity; }
juce::String CTheme::UIFontName() { return gUIFontName.isNotEmpty() ? gUIFontName : juce::String ("Arial"); }

juce::Font CTheme::UIFont (float height, int style)
{
    return juce::Font (UIFontName(), height, style);
}

juce::Font CTheme::FontFor (const juce::Font& font, const juce::String& text)
{
    // most names are plain ASCII, which every text face has: no face looked up while painting
    bool other = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && ! other;)
        other = MayComeFromAnotherFace (p.getAndAdvance());
    if (! other)
        return font;
    const juce::Typeface::Ptr face = font.getTypefacePtr();
    if (face == nullptr)
        return font;
    // a family the framework has not met (the interface's "Arial") draws in a stand-in face
    // that has no name: the family it stands for is the one to ask
    juce::String family = face->getName();
    if (family.isEmpty())
        family = ResolveFontAlias (font.getTypefaceName());
    const int style = (font.isBold() ? 1 : 0) | (font.isItalic() ? 2 : 0);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const juce::juce_wchar c = p.getAndAdvance(); MayComeFromAnotherFace (c) && ! FontHasCode (family, style, (int) c))
        {
            // the framework draws a family by name only once it knows the family's files; one it
            // has not met yet would come out in its default face, box and all
            const juce::String other = FindFamilyWithCode (family, style, (int) c);
            return other.isNotEmpty() ? juce::Font (ResolveFontAlias (other), font.getHeight(), font.getStyleFlags()) : font;
        }
    return font;
}

int CTheme::MainDisplayWidth()
{
    if (DisplayWidth() > 0)
        return DisplayWidth();
    if (auto* d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return d->totalArea.getWidth();
    return 0;
}

bool CTheme::HasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

void CTheme::SetColour (int n, juce::Colour c)
{
    if (juce::isPositiveAndBelow (n, kNumColours))
        gPrefs.m_theme[n] = c;
}

void CTheme::SetDialogOpacity (float opacity)
{
    gPrefs.m_dialogOpacity = opacity;
    ApplyTheme (gPrefs);
}

void CTheme::ResetDefaults()
{
    gPrefs.m_themeIndex = 0;
    gPrefs.m_dialogOpacity = 0.6f;
    ApplyTheme (gPrefs);
}

void CTheme::ApplyFieldColours (juce::Component& field, bool dialog)
{
    auto c = [dialog] (int dialogIndex, int panelIndex) { return Colour (dialog ? dialogIndex : panelIndex); };
    field.setColour (juce::Label::textColourId, c (33, 27));
    field.setColour (juce::Label::backgroundColourId, c (32, 26));
    field.setColour (juce::Label::outlineColourId, c (36, 30));
    field.setColour (juce::Label::outlineWhenEditingColourId, c (37, 31));
    field.setColour (juce::TextEditor::textColourId, c (33, 27));
    field.setColour (juce::TextEditor::backgroundColourId, c (32, 26));
    field.setColour (juce::TextEditor::outlineColourId, c (36, 30));
    field.setColour (juce::TextEditor::focusedOutlineColourId, c (37, 31));
    field.setColour (juce::TextEditor::highlightColourId, c (34, 28));
    field.setColour (juce::TextEditor::highlightedTextColourId, c (35, 29));
}
