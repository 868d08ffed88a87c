// Every-record fixture maker: make_every_record FILE
// Builds the score that holds a record of every class (tests/score/EveryRecordScore.h), saves
// it through the program's document writer and writes the document's text to FILE: run it on
// tests/fixtures/score/EveryRecord.xml after adding records to that score.
// Exit codes: 0 success, 11 when the document could not be written or read back, 64 for wrong
// arguments.
#include <cstdio>
// the score's headers read the program's globals without including them
#include "app/AppGlobals.h"
#include "app/TEngraverSettings.h"
#include "app/TFontInfo.h"
#include "../tests/score/EveryRecordScore.h"
#include "../tests/score/DocumentFonts.h"

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_every_record FILE\n");
        return 64;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    SetDocumentFonts();
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File saved = juce::File::createTempFile (".kstx");
    auto score = MakeEveryRecordScore();
    int code = score->Save (saved.getFullPathName());
    score.reset();
    juce::MemoryBlock text;
    if (code == 0)
    {
        juce::FileInputStream in (saved);
        juce::GZIPDecompressorInputStream inflate (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
        inflate.readIntoMemoryBlock (text);
    }
    saved.deleteFile();
    if (code != 0 || text.isEmpty() || ! out.replaceWithData (text.getData(), text.getSize()))
    {
        std::fprintf (stderr, "make_every_record: %s could not be written\n", out.getFullPathName().toRawUTF8());
        return 11;
    }
    return 0;
}
