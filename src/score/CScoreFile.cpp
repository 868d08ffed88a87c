// Opening and saving score files: dispatch by extension and first tag, the compressed XML
// document, and the repairs after reading.
#include "app/AppGlobals.h"
#include "app/CReadAhead.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include "app/TPreferences.h"
#include "libraries/CSoundMaps.h"
#include "formats/CChunkFile.h"
#include "formats/KstxFile.h"
#include "formats/ReadMacScoreFile.h"
#include "formats/ReadOldScoreFile.h"
#include "formats/ReadPCScoreFile.h"
#include "formats/ReadMusicXMLFile.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CDocumentHost.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{

// Opens a score from the formats the program reads and writes it back as compressed XML. Open
// picks a reader by extension, and for the two older chunk formats by the first tag; the readers
// fill this score and report trouble as an error code or by throwing. A successful read is
// followed by shared finishing steps, fewer of them for a preview: track ids, sounds, linked
// copies, layout, cursor and undo position. Native documents pass through ReadDocument, which
// checks the version and ends with RepairAfterRead. Save wraps SaveDocument, and the score takes
// its new file only once the write has succeeded.
bool EndsWith (const juce::File& f, const char* ending) { return f.getFileName().endsWithIgnoreCase (ending); }

// A preview asks nothing: it only shows the file.
bool AskOldFormat (const juce::String& heading, bool preview)
{
    if (preview)
        return true;
    // "Yes" first: a two-button box answers 1 for it, and Escape gives the second, "Cancel"
    return DocumentHost().AskUser (juce::MessageBoxIconType::WarningIcon, "Warning",
                                   heading + "\n" + "Do you wish to continue?", "Yes", "Cancel")
           == 1;
}

} // namespace

// The name is kept apart from the file, so GetDisplayName still has one while the file is not on
// disk yet, as after a conversion that points m_file at a new .kstx.
void CScore::SetFile (const juce::File& file)
{
    m_file = file;
    m_name = file.getFileNameWithoutExtension();
}

juce::String CScore::GetDisplayName (int untitledNumber) const
{
    if (m_file.existsAsFile())
        return m_file.getFileNameWithoutExtension();
    if (m_name.isNotEmpty())
        return m_name;
    juce::String s = TRANS ("Untitled");
    // The number counts from zero but is shown from one: 0 gives "Untitled-1", while -1 leaves the
    // bare word.
    if (untitledNumber != -1)
        s << "-" << (untitledNumber + 1);
    return s;
}

juce::String CScore::ReadablePatterns()
{
    return "*.kstx;*.kst;*.kxml;*.qxv;*.qxvx;*.xml;*.musicxml;*.mxl;*.mid;*.midi";
}

// Returns kErrNone or an error code. Failures return from inside the branches, so the finishing
// steps below see only a score whose reader reported success.
int CScore::Open (const juce::File& file, CArtist* measuring, TLayoutModes modes)
{
    if (! file.existsAsFile())
        return kErrNotFound;
    bool converted = false;
    try
    {
        if (EndsWith (file, ".kxml") || EndsWith (file, ".kstx") || EndsWith (file, ".qxvx"))
        {
            if (const int err = ReadDocument (file, measuring, modes))
                return err;
            SetFile (file.withFileExtension (".kstx"));
        }
        else if (EndsWith (file, ".kst") || EndsWith (file, ".qxv"))
        {
            converted = true;
            int32_t tag = 0;
            {
                // The inner block ends the chunk reader's life before a converter opens the same
                // file again.
                CChunkFile chunks (file);
                // The zeros stay if no header is read; the tag is then 0, matches none of the
                // known ones, and the file is refused as an unknown type.
                int32_t header[2] = {};
                chunks.NextChunk (header);
                tag = header[0];
            }
            if (tag == CChunkFile::MakeTag ("KSP0") || tag == CChunkFile::MakeTag ("KSP1"))
            {
                if (! AskOldFormat ("Opening old version 2 files is not complete and only basic symbols can be read.", m_bPreviewOnly))
                    return kErrCancelled;
                // opens untitled: it reads only the basic symbols, so the user names where such a score is kept
                if (const int err = ReadPCScoreFile (*this, file, measuring, modes))
                    return err;
            }
            else if (tag == CChunkFile::MakeTag ("KSDC"))
            {
                if (! AskOldFormat ("Opening old Mac files is not complete and only basic symbols can be read.\n"
                                    "Kestrune may even crash!",
                                    m_bPreviewOnly))
                    return kErrCancelled;
                if (const int err = ReadMacScoreFile (*this, file, measuring, modes))
                    return err;
                SetFile (file.withFileExtension (".kstx"));
            }
            else if (tag == CChunkFile::MakeTag ("KSSC"))
            {
                // converts its fonts and records, devices and version stamps as it ends
                if (const int err = ReadOldScoreFile (*this, file, measuring, modes))
                    return err;
            }
            else
                return kErrUnknownFileType;
        }
        else if (EndsWith (file, ".xml") || EndsWith (file, ".mxl") || EndsWith (file, ".musicxml"))
        {
            const int err = ReadMusicXMLFile (*this, measuring, modes, file);
            // Remembered before the error is looked at, so an import that returns an error still
            // leaves its folder for the next try.
            gPrefs.m_importInputFolder = file.getParentDirectory().getFullPathName();
            if (err != 0)
                return err;
            converted = true;
        }
        else if (EndsWith (file, ".mid") || EndsWith (file, ".midi"))
        {
            const int err = DocumentHost().ImportMidiScore (*this, file);
            gPrefs.m_importInputFolder = file.getParentDirectory().getFullPathName();
            if (err != 0)
                return err;
            converted = true;
            m_viewFitType = 2;
        }
        else
            return kErrUnknownFileType;
    }
    catch (TError e)
    {
        // gLastError wins over the thrown value when it is set.
        return gLastError != 0 ? gLastError : (int) e;
    }
    catch (int e)
    {
        // A thrown 0 would read as kErrNone and pass for success, so it is reported as out of
        // memory instead.
        return e != 0 ? e : (int) kErrOutOfMemory;
    }

    if (! m_bPreviewOnly)
    {
        // the access time alone: juce's setter writes the modification time back in whole seconds
        const timespec times[2] = { { 0, UTIME_NOW }, { 0, UTIME_OMIT } };
        ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0);
    }
    TakeStoredPaletteLayout();
    if (! m_bPreviewOnly)
    {
        // New ids start past the highest one in use: tracks with 0, 3 and 5 give 6, and a score
        // without tracks starts at 0.
        int next = -1;
        for (const auto& t : Tracks())
            next = std::max (next, t.m_uniqueId);
        m_nextUniqueId = next + 1;
        // the players and MIDI outputs take the tracks' sounds now; plug-ins keep their states
        for (auto& t : Tracks())
            if (t.m_voices[0].deviceId < 2000)
                t.SendSetup();
    }
    // the older formats stored records whole, a linked part's displacements included
    if (converted)
        for (int t = 0; t < GetNumTracks(); ++t)
            for (int b = 0; b < GetNumBars(); ++b)
            {
                if (CTrkBar* tb = GetTrkBar (t, b))
                    for (CScoreItem* p = nullptr; tb->GetNextItem (p, 0);)
                        static_cast<CBarItem*> (p)->CopyLinkedData (nullptr);
                // Measure items belong to the bar and not to a track, so they are visited once,
                // during the first track's pass.
                if (t == 0 && GetBar (b) != nullptr)
                    for (CScoreItem* p = nullptr; GetBar (b)->GetNextItem (p, 0);)
                        static_cast<CBarItem*> (p)->CopyLinkedData (nullptr);
            }
    m_bConverted = converted;
    Relayout (LayoutContextOf (this, measuring, modes));
    if (m_pParts == nullptr && ! m_bPreviewOnly)
        MakeDefaultParts();
    m_cursor.m_bScrollMode = m_bScrollMode ? 1 : 0;
    SetCurrent (0, 0, 0, -1);
    m_bModified = converted; // an imported score has not been saved yet
    m_savedUndoPos = m_undoPos;
    return kErrNone;
}

int CScore::ReadDocument (const juce::File& file, CArtist* measuring, TLayoutModes modes)
{
    const juce::String name = file.getFileName();
    if (! name.endsWithIgnoreCase ("kstx") && ! name.endsWithIgnoreCase ("qxvx"))
        return kErrUnknownFileType;
    std::unique_ptr<juce::XmlElement> root;
    int readError = 0;
    // The read-ahead may already hold the parsed tree or its error; the disk is read here only
    // when it has nothing to give for this file.
    if (! CReadAhead::TakeScore (file, root, readError))
        readError = KstxFile::Read (file, root);
    if (readError != 0)
        return readError;
    // compared as a plain number, so that no text can wrap into an older version
    const juce::String mv = root->getStringAttribute ("minVersion");
    // The version packs as major * 256 + minor: "3.5" gives 3 * 256 + 5 = 773. Without the
    // attribute both parts are 0 and the check passes. A major above 255 is refused before it is
    // multiplied.
    const int64_t major = mv.upToFirstOccurrenceOf (".", false, false).getLargeIntValue();
    const int64_t minor = mv.containsChar ('.') ? mv.fromFirstOccurrenceOf (".", false, false).getLargeIntValue() : 0;
    if (major > 255 || major * 256 + minor > gProgramVersion)
        return kErrNewerVersion;
    if (! root->hasTagName ("Score"))
        return kErrUnknownFileType;
    // Cleared so that the handler below reports an error set during this read, not one left from
    // earlier.
    gLastError = 0;
    try
    {
        if (const int err = ReadXml (*root, measuring, modes))
            return err;
    }
    catch (TError e)
    {
        return gLastError != 0 ? gLastError : (int) e;
    }
    // Nothing below needs the tree, so its memory is given back before the repair, which may
    // format the systems again.
    root.reset();
    m_version = gProgramVersion;
    gGrooveFontSet = m_fontType == 1 ? 1 : 0;
    gBravuraFontSet = m_fontType == 2 ? 1 : 0;
    // The type equals the stored one, so ApplyFontType leaves the line widths alone and just hands
    // the fonts to the measuring artist. The repair follows because it may format systems with
    // that artist.
    ApplyFontType (m_fontType, measuring);
    RepairAfterRead (LayoutContextOf (this, measuring, modes));
    return kErrNone;
}

void CScore::RepairAfterRead (const TLayoutContext& lc)
{
    if (gUILanguage == 5)
    {
        // Only the font index is replaced; the sizes and styles of the title lines stay as stored.
        const int index = FindFontIndex (gFontNames, gUIFontName, true);
        for (auto& item : m_titleItems)
            for (auto& f : item.fonts)
                f.index = (int16_t) index;
    }
    Renumber (false);
    bool removed = false;
    // The index stays put after a removal, since the next system moves into the freed place.
    for (int i = 0; i < Lines().size();)
        if (Lines()[i].GetNumBars (true) <= 0)
        {
            Lines().RemoveRange (i, 1);
            removed = true;
        }
        else
            ++i;
    if (removed)
    {
        Renumber (false);
        FormatSystems (lc, false, false, 0, nullptr);
    }
    const int numLines = Lines().size();
    for (auto& page : Pages())
    {
        // A top equal to numLines is allowed and leaves the page without systems. With 10 systems,
        // a page that starts at 8 and claims 5 is cut to 2.
        page.m_topLine = (int16_t) std::clamp<int> (page.m_topLine, 0, numLines);
        if (page.m_topLine + page.m_numLines > numLines)
            page.m_numLines = (int16_t) (numLines - page.m_topLine);
        if (page.m_numLines < 0)
            page.m_numLines = 0;
    }
    // Voices stored with a program but no sound id get the General MIDI instrument's.
    for (auto& t : Tracks())
    {
        // An instrument id on the first voice settles the whole track: none of its voices is
        // looked up.
        if (t.m_voices[0].instrumentId >= 0)
            continue;
        for (int v = 0; v < 8; ++v)
        {
            const int program = t.GetProgram (v);
            if (t.HasSoundId (v) || program == -1)
                continue;
            int16_t ids[8] = {};
            const juce::String name = gSoundMaps.FindGMInstrument (program, t.GetName (true), ids);
            // A voice name that is already there is kept; the one found fills only an empty name.
            if (t.GetVoiceName (v).isEmpty())
                t.SetVoiceName (v, name);
            t.SetSoundId (v, ids);
        }
    }
}

int CScore::SaveDocument (const juce::String& path)
{
    m_bWriting = true;
    juce::XmlElement root ("Score");
    WriteXml (root);
    // The whole document is built in memory first, so the file is touched only once the data is
    // complete.
    const juce::MemoryBlock data = KstxFile::Compress (root);
    const int err = KstxFile::WriteAtomically (juce::File (path), data.getData(), data.getSize());
    // Cleared before the error is looked at, so a failed write does not leave the score marked as
    // being written.
    m_bWriting = false;
    if (err != kErrNone)
        return err;
    // Reached only after a good write: a failed one leaves the modified marks and the saved undo
    // position as they were.
    m_bModified = false;
    m_bAutoSaveDirty = false;
    m_savedUndoPos = m_undoPos;
    return kErrNone;
}

int CScore::Save (const juce::String& path)
{
    // The document is written with scroll mode off, whichever view is open, and the mode is put
    // back after success and failure alike.
    const bool scroll = m_bScrollMode;
    m_bScrollMode = false;
    const int err = SaveDocument (path);
    m_bScrollMode = scroll;
    if (err == kErrNone)
    {
        // SaveDocument alone leaves the converted mark and the file as they were; both change
        // here, after the write.
        m_bConverted = false;
        SetFile (juce::File (path));
    }
    return err;
}
