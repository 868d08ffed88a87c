/*
 * Paints a key signature on a staff and spells the matching major and minor key names, both from
 * one key code. Code 8 splits the range: below it the code is the number of flats, above it the
 * code minus 8 is the number of sharps. Painting goes through the shared gArtist, which is
 * borrowed and handed back.
 */
#include "controls/CKSPane.h"
#include "controls/ControlDrawing.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "items/CPitchUtil.h"

namespace
{
constexpr int kNoKeyCode = 8;
constexpr int16_t kFiveLines = 1984;

juce::Colour BrightenedSteelBlue()
{
    const juce::Colour c = juce::Colours::steelblue;
    // Moves a channel a third of the way to 255: steel blue's red of 70 becomes 255 - 185 / 1.5,
    // cut to 131.
    auto up = [] (uint8_t v) { return (uint8_t) (255 - (255 - v) / 1.5); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}
} // namespace

juce::String GetKeyName (int code)
{
    if (code == kNoKeyCode)
        return TRANS ("No Key");
    // Closes the gap left by code 8: 7 stays 7, 9 becomes 8 and 15 becomes 14.
    const int key = code > kNoKeyCode ? code - 1 : code;
    int major = 0, minor = 0;
    gPitchUtil.GetKeyTonic (key, &major, &minor);
    // Each spelled name has to fit in 7 characters plus the terminator.
    char majorName[8] = {}, minorName[8] = {};
    gPitchUtil.GetPitchName (major, key, gPrefs.m_noteNameType, majorName);
    gPitchUtil.GetPitchName (minor, key, gPrefs.m_noteNameType, minorName);
    return juce::String (majorName) + " " + TRANS ("Major") + "/" + juce::String (minorName) + " " + TRANS ("Minor");
}

CKSPane::CKSPane() = default;

void CKSPane::SetKey (int code)
{
    m_keyCode = code;
    repaint();
}

void CKSPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), s = m_spaceSize, m = h / 2;
    g.setColour (juce::Colour (0xFFEEEEEEu).withAlpha (0.25f));
    g.fillRect (0, 0, w, h);
    // a sunken bevel: dark at the top left, light at the bottom right
    for (int i = 0; i < 2; ++i)
    {
        const float shade = i == 0 ? 1.0f : 0.5f;
        g.setColour (juce::Colours::black.withAlpha (shade));
        g.fillRect (i, i, w - 2 * i, 1);
        g.fillRect (i, i, 1, h - 2 * i);
        g.setColour (juce::Colours::white.withAlpha (shade));
        g.fillRect (i, h - 1 - i, w - 2 * i, 1);
        g.fillRect (w - 1 - i, i, 1, h - 2 * i);
    }
    if (m_bSelected)
    {
        g.setColour (BrightenedSteelBlue());
        g.drawRect (1, 1, w - 3, h - 3, 3);
    }
    if (gArtist == nullptr)
        return;
    juce::Graphics* previous = gArtist->GetGraphics();
    gArtist->SetGraphics (&g);
    gArtist->PushFont();
    UseChooserMusicFont (m_musicFont, 3.0f * (float) s);
    gArtist->SetColour (isEnabled() ? juce::Colours::white : juce::Colours::grey);
    gArtist->DrawStaffLines (kFiveLines, 2.0f, (float) m, (float) (w - 4), (float) s, 1.0f);
    gArtist->DrawGlyph (gPitchUtil.GetClefGlyph (0), (float) s, (float) (m + s));
    if (m_keyCode != kNoKeyCode)
    {
        const bool flats = m_keyCode < kNoKeyCode;
        // Code 3 gives 3 flats and code 11 gives 3 sharps. The loop stops at 7 even for a larger
        // code.
        const int n = flats ? m_keyCode : m_keyCode - kNoKeyCode;
        for (int i = 0; i < n && i < 7; ++i)
        {
            const int p = flats ? gPitchUtil.GetFlatSPos (0, i) : gPitchUtil.GetSharpSPos (0, i);
            // With s = 10 the first accidental stands at x = 42 and each next one 10 further
            // right. p counts half spaces upward from m, so p = 4 lifts the glyph 20 pixels.
            const int x = (int) (4.25 * s) + i * s;
            gArtist->DrawGlyph (flats ? 0xE260 : 0xE262, (float) x, (float) (m - (p * s) / 2));
        }
    }
    gArtist->PopFont();
    gArtist->SetGraphics (previous);
}

void CKSPane::mouseUp (const juce::MouseEvent& e)
{
    // The position is converted to the parent's coordinates, so the parent can read it as its own.
    if (auto* parent = getParentComponent())
        parent->mouseUp (e.getEventRelativeTo (parent));
}
