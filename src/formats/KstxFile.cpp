#include "formats/KstxFile.h"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <vector>
#include "app/SafeXml.h"
#include "app/TError.h"

namespace
{
bool WriteAll (int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*> (data);
    while (size > 0)
    {
        const ssize_t n = ::write (fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t) n;
    }
    return true;
}

// Creates "temp_<8 hex digits>.tempx" in folder with O_EXCL: never another save's file.
int CreateTempFile (const juce::File& folder, juce::File& out)
{
    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto name = "temp_" + juce::String::toHexString ((int) random.nextInt()).paddedLeft ('0', 8) + ".tempx";
        out = folder.getChildFile (name);
        const int fd = ::open (out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}
} // namespace

namespace KstxFile
{
int Read (const juce::File& file, std::unique_ptr<juce::XmlElement>& out, int64_t maxInflated)
{
    out.reset();
    // zlib shrinks a document, never grows it much: a file above the cap is not one of ours
    if (file.getSize() > maxInflated)
        return kErrTooLarge;
    juce::MemoryBlock packed;
    if (! file.loadFileAsData (packed) || packed.getSize() == 0)
        return kErrUnknownFileType;
    z_stream z {};
    if (inflateInit (&z) != Z_OK)
        return kErrOutOfMemory;
    z.next_in = static_cast<Bytef*> (packed.getData());
    z.avail_in = (uInt) packed.getSize();
    juce::MemoryOutputStream text;
    std::vector<char> buffer (65536);
    int rc = Z_OK;
    while (rc == Z_OK)
    {
        z.next_out = reinterpret_cast<Bytef*> (buffer.data());
        z.avail_out = (uInt) buffer.size();
        rc = inflate (&z, Z_NO_FLUSH);
        const size_t n = buffer.size() - z.avail_out;
        if ((int64_t) (text.getDataSize() + n) > maxInflated)
        {
            inflateEnd (&z);
            return kErrTooLarge;
        }
        text.write (buffer.data(), n);
        // no progress with input left means the stream stopped short
        if (rc == Z_BUF_ERROR || (rc == Z_OK && n == 0 && z.avail_in == 0))
            break;
    }
    inflateEnd (&z);
    // a stream that is cut short or fails its check is not a document
    if (rc != Z_STREAM_END)
        return kErrUnknownFileType;
    // damaged text gives no element, like text that is no XML
    TXmlRefusal why = TXmlRefusal::kNone;
    out = ParseXmlSafely (text.getData(), text.getDataSize(), (size_t) maxInflated, &why);
    return out != nullptr ? kErrNone : why == TXmlRefusal::kTooLarge ? kErrTooLarge : kErrUnknownFileType;
}

juce::MemoryBlock Compress (const juce::XmlElement& root)
{
    // The text is written whole first: the compressor runs once over it instead of once per
    // small write the XML writer makes, which was most of the saving time of a large score.
    juce::MemoryOutputStream text;
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    format.customEncoding = "UTF-8";
    root.writeTo (text, format);
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream deflater (compressed, 9);
        deflater.write (text.getData(), text.getDataSize());
        deflater.flush();
    }
    return compressed.getMemoryBlock();
}

int WriteAtomically (const juce::File& target, const void* data, size_t size, const TWriter& writer)
{
    const juce::File folder = target.getParentDirectory();
    if (! folder.isDirectory() || target.isDirectory())
        return kErrSaveFailed;
    juce::File temp;
    const int fd = CreateTempFile (folder, temp);
    if (fd < 0)
        return kErrSaveFailed;
    const bool written = writer ? writer (fd, data, size) : WriteAll (fd, data, size);
    const bool synced = written && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! (written && synced && closed)
        || std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (temp.getFullPathName().toRawUTF8());
        return kErrSaveFailed;
    }
    return kErrNone;
}
} // namespace KstxFile
