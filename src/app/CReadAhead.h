#pragma once
#include <memory>
#include <juce_graphics/juce_graphics.h>

// Reading the start needs later, done ahead on a thread of its own while the splash waits:
// library XML files, score documents and embedded pictures. While one is made, the readers
// (ParseLibraryXml, CScore::ReadDocument, GetResourceImage) take their result from it where they
// first need it, waiting for the thread when it has not got there yet. A file that changed on
// disk since it was read ahead, or that was not asked for, gives nothing: the reader reads it in
// place as before, as does a reader on another thread. One at a time; made and destroyed on
// the message thread.
class CReadAhead
{
public:
    struct TRequests
    {
        juce::Array<juce::File> xmlFiles; // parsed as ParseXmlFileSafely does
        juce::Array<juce::File> scores;   // read as KstxFile::Read does
        juce::StringArray images;         // embedded pictures (GetResourceImage's names)
    };

    // Starts the thread; it reads the files, then the scores, then the pictures, each list in
    // its order. Becomes the read-ahead the readers ask.
    explicit CReadAhead (TRequests requests);
    // Stops the thread after the item it is reading and drops what nobody took.
    ~CReadAhead();

    // What the file parsed to (null when it is no XML or could not be read), waiting for it;
    // false when there is no read-ahead, the file was not asked for, was taken already or
    // changed since it was read.
    static bool TakeXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& out);
    // The same for a score document: KstxFile::Read's answer and root.
    static bool TakeScore (const juce::File& file, std::unique_ptr<juce::XmlElement>& out, int& error);
    // The decoded picture, waiting for it; invalid when it was not asked for or taken already.
    static juce::Image TakeImage (const juce::String& name);

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};
