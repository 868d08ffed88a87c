// Picture maker: make_instrument_pictures FOLDER
// Draws one placeholder picture per distinct picture name of the instrument table (the track
// image chooser's 74 pictures) into FOLDER as NAME.png, the name without its "_png" ending:
// a 56 x 56 card in the colour of the instrument's family with the picture's initials and its
// words below. The program embeds the PNGs of resources/instruments under those names.
// Exit codes: 0 success, 11 when a picture could not be written, 64 for wrong arguments.
#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>
#include "libraries/InstrumentTable.h"

namespace
{
constexpr int kSize = 56;

// One colour per family (0-10).
juce::Colour FamilyColour (int family)
{
    static const juce::uint32 kColours[] = { 0xff4f7cac, 0xff5e9c76, 0xffb5793c, 0xff8d6cab, 0xff7f7f7f, 0xff3f6f8f,
                                             0xffa0524d, 0xff6b8e23, 0xffc08a2d, 0xff5a6b7b, 0xff9a5a8a };
    return juce::Colour (kColours[juce::jlimit (0, 10, family)]);
}

// "Drum_Set_02_png": Drum, Set, 2; "BrassEnsemble_png": Brass, Ensemble.
juce::StringArray Words (const juce::String& name)
{
    juce::String text;
    const juce::String stem = name.upToLastOccurrenceOf ("_", false, false).replace ("_01", "").replace ("_02", "_2");
    for (int i = 0; i < stem.length(); ++i)
    {
        if (i > 0 && juce::CharacterFunctions::isUpperCase (stem[i]) && juce::CharacterFunctions::isLowerCase (stem[i - 1]))
            text << ' ';
        text << stem[i];
    }
    return juce::StringArray::fromTokens (text, "_ ", {});
}

juce::Image DrawPicture (const juce::String& name, int family)
{
    const juce::StringArray words = Words (name);
    juce::String initials;
    for (const auto& word : words)
        if (word.isNotEmpty() && initials.length() < 3)
            initials << word.substring (0, 1).toUpperCase();
    juce::Image picture (juce::Image::ARGB, kSize, kSize, true);
    juce::Graphics g (picture);
    const auto card = juce::Rectangle<float> (2.0f, 2.0f, kSize - 4.0f, kSize - 4.0f);
    const juce::Colour colour = FamilyColour (family);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.4f), 0.0f, 2.0f, colour.darker (0.3f), 0.0f, kSize - 2.0f, false));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (colour.darker (0.6f));
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText (initials, 2, 6, kSize - 4, 24, juce::Justification::centred, false);
    g.setFont (juce::Font (9.0f));
    g.drawFittedText (words.joinIntoString (" "), 4, 31, kSize - 8, 20, juce::Justification::centred, 2, 0.8f);
    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_instrument_pictures FOLDER\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();
    CStdArray<int> rows;
    GetInstrumentImageRows (rows);
    for (int k = 0; k < rows.GetCount(); ++k)
    {
        const juce::String name = GetInstrumentImageName (rows[k]);
        const juce::File file = folder.getChildFile (name.upToLastOccurrenceOf ("_png", false, false) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (DrawPicture (name, gInstrumentTable[rows[k]].family), out))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 11;
        }
    }
    std::printf ("%d pictures in %s\n", rows.GetCount(), folder.getFullPathName().toRawUTF8());
    return 0;
}
