/*
 * Loads XML instrument definition documents into a shared table of library records and answers
 * lookups on them: libraries for a device, instruments by name, sound id or program, and their key
 * switches, controllers, drum names, articulations, menus and banks. LoadInstrumentDefinitions
 * empties gSoundMapTable and hands each file to LoadFile, which claims a record per accepted
 * Device tag and lets ParseDeviceDocument fill it. Queries take a device id and a library number;
 * GetMap turns these into a record through GetLibraries. Where devices 0 and 1 have no record,
 * several queries answer from General MIDI tables instead. A reload clears the lists, so entry
 * pointers must not outlive it.
 */
#include "libraries/CSoundMaps.h"
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "libraries/TSoundMap.h"
#include "libraries/TSoundMapReader.h"
#include "items/CPitchUtil.h"
#include "libraries/InstrumentTable.h"
#include "score/CDocumentHost.h"
#include "score/TPlayback.h"
#include <algorithm>
#include <cstring>
#include <juce_audio_basics/juce_audio_basics.h>

CSoundMaps gSoundMaps;

// Text of a document field; bytes that are not UTF-8 become "?" (the framework's conversion
// must not see them).
static juce::String DocText (const char* p, int maxBytes = -1)
{
    // With maxBytes left at -1 the text must end in a NUL; with a limit, a field filled to its
    // last byte needs none.
    const size_t n = maxBytes < 0 ? std::strlen (p) : strnlen (p, (size_t) maxBytes);
    if (juce::CharPointer_UTF8::isValidString (p, (int) n))
        return juce::String::fromUTF8 (p, (int) n);
    // This path is taken only for invalid UTF-8. Each high byte is replaced by itself, so the
    // length stays the same: a Latin-1 e acute (0xE9) becomes a single question mark and the ASCII
    // around it survives.
    std::string ascii (p, n);
    for (char& c : ascii)
        if ((unsigned char) c >= 0x80)
            c = '?';
    return juce::String (ascii.c_str());
}

// The table is made when the first documents are read: its 256 records with their defaults
// would otherwise be written at every start of every tool.
CSoundMaps::CSoundMaps() = default;

// Nothing is released here: the shared table is freed by FreeTable, which AllocateTable registers
// to run at exit.
void CSoundMaps::Shutdown() {}

namespace
{
juce::String Text (const char* field, size_t size) { return DocText (field, (int) strnlen (field, size)); }
template <size_t N>
juce::String Text (const char (&field)[N]) { return Text (field, N); }

bool SameSoundId (const int16_t a[8], const int16_t b[8]) { return std::memcmp (a, b, 8 * sizeof (int16_t)) == 0; }
bool IsZeroSoundId (const int16_t a[8])
{
    for (int i = 0; i < 8; ++i)
        if (a[i] != 0)
            return false;
    return true;
}
} // namespace

// ---- libraries

bool CSoundMaps::IsViennaEnsemblePro (const juce::String& name)
{
    return name == "Vienna Ensemble Pro" || name == "Vienna Ensemble Pro (VST3)" || name == "Vienna Ensemble Pro Surround"
           || name == "Vienna Ensemble Pro Surround (VST3)";
}

// Builds the ordered list of records that apply to device id; a position in it is the lib number
// the other queries take. The result is true only when a General MIDI record was put at the front,
// so false does not mean that the list is empty. The pointers go into gSoundMapTable and the
// caller does not own them.
bool CSoundMaps::GetLibraries (int id, std::vector<TSoundMap*>& list) const
{
    list.clear();
    if (gSoundMapTable == nullptr || id < 0)
        return false;
    juce::String d = DocumentHost().DeviceName (id, true);
    // Device names that merely begin with ARIA Player are folded into that one name, since the
    // comparison with a record's device name below is for the whole name.
    if (d.startsWith ("ARIA Player"))
        d = "ARIA Player";
    const bool vep = IsViennaEnsemblePro (d);
    const auto isVienna = [] (const juce::String& s) { return s.startsWith ("Vienna Instruments") || s.startsWith ("Vienna Ensemble"); };
    const bool vienna = isVienna (d);
    const int count = std::clamp (gSoundMapTable->count, 0, kMaxSoundMaps);
    for (int i = 0; i < count; ++i)
    {
        TSoundMap& map = gSoundMapTable->maps[i];
        const juce::String r = Text (map.deviceName);
        // Three ways to apply: the device names agree apart from case; the device is one of the
        // four Vienna Ensemble Pro names, which take every record not marked as a MIDI device; or
        // both names begin with a Vienna Instruments or Vienna Ensemble prefix.
        bool applies = (d.isNotEmpty() && d.equalsIgnoreCase (r)) || (vep && map.isMidiDevice == 0);
        if (! applies && vienna && isVienna (r))
            applies = true;
        if (! applies)
            continue;
        // Libraries are told apart by name, so of several records with the same library name only
        // the first in table order is offered.
        const bool seen = std::any_of (list.begin(), list.end(),
                                       [&map] (const TSoundMap* m) { return std::strncmp (m->libraryName, map.libraryName, 256) == 0; });
        if (! seen)
            list.push_back (&map);
    }
    // A device with libraries of its own stops here. A Kontakt device goes on even then, and so
    // gets the General MIDI record in front of its own: with two own libraries, these move from
    // positions 0 and 1 to 1 and 2.
    if (! list.empty() && ! d.contains ("Kontakt"))
        return false;
    // Device 0 names the General MIDI device. Only the first record for that name is added, and if
    // there is none the list stays as it was.
    const juce::String gm = DocumentHost().DeviceName (0, true);
    for (int i = 0; i < count; ++i)
        if (gm.equalsIgnoreCase (Text (gSoundMapTable->maps[i].deviceName)))
        {
            list.insert (list.begin(), &gSoundMapTable->maps[i]);
            return true;
        }
    return false;
}

int CSoundMaps::CountLibraries (int id) const
{
    std::vector<TSoundMap*> list;
    GetLibraries (id, list);
    return (int) list.size();
}

juce::String CSoundMaps::GetLibraryName (int id, int n) const
{
    std::vector<TSoundMap*> list;
    GetLibraries (id, list);
    return n >= 0 && n < (int) list.size() ? Text (list[(size_t) n]->libraryName) : juce::String();
}

// Gives the position that GetMap and the other queries accept as lib, or -1. The comparison is
// exact, case included. The number holds only while the table and the device's name stay the same,
// so the name is the steadier thing to keep.
int CSoundMaps::FindLibrary (int id, const juce::String& name) const
{
    std::vector<TSoundMap*> list;
    GetLibraries (id, list);
    for (size_t n = 0; n < list.size(); ++n)
        if (Text (list[n]->libraryName) == name)
            return (int) n;
    return -1;
}

// Resolves a device id and a library number to a record, building the list of GetLibraries anew on
// each call. Null means that there is no such record, and the callers in this class test for it.
TSoundMap* CSoundMaps::GetMap (int id, int n) const
{
    std::vector<TSoundMap*> list;
    GetLibraries (id, list);
    if (n < 0)
        return nullptr;
    if (n < (int) list.size())
        return list[(size_t) n];
    if (gSoundMapTable == nullptr)
        return nullptr;
    const int count = std::clamp (gSoundMapTable->count, 0, kMaxSoundMaps);
    // A number past the end of the list is counted again from 0 over the records whose device is
    // exactly General MIDI. For a device that got just the first of three such records, n = 0
    // comes from the list, while n = 1 and n = 2 reach the second and third record here.
    for (int i = 0, k = 0; i < count; ++i)
        if (std::strcmp (gSoundMapTable->maps[i].deviceName, "General MIDI") == 0 && k++ == n)
            return &gSoundMapTable->maps[i];
    return nullptr;
}

// True only for ids 0 and 1 when no record answers. Queries test this before their own null check,
// because a null map then means built-in names rather than failure.
bool CSoundMaps::IsBuiltInGM (int id, int lib) const { return (id == 0 || id == 1) && GetMap (id, lib) == nullptr; }

// ---- instruments

TSoundMapEntry* CSoundMaps::FindInstrumentEntry (TSoundMap* map, const juce::String& name, const int16_t soundId[8])
{
    if (map == nullptr)
        return nullptr;
    auto& list = map->instruments;
    // The name decides first and is compared exactly, case included; unlike FindInstrument, which
    // ignores case.
    size_t q = 0;
    while (q < list.size() && Text (list[q].name) != name)
        ++q;
    if (q == list.size())
        return nullptr;
    // A null or all-zero sound id sets no condition, so the first entry with the name is taken.
    if (soundId == nullptr || SameSoundId (list[q].soundId, soundId) || IsZeroSoundId (soundId))
        return &list[q];
    // The search for the sound id starts at the name's first entry and no longer looks at names,
    // so it can end on a later entry with another name. If no entry from there on has the id, the
    // first name match is still returned: a wrong id does not make the lookup fail.
    for (size_t i = q; i < list.size(); ++i)
        if (SameSoundId (list[i].soundId, soundId))
            return &list[i];
    return &list[q];
}

// With preferredOnly, n counts only the entries marked as preferred: if entries 2 and 5 are
// marked, n = 1 gives entry 5. The entry is copied to out, which may be null for a plain test of
// existence.
bool CSoundMaps::GetInstrument (int id, int lib, int n, TSoundMapEntry* out, bool preferredOnly) const
{
    TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || n < 0)
        return false;
    const TSoundMapEntry* found = nullptr;
    if (! preferredOnly)
        found = n < (int) map->instruments.size() ? &map->instruments[(size_t) n] : nullptr;
    else
        for (int k = 0; const auto& e : map->instruments)
            if (e.preferred != 0 && k++ == n)
            {
                found = &e;
                break;
            }
    if (found == nullptr)
        return false;
    if (out != nullptr)
        *out = *found;
    return true;
}

// Takes the first entry whose name agrees apart from case. Out is written only on success and may
// be null.
bool CSoundMaps::FindInstrument (int id, int lib, const juce::String& name, TSoundMapEntry* out) const
{
    if (TSoundMap* map = GetMap (id, lib))
        for (const auto& e : map->instruments)
            if (name.equalsIgnoreCase (Text (e.name)))
            {
                if (out != nullptr)
                    *out = e;
                return true;
            }
    return false;
}

TSoundMapEntry* CSoundMaps::GetInstrumentAt (int id, int lib, int n) const
{
    TSoundMap* map = GetMap (id, lib);
    return map != nullptr && n >= 0 && n < (int) map->instruments.size() ? &map->instruments[(size_t) n] : nullptr;
}

// Finds the best entry for a sound id in steps of falling strictness: all eight values equal, then
// equal up to the first zero, then the longest shared beginning, then the program number. It
// returns the index in the instrument list or -1; a null soundId gives -1 even if program is
// valid.
int CSoundMaps::FindInstrumentBySoundId (int id, int lib, int program, const int16_t soundId[8], bool preferPreferred) const
{
    TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || soundId == nullptr)
        return -1;
    const auto& list = map->instruments;
    // Indexes are stored in 16 bits elsewhere, so the search is held to the range such an index
    // can express.
    const int count = (int) std::min<size_t> (list.size(), 32767);
    for (int i = 0; i < count; ++i)
        if (SameSoundId (list[(size_t) i].soundId, soundId))
            return i;
    // j is the length of the wanted id: its values up to the first zero.
    int j = 0;
    while (j < 8 && soundId[j] != 0)
        ++j;
    // Counts how many leading values of the wanted id the entry shares, at most j.
    const auto matched = [&] (const TSoundMapEntry& e) {
        int m = 0;
        while (m < j && e.soundId[m] == soundId[m])
            ++m;
        return m;
    };
    // Counts the entry's own values up to its first zero, so that an entry with a longer id can be
    // told from one that matches completely.
    const auto leading = [] (const TSoundMapEntry& e) {
        int l = 0;
        while (l < 8 && e.soundId[l] != 0)
            ++l;
        return l;
    };
    int remembered = -1, c = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = list[(size_t) i];
        const int m = matched (e), l = leading (e);
        // Both ids have the same length and the same values up to it. Without preferPreferred the
        // first such entry wins; with it a preferred entry is awaited, and the last unmarked one
        // is kept in case none comes.
        if (l == m && m == j)
        {
            if (! preferPreferred || e.preferred != 0)
                return i;
            remembered = i;
        }
        c = std::max (c, m);
    }
    if (remembered >= 0)
        return remembered;
    // A single shared value is too weak to count. For a wanted id 10, 20, 30, the entries 10, 20
    // and 10, 20, 40 both share two values; the first loop takes 10, 20 because its whole id is
    // matched, and 10, 20, 40 only if it is preferred. The second loop then accepts any entry with
    // that many shared values.
    if (c > 1)
    {
        for (int i = 0; i < count; ++i)
            if (matched (list[(size_t) i]) == c && (leading (list[(size_t) i]) == c || list[(size_t) i].preferred != 0))
                return i;
        for (int i = 0; i < count; ++i)
            if (matched (list[(size_t) i]) == c)
                return i;
    }
    if (program < 0)
        return -1;
    // Last resort: the first preferred entry with this program, otherwise the last unmarked one.
    int last = -1;
    for (int i = 0; i < count; ++i)
        if (list[(size_t) i].program == program)
        {
            if (list[(size_t) i].preferred != 0)
                return i;
            last = i;
        }
    return last;
}

// Chooses an instrument for a General MIDI program, using the track name to decide between several
// with that program. It returns the name and writes eight values to soundIdOut. When nothing has
// the program, the result is empty and soundIdOut is left untouched.
juce::String CSoundMaps::FindGMInstrument (int program, const juce::String& trackName, int16_t soundIdOut[8]) const
{
    juce::String t = trackName;
    for (const char* from : { "violoncelli", "violoncello" })
        t = t.replace (from, "cello", true);
    // The longer plural comes first: replacing contrabass before contrabassi would turn the plural
    // into bassi, which no longer reads as bass.
    for (const char* from : { "contrabassi", "contrabass" })
        t = t.replace (from, "bass", true);
    t = t.replace ("viole", "viola", true);
    // Either text may contain the other, apart from case, so a track named Violin 1 fits an
    // instrument named Violin, and Violin fits Solo Violin.
    const auto fits = [&t] (const juce::String& name) {
        return t.isNotEmpty() && (name.containsIgnoreCase (t) || t.containsIgnoreCase (name));
    };

    if (TSoundMap* map = GetMap (0, 0))
    {
        const TSoundMapEntry* first = nullptr;
        for (const auto& e : map->instruments)
        {
            if (program < 0 || e.program != program)
                continue;
            // The first entry with the program is held as the answer, its id included, until a
            // later one also fits the track name.
            if (first == nullptr)
            {
                first = &e;
                std::memcpy (soundIdOut, e.soundId, sizeof e.soundId);
            }
            if (fits (Text (e.name)))
            {
                std::memcpy (soundIdOut, e.soundId, sizeof e.soundId);
                return Text (e.name);
            }
        }
        return first != nullptr ? Text (first->name) : juce::String();
    }

    // no General MIDI document: the built-in instrument table
    int first = -1, named = -1;
    // Same choice as above on the built-in rows: the first row with the program is the fallback
    // and the first that fits the name ends the loop. Rows with a drum key are passed over.
    for (int row = 0; row < kNumInstruments && named < 0; ++row)
    {
        const TInstrumentInfo& info = gInstrumentTable[row];
        if (info.program != program || info.drumKey != -1)
            continue;
        if (first < 0)
            first = row;
        if (fits (info.name))
            named = row;
    }
    const int row = named >= 0 ? named : first;
    if (row < 0)
        return {};
    // ParseNoteValues adds to what the array holds, so it has to be zeroed first.
    std::memset (soundIdOut, 0, 8 * sizeof (int16_t));
    ParseNoteValues (gInstrumentTable[row].soundId, soundIdOut);
    return gInstrumentTable[row].name;
}

bool CSoundMaps::UsesPatchNames (int id, int lib) const
{
    if (IsBuiltInGM (id, lib))
        return true;
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr && map->usesPatchNames != 0;
}

// Changes name only if the record's device name contains ARIA Player. Maker names are dropped
// first and then two markers are rewritten: Stradivari Violin KS Solo becomes Violin Solo KS, and
// NS: Flute becomes n-Flute.
void CSoundMaps::RenameAriaProgram (int id, int lib, juce::String& name) const
{
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || ! juce::String::fromUTF8 (map->deviceName).contains ("ARIA Player"))
        return;
    name = name.replace ("Gagli ", "").replace ("Stradivari ", "").replace ("Guarneri ", "");
    name = name.replace ("KS Solo", "Solo KS").replace ("NS: ", "n-");
}

int CSoundMaps::GetDefaultKeySwitch (int, int) const { return -1; }

// The table of loaded instrument definition documents and their loading.

TSoundMapTable* gSoundMapTable = nullptr;

// Empties a record for reuse. The device and library names, the patch numbering and the bank flag
// are not touched here; LoadFile and ParseDeviceDocument set them when the record is claimed. -1
// stands for no legato controller or key.
void TSoundMap::Reset()
{
    documentNames.clear();
    for (auto* list : { &menus, &subMenus, &sections, &groups, &instruments })
        list->clear();
    articulationLists.clear();
    keySwitchLists.clear();
    ctrlSwitchLists.clear();
    auxListA.clear();
    noteNameLists.clear();
    articulationNames.clear();
    keySwitchNames.clear();
    controllerNames.clear();
    auxListB.clear();
    noteNames.clear();
    isMidiDevice = 0;
    reserved = 0;
    legatoController = -1;
    legatoOn = 127;
    legatoOff = 0;
    legatoKeyOn = -1;
    legatoKeyOff = -1;
}

// May be called repeatedly: only the call that creates the table registers FreeTable, so the exit
// handler is not added again at every reload.
void CSoundMaps::AllocateTable()
{
    if (gSoundMapTable != nullptr)
        return;
    gSoundMapTable = new TSoundMapTable();
    std::atexit (&CSoundMaps::FreeTable);
}

// The pointer is set back to null so that GetLibraries and GetMap, which test it, find no
// libraries afterwards instead of reading freed memory.
void CSoundMaps::FreeTable()
{
    delete gSoundMapTable;
    gSoundMapTable = nullptr;
}

// Copies the shipped documents only while the target does not exist at all. Once the folder is
// there, even empty, it is left alone, so a user's changes and deletions last.
void CSoundMaps::InstallShippedDocuments()
{
    const juce::File target = GetSoundMapsFolder();
    const juce::File shipped = GetResourcesFolder().getChildFile ("Sound Maps");
    if (target.exists() || ! shipped.isDirectory())
        return;
    shipped.copyDirectoryTo (target);
}

// Adds to the values already present instead of replacing them, so callers zero the array for a
// fresh id. The sum is taken in 16 unsigned bits and wraps: 65530 + 10 gives 4.
void ParseNoteValues (const juce::String& text, int16_t values[8])
{
    // per component the sum of its lower-cased characters: the sums stored scores hold
    uint16_t codes[8] = {};
    ParseSoundWords (text, codes);
    for (int i = 0; i < 8; ++i)
        values[i] = (int16_t) (uint16_t) ((uint16_t) values[i] + codes[i]);
}

// General MIDI counts as present without asking the host, so its documents load on a machine that
// has no such device.
bool CSoundMaps::IsDevicePresent (const juce::String& device)
{
    return device == "General MIDI" || DocumentHost().IsDeviceAvailable (device);
}

// Reads one document and makes a record for each Device tag whose device is present. AllocateTable
// must have run, as the table is used here without a test. A file that cannot be read, or is
// empty, is passed over silently.
void CSoundMaps::LoadFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // an empty file has no data to copy (and nothing to read)
    if (! file.loadFileAsData (bytes) || bytes.getSize() == 0)
        return;
    CBuffer text;
    // The extra byte holds the NUL at which the scan ends; ParseDeviceDocument refuses a text
    // whose last byte is not NUL.
    if (text.SetSize (bytes.getSize() + 1, true) == nullptr)
        return;
    std::memcpy (text.GetData(), bytes.getData(), bytes.getSize());
    // the file may hold NULs of its own: the scanner stops at the first
    TSoundMapReader outer;
    outer.start = outer.pos = static_cast<const char*> (text.GetData());
    outer.size = (int32_t) std::min<size_t> (bytes.getSize(), INT32_MAX);
    char tag[kTagBufferSize];
    char documentName[kTagBufferSize] = {};
    char value[kTagBufferSize];
    // This outer scan looks only for the document name and the Device tags. The name has to come
    // first, because it becomes the library name and also the device name of a Device tag without
    // one.
    while (ReadNextTag (outer, tag))
    {
        if (TagIs (tag, "<VSTNameDocument"))
        {
            documentName[0] = 0;
            GetTagAttr (tag, "name", documentName);
        }
        else if (TagIs (tag, "<Device"))
        {
            value[0] = 0;
            GetTagAttr (tag, "name", value);
            char device[256];
            // An absent device gives up the rest of the file, including Device tags that may
            // follow, and claims no record.
            CopyTextField (device, sizeof device, value[0] != 0 ? value : documentName);
            if (! IsDevicePresent (DocText (device)))
                return;
            // The table has a fixed number of records. The flag lets the log take one line per
            // load, however many files are left over; LoadInstrumentDefinitions clears it.
            if (gSoundMapTable->count >= kMaxSoundMaps)
            {
                if (! m_tableFullNoted)
                    juce::Logger::writeToLog ("Sound maps: more than " + juce::String (kMaxSoundMaps)
                                              + " libraries apply; the rest are not loaded: " + file.getFullPathName());
                m_tableFullNoted = true;
                return;
            }
            // The record counts as used from here on, even if the parse below finds no instruments
            // in it.
            TSoundMap& map = gSoundMapTable->maps[gSoundMapTable->count++];
            std::array<char, 256> docName {};
            CopyTextField (docName.data(), 256, documentName);
            map.documentNames.push_back (docName);
            std::memcpy (map.deviceName, device, sizeof map.deviceName);
            std::memcpy (map.libraryName, docName.data(), sizeof map.libraryName);
            map.usesPatchNames = 0;
            map.firstPatchNumber = 1;
            TMenuCursor cursor {};
            // The inner parse scans the whole text again from its start with a reader of its own,
            // so this loop's position is unaffected.
            ParseDeviceDocument (text, cursor, map);
        }
    }
}

// Rebuilds the table from the XML files of the folder and its subfolders. The records are reused
// in place, but their lists are emptied, which invalidates pointers to instruments handed out
// before. Library order follows the order in which the directory iterator yields the files.
void CSoundMaps::LoadInstrumentDefinitions()
{
    AllocateTable();
    // The count goes to 0 and every record is emptied before the folder is tested, so a missing
    // folder leaves no libraries instead of the old ones.
    gSoundMapTable->count = 0;
    for (auto& map : gSoundMapTable->maps)
        map.Reset();
    m_tableFullNoted = false;
    const juce::File folder = GetSupportFolder ("Sound Maps");
    if (! folder.isDirectory())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.xml", juce::File::findFiles))
        LoadFile (entry.getFile());
}

// One instrument definition document into one library record: a flat run of tags whose
// meaning comes from their order; Menu, SubMenu, Section and Group attributes are the defaults
// of what they hold.

namespace
{
// Instrument indexes are 16-bit; a document cannot give more.
constexpr size_t kMaxEntries = 32767;

bool SameName (const char* a, const char* b)
{
    return DocText (a).equalsIgnoreCase (DocText (b));
}

// text.containsIgnoreCase (word) for text = DocText (raw) and an ASCII word; ASCII text (the
// usual) is compared byte by byte, where the framework's case tables answer alike.
bool ContainsWordIgnoringCase (const char* raw, const juce::String& text, const char* word)
{
    for (const char* p = raw; *p != 0; ++p)
        if ((unsigned char) *p >= 0x80)
            return text.containsIgnoreCase (word);
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c + ('a' - 'A')) : c; };
    const size_t n = std::strlen (word);
    // Tries the word at each start position; the test for a NUL inside the loop keeps a word
    // longer than the remaining text from reading past its end.
    for (const char* p = raw; *p != 0; ++p)
    {
        size_t i = 0;
        while (i < n && p[i] != 0 && lower (p[i]) == lower (word[i]))
            ++i;
        if (i == n)
            return true;
    }
    return n == 0;
}

// Replaces one byte of the patch word and leaves the others, so bank bytes add up over the menu
// levels. Starting from 0xffffffff, bankHigh 1 (shift 24) gives 0x01ffffff, and bankLow 5 (shift
// 16) on a deeper level then gives 0x0105ffff. An absent attribute changes nothing and does not
// set the library's bank flag.
void SetPatchByte (TSoundMapEntry& e, const TTagAttrs& tag, const char* attr, int shift, TSoundMap& map)
{
    int16_t v = 0;
    if (! GetTagAttrInt (tag, attr, &v))
        return;
    e.patchWord = (e.patchWord & ~(0xffu << shift)) | ((uint32_t) (uint8_t) v << shift);
    map.hasBankAttributes = 1;
}

// Clef names as documents write them; -1 for another text.
int ClefCode (const char* text)
{
    static const struct { const char* name; int code; } kClefs[] = {
        { "treble", 0 }, { "bass", 1 }, { "alto", 2 }, { "tenor", 3 }, { "percussion", 11 }
    };
    for (const auto& c : kClefs)
        if (SameName (text, c.name))
            return c.code;
    return -1;
}

// Codes the octave name of middle C: 0 for C3, 1 for C4, 2 for C5. A missing or other text keeps
// the current code, so an Instruments tag without the attribute continues with what the Device tag
// said.
int MiddleCConvention (const char* tag, int current)
{
    char value[kTagBufferSize];
    if (! GetTagAttr (tag, "middleC", value))
        return current;
    if (SameName (value, "C3"))
        return 0;
    if (SameName (value, "C4"))
        return 1;
    if (SameName (value, "C5"))
        return 2;
    return current;
}

template <typename Block, typename Entry>
Entry* AddEntry (Block& block)
{
    // A full list silently drops further entries, and callers must accept null. The returned
    // pointer goes into the vector and is good only until the next entry is added.
    if ((int) block.entries.size() >= kMaxListEntries)
        return nullptr;
    return &block.entries.emplace_back (Entry {});
}

// Working state of one parse.
struct TParse
{
    // One set of defaults per level: 0 Menu, 1 SubMenu, 2 Section, 3 Group, 4 the instrument being
    // read. Each level is copied from the one above and then overlaid with its tag's own
    // attributes.
    TSoundMapEntry templ[5] {};
    // In each pair the first is the named switch list being read and the second the library-wide
    // block of names. An entry tag goes to the first when that has a name, otherwise to the
    // second; this is why the opening tag of a names block resets both.
    TArticulationList artList {}, artNames {};
    TControllerList ctrlList {}, ctrlNames {};
    TKeySwitchList ksList {}, ksNames {};
    TNoteNameList nnList {}, nnNames {};
    // A controller read at level 3 or 4, waiting for finishInstrument to store it in an
    // instrument; cc -1 means none.
    TControllerDef pending {};
    // Text of a Separator tag, held until the next Instrument tag takes it as its menu break.
    char separator[64] {};
    bool instrumentOpen = false;
    int32_t middleC = 1; // the document's octave name of middle C: C4 unless it says otherwise
};

// Sets a template to its defaults, with -1 for values not given. A patch word of all ones marks
// that no bank byte has been set. The high argument is the top note until an attribute changes it:
// 127 from the Instruments tag, 0 from a Menu tag.
void ResetTemplate (TSoundMapEntry& t, int16_t high, const TMenuCursor& c)
{
    t = TSoundMapEntry {};
    t.keySwitchList = t.ctrlSwitchList = -1;
    t.articulationList = t.noteNameList = -1;
    t.program = t.channel = t.ksOctave = -1;
    t.patchWord = 0xffffffffu;
    t.spare4 = -1;
    t.legato = 1;
    t.highNote = high;
    t.controller.cc = -1;
    t.menuIndex = c.menu;
    t.subMenuIndex = c.subMenu;
    t.sectionIndex = c.section;
    t.groupIndex = c.group;
}

void SetIndexes (TSoundMapEntry& t, int m, int s, int c, int g)
{
    t.menuIndex = (int16_t) m;
    t.subMenuIndex = (int16_t) s;
    t.sectionIndex = (int16_t) c;
    t.groupIndex = (int16_t) g;
}

template <typename T>
void Append (std::vector<T>& list, const T& item)
{
    // Entries past 32767 are dropped without notice, so a position in the list still fits a 16-bit
    // index.
    if (list.size() < kMaxEntries)
        list.push_back (item);
}

// Fills one articulation switch from its tag. The defaults come first and the attributes after
// them, as an absent attribute leaves its field alone.
void ReadArticulation (const char* tag, TArticulationList& block, int middleC)
{
    auto* a = AddEntry<TArticulationList, TArticulationSwitch> (block);
    if (a == nullptr)
        return;
    TPlayback& pb = a->pb;
    // 255 is none for keys, controllers and programs. FindArticulation relies on it: adding 1 to
    // these bytes there turns 255 into 0.
    pb.keySwitch0 = pb.keySwitch1 = pb.ctrlNum0 = pb.ctrlNum1 = (int8_t) 255;
    pb.prgSwitch0 = pb.prgSwitch1 = (int8_t) 255;
    // The list's own off key serves every articulation in it; the keySwitchOff attribute below can
    // still replace it for this one, so this has to come first.
    if (block.keySwitchOff != 0)
        pb.keySwitch1 = (int8_t) block.keySwitchOff;
    a->ksIndex = -1;
    char value[kTagBufferSize];
    if (GetTagAttr (tag, "name", value))
        CopyTextField (a->name, sizeof a->name, value);
    GetTagAttrInt (tag, "ksIndex", &a->ksIndex);
    GetTagAttrPitchByte (tag, "keySwitch", &pb.keySwitch0, middleC);
    GetTagAttrPitchByte (tag, "keySwitchOff", &pb.keySwitch1, middleC);
    GetTagAttrByte (tag, "ctrlNum", &pb.ctrlNum0);
    // Switching off uses the same controller as switching on, with ctrlOffValue as its value.
    pb.ctrlNum1 = pb.ctrlNum0;
    GetTagAttrByte (tag, "ctrlValue", reinterpret_cast<int8_t*> (&pb.ctrlValue0));
    GetTagAttrByte (tag, "ctrlOffValue", reinterpret_cast<int8_t*> (&pb.ctrlValue1));
    GetTagAttrInt (tag, "attackFrom", &pb.attackFromValue);
    GetTagAttrInt (tag, "attackTo", &pb.attackToValue);
    GetTagAttrInt (tag, "durationPct", &pb.durValue);
    GetTagAttrByte (tag, "pause", reinterpret_cast<int8_t*> (&pb.pauseValue));
    // Documents number programs from 1 and the field from 0: prgChg 1 is stored as 0 and 128 as
    // 127. A written 0 becomes -1, the same byte as the 255 that means none.
    int16_t n = 0;
    if (GetTagAttrInt (tag, "prgChg", &n))
        pb.prgSwitch0 = (int8_t) (n - 1);
    if (GetTagAttrInt (tag, "prgChgOff", &n))
        pb.prgSwitch1 = (int8_t) (n - 1);
    GetTagAttrByte (tag, "onOffset", &pb.offsetClock0);
    GetTagAttrByte (tag, "offOffset", &pb.offsetClock1);
    if (GetTagAttrInt (tag, "tremoloNotes", &n))
        pb.tremolo = (int8_t) (n & 0xff);
    // Only the first velocity attribute present counts, in this order, and its position is stored
    // as the type. Its flag is set even for a value of 0, whereas the flags below depend on
    // nonzero values.
    static const char* const kVelocity[] = { "velocityAdd", "velocitySet", "velocityScale" };
    for (int type = 0; type < 3; ++type)
        if (GetTagAttrInt (tag, kVelocity[type], &pb.velValue))
        {
            pb.velocityType = (uint8_t) type;
            pb.flags |= 4;
            break;
        }
    if (pb.durValue != 0)
        pb.flags |= 2;
    if (pb.attackFromValue != 0 || pb.attackToValue != 0)
        pb.flags |= 1;
    if (pb.pauseValue != 0)
        pb.flags |= 0x20;
}

void ReadController (const char* tag, TControllerDef& c)
{
    c = TControllerDef {};
    char value[kTagBufferSize];
    if (GetTagAttr (tag, "name", value))
        CopyTextField (c.name, sizeof c.name, value);
    GetTagAttrInt (tag, "cc", &c.cc);
    GetTagAttrInt (tag, "value", &c.value);
    GetTagAttrInt (tag, "on", &c.on);
    GetTagAttrInt (tag, "off", &c.off);
}

void ReadNoteName (const char* tag, TNoteNameList& block, int middleC)
{
    auto* n = AddEntry<TNoteNameList, TNoteName> (block);
    if (n == nullptr)
        return;
    char value[kTagBufferSize];
    if (GetTagAttr (tag, "name", value))
        CopyTextField (n->name, sizeof n->name, value);
    GetTagAttrPitch (tag, "pitch", &n->pitch, middleC);
    GetTagAttrInt (tag, "menuBreak", &n->separator);
    GetTagAttrInt (tag, "head", &n->head);
    GetTagAttrInt (tag, "pos", &n->staffPos);
    GetTagAttrInt (tag, "voice", &n->voice);
    GetTagAttrInt (tag, "default", &n->isDefault);
}

// A short kit (at most 16 pitched names) shows all of them by default.
void FinishNoteNameList (TNoteNameList& block)
{
    // A list with 17 or more pitched names keeps just the defaults that its own attributes gave.
    // Entries without a pitch are neither counted nor marked.
    int pitched = 0;
    for (const auto& n : block.entries)
        pitched += n.pitch != -1 ? 1 : 0;
    if (pitched <= 16)
        for (auto& n : block.entries)
            if (n.pitch != -1)
                n.isDefault = 1;
}

// Turns a list name into its position, apart from case; the first list with the name wins. An
// empty name or an unknown one gives -1, which BlockAt later answers with null.
template <typename Block>
int16_t FindBlock (const std::vector<Block>& lists, const char* name)
{
    if (name[0] == 0)
        return -1;
    for (size_t i = 0; i < lists.size() && i < kMaxEntries; ++i)
        if (SameName (lists[i].name, name))
            return (int16_t) i;
    return -1;
}
} // namespace

// Prepares the list names of a level from the levels above it. It wipes this level and the deeper
// ones, so it must run before ReadListNameAttrs adds the tag's own names, which would otherwise be
// lost.
void CSoundMaps::InheritListNames (int level)
{
    if (level < 0 || level > 4)
        return;
    char (*const kinds[4])[5][128] = { &m_keySwitchListNames, &m_ctrlSwitchListNames, &m_articulationListNames,
                                       &m_noteNameListNames };
    for (auto* names : kinds)
    {
        for (int k = level; k < 5; ++k)
            (*names)[k][0] = 0;
        // Going from the outermost level inwards lets the nearest name overwrite the others: with
        // A on level 0, nothing on level 1 and B on level 2, level 3 first receives A and ends
        // with B.
        for (int k = 0; k < level; ++k)
            if ((*names)[k][0] != 0)
                std::memcpy ((*names)[level], (*names)[k], 128);
    }
}

void CSoundMaps::ClearListNamesFrom (int level)
{
    for (int k = std::max (level, 0); k < 5; ++k)
        m_keySwitchListNames[k][0] = m_ctrlSwitchListNames[k][0] = m_articulationListNames[k][0] = m_noteNameListNames[k][0] = 0;
}

// Stores the list names given as attributes, over those inherited. Articulation lists have no
// attribute here; their names come from the UsesArticulationSwitchList tag alone.
void CSoundMaps::ReadListNameAttrs (const char* tag, int level)
{
    if (level < 0 || level > 4)
        return;
    char value[kTagBufferSize];
    if (GetTagAttr (tag, "noteNameList", value))
        CopyTextField (m_noteNameListNames[level], 128, value);
    if (GetTagAttr (tag, "keySwitchList", value))
        CopyTextField (m_keySwitchListNames[level], 128, value);
    if (GetTagAttr (tag, "ctrlSwitchList", value))
        CopyTextField (m_ctrlSwitchListNames[level], 128, value);
}

// Overlays a tag's attributes on an entry that already holds the defaults of the level above.
// Absent attributes leave the inherited values, and the order of some steps decides which
// attribute wins.
void CSoundMaps::ParseInstrumentAttrs (TSoundMapEntry& e, const char* tag, TSoundMap& map, int middleC)
{
    const TTagAttrs attrs (tag);
    char value[kTagBufferSize];
    if (GetTagAttr (attrs, "name", value))
        CopyTextField (e.name, sizeof e.name, value);
    GetTagAttrPitch (attrs, "lownote", &e.lowNote, middleC);
    GetTagAttrPitch (attrs, "highnote", &e.highNote, middleC);
    // Converts the written octave to the one IntoOctave uses, where key 60 lies in octave 5. With
    // middle C written as C4 that takes 1 more, as C3 it takes 2 more, and as C5 nothing.
    if (GetTagAttrPitch (attrs, "ksoctave", &e.ksOctave, middleC))
        e.ksOctave = (int16_t) (e.ksOctave + (middleC == 1 ? 1 : middleC == 0 ? 2 : 0));
    GetTagAttrFlag (attrs, "legato", reinterpret_cast<int8_t*> (&e.legato));
    GetTagAttrFlag (attrs, "velocity", reinterpret_cast<int8_t*> (&e.velocity));
    GetTagAttrSwitch (attrs, "portamento", &e.portamento);
    // Both attribute names fill the same field; when a tag has both, pitchOffset wins by coming
    // second.
    GetTagAttrInt (attrs, "pitch", &e.pitchOffset);
    GetTagAttrInt (attrs, "pitchOffset", &e.pitchOffset);
    GetTagAttrInt (attrs, "transpose", &e.transpose);
    // Programs and channels are written from 1 and held from 0: channel 10 becomes 9, the number
    // Takes tests for drums.
    int16_t n = 0;
    if (GetTagAttrInt (attrs, "prgChg", &n))
        e.program = (int16_t) (n - 1);
    if (GetTagAttrInt (attrs, "channel", &n))
        e.channel = (int16_t) (n - 1);
    if (GetTagAttr (attrs, "soundID", value))
    {
        // The entry may hold an inherited id, and ParseNoteValues adds to what is there, so the
        // old values must go first.
        std::memset (e.soundId, 0, sizeof e.soundId);
        const auto text = DocText (value);
        // Keyboards and harps get a grand staff from their sound id alone. The grandStaff
        // attribute is read later and can turn it off again, while a clef of grandStaff, read
        // later still, turns it back on.
        if (text.startsWith ("keyboard") || ContainsWordIgnoringCase (value, text, "stringed.harp"))
            e.grandStaff = 1;
        ParseNoteValues (text, e.soundId);
    }
    SetPatchByte (e, attrs, "bankHigh", 24, map);
    SetPatchByte (e, attrs, "bankLow", 16, map);
    SetPatchByte (e, attrs, "bank100", 8, map);
    if (GetTagAttr (attrs, "title", value))
        CopyTextField (e.title, sizeof e.title, value);
    if (GetTagAttr (attrs, "abbr", value))
        CopyTextField (e.abbr, sizeof e.abbr, value);
    if (GetTagAttr (attrs, "menuBreak", value))
        CopyTextField (e.menuBreak, sizeof e.menuBreak, value);
    if (GetTagAttrInt (attrs, "grandStaff", &n))
        e.grandStaff = (uint8_t) n;
    if (GetTagAttr (attrs, "clef", value))
    {
        // The test for grandStaff is case-sensitive, unlike the clef names. A plain clef also sets
        // the transposed clef, which the transposeClef attribute below can then change on its own;
        // unknown clef names leave both as they were.
        if (std::strcmp (value, "grandStaff") == 0)
        {
            e.grandStaff = 1;
            e.clef = e.transposeClef = 0;
        }
        else if (const int clef = ClefCode (value); clef >= 0)
            e.clef = e.transposeClef = (int16_t) clef;
    }
    GetTagAttrPitch (attrs, "staffPitch", &e.staffPitch, middleC);
    GetTagAttrInt (attrs, "numLines", &e.numLines);
    if (GetTagAttr (attrs, "transposeClef", value))
        if (const int clef = ClefCode (value); clef >= 0)
            e.transposeClef = (int16_t) clef;
    if (GetTagAttr (attrs, "Articulation", value))
    {
        // Names are looked up in the first ArticulationNames block only, and it must stand before
        // this tag in the document. Without it nothing is stored.
        const TArticulationList* names = map.articulationNames.empty() ? nullptr : &map.articulationNames.front();
        juce::StringArray list;
        list.addTokens (DocText (value), ",", {});
        for (int i = 0; i < list.size() && i < 8; ++i)
        {
            // One space after the comma is dropped, so staccato, tenuto gives the items staccato
            // and tenuto. Items past the eighth are ignored.
            juce::String item = list[i];
            if (i > 0 && item.startsWithChar (' '))
                item = item.substring (1);
            // Stores the position in the names block plus 1, leaving 0 for none: a match on the
            // first name is stored as 1. The loop does not stop at a match, so of equal names the
            // last one counts.
            if (names != nullptr)
                for (size_t k = 0; k < names->entries.size(); ++k)
                    if (item.equalsIgnoreCase (DocText (names->entries[k].name)))
                        e.articulations[i] = (int16_t) (k + 1);
        }
    }
}

// Fills one record in a single pass over the text. The cursor holds the current menu path and the
// level; p.templ holds the defaults for each level. Lists and names have to stand before the
// instruments that use them, because references are resolved when an instrument is finished.
void CSoundMaps::ParseDeviceDocument (const CBuffer& text, TMenuCursor& cursor, TSoundMap& map)
{
    // the scanner stops at a NUL: a text without one is not read
    if (text.GetSize() == 0 || static_cast<const char*> (text.GetData())[text.GetSize() - 1] != 0)
        return;
    auto parse = std::make_unique<TParse>();
    TParse& p = *parse;
    TSoundMapEntry* const t = p.templ;
    map.hasBankAttributes = 0;
    cursor = TMenuCursor {};
    cursor.menu = cursor.subMenu = cursor.section = cursor.group = -1;
    p.pending.cc = 0;
    {
        // the instruments' room at once: a list grown one by one copies itself a dozen times
        // (a document may hold thousands of instruments)
        size_t instruments = 0;
        // The Instruments tag is counted too, as it begins with the same text. The count only
        // reserves room, so one too many does no harm.
        for (const char* at = static_cast<const char*> (text.GetData()); (at = std::strstr (at, "<Instrument")) != nullptr; ++at)
            ++instruments;
        map.instruments.reserve (std::min (map.instruments.size() + instruments, kMaxEntries));
    }

    TSoundMapReader reader;
    reader.start = reader.pos = static_cast<const char*> (text.GetData());
    reader.size = (int32_t) std::min<size_t> (text.GetSize(), INT32_MAX);
    char tag[kTagBufferSize];
    char value[kTagBufferSize];
    int16_t& level = cursor.level;

    const auto finishInstrument = [&] {
        // Completes the open instrument: gives it its list position, resolves its list names,
        // takes the waiting controller and appends it. The list names must be read before the
        // level goes back to the enclosing one.
        TSoundMapEntry& e = t[4];
        e.index = (int16_t) std::min (map.instruments.size(), kMaxEntries);
        // Without a title attribute the instrument's name serves as its title.
        if (e.title[0] == 0)
            std::memcpy (e.title, e.name, sizeof e.title);
        const int l = std::clamp<int> (level, 0, 4);
        // Resolved now, against the lists read so far; a list defined further down in the document
        // is not found and leaves -1.
        e.articulationList = FindBlock (map.articulationLists, m_articulationListNames[l]);
        e.keySwitchList = FindBlock (map.keySwitchLists, m_keySwitchListNames[l]);
        e.noteNameList = FindBlock (map.noteNameLists, m_noteNameListNames[l]);
        e.ctrlSwitchList = FindBlock (map.ctrlSwitchLists, m_ctrlSwitchListNames[l]);
        e.controller = p.pending;
        Append (map.instruments, e);
        std::memset (e.articulations, 0, sizeof e.articulations);
        p.pending.cc = -1;
        if (level > 0)
            --level;
        p.instrumentOpen = false;
    };

    // TagIs compares only the beginning of a tag, so the order of these branches matters:
    // ControllerSwitchList is tested before Controller, ArticulationSwitchList before Articulation
    // and Instruments before Instrument. The trailing space in the KeySwitch and NoteName tests
    // keeps the tags of their lists from matching.
    while (ReadNextTag (reader, tag))
    {
        if (TagIs (tag, "<!"))
            SkipComment (reader, tag);
        else if (TagIs (tag, "<Device"))
        {
            // Read here as well as in LoadFile, which uses only the device name. These attributes
            // overwrite the defaults it set: no patch names, and numbering from 1.
            GetTagAttrFlag (tag, "usesPatchNames", reinterpret_cast<int8_t*> (&map.usesPatchNames));
            GetTagAttrInt (tag, "firstPatchNumber", &map.firstPatchNumber);
            p.middleC = MiddleCConvention (tag, p.middleC);
            if (GetTagAttr (tag, "type", value) && SameName (value, "MIDI"))
                map.isMidiDevice = 1;
        }
        else if (TagIs (tag, "<ArticulationNames"))
            p.artList = p.artNames = TArticulationList {};
        else if (TagIs (tag, "</ArticulationNames"))
            Append (map.articulationNames, p.artNames);
        else if (TagIs (tag, "<ArticulationSwitchList"))
        {
            p.artList = TArticulationList {};
            if (GetTagAttr (tag, "name", value))
                CopyTextField (p.artList.name, sizeof p.artList.name, value);
            GetTagAttrPitch (tag, "keySwitchOff", &p.artList.keySwitchOff, p.middleC);
            GetTagAttrPitch (tag, "keySwitchRoot", &p.artList.keySwitchRoot, p.middleC);
        }
        else if (TagIs (tag, "</ArticulationSwitchList"))
            Append (map.articulationLists, p.artList);
        else if (TagIs (tag, "<Articulation"))
            ReadArticulation (tag, p.artList.name[0] != 0 ? p.artList : p.artNames, p.middleC);
        else if (TagIs (tag, "<ControllerNames"))
            p.ctrlList = p.ctrlNames = TControllerList {};
        else if (TagIs (tag, "</ControllerNames"))
            Append (map.controllerNames, p.ctrlNames);
        else if (TagIs (tag, "<KeySwitchNames"))
            p.ksList = p.ksNames = TKeySwitchList {};
        else if (TagIs (tag, "</KeySwitchNames"))
            Append (map.keySwitchNames, p.ksNames);
        else if (TagIs (tag, "<NoteNames"))
            p.nnList = p.nnNames = TNoteNameList {};
        else if (TagIs (tag, "</NoteNames"))
            Append (map.noteNames, p.nnNames);
        else if (TagIs (tag, "<ControllerSwitchList"))
        {
            p.ctrlList = TControllerList {};
            if (GetTagAttr (tag, "name", value))
                CopyTextField (p.ctrlList.name, sizeof p.ctrlList.name, value);
        }
        else if (TagIs (tag, "</ControllerSwitchList"))
            Append (map.ctrlSwitchLists, p.ctrlList);
        else if (TagIs (tag, "<Controller"))
        {
            TControllerDef c;
            ReadController (tag, c);
            // At these levels the controller belongs to an instrument rather than to a list. It
            // waits in p.pending, a second one replaces the first, and finishInstrument stores it
            // and sets the cc back to -1.
            if (level == 3 || level == 4)
                p.pending = c;
            else if (p.ctrlList.name[0] != 0)
            {
                // Entries of a named list keep no on and off values; outside the instruments only
                // the library's Legato controller does.
                c.on = c.off = 0;
                if (auto* slot = AddEntry<TControllerList, TControllerDef> (p.ctrlList))
                    *slot = c;
            }
            else
            {
                // The library-wide Legato controller is also recorded in the map itself, so its
                // number and its on and off values are there without a search of the names.
                if (SameName (c.name, "Legato"))
                {
                    GetTagAttrInt (tag, "cc", &map.legatoController);
                    GetTagAttrInt (tag, "on", &map.legatoOn);
                    GetTagAttrInt (tag, "off", &map.legatoOff);
                }
                else
                    c.on = c.off = 0;
                if (auto* slot = AddEntry<TControllerList, TControllerDef> (p.ctrlNames))
                    *slot = c;
            }
        }
        else if (TagIs (tag, "<KeySwitchList"))
        {
            p.ksList = TKeySwitchList {};
            if (GetTagAttr (tag, "name", value))
                CopyTextField (p.ksList.name, sizeof p.ksList.name, value);
            GetTagAttrPitch (tag, "keySwitchOff", &p.ksList.keySwitchOff, p.middleC);
            GetTagAttrPitch (tag, "keySwitchRoot", &p.ksList.keySwitchRoot, p.middleC);
        }
        else if (TagIs (tag, "<KeySwitch "))
        {
            // A named list is open when it has a name; otherwise the key switch belongs to the
            // library-wide names, where an entry called Legato also gives the library its on and
            // off keys.
            const bool named = p.ksList.name[0] != 0;
            if (auto* k = AddEntry<TKeySwitchList, TKeySwitchEntry> (named ? p.ksList : p.ksNames))
            {
                if (GetTagAttr (tag, "name", value))
                    CopyTextField (k->name, sizeof k->name, value);
                GetTagAttrPitch (tag, "key", &k->key, p.middleC);
                // In a named list -1 means that no articulation refers to this key.
                // FindArticulation pairs an articulation with a key through equal ksIndex values.
                k->ksIndex = named ? -1 : 0;
                if (named)
                    GetTagAttrInt (tag, "ksIndex", &k->ksIndex);
                else if (SameName (k->name, "Legato"))
                {
                    GetTagAttrPitch (tag, "on", &map.legatoKeyOn, p.middleC);
                    GetTagAttrPitch (tag, "off", &map.legatoKeyOff, p.middleC);
                }
            }
        }
        else if (TagIs (tag, "</KeySwitchList"))
            Append (map.keySwitchLists, p.ksList);
        else if (TagIs (tag, "<NoteNameList"))
        {
            p.nnList = TNoteNameList {};
            if (GetTagAttr (tag, "name", value))
                CopyTextField (p.nnList.name, sizeof p.nnList.name, value);
        }
        else if (TagIs (tag, "<NoteName "))
            ReadNoteName (tag, p.nnList.name[0] != 0 ? p.nnList : p.nnNames, p.middleC);
        else if (TagIs (tag, "</NoteNameList"))
        {
            FinishNoteNameList (p.nnList);
            Append (map.noteNameLists, p.nnList);
        }
        else if (TagIs (tag, "<UsesArticulationSwitchList") || TagIs (tag, "<UsesKeySwitchList")
                 || TagIs (tag, "<UsesControllerSwitchList") || TagIs (tag, "<UsesNoteNameList"))
        {
            // The rows are names by level. Writing at the current level replaces an inherited name
            // just there: inside an open instrument it affects that instrument, inside a section
            // what the section holds.
            char (*names)[128] = TagIs (tag, "<UsesArticulation") ? m_articulationListNames
                               : TagIs (tag, "<UsesKey")          ? m_keySwitchListNames
                               : TagIs (tag, "<UsesController")   ? m_ctrlSwitchListNames
                                                                  : m_noteNameListNames;
            if (GetTagAttr (tag, "name", value))
                CopyTextField (names[std::clamp<int> (level, 0, 4)], 128, value);
        }
        else if (TagIs (tag, "<Instruments"))
        {
            // The instruments part starts from fresh defaults on all levels, so instruments that
            // stand outside any menu still have a template to copy, with -1 for each menu index.
            p.middleC = MiddleCConvention (tag, p.middleC);
            ResetTemplate (t[0], 127, cursor);
            for (int i = 1; i < 5; ++i)
                t[i] = t[0];
            level = 2;
            m_keySwitchListNames[0][0] = m_ctrlSwitchListNames[0][0] = m_articulationListNames[0][0] = m_noteNameListNames[0][0] = 0;
            p.pending.cc = -1;
        }
        else if (TagIs (tag, "</Instruments"))
            break;
        else if (TagIs (tag, "<Menu"))
        {
            // A menu starts from bare defaults, so nothing carries over from the menu before it.
            ResetTemplate (t[0], 0, cursor);
            ParseInstrumentAttrs (t[0], tag, map, p.middleC);
            // The index is the menu's position, and the counters of the lower levels start again
            // at 0. Submenus, sections and groups are therefore numbered within their parent, and
            // a lookup has to give the whole path: section 0 exists once for each submenu that has
            // sections.
            cursor.menu = cursor.menuCount;
            cursor.menuCount = (int16_t) std::min<int> (cursor.menuCount + 1, (int) kMaxEntries);
            cursor.subMenu = cursor.section = cursor.group = -1;
            cursor.subMenuCount = cursor.sectionCount = cursor.groupCount = 0;
            SetIndexes (t[0], cursor.menu, -1, -1, -1);
            // The menu's defaults are copied into all deeper templates at once, because a document
            // may leave out levels: an instrument directly in a menu copies t[3], which then holds
            // the menu's values and -1 for the lower indexes.
            for (int i = 1; i < 5; ++i)
                t[i] = t[0];
            Append (map.menus, t[0]);
            level = 0;
            ReadListNameAttrs (tag, 0);
            p.pending.cc = -1;
        }
        else if (TagIs (tag, "</Menu"))
        {
            ClearListNamesFrom (level);
            cursor.subMenu = cursor.section = cursor.group = -1;
        }
        else if (TagIs (tag, "<SubMenu"))
        {
            t[1] = t[0];
            ParseInstrumentAttrs (t[1], tag, map, p.middleC);
            cursor.subMenu = cursor.subMenuCount;
            cursor.subMenuCount = (int16_t) std::min<int> (cursor.subMenuCount + 1, (int) kMaxEntries);
            cursor.section = cursor.group = -1;
            cursor.sectionCount = cursor.groupCount = 0;
            SetIndexes (t[1], cursor.menu, cursor.subMenu, -1, -1);
            level = 1;
            for (int i = 2; i < 5; ++i)
                t[i] = t[1];
            // Inherits first, then applies the tag's own names; in the other order the tag's names
            // would be wiped.
            InheritListNames (1);
            ReadListNameAttrs (tag, 1);
            Append (map.subMenus, t[1]);
            p.pending.cc = -1;
        }
        else if (TagIs (tag, "</SubMenu"))
        {
            ClearListNamesFrom (level);
            level = 2;
            t[1].sectionIndex = t[1].groupIndex = -1;
            for (int i = 2; i < 4; ++i)
                t[i].sectionIndex = t[i].groupIndex = -1;
        }
        else if (TagIs (tag, "<Section"))
        {
            // Without a SubMenu tag t[1] still equals the menu's template, so a section directly
            // in a menu inherits correctly.
            t[2] = t[1];
            ParseInstrumentAttrs (t[2], tag, map, p.middleC);
            cursor.section = cursor.sectionCount;
            cursor.sectionCount = (int16_t) std::min<int> (cursor.sectionCount + 1, (int) kMaxEntries);
            cursor.groupCount = 0;
            cursor.group = -1;
            SetIndexes (t[2], cursor.menu, cursor.subMenu, cursor.section, -1);
            level = 2;
            t[3] = t[4] = t[2];
            InheritListNames (2);
            ReadListNameAttrs (tag, 2);
            Append (map.sections, t[2]);
            p.pending.cc = -1;
        }
        else if (TagIs (tag, "</Section"))
        {
            ClearListNamesFrom (level);
            level = 1;
            cursor.section = cursor.group = -1;
            t[1].sectionIndex = -1;
            for (int i = 2; i < 4; ++i)
                t[i].sectionIndex = t[i].groupIndex = -1;
        }
        else if (TagIs (tag, "<Group"))
        {
            // The group keeps the path of its section from t[2]; only the group index is new.
            t[3] = t[2];
            ParseInstrumentAttrs (t[3], tag, map, p.middleC);
            cursor.group = cursor.groupCount;
            t[3].groupIndex = cursor.groupCount;
            cursor.groupCount = (int16_t) std::min<int> (cursor.groupCount + 1, (int) kMaxEntries);
            level = 3;
            t[4] = t[3];
            InheritListNames (3);
            ReadListNameAttrs (tag, 3);
            Append (map.groups, t[3]);
        }
        else if (TagIs (tag, "<Separator"))
        {
            if (GetTagAttr (tag, "name", value))
                CopyTextField (p.separator, sizeof p.separator, value);
        }
        else if (TagIs (tag, "</Group"))
        {
            ClearListNamesFrom (level);
            level = 2;
            t[2].groupIndex = -1;
            t[3].sectionIndex = t[3].groupIndex = -1;
        }
        else if (TagIs (tag, "<Range"))
            ParseInstrumentAttrs (t[4], tag, map, p.middleC);
        else if (TagIs (tag, "<Instrument"))
        {
            // An open instrument lies one level below what holds it: 4 in a group, 3 in a section,
            // 1 directly in a menu. Its list names go into that row, and finishInstrument steps
            // back, so the names of the enclosing level remain for the next instrument.
            if (level <= 3)
                ++level;
            // Each instrument begins again from the enclosing defaults, so nothing is left over
            // from the one before.
            t[4] = t[3];
            ParseInstrumentAttrs (t[4], tag, map, p.middleC);
            if (p.separator[0] != 0)
            {
                std::memcpy (t[4].menuBreak, p.separator, sizeof t[4].menuBreak);
                p.separator[0] = 0;
            }
            // A leading star marks a preferred instrument and is no part of the name. It is
            // removed before the name is used below as a note name list, and before
            // finishInstrument copies it as the title.
            if (t[4].name[0] == '*')
            {
                std::memmove (t[4].name, t[4].name + 1, sizeof t[4].name - 1);
                t[4].preferred = 1;
            }
            const int l = std::clamp<int> (level, 0, 4);
            InheritListNames (l);
            ReadListNameAttrs (tag, l);
            const size_t nameLength = strnlen (t[4].name, sizeof t[4].name);
            char* ks = m_keySwitchListNames[l];
            // In a library whose name begins with Vienna, an instrument whose name ends in a plus
            // uses the key switch list of that name with a plus added: Strings becomes Strings+.
            // Only this level's copy changes, and only if the sign and the NUL still fit into 128
            // bytes.
            if (std::strncmp (map.libraryName, "Vienna", 6) == 0 && nameLength > 0 && t[4].name[nameLength - 1] == '+'
                && ks[0] != 0)
            {
                const size_t len = strnlen (ks, 128);
                if (len + 1 < 128)
                {
                    ks[len] = '+';
                    ks[len + 1] = 0;
                }
            }
            // With no note name list named or inherited, the instrument's own name is tried, so a
            // kit finds a list called the same. If there is none, the lookup gives -1 and the
            // instrument has no note names.
            if (m_noteNameListNames[l][0] == 0)
                CopyTextField (m_noteNameListNames[l], 128, t[4].name);
            p.instrumentOpen = true;
            // With this byte set the instrument is finished at once. Otherwise it stays open until
            // its closing tag, so that Range, Controller and Uses tags in between can still change
            // it.
            if (tag[256] != 0)
                finishInstrument();
        }
        else if (TagIs (tag, "</Instrument"))
        {
            // The flag keeps a closing tag from appending an instrument a second time, or one that
            // was not opened.
            if (p.instrumentOpen)
                finishInstrument();
        }
    }
}

// What one instrument of a library offers playback and the editors: key switches, named
// controllers, drum names and articulation switches.

namespace
{
juce::String FieldText (const char (&field)[64]) { return DocText (field, (int) strnlen (field, 64)); }

template <typename Block>
const Block* BlockAt (const std::vector<Block>& lists, int position)
{
    return position >= 0 && position < (int) lists.size() ? &lists[(size_t) position] : nullptr;
}

// 0 means that the keys stay where the document put them; a missing entry and a ksOctave of -1
// both give it.
int Octave (const TSoundMapEntry* e) { return e == nullptr || e->ksOctave == -1 ? 0 : e->ksOctave; }

// A key laid into octave o from the root's pitch class on.
int IntoOctave (int key, int o, int root)
{
    // The double remainder keeps the pitch class in 0 to 11 even for negative keys. In octave 2
    // with root 9, key 60 has class 0, which is below the root, so it goes up an octave: 24 + 0 +
    // 12 = 36. Key 57 has class 9 and becomes 33, so the switches run upward from the root.
    const int pc = ((key % 12) + 12) % 12;
    return o * 12 + pc + (pc < ((root % 12) + 12) % 12 ? 12 : 0);
}

const TSoundMapEntry* FindNamed (const TSoundMap& map, const juce::String& name, const int16_t soundId[8])
{
    // A null or all-zero id accepts any entry with the name. With a real id both must agree in one
    // entry; there is no fallback to the name alone as in FindInstrumentEntry.
    bool anyId = true;
    for (int i = 0; soundId != nullptr && i < 8; ++i)
        anyId = anyId && soundId[i] == 0;
    for (const auto& e : map.instruments)
        if (name.equalsIgnoreCase (FieldText (e.name)) && (anyId || std::memcmp (e.soundId, soundId, sizeof e.soundId) == 0))
            return &e;
    return nullptr;
}

// The General MIDI 2 drum kits by program; the rest of channel 10's programs have no kit.
const char* GMKitName (int program)
{
    switch (program)
    {
        case 0: return "Standard Kit";
        case 8: return "Room Kit";
        case 16: return "Power Kit";
        case 24: return "Electronic Kit";
        case 25: return "Analog Kit";
        case 32: return "Jazz Kit";
        case 40: return "Brush Kit";
        case 48: return "Orchestra Kit";
        case 56: return "SFX Kit";
        default: return nullptr;
    }
}

// Where the General MIDI kit's drums are written on a five-line staff (0 the middle line, up
// positive), with their heads (0 plain, 4 cross, 9 triangle, 13 diamond) and voices (1 the
// feet, stems down). Keys past the drum set sit where their pitch would.
struct TDrumLook { int key, staffPos, head, voice; };
constexpr TDrumLook kDrumSet[] = {
    { 35, -4, 0, 1 }, { 36, -3, 0, 1 }, { 37, 1, 4, 0 }, { 38, 1, 0, 0 }, { 39, 1, 9, 0 }, { 40, 1, 0, 0 },
    { 41, -2, 0, 0 }, { 42, 5, 4, 0 }, { 43, -1, 0, 0 }, { 44, -5, 4, 1 }, { 45, 2, 0, 0 }, { 46, 5, 4, 0 },
    { 47, 2, 0, 0 }, { 48, 3, 0, 0 }, { 49, 6, 4, 0 }, { 50, 3, 0, 0 }, { 51, 4, 4, 0 }, { 52, 6, 4, 0 },
    { 53, 4, 13, 0 }, { 54, 3, 9, 0 }, { 55, 6, 4, 0 }, { 56, 3, 9, 0 }, { 57, 7, 4, 0 }, { 58, 2, 9, 0 },
    { 59, 4, 4, 0 },
};
constexpr int kFirstGMDrum = 35, kLastGMDrum = 81, kLastGMKit = 56;

bool IsGMKitName (const juce::String& instrument)
{
    if (instrument == "Drum Set" || instrument == "Percussion")
        return true;
    for (int program = 0; program <= kLastGMKit; ++program)
        if (const char* kit = GMKitName (program); kit != nullptr && instrument == kit)
            return true;
    return false;
}
} // namespace

const char* BuiltInGMKitName (int program) { return GMKitName (program); }

// Collects the library-wide key switch names first and then those of the instrument's own list, up
// to kMaxListEntries. An unknown instrument still gets the library-wide ones; false means that the
// result is empty.
bool CSoundMaps::GetKeySwitches (int id, int lib, const char* instrument, const int16_t soundId[8], TKeySwitchList* out) const
{
    if (out == nullptr)
        return false;
    *out = TKeySwitchList {};
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr)
        return false;
    const auto add = [out] (const TKeySwitchEntry& k) {
        if ((int) out->entries.size() < kMaxListEntries)
            out->entries.push_back (k);
    };
    if (! map->keySwitchNames.empty())
        for (const auto& k : map->keySwitchNames.front().entries)
            add (k);
    const TSoundMapEntry* e = FindInstrumentEntry (const_cast<TSoundMap*> (map), DocText (instrument ? instrument : ""), soundId);
    if (e != nullptr)
        if (const TKeySwitchList* list = BlockAt (map->keySwitchLists, e->keySwitchList))
        {
            out->keySwitchOff = list->keySwitchOff;
            for (const auto& k : list->entries)
                add (k);
            // The keys are moved only if the instrument has both a list and an octave. The move
            // covers all entries collected, the library-wide ones too. An off key of 0 means none
            // and must not be moved, or it would turn into a real key.
            if (const int o = Octave (e); o != 0)
            {
                const int root = list->keySwitchRoot;
                if (out->keySwitchOff != 0)
                    out->keySwitchOff = (int16_t) IntoOctave (out->keySwitchOff, o, root);
                for (auto& k : out->entries)
                    k.key = (int16_t) IntoOctave (k.key, o, root);
            }
        }
    return ! out->entries.empty();
}

// Gathers controllers from the general to the particular: the library's names, the instrument's
// list, then the instrument's own controller. With byNumber the result has 128 places indexed by
// controller number, unused ones holding defaults; otherwise it is a plain list.
bool CSoundMaps::GetControllers (int id, int lib, const char* instrument, const int16_t soundId[8], TControllerList* out,
                                 bool byNumber, bool withLibrary) const
{
    if (out == nullptr)
        return false;
    *out = TControllerList {};
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr)
        return false;
    if (byNumber)
        out->entries.resize (128, TControllerDef {});
    // By number a later controller replaces an earlier one with the same cc, so the order of the
    // calls below makes the instrument win over the library. In list form both are kept.
    const auto put = [out, byNumber] (const TControllerDef& c) {
        if (byNumber)
        {
            if (c.cc >= 0 && c.cc <= 127)
                out->entries[(size_t) c.cc] = c;
        }
        else if ((int) out->entries.size() < kMaxListEntries)
            out->entries.push_back (c);
    };
    const juce::String name = DocText (instrument != nullptr ? instrument : "");
    bool skipLibrary = false;
    if (withLibrary && ! map->controllerNames.empty())
    {
        // The library's names are left out when an instrument was named but no entry has both that
        // name and that sound id. With no name at all they are included.
        skipLibrary = FindNamed (*map, name, soundId) == nullptr && name.isNotEmpty();
        if (! skipLibrary)
            for (const auto& c : map->controllerNames.front().entries)
                put (c);
    }
    if (name.isEmpty() && ! skipLibrary)
        return true;
    if (const TSoundMapEntry* e = FindInstrumentEntry (const_cast<TSoundMap*> (map), name, soundId))
    {
        if (const TControllerList* list = BlockAt (map->ctrlSwitchLists, e->ctrlSwitchList))
            for (TControllerDef c : list->entries)
                if (c.cc <= 127)
                {
                    // Marks what comes from the instrument's own list, so that GetVolumeController
                    // can prefer it to a library-wide controller.
                    c.instrumentSpecific = 1;
                    put (c);
                }
        if (e->controller.cc != -1)
        {
            if (byNumber)
                put (e->controller);
            else
            {
                // In list form the instrument's own controller takes the place of the first one
                // with the same number, so that it is not listed twice.
                auto it = std::find_if (out->entries.begin(), out->entries.end(),
                                        [e] (const TControllerDef& c) { return c.cc == e->controller.cc; });
                if (it != out->entries.end())
                    *it = e->controller;
                else
                    put (e->controller);
            }
        }
    }
    return ! out->entries.empty();
}

namespace
{
// The user's choice; 7 (volume) for none.
int PreferredVolumeController()
{
    const int c = DocumentHost().VolumeController();
    return c > 0 && c < 128 ? c : 7;
}
} // namespace

// Ids below 2000 use the user's choice without looking at a library. For the others -1 tells the
// caller that the instrument has no volume controller, which is a different answer from the
// default of 7.
int CSoundMaps::GetVolumeController (int id, int lib, const juce::String& instrument, const int16_t soundId[8]) const
{
    if (id < 2000)
        return PreferredVolumeController();
    const TSoundMapEntry* e = FindInstrumentEntry (GetMap (id, lib), instrument, soundId);
    // Instruments with a percussion clef (code 11) or with the velocity flag do not take their
    // volume from a controller.
    if (e != nullptr && (e->clef == 11 || e->velocity != 0))
        return -1;
    TControllerList list;
    GetControllers (id, lib, instrument.toRawUTF8(), soundId, &list, false, true);
    // An instrument's own volume controller goes before a library-wide one, hence two passes over
    // the same list. The word Volume must appear with this capital.
    for (const auto& c : list.entries)
        if (c.instrumentSpecific != 0 && FieldText (c.name).contains ("Volume"))
            return c.cc;
    for (const auto& c : list.entries)
        if (FieldText (c.name).contains ("Volume"))
            return c.cc;
    return PreferredVolumeController();
}

int CSoundMaps::GetVolumeController (int id, int lib) const { return GetVolumeController (id, lib, {}, nullptr); }

// Bends a controller value along a table of 18 points, 8 steps apart, for devices named
// SampleTank; elsewhere the value passes unchanged.
int CSoundMaps::MapControllerValue (int id, int lib, int value) const
{
    if (id < 2000)
        return value;
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || ! DocText (map->deviceName).contains ("SampleTank"))
        return value;
    static constexpr int y[18] = { 0, 40, 60, 80, 85, 88, 91, 95, 100, 104, 108, 112, 116, 120, 124, 126, 127, 127 };
    const int v = std::clamp (value, 0, 127);
    // s is the table point for v, and the rest is interpolated: 10 gives s = 1 and 40 + 2 * 20 / 8
    // = 45. The + 1 makes 7 use point 1 with a step of -1, giving 38. At 127, s is 16 and s + 1
    // reads the last point, the reason for the doubled 127.
    const int s = (v + 1) / 8;
    return y[s] + (v - 8 * s) * (y[s + 1] - y[s]) / 8;
}

// Fills list with the drum or key names of an instrument, library-wide names first and then those
// of its own list. False means that there are none, or, with the built-in names, that the
// instrument is no General MIDI kit.
bool CSoundMaps::GetNoteNames (int id, int lib, const juce::String& instrument, const int16_t soundId[8],
                               std::vector<TNoteName>& list) const
{
    list.clear();
    if (IsBuiltInGM (id, lib))
    {
        // no General MIDI document: the General MIDI kits name their drums
        if (! IsGMKitName (instrument))
            return false;
        for (int key = kFirstGMDrum; key <= kLastGMDrum; ++key)
        {
            TNoteName n {};
            juce::String (juce::MidiMessage::getRhythmInstrumentName (key)).copyToUTF8 (n.name, sizeof n.name);
            n.pitch = (int16_t) key;
            // The position by pitch is the default; keys found in kDrumSet, 35 to 59, get their
            // place, head and voice from it. Keys 60 to 81 keep the pitch position.
            n.staffPos = (int16_t) gPitchUtil.PitchToSPos (key, 0, 0);
            for (const auto& d : kDrumSet)
                if (d.key == key)
                {
                    n.staffPos = (int16_t) d.staffPos;
                    n.head = (int16_t) d.head;
                    n.voice = (int16_t) d.voice;
                }
            list.push_back (n);
        }
        return true;
    }
    TSoundMap* map = GetMap (id, lib);
    if (map == nullptr)
        return false;
    juce::String fallback;
    if (! map->noteNames.empty())
    {
        for (const auto& n : map->noteNames.front().entries)
            list.push_back (n);
        if (map->noteNames.front().entries.empty())
            fallback = "Standard Kit";
    }
    const TSoundMapEntry* k = FindInstrumentEntry (map, instrument, soundId);
    if (k == nullptr)
        k = FindInstrumentEntry (map, fallback, soundId);
    if (k != nullptr)
        if (const TNoteNameList* names = BlockAt (map->noteNameLists, k->noteNameList))
            for (const auto& n : names->entries)
                if ((k->staffPitch == 0 || n.pitch == k->staffPitch) && (int) list.size() < kMaxListEntries)
                    list.push_back (n);
    return ! list.empty();
}

// Collects the playback switches for an articulation by name, each step able to override the one
// before: the library's articulation names, the instrument's articulation list, then the key
// switch names. When only a key switch matches, the other fields of out are still the caller's,
// and the conversion at the end applies to them too, so out must be filled beforehand.
bool CSoundMaps::FindArticulation (int id, int lib, const juce::String& instrument, const int16_t soundId[8],
                                   const juce::String& articulation, TPlayback* out) const
{
    TSoundMap* map = GetMap (id, lib);
    const TSoundMapEntry* e = FindInstrumentEntry (map, instrument, soundId);
    if (e == nullptr || out == nullptr)
        return false;
    // Any text beginning with pizz, such as pizz., also matches an entry called pizzicato.
    const juce::String b = articulation.startsWithIgnoreCase ("pizz") ? "pizzicato" : "";
    const auto matches = [&] (const char (&name)[64]) {
        const auto text = FieldText (name);
        return text.equalsIgnoreCase (articulation) || (b.isNotEmpty() && text.equalsIgnoreCase (b));
    };
    const TKeySwitchList* keys = BlockAt (map->keySwitchLists, e->keySwitchList);
    bool found = false;
    int root = 0;
    const auto copy = [out] (const TArticulationSwitch& a) {
        std::memcpy (out, &a.pb, sizeof (TPlayback));
        out->keySwitchVel0 = out->keySwitchVel1 = 0;
    };
    if (! map->articulationNames.empty())
        for (const auto& a : map->articulationNames.front().entries)
            if (matches (a.name))
            {
                copy (a);
                found = true;
                break;
            }
    // The instrument's own entry replaces the whole playback record copied above, not single
    // fields. If it has a ksIndex, the first key of the instrument's key switch list with the same
    // index becomes its switch.
    if (const TArticulationList* list = BlockAt (map->articulationLists, e->articulationList))
        for (const auto& a : list->entries)
            if (matches (a.name))
            {
                copy (a);
                if (a.ksIndex != -1 && keys != nullptr)
                    for (const auto& k : keys->entries)
                        if (k.ksIndex == a.ksIndex)
                        {
                            out->keySwitch0 = (int8_t) k.key;
                            break;
                        }
                found = true;
                break;
            }
    // A key switch named like the articulation has the last word on the key. Its list's root then
    // sets where the octave begins when the key is moved below.
    if (keys != nullptr)
        for (const auto& k : keys->entries)
            if (matches (k.name))
            {
                out->keySwitch0 = (int8_t) k.key;
                root = keys->keySwitchRoot;
                found = true;
                break;
            }
    if (! found)
        return false;
    // the track holds these as value + 1, 0 for none
    const bool ks0 = (uint8_t) out->keySwitch0 != 255, ks1 = (uint8_t) out->keySwitch1 != 255;
    // The addition is done in unsigned bytes, so 255 wraps to 0 and key 24 becomes 25. Whether a
    // key was given at all is noted before this, since the test is for 255.
    for (int8_t* b8 : { &out->keySwitch0, &out->keySwitch1, &out->ctrlNum0, &out->ctrlNum1, &out->prgSwitch0, &out->prgSwitch1 })
        *b8 = (int8_t) (uint8_t) ((uint8_t) *b8 + 1);
    // keys are laid into the octave as pitches, then held + 1 (a B stays above the root's C)
    if (const int o = Octave (e); o != 0)
    {
        // Takes the 1 off again before moving the key: with octave 2 and root 0 a held 25 is key
        // 24, stays 24 and is stored as 25. Moving the held value itself would turn a B (class 11)
        // into a C.
        if (ks0)
            out->keySwitch0 = (int8_t) (IntoOctave ((uint8_t) out->keySwitch0 - 1, o, root) + 1);
        if (ks1)
            out->keySwitch1 = (int8_t) (IntoOctave ((uint8_t) out->keySwitch1 - 1, o, root) + 1);
    }
    return true;
}

bool CSoundMaps::GetAuxList (int, int, const char*, const int16_t*, CBuffer& out) const
{
    out.Clear();
    return false;
}

// A library's menu levels, banks and programs.


namespace
{
juce::String Name64 (const char (&field)[64]) { return DocText (field, (int) strnlen (field, 64)); }

bool OnPath (const TSoundMapEntry& e, int m, int s, int c, int g)
{
    return e.menuIndex == m && e.subMenuIndex == s && e.sectionIndex == c && e.groupIndex == g;
}

// The n-th entry of list that pred accepts; null none.
template <typename Pred>
const TSoundMapEntry* NthOf (const std::vector<TSoundMapEntry>& list, int n, Pred pred)
{
    // n goes down only on accepted entries, as the second test is skipped for the others. With n =
    // 1 the second accepted entry is returned; a negative n finds none.
    for (const auto& e : list)
        if (pred (e) && n-- == 0)
            return &e;
    return nullptr;
}

template <typename Pred>
int CountOf (const std::vector<TSoundMapEntry>& list, Pred pred)
{
    return (int) std::count_if (list.begin(), list.end(), pred);
}

// The bank of an entry without any bank byte: 0xffffff00 read as a signed number.
constexpr int kNoBank = -256;

// Drops the low byte, which no bank attribute writes. A patch word of 0x0105ffff gives bank
// 0x0105ff00, so a bank byte that was not given stays 0xff and differs from one given as 0.
int BankOf (const TSoundMapEntry& e) { return (int) (e.patchWord & 0xffffff00u); }

// A drum request (channel 9) takes drum kits only.
bool Takes (const TSoundMapEntry& e, int channel)
{
    // Channels count from 0 here, so 9 is channel 10 of the documents. Requests for other channels
    // take every entry, drum kits included.
    return channel != 9 || (e.channel == 9 && (e.clef == 11 || e.clef == 12));
}

// In a library without bank attributes every entry has kNoBank, so a request for bank 0, as
// GetBank hands out for such a library, is turned into that. With bank attributes 0 is a bank word
// of its own and is left as it is.
int NormalBank (const TSoundMap& map, int bankWord)
{
    if ((bankWord == kNoBank || bankWord == 0) && map.hasBankAttributes == 0)
        return kNoBank;
    return bankWord;
}
} // namespace

int CSoundMaps::CountMenus (int id, int lib) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr ? (int) map->menus.size() : 0;
}

juce::String CSoundMaps::GetMenuName (int id, int lib, int n) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr && n >= 0 && n < (int) map->menus.size() ? Name64 (map->menus[(size_t) n].name) : juce::String();
}

int CSoundMaps::CountSubMenus (int id, int lib, int m) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr ? CountOf (map->subMenus, [m] (const TSoundMapEntry& e) { return e.menuIndex == m; }) : 0;
}

juce::String CSoundMaps::GetSubMenuName (int id, int lib, int m, int n) const
{
    const TSoundMap* map = GetMap (id, lib);
    const TSoundMapEntry* e = map != nullptr ? NthOf (map->subMenus, n, [m] (const TSoundMapEntry& x) { return x.menuIndex == m; }) : nullptr;
    return e != nullptr ? Name64 (e->name) : juce::String();
}

int CSoundMaps::CountSections (int id, int lib, int m, int s) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr ? CountOf (map->sections, [m, s] (const TSoundMapEntry& e) { return e.menuIndex == m && e.subMenuIndex == s; }) : 0;
}

juce::String CSoundMaps::GetSectionName (int id, int lib, int m, int s, int n) const
{
    const TSoundMap* map = GetMap (id, lib);
    const TSoundMapEntry* e = map != nullptr
                                  ? NthOf (map->sections, n, [m, s] (const TSoundMapEntry& x) { return x.menuIndex == m && x.subMenuIndex == s; })
                                  : nullptr;
    return e != nullptr ? Name64 (e->name) : juce::String();
}

int CSoundMaps::CountGroups (int id, int lib, int m, int s, int c) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr ? CountOf (map->groups, [=] (const TSoundMapEntry& e) {
        return e.menuIndex == m && e.subMenuIndex == s && e.sectionIndex == c;
    }) : 0;
}

juce::String CSoundMaps::GetGroupName (int id, int lib, int m, int s, int c, int n) const
{
    const TSoundMap* map = GetMap (id, lib);
    const TSoundMapEntry* e = map != nullptr ? NthOf (map->groups, n, [=] (const TSoundMapEntry& x) {
        return x.menuIndex == m && x.subMenuIndex == s && x.sectionIndex == c;
    }) : nullptr;
    return e != nullptr ? Name64 (e->name) : juce::String();
}

// Counts the instruments lying exactly on this path. An instrument directly in a menu has -1 for
// the levels below, so the caller passes -1 for them; instruments deeper down are not included.
int CSoundMaps::CountMenuInstruments (int id, int lib, int m, int s, int c, int g) const
{
    const TSoundMap* map = GetMap (id, lib);
    return map != nullptr ? CountOf (map->instruments, [=] (const TSoundMapEntry& e) { return OnPath (e, m, s, c, g); }) : 0;
}

// Translates a place in a menu into the index in the library's full instrument list, which
// GetInstrumentAt takes. It gives -1 if the path has no n-th instrument.
int CSoundMaps::GetMenuInstrumentIndex (int id, int lib, int m, int s, int c, int g, int n) const
{
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr)
        return -1;
    const TSoundMapEntry* e = NthOf (map->instruments, n, [=] (const TSoundMapEntry& x) { return OnPath (x, m, s, c, g); });
    return e != nullptr ? (int) (e - map->instruments.data()) : -1;
}

juce::String CSoundMaps::GetMenuInstrumentName (int id, int lib, int m, int s, int c, int g, int n) const
{
    const TSoundMapEntry* e = GetInstrumentAt (id, lib, GetMenuInstrumentIndex (id, lib, m, s, c, g, n));
    return e != nullptr ? Name64 (e->name) : juce::String();
}

juce::String CSoundMaps::GetMenuInstrumentBreak (int id, int lib, int m, int s, int c, int g, int n) const
{
    const TSoundMapEntry* e = GetInstrumentAt (id, lib, GetMenuInstrumentIndex (id, lib, m, s, c, g, n));
    return e != nullptr ? Name64 (e->menuBreak) : juce::String();
}

// ---- banks and programs

namespace
{
struct TBank { int word; juce::String name; };

// Lists the distinct banks of the menu levels, each named after the first level that has it. Menus
// are read first, so a submenu that merely inherited the bank of its menu adds nothing. Entries
// without a bank byte are passed over.
std::vector<TBank> CollectBanks (const TSoundMap& map)
{
    std::vector<TBank> banks;
    for (const auto* list : { &map.menus, &map.subMenus, &map.sections, &map.groups })
        for (const auto& e : *list)
        {
            if (e.patchWord == 0xffffffffu)
                continue;
            const int word = BankOf (e);
            if (std::none_of (banks.begin(), banks.end(), [word] (const TBank& b) { return b.word == word; }))
                banks.push_back ({ word, Name64 (e.name) });
        }
    return banks;
}
} // namespace

// Counts the different patch words among the instruments, although the name suggests yes or no. It
// is 0 without a record and 1 for a library without bank attributes.
int CSoundMaps::HasBanks (int id, int lib) const
{
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr)
        return 0;
    if (map->hasBankAttributes == 0)
        return 1;
    std::vector<uint32_t> words;
    for (const auto& e : map->instruments)
        if (e.patchWord != 0xffffffffu && std::find (words.begin(), words.end(), e.patchWord) == words.end())
            words.push_back (e.patchWord);
    return (int) words.size();
}

// Gives the n-th bank of CollectBanks. A library whose menu levels name no bank still offers one,
// Bank 0, at n = 0. On failure bankWord and name are set too, to kNoBank and an empty name.
bool CSoundMaps::GetBank (int id, int lib, int n, int& bankWord, juce::String& name) const
{
    const TSoundMap* map = GetMap (id, lib);
    const auto banks = map != nullptr ? CollectBanks (*map) : std::vector<TBank> {};
    if (map != nullptr && banks.empty() && n == 0)
    {
        bankWord = 0;
        name = "Bank 0";
        return true;
    }
    if (n >= 0 && n < (int) banks.size())
    {
        bankWord = banks[(size_t) n].word;
        name = banks[(size_t) n].name;
        return true;
    }
    bankWord = kNoBank;
    name = {};
    return false;
}

// The built-in answer for drums is 57, programs 0 to 56, since the last kit is at 56; many of
// these programs have no kit name. For a library it counts the different programs in the bank, so
// two instruments with the same program count once.
int CSoundMaps::CountPatches (int id, int lib, int channel, int bankWord) const
{
    if (IsBuiltInGM (id, lib))
        return channel == 9 ? 57 : 128;
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || map->usesPatchNames == 0)
        return 0;
    const int bank = NormalBank (*map, bankWord);
    bool seen[129] = {};
    int n = 0;
    for (const auto& e : map->instruments)
        if (BankOf (e) == bank && e.program >= 0 && e.program <= 128 && Takes (e, channel) && ! seen[e.program])
        {
            seen[e.program] = true;
            ++n;
        }
    return n;
}

// Gives the name and the shown number of a program. Program -1 is named None and counts as
// success. When no instrument has the program, the number itself serves as the name.
bool CSoundMaps::GetPatchName (int id, int lib, int channel, int bankWord, int program, juce::String& name,
                               juce::String& number) const
{
    name = "None";
    number = {};
    if (program == -1)
        return true;
    if (IsBuiltInGM (id, lib))
    {
        // no General MIDI document: General MIDI's own names, numbered from 1
        number = juce::String (program + 1);
        name = number;
        if (program >= 0 && program < 128)
        {
            if (channel != 9)
                name = juce::MidiMessage::getGMInstrumentName (program);
            else if (const char* kit = BuiltInGMKitName (program))
                name = kit;
        }
        return true;
    }
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || map->usesPatchNames == 0)
        return false;
    // The shown number depends on the library's first patch number: program 0 is 1 where numbering
    // starts at 1 and 0 where it starts at 0.
    number = juce::String (program + map->firstPatchNumber);
    name = number;
    const int bank = NormalBank (*map, bankWord);
    for (const auto& e : map->instruments)
        if (BankOf (e) == bank && e.program == program && Takes (e, channel))
        {
            name = Name64 (e.name);
            // Instrument names may repeat the number in front. It is removed together with the one
            // character after it: with number 1, 1-Grand Piano becomes Grand Piano.
            if (name.startsWith (number))
                name = name.substring (number.length() + 1);
            break;
        }
    return true;
}

// Gives the n-th patch of a bank in document order, each program once under its first instrument.
// True is returned even if n lies past the last patch; name is then None and program keeps the
// caller's value.
bool CSoundMaps::GetPatchAt (int id, int lib, int channel, int bankWord, int n, juce::String& name, int& program) const
{
    name = "None";
    if (IsBuiltInGM (id, lib))
    {
        juce::String number;
        if (n >= 0 && n < 128)
        {
            GetPatchName (id, lib, channel, bankWord, n, name, number);
            program = n;
        }
        return true;
    }
    const TSoundMap* map = GetMap (id, lib);
    if (map == nullptr || map->usesPatchNames == 0)
        return false;
    const int bank = NormalBank (*map, bankWord);
    bool seen[128] = {};
    int k = 0;
    for (const auto& e : map->instruments)
    {
        if (BankOf (e) != bank || e.program < 0 || e.program >= 128 || ! Takes (e, channel) || seen[e.program])
            continue;
        seen[e.program] = true;
        // k counts the different programs met so far, so a repeated program does not shift the
        // numbering.
        if (k++ != n)
            continue;
        name = Name64 (e.name);
        // Removes a number with a hyphen from the front of the name, whatever the number is,
        // unlike GetPatchName, which looks only for the program's own. The hyphen belongs to the
        // prefix, so 12-Harp is not mistaken for a name starting with 1.
        for (int d = 0; d <= 128; ++d)
            if (const juce::String prefix = juce::String (d) + "-"; name.startsWith (prefix))
            {
                name = name.substring (prefix.length());
                break;
            }
        program = e.program;
        break;
    }
    return true;
}
