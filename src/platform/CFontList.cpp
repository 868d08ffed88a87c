#include "platform/CFontList.h"
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <juce_graphics/juce_graphics.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "app/Helpers.h"

int CFontList::sFontFilesOpened = 0;

namespace
{
const char* const kCacheHeader = "Kestrune font list 1";
// the file types the framework's scan takes
const char* const kFontFileTypes = "ttf;pfb;pcf;otf";
constexpr int kMaxFacesInFile = 4096;

// Tabs and line breaks in a name would break the cache's lines.
juce::String Escape (const juce::String& s)
{
    return s.replace ("\\", "\\\\").replace ("\t", "\\t").replace ("\n", "\\n").replace ("\r", "\\r");
}

bool Unescape (const juce::String& s, juce::String& out)
{
    juce::String r;
    r.preallocateBytes (s.getNumBytesAsUTF8());
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c != '\\')
        {
            r << juce::String::charToString (c);
            continue;
        }
        const juce::juce_wchar e = p.getAndAdvance();
        if (e == '\\')
            r << "\\";
        else if (e == 't')
            r << "\t";
        else if (e == 'n')
            r << "\n";
        else if (e == 'r')
            r << "\r";
        else
            return false;
    }
    out = r;
    return true;
}

juce::File FolderFile (const juce::String& folder) { return juce::File::getCurrentWorkingDirectory().getChildFile (folder); }

// Every folder the scan walks, with its modification time (ms; 0 for a folder that is missing):
// adding or removing a font file changes its folder's time.
std::map<juce::String, juce::int64> FolderTimes (const juce::StringArray& folders)
{
    std::map<juce::String, juce::int64> times;
    for (const auto& folder : folders)
    {
        const juce::File root = FolderFile (folder);
        times[root.getFullPathName()] = root.isDirectory() ? root.getLastModificationTime().toMilliseconds() : 0;
        if (! root.isDirectory())
            continue;
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories))
            times[entry.getFile().getFullPathName()] = entry.getModificationTime().toMilliseconds();
    }
    return times;
}

bool IsSansSerifName (const juce::String& family)
{
    for (const char* name : { "Sans", "Verdana", "Arial", "Ubuntu" })
        if (family.containsIgnoreCase (name))
            return true;
    return false;
}

// The framework's choice of a default among the families of one kind: the first wanted name
// present, then one starting with it, then one containing it, else the first.
juce::String PickDefault (const juce::StringArray& names, std::initializer_list<const char*> wanted)
{
    for (const char* w : wanted)
        if (names.contains (w, true))
            return w;
    for (const char* w : wanted)
        for (const auto& name : names)
            if (name.startsWithIgnoreCase (w))
                return name;
    for (const char* w : wanted)
        for (const auto& name : names)
            if (name.containsIgnoreCase (w))
                return name;
    return names[0];
}

juce::String ExpandXdgFolder (const juce::String& path)
{
    juce::String home = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    if (home.trimStart().isEmpty())
        home = "~/.local/share";
    return juce::File (home).getChildFile (path).getFullPathName();
}
} // namespace

juce::StringArray CFontList::GetFontFolders()
{
    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {}), ";,", "");
    folders.removeEmptyStrings (true);
    if (folders.isEmpty())
    {
        for (const char* conf : { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf", "/usr/local/etc/fonts/fonts.conf",
                                  "/usr/share/defaults/fonts/fonts.conf" })
        {
            const auto xml = juce::parseXML (juce::File (conf));
            if (xml == nullptr)
                continue;
            for (auto* e : xml->getChildWithTagNameIterator ("dir"))
            {
                const juce::String path = e->getAllSubText().trim();
                if (path.isNotEmpty())
                    folders.add (e->getStringAttribute ("prefix") == "xdg" ? ExpandXdgFolder (path) : path);
            }
            break;
        }
    }
    if (folders.isEmpty())
        folders.add ("/usr/X11R6/lib/X11/fonts");
    folders.removeDuplicates (false);
    return folders;
}

bool CFontList::Build (const juce::StringArray& folders, const juce::File& cacheFile)
{
    if (Read (folders, cacheFile))
        return true;
    Scan (folders);
    Write (folders, cacheFile);
    return false;
}

void CFontList::Scan (const juce::StringArray& folders)
{
    m_faces.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return;
    for (const auto& folder : folders)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (FolderFile (folder), true))
        {
            const juce::File file = entry.getFile();
            if (! file.hasFileExtension (kFontFileTypes))
                continue;
            ++sFontFilesOpened;
            int faces = 1;
            for (int index = 0; index < faces && index < kMaxFacesInFile; ++index)
            {
                FT_Face face = nullptr;
                if (FT_New_Face (library, file.getFullPathName().toRawUTF8(), index, &face) != 0)
                    continue;
                if (index == 0)
                    faces = (int) face->num_faces;
                if ((face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
                    m_faces.push_back ({ juce::String::fromUTF8 (face->family_name), juce::String::fromUTF8 (face->style_name),
                                         file, index, (face->face_flags & FT_FACE_FLAG_FIXED_WIDTH) != 0 });
                FT_Done_Face (face);
            }
        }
    }
    FT_Done_FreeType (library);
}

// Lines: the header; "folder" lines (the folders asked for, in order); "time" lines (every folder
// walked, with its time); "face" lines; "end" with the number of faces, so a cut file is seen.
void CFontList::Write (const juce::StringArray& folders, const juce::File& cacheFile) const
{
    juce::String text;
    text << kCacheHeader << "\n";
    for (const auto& folder : folders)
        text << "folder\t" << Escape (folder) << "\n";
    for (const auto& [path, time] : FolderTimes (folders))
        text << "time\t" << juce::String (time) << "\t" << Escape (path) << "\n";
    for (const auto& f : m_faces)
        text << "face\t" << Escape (f.family) << "\t" << Escape (f.style) << "\t" << f.index << "\t" << (f.monospaced ? 1 : 0)
             << "\t" << Escape (f.file.getFullPathName()) << "\n";
    text << "end\t" << (int) m_faces.size() << "\n";
    if (! cacheFile.getParentDirectory().createDirectory().wasOk())
        return;
    juce::TemporaryFile temp (cacheFile);
    if (temp.getFile().replaceWithText (text, false, false, "\n"))
        temp.overwriteTargetFileWithTemporary();
}

bool CFontList::Read (const juce::StringArray& folders, const juce::File& cacheFile)
{
    if (! cacheFile.existsAsFile())
        return false;
    juce::StringArray lines;
    lines.addLines (cacheFile.loadFileAsString());
    if (lines.size() < 2 || lines[0] != kCacheHeader)
        return false;

    juce::StringArray cachedFolders;
    std::map<juce::String, juce::int64> cachedTimes;
    std::vector<TFace> faces;
    bool ended = false;
    for (int i = 1; i < lines.size(); ++i)
    {
        if (ended)
        {
            if (lines[i].isNotEmpty())
                return false;
            continue;
        }
        juce::StringArray fields;
        fields.addTokens (lines[i], "\t", "");
        juce::String a, b;
        if (fields[0] == "folder" && fields.size() == 2 && Unescape (fields[1], a))
            cachedFolders.add (a);
        else if (fields[0] == "time" && fields.size() == 3 && fields[1].containsOnly ("-0123456789") && fields[1].isNotEmpty()
                 && Unescape (fields[2], a))
            cachedTimes[a] = fields[1].getLargeIntValue();
        else if (fields[0] == "face" && fields.size() == 6 && fields[3].containsOnly ("0123456789") && fields[3].length() > 0
                 && fields[3].length() <= 5 && (fields[4] == "0" || fields[4] == "1"))
        {
            TFace face;
            juce::String path;
            if (! Unescape (fields[1], face.family) || ! Unescape (fields[2], face.style) || ! Unescape (fields[5], path)
                || ! juce::File::isAbsolutePath (path))
                return false;
            face.file = juce::File (path);
            face.index = fields[3].getIntValue();
            face.monospaced = fields[4] == "1";
            faces.push_back (face);
        }
        else if (fields[0] == "end" && fields.size() == 2 && fields[1] == juce::String ((int) faces.size()))
            ended = true;
        else
            return false;
    }
    // the list holds for the folders it was made from, while none of them changed
    if (! ended || cachedFolders != folders || cachedTimes != FolderTimes (folders))
        return false;
    m_faces = std::move (faces);
    return true;
}

juce::StringArray CFontList::GetFamilies() const
{
    std::vector<juce::String> names;
    for (const auto& f : m_faces)
        names.push_back (f.family);
    std::sort (names.begin(), names.end());
    names.erase (std::unique (names.begin(), names.end()), names.end());
    juce::StringArray families;
    for (const auto& n : names)
        families.add (n);
    return families;
}

bool CFontList::HasFamily (const juce::String& family) const
{
    return std::any_of (m_faces.begin(), m_faces.end(), [&] (const TFace& f) { return f.family == family; });
}

juce::Array<juce::File> CFontList::GetFamilyFiles (const juce::String& family) const
{
    juce::Array<juce::File> files;
    for (const auto& f : m_faces)
        if (f.family == family)
            files.addIfNotAlreadyThere (f.file);
    return files;
}

juce::StringArray CFontList::GetDefaultFamilies() const
{
    // kinds as the framework sorts them: sans-serif by the family's name, monospaced and serif
    // by each face
    juce::StringArray sans, serif, mono;
    for (const auto& family : GetFamilies())
    {
        const bool isSans = IsSansSerifName (family);
        bool anyMono = false, anySerif = false;
        for (const auto& f : m_faces)
            if (f.family == family)
            {
                anyMono = anyMono || f.monospaced;
                anySerif = anySerif || ! (isSans || f.monospaced);
            }
        if (isSans)
            sans.add (family);
        if (anySerif)
            serif.add (family);
        if (anyMono)
            mono.add (family);
    }
    juce::StringArray picks;
    picks.add (PickDefault (sans, { "Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans", "DejaVu Sans", "Sans" }));
    picks.add (PickDefault (serif, { "Bitstream Vera Serif", "Times", "Nimbus Roman", "Liberation Serif", "DejaVu Serif", "Serif" }));
    picks.add (PickDefault (mono, { "DejaVu Sans Mono", "Bitstream Vera Sans Mono", "Sans Mono", "Liberation Mono", "Courier",
                                    "DejaVu Mono", "Mono" }));
    picks.removeEmptyStrings();
    picks.removeDuplicates (false);
    return picks;
}

namespace
{
// The framework reads fonts only from folders: each family it is to know gets a folder of links
// to the family's files, for this run only.
struct TFontLinks
{
    juce::File root;
    juce::StringArray registered;
    int next = 0;

    ~TFontLinks()
    {
        if (root != juce::File())
            root.deleteRecursively (false);
    }
};

TFontLinks& Links()
{
    static TFontLinks links;
    return links;
}

CFontList& List()
{
    static CFontList list;
    return list;
}

// Families the framework is to know from now on; false when none of them is installed. All
// that are new share one folder: each folder is one scan, and one more to remove at exit.
bool Register (const CFontList& list, const juce::StringArray& families)
{
    auto& links = Links();
    juce::StringArray added;
    juce::Array<juce::File> files;
    bool any = false;
    for (const auto& family : families)
    {
        if (links.registered.contains (family))
        {
            any = true;
            continue;
        }
        const auto familyFiles = list.GetFamilyFiles (family);
        if (familyFiles.isEmpty())
            continue;
        any = true;
        added.add (family);
        files.addArray (familyFiles);
    }
    // without a folder of links the framework scanned every font folder itself
    if (added.isEmpty() || links.root == juce::File())
        return any;
    links.registered.addArray (added);
    const juce::File folder = links.root.getChildFile (juce::String (links.next++));
    bool linked = folder.createDirectory().wasOk();
    int n = 0;
    for (const auto& file : files)
        linked = linked && file.createSymbolicLink (folder.getChildFile (juce::String (n++) + "-" + file.getFileName()), true);
    if (linked)
        juce::Typeface::scanFolderForFonts (folder);
    else // no links here: the families' own folders, with whatever else they hold
    {
        juce::StringArray scanned;
        for (const auto& file : files)
            if (! scanned.contains (file.getParentDirectory().getFullPathName()))
            {
                scanned.add (file.getParentDirectory().getFullPathName());
                juce::Typeface::scanFolderForFonts (file.getParentDirectory());
            }
    }
    // a typeface asked for before its family was known was made empty: ask again
    juce::Typeface::clearTypefaceCache();
    return true;
}

// Where the folder of links goes: the user's runtime folder, else the temporary one, else the
// memory-backed shared one. Links kept in memory cost nothing to remove; on a disk each one is
// a block freed at exit, which some disks take a millisecond to discard.
juce::File LinksParent()
{
    for (const char* name : { "XDG_RUNTIME_DIR", "TMPDIR" })
        if (const char* value = std::getenv (name); value != nullptr && juce::File::isAbsolutePath (value)
                                                    && juce::File (value).isDirectory())
            return juce::File (value);
    const juce::File shm ("/dev/shm");
    return shm.isDirectory() ? shm : juce::File ("/tmp");
}

// This run's folder of links: made by mkdtemp, so no other user can have prepared it, and
// outside the support folder, which a test may remove while the framework still reads the
// links. Folders of runs that ended without removing theirs go first: only real folders of
// this user whose process is gone. Empty when none can be made.
juce::File MakeLinksFolder()
{
    const juce::File temp = LinksParent();
    const juce::String prefix = "kestrune-fonts-";
    for (const auto& entry : juce::RangedDirectoryIterator (temp, false, prefix + "*", juce::File::findDirectories))
    {
        const juce::File folder = entry.getFile();
        const juce::String pid = folder.getFileName().fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf ("-", false, false);
        struct stat st {};
        if (pid.isNotEmpty() && pid.containsOnly ("0123456789") && ::lstat (folder.getFullPathName().toRawUTF8(), &st) == 0
            && S_ISDIR (st.st_mode) && st.st_uid == ::getuid() && ! juce::File ("/proc/" + pid).exists())
            folder.deleteRecursively (false);
    }
    std::string name = temp.getChildFile (prefix + juce::String ((int) getpid()) + "-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (name.data()) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (name.c_str()));
}

void InstallList()
{
    const juce::StringArray folders = CFontList::GetFontFolders();
    List().Build (folders, GetSupportFolder().getChildFile ("Font List.cache"));

    auto& links = Links();
    links.root = MakeLinksFolder();

    // The framework scans its search path once, when text is first drawn: an empty one keeps it
    // from opening every font file; it learns each family as the program asks for it.
    // Without a folder of links it scans as it always does.
    if (links.root == juce::File())
        return;
    const char* old = std::getenv ("JUCE_FONT_PATH");
    const std::string saved = old != nullptr ? old : "";
    setenv ("JUCE_FONT_PATH", links.root.getChildFile ("none").getFullPathName().toRawUTF8(), 1);
    juce::Font::findAllTypefaceNames();
    if (old != nullptr)
        setenv ("JUCE_FONT_PATH", saved.c_str(), 1);
    else
        unsetenv ("JUCE_FONT_PATH");
    // the framework chooses its default fonts among those it knows when it first needs one
    Register (List(), List().GetDefaultFamilies());
}
} // namespace

namespace
{
bool gListMade = false;
}

CFontList& GetInstalledFontList()
{
    static const bool installed = [] {
        InstallList();
        gListMade = true;
        return true;
    }();
    juce::ignoreUnused (installed);
    return List();
}

const CFontList* GetInstalledFontListIfMade() { return gListMade ? &List() : nullptr; }

bool RegisterFontFamily (const juce::String& family) { return Register (GetInstalledFontList(), juce::StringArray (family)); }
