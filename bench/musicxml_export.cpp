// Measuring tool: musicxml_export IN.kstx OUT.(musicxml|xml|mxl)
// Opens the score through the score opener and writes it through the program's MusicXML export;
// ".mxl" puts that document into a compressed archive (stored "mimetype" first, then
// "META-INF/container.xml" naming the score).
// Exit codes: 0 success, the opener's code, 11 when writing fails; 64 for wrong arguments.
#include "MusicXmlTool.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"

namespace
{
bool WriteArchive (CScore& score, const juce::File& out)
{
    const juce::TemporaryFile doc (out.withFileExtension ("musicxml"));
    if (! WriteMusicXMLFile (&score, &gScreenArtist, doc.getFile()))
        return false;
    const juce::String name = out.getFileNameWithoutExtension() + ".musicxml";
    const juce::String mimetype = "application/vnd.recordare.musicxml";
    const juce::String container = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n  <rootfiles>\n    <rootfile full-path=\"" + name
                                   + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n  </rootfiles>\n</container>\n";
    const juce::Time now = juce::Time::getCurrentTime();
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (mimetype.toRawUTF8(), mimetype.getNumBytesAsUTF8(), true), 0, "mimetype", now);
    zip.addEntry (new juce::MemoryInputStream (container.toRawUTF8(), container.getNumBytesAsUTF8(), true), 9, "META-INF/container.xml", now);
    zip.addFile (doc.getFile(), 9, name);
    juce::TemporaryFile temp (out);
    {
        juce::FileOutputStream stream (temp.getFile());
        if (! stream.openedOk() || ! zip.writeToStream (stream, nullptr))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char** argv)
{
    return MusicXmlTool::OpenAndRun (argc, argv, 3, 3, "IN.kstx OUT.(musicxml|xml|mxl)",
                                     [] (CScore& score, const std::vector<juce::File>& files) {
                                         const juce::File& out = files[0];
                                         const bool ok = out.hasFileExtension ("mxl") ? WriteArchive (score, out) : WriteMusicXMLFile (&score, &gScreenArtist, out);
                                         return ok ? 0 : 11;
                                     });
}
