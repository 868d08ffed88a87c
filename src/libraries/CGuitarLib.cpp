/*
 * Keeps the fret diagrams of all chords in one flat array, reads and writes them as XML, and
 * matches played notes or chord requests against them. At load, a file is parsed, walked from
 * tuning to chord kind to chord to frame, and turned into records; saving groups the records by
 * the same keys again. The factory file has to be read before the user file, because reading it
 * empties the array. Searches join a record to a chord through its interval mask, held in
 * uniqueID, so that field has to agree with the record's kind. The FindFirstChord and
 * FindNextChord pair shares one stored index, which operations that shift records reset.
 */
#include "libraries/CGuitarLib.h"
#include "score/CDocumentHost.h"
#include "libraries/LibraryXml.h"
#include <map>
#include <string>
#include <unordered_set>
#include <tuple>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNames.h"

CGuitarLib gGuitarLib;

namespace
{
constexpr int kLibraryVersion = 512;

// The second modulo brings negative input into 0 to 11: -1 gives -1, then 11, and 11 stays 11.
// Differences such as kept[i] - root can be negative, and the result is used as a shift count and
// an array index.
int PitchClass (int pitch) { return ((pitch % 12) + 12) % 12; }

// The first child named `tag`; the reader then walks on through every later sibling.
const juce::XmlElement* FirstChildNamed (const juce::XmlElement& parent, const char* tag)
{
    return parent.getChildByName (tag);
}

// The bytes that make two records the same frame (CGuitarFrame::IsSameFrame).
std::string Identity (const CGuitarFrame& f)
{
    // Takes the raw bytes from root to the end of fretPos, so the member order of CGuitarFrame
    // decides what counts as a duplicate. Moving a field into or out of that span changes it, and
    // IsSameFrame has to stay in step. The explicit length keeps zero bytes in the string.
    const auto* from = reinterpret_cast<const char*> (&f.root);
    return std::string (from, (size_t) (reinterpret_cast<const char*> (f.fretPos) + sizeof (f.fretPos) - from));
}

// A missing attribute gives back the current value, so older or partial files leave a setting as
// it was.
int IntAttr (const juce::XmlElement& e, const char* name, int current) { return e.getIntAttribute (name, current); }

// Fits a file value into a byte field; values outside [lo, hi] keep the field as it was.
template <typename T>
void ReadBounded (const juce::XmlElement& e, const char* name, T& field, int lo, int hi)
{
    // The field itself is the default, so a missing attribute also leaves it unchanged. The range
    // test comes before the cast: a root of 12 is refused, and a value of 256 cannot wrap to 0 in
    // a byte.
    const int v = e.getIntAttribute (name, (int) field);
    if (v >= lo && v <= hi)
        field = (T) v;
}

void WriteStrings (juce::XmlElement& frameXml, const CGuitarFrame& f)
{
    // A stored count above kMaxStrings would index past the per-string arrays.
    const int n = juce::jlimit (0, kMaxStrings, (int) f.numStrings);
    // The file lists the last string first, the reverse of the arrays. For six strings child 0 is
    // string 5, and ReadChordLibrary undoes this with strings - 1 - i; both sides have to change
    // together.
    for (int s = n - 1; s >= 0; --s)
    {
        auto* str = frameXml.createNewChildElement ("String");
        str->setAttribute ("fretState", (int) f.barre[s]);
        str->setAttribute ("fretPos", (int) f.fretPos[s]);
        str->setAttribute ("fingering", (int) f.fingerPos[s]);
    }
}
} // namespace

CGuitarLib::CGuitarLib()
{
    version = kLibraryVersion;
    chordFont = gDefaultTextFont;
    chordFont.size = 12;
    // Stays as record 0 until a factory file is read, which clears the array first.
    m_chords.emplace_back(); // one default frame
    SetDefaultTunings();
    numTunings = kMaxTunings;
    numKinds = kNumChordKinds;
}

// Overwrites every tuning, including pitches taken from a factory file.
void CGuitarLib::SetDefaultTunings()
{
    struct Def
    {
        const char* name;
        int n;
        uint8_t p[6];
    };
    // The position in this table is the tuning number kept in each frame and written as "index".
    // Reordering or inserting rows would attach saved chords to another instrument, so a new
    // tuning belongs at the end, with kMaxTunings raised.
    static const Def defs[kMaxTunings] = {
        { "Guitar", 6, { 76, 71, 67, 62, 57, 52 } },
        { "Guitar Drop D", 6, { 76, 71, 67, 62, 57, 50 } },
        { "Guitar Open G", 6, { 74, 71, 67, 62, 55, 52 } },
        { "Guitar Open D", 6, { 74, 69, 66, 62, 57, 50 } },
        { "Bass Guitar", 4, { 55, 50, 45, 40 } },
        { "Bass Guitar 5 String", 5, { 55, 50, 45, 40, 35 } },
        { "Bass Guitar 6 String", 6, { 60, 55, 50, 45, 40, 35 } }, // high C down to low B
        { "Banjo", 4, { 74, 71, 67, 62 } },
        { "Banjo G Modal Tuning", 4, { 74, 72, 67, 62 } },
        { "Banjo Double C Tuning", 4, { 74, 72, 67, 60 } },
        { "Lute", 6, { 76, 71, 66, 62, 57, 52 } },
        { "Dobro", 6, { 74, 71, 67, 62, 59, 55 } },
        { "Mandolin", 4, { 76, 69, 62, 55 } },
        { "Ukulele", 4, { 79, 72, 76, 81 } },
        { "Ukulele G Tuning", 4, { 62, 67, 71, 76 } },
    };
    for (int t = 0; t < kMaxTunings; ++t)
    {
        auto& tuning = tunings[t];
        std::memset (&tuning, 0, sizeof (tuning));
        tuning.numStrings = (uint8_t) defs[t].n;
        // Copies only the strings in use; the memset above leaves the remaining pitches at 0. A
        // row holds at most six pitches, so an instrument with more strings needs a larger p.
        std::memcpy (tuning.pitches, defs[t].p, (size_t) defs[t].n);
        StringCopy (tuning.name, defs[t].name, (int) sizeof (tuning.name));
    }
}

juce::File CGuitarLib::GetChordLibraryFile (bool bFactory)
{
    return bFactory ? GetLibraryFolder ("Chord Symbols").getChildFile ("Guitar Frames.xml")
                    : GetLibraryFolder().getChildFile ("UserChordSymbols.xml");
}

// Has to run before Load if the copied file is to be read in the same session, since Load does not
// call it.
void CGuitarLib::InstallShippedLibrary()
{
    const juce::File target = GetChordLibraryFile (true);
    const juce::File shipped = GetResourcesFolder().getChildFile ("Libraries/Chord Symbols/Guitar Frames.xml");
    // Whatever already stands at the target path is kept, so a factory file saved earlier is not
    // overwritten by the shipped one.
    if (target.exists() || ! shipped.existsAsFile())
        return;
    target.getParentDirectory().createDirectory();
    shipped.copyFileTo (target);
}

void CGuitarLib::Load()
{
    // The order matters: the factory read clears the records, so the user file read first would
    // lose its chords.
    for (const bool bFactory : { true, false })
    {
        const auto file = GetChordLibraryFile (bFactory);
        // A missing file is normal and passes silently; only one that exists and cannot be read is
        // logged.
        if (file.existsAsFile() && ! LoadChordLibrary (bFactory))
            juce::Logger::writeToLog ("Chord library not read (damaged): " + file.getFullPathName());
    }
}

bool CGuitarLib::LoadChordLibrary (bool bFactory)
{
    const auto file = GetChordLibraryFile (bFactory);
    if (! file.existsAsFile())
        return false;
    // The whole tree is parsed before anything is changed, so a file rejected here leaves the
    // loaded library as it was.
    auto root = ParseLibraryXml (file, "ChordLibrary");
    if (root == nullptr)
        return false;
    ReadChordLibrary (*root, bFactory);
    return true;
}

// A factory root replaces the settings and all records, while a user root only adds to them.
// Elements with an unusable tuning or kind are skipped with everything below them, and the rest of
// the file is still read.
void CGuitarLib::ReadChordLibrary (const juce::XmlElement& root, bool bFactory)
{
    if (bFactory)
    {
        // Clamped before the cast, as a larger number would wrap in 16 bits.
        version = (int16_t) juce::jlimit (-32768, 32767, IntAttr (root, "version", version));
        majorIndex = (uint8_t) IntAttr (root, "majorIndex", majorIndex);
        minorIndex = (uint8_t) IntAttr (root, "minorIndex", minorIndex);
        major7Index = (uint8_t) IntAttr (root, "major7Index", major7Index);
        susIndex = (uint8_t) IntAttr (root, "susIndex", susIndex);
        augIndex = (uint8_t) IntAttr (root, "augIndex", augIndex);
        slashStyle = (uint8_t) IntAttr (root, "slashStyle", slashStyle);
        replaceOmit = root.getBoolAttribute ("replaceOmit", replaceOmit);
        GetXmlByteArray (root, "baseLine", baseLine, 6);
        GetXmlByteArray (root, "fontSize", fontSize, 6);
        GetXmlByteArray (root, "parenIndex", parenIndex, 3);
        // Must come before the set of known identities is filled, or the old records would block
        // the same frames from being read again.
        m_chords.clear();
        m_findCursor = -1;
    }

    // Files hold thousands of frames: duplicates are found by identity, not by a scan.
    std::unordered_set<std::string> known;
    // During a user read this holds the factory records already loaded, so a user frame with the
    // same identity as one of them is not added a second time.
    for (const auto& c : m_chords)
        known.insert (Identity (c));

    for (auto* tuningXml = FirstChildNamed (root, "Tuning"); tuningXml != nullptr; tuningXml = tuningXml->getNextElement())
    {
        const auto name = tuningXml->getStringAttribute ("name");
        const int fileStrings = tuningXml->getIntAttribute ("numStrings", 0);
        int t = tuningXml->getIntAttribute ("index", -1);
        // The name is consulted only when the index is missing or -1; otherwise the index decides,
        // even if the name differs. With no match t stays -1 and the element is skipped below.
        if (t == -1)
            for (int i = 0; i < numTunings && i < kMaxTunings; ++i)
                if (name == juce::String::fromUTF8 (tunings[i].name))
                {
                    t = i;
                    break;
                }
        if (! IsValidTuning (t))
            continue;
        const TTuning& tuning = tunings[t];

        // Only the factory file may retune the strings, and only their pitches change: the name
        // and string count stay as built in.
        if (bFactory && fileStrings > 0 && fileStrings <= kMaxStrings)
            if (auto* info = tuningXml->getChildByName ("StringInfo"))
                for (int i = 0; i < fileStrings; ++i)
                {
                    auto* str = info->getChildElement (i);
                    if (str == nullptr)
                        break;
                    const int pitch = str->getIntAttribute ("pitch", 0);
                    // The file runs from the last string to the first: with six strings child 0
                    // sets pitches[5], child 5 sets pitches[0].
                    if (pitch >= 0 && pitch <= 127)
                        tunings[t].pitches[fileStrings - 1 - i] = (uint8_t) pitch;
                }

        auto* chordsXml = tuningXml->getChildByName ("Chords");
        if (chordsXml == nullptr)
            continue;
        // The count comes from the tuning in memory, not from the file's numStrings, so frames
        // always fit the tuning they are stored under.
        const int strings = juce::jlimit (0, kMaxStrings, (int) tuning.numStrings);
        for (auto* typeXml = FirstChildNamed (*chordsXml, "ChordType"); typeXml != nullptr; typeXml = typeXml->getNextElement())
        {
            const int kind = typeXml->getIntAttribute ("index", 0);
            if (kind < 0 || kind >= numKinds || kind >= kNumChordKinds)
                continue;
            for (auto* chordXml = FirstChildNamed (*typeXml, "Chord"); chordXml != nullptr; chordXml = chordXml->getNextElement())
            {
                // One record serves all Frame children of a chord and is copied into the array for
                // each. An attribute that a Frame lacks, or has out of range, therefore keeps the
                // value from the Frame before it.
                CGuitarFrame frame;
                frame.type = (uint8_t) kind;
                frame.tuning = (uint8_t) t;
                frame.numStrings = (uint8_t) strings;
                frame.bDefault = bFactory ? 1 : 0;
                ReadBounded (*chordXml, "root", frame.root, 0, 11);
                ReadBounded (*chordXml, "bass", frame.bass, 0, 11);
                frame.uniqueID = (int16_t) chordXml->getIntAttribute ("uniqueId", frame.uniqueID);
                frame.SetUseInternalText (chordXml->getBoolAttribute ("useText", false));
                frame.SetText (chordXml->getStringAttribute ("text"));

                for (auto* frameXml = FirstChildNamed (*chordXml, "Frame"); frameXml != nullptr; frameXml = frameXml->getNextElement())
                {
                    ReadBounded (*frameXml, "numFrets", frame.numFrets, 0, 255);
                    ReadBounded (*frameXml, "startFret", frame.startFret, 0, 255);
                    ReadBounded (*frameXml, "minNumFrets", frame.minNumFrets, 0, 255);
                    // The frame's own flag wins over the kind of file being read.
                    // WriteChordLibrary later chooses the file by this flag, and DeleteItem
                    // refuses records that have it set.
                    frame.bDefault = frameXml->getBoolAttribute ("default", frame.bDefault != 0) ? 1 : 0;
                    for (int i = 0; i < strings; ++i)
                    {
                        auto* str = frameXml->getChildElement (i);
                        if (str == nullptr)
                            break;
                        const int s = strings - 1 - i;
                        ReadBounded (*str, "fretState", frame.barre[s], 0, 255);
                        ReadBounded (*str, "fretPos", frame.fretPos[s], -128, 127);
                        ReadBounded (*str, "fingering", frame.fingerPos[s], 0, 255);
                    }
                    // insert reports true only for an identity not seen before, so the first of
                    // several equal frames is kept.
                    if (known.insert (Identity (frame)).second)
                        m_chords.push_back (frame);
                }
            }
        }
    }

    // Masks are derived anew from the kind, which overrides any uniqueId in the file.
    // FindChordIndex compares this field with a computed mask, so a stale value would make the
    // chord unrecognizable.
    for (auto& c : m_chords)
        if (IsValidTuning (c.tuning))
            c.uniqueID = (int16_t) GetChordKindMask (c.type);
}

void CGuitarLib::WriteChordLibrary (juce::XmlElement& root, bool bFactory) const
{
    if (bFactory)
    {
        root.setAttribute ("version", kLibraryVersion);
        root.setAttribute ("majorIndex", (int) majorIndex);
        root.setAttribute ("minorIndex", (int) minorIndex);
        root.setAttribute ("major7Index", (int) major7Index);
        root.setAttribute ("susIndex", (int) susIndex);
        root.setAttribute ("augIndex", (int) augIndex);
        root.setAttribute ("slashStyle", (int) slashStyle);
        root.setAttribute ("replaceOmit", replaceOmit ? 1 : 0);
        SetXmlByteArray (root, "baseLine", baseLine, 6);
        SetXmlByteArray (root, "fontSize", fontSize, 6);
        SetXmlByteArray (root, "parenIndex", parenIndex, 3);
    }

    // Records of the file's kind grouped by chord, each group in array order.
    std::map<std::tuple<int, int, int, int>, std::vector<int>> groups;
    for (int i = 0; i < (int) m_chords.size(); ++i)
    {
        const auto& c = m_chords[(size_t) i];
        // The map sorts by tuning, kind, root and bass, while the index lists keep array order.
        // After a reload the order of frames within one chord is thus preserved, but different
        // chords come back in key order.
        if ((c.bDefault != 0) == bFactory)
            groups[{ c.tuning, c.type, c.root, c.bass }].push_back (i);
    }

    for (int t = 0; t < numTunings && t < kMaxTunings; ++t)
    {
        const auto& tuning = tunings[t];
        auto tuningXml = std::make_unique<juce::XmlElement> ("Tuning");
        tuningXml->setAttribute ("name", juce::String::fromUTF8 (tuning.name));
        tuningXml->setAttribute ("numStrings", (int) tuning.numStrings);
        tuningXml->setAttribute ("index", t);
        if (bFactory)
        {
            auto* info = tuningXml->createNewChildElement ("StringInfo");
            for (int s = juce::jmin ((int) tuning.numStrings, kMaxStrings) - 1; s >= 0; --s)
                info->createNewChildElement ("String")->setAttribute ("pitch", (int) tuning.pitches[s]);
        }

        auto chordsXml = std::make_unique<juce::XmlElement> ("Chords");
        for (int kind = 0; kind < numKinds; ++kind)
        {
            // Root 0 and bass 0 are the lowest key of this tuning and kind, so lower_bound lands
            // on its first group. When there is none it lands on a later key or the end, hence the
            // test below.
            auto from = groups.lower_bound ({ t, kind, 0, 0 });
            if (from == groups.end() || std::get<0> (from->first) != t || std::get<1> (from->first) != kind)
                continue;
            auto* typeXml = chordsXml->createNewChildElement ("ChordType");
            typeXml->setAttribute ("name", GetChordTypeName (kind));
            typeXml->setAttribute ("index", kind);
            for (auto g = from; g != groups.end() && std::get<0> (g->first) == t && std::get<1> (g->first) == kind; ++g)
            {
                // The text, its flag and the mask are stored once per chord, from the first record
                // of the group; on reading, they go to every frame of that chord.
                const auto& first = m_chords[(size_t) g->second.front()];
                auto* chordXml = typeXml->createNewChildElement ("Chord");
                chordXml->setAttribute ("root", (int) first.root);
                chordXml->setAttribute ("bass", (int) first.bass);
                chordXml->setAttribute ("uniqueId", (int) first.uniqueID);
                chordXml->setAttribute ("useText", first.UsesInternalText() ? 1 : 0);
                chordXml->setAttribute ("text", first.GetText());
                for (const int i : g->second)
                {
                    const auto& f = m_chords[(size_t) i];
                    auto* frameXml = chordXml->createNewChildElement ("Frame");
                    frameXml->setAttribute ("numFrets", (int) f.numFrets);
                    frameXml->setAttribute ("startFret", (int) f.startFret);
                    frameXml->setAttribute ("minNumFrets", (int) f.minNumFrets);
                    frameXml->setAttribute ("default", f.bDefault != 0 ? 1 : 0);
                    WriteStrings (*frameXml, f);
                }
            }
        }
        // Empty elements are dropped, so a user file names only tunings that have user chords. In
        // the factory file StringInfo keeps each tuning present even without chords. release hands
        // ownership to the parent element.
        if (chordsXml->getNumChildElements() > 0)
            tuningXml->addChildElement (chordsXml.release());
        if (tuningXml->getNumChildElements() > 0)
            root.addChildElement (tuningXml.release());
    }
}

// With no user chords left, the user file is still written with a bare root, so removing the last
// one also survives a restart.
bool CGuitarLib::Save (bool bFactory) const
{
    const auto file = GetChordLibraryFile (bFactory);
    ClearLibraryFile (file);
    juce::XmlElement root ("ChordLibrary");
    WriteChordLibrary (root, bFactory);
    return root.writeTo (file);
}

CGuitarFrame* CGuitarLib::GetFrame (int i)
{
    return juce::isPositiveAndBelow (i, (int) m_chords.size()) ? &m_chords[(size_t) i] : nullptr;
}

const CGuitarFrame* CGuitarLib::GetFrame (int i) const
{
    return juce::isPositiveAndBelow (i, (int) m_chords.size()) ? &m_chords[(size_t) i] : nullptr;
}

void CGuitarLib::DeleteItem (int i)
{
    if (juce::isPositiveAndBelow (i, (int) m_chords.size()) && m_chords[(size_t) i].bDefault == 0)
    {
        m_chords.erase (m_chords.begin() + i);
        // Later records have moved down by one, so a running FindNextChord iteration ends here
        // rather than skipping a record.
        m_findCursor = -1;
    }
}

// The returned pointer holds only until the array next changes, since growth may move all records.
// Appending shifts no index, so the search cursor remains valid and a running iteration can still
// reach the new record.
CGuitarFrame* CGuitarLib::AddFrame (const CGuitarFrame& frame)
{
    for (const auto& c : m_chords)
        if (c.IsSameFrame (frame))
            return nullptr;
    m_chords.push_back (frame);
    return &m_chords.back();
}

void CGuitarLib::MoveChord (int from, int to)
{
    const int n = (int) m_chords.size();
    if (! juce::isPositiveAndBelow (from, n) || n == 0)
        return;
    to = std::clamp (to, 0, n - 1);
    if (from == to)
        return;
    // A copy is needed because erase destroys the record. `to` is the final position: moving 1 to
    // 3 in A B C D gives A C D after the erase, then A C D B.
    const CGuitarFrame moved = m_chords[(size_t) from];
    m_chords.erase (m_chords.begin() + from);
    m_chords.insert (m_chords.begin() + to, moved);
    m_findCursor = -1;
}

int CGuitarLib::CountChords (int root, int bass, int kind, int tuning) const
{
    int n = 0;
    for (const auto& c : m_chords)
        if ((root == -1 || c.root == root) && (bass == -1 || c.bass == bass) && (kind == -1 || c.type == kind)
            && (tuning == -1 || c.tuning == tuning))
            ++n;
    return n;
}

// All four values have to match exactly; unlike in CountChords, -1 is no wildcard.
CGuitarFrame* CGuitarLib::FindFirstChord (int root, int bass, int kind, int tuning)
{
    for (int i = 0; i < (int) m_chords.size(); ++i)
    {
        const auto& c = m_chords[(size_t) i];
        if (c.tuning == tuning && c.root == root && c.type == kind && c.bass == bass)
        {
            m_findCursor = i;
            return &m_chords[(size_t) i];
        }
    }
    m_findCursor = -1;
    return nullptr;
}

// The stored cursor gives the position and `current` only the chord to look for. Null comes back
// at once unless a FindFirstChord or FindNextChord hit is still in force.
CGuitarFrame* CGuitarLib::FindNextChord (const CGuitarFrame& current)
{
    if (m_findCursor < 0)
        return nullptr;
    const CGuitarFrame key = current; // `current` may be the record the cursor stands on
    for (int i = m_findCursor + 1; i < (int) m_chords.size(); ++i)
        if (SameChord (m_chords[(size_t) i], key))
        {
            m_findCursor = i;
            return &m_chords[(size_t) i];
        }
    m_findCursor = -1;
    return nullptr;
}

// On a match, index is that record and count the number of records of the same chord before it.
// Without one, index is the chord's last record and count the number of its records, or -1 and 0
// when the chord has none.
bool CGuitarLib::FindSameFrame (const CGuitarFrame& frame, int& index, int& count) const
{
    index = -1;
    count = 0;
    for (int i = 0; i < (int) m_chords.size(); ++i)
    {
        const auto& c = m_chords[(size_t) i];
        if (! SameChord (c, frame))
            continue;
        index = i;
        if (c.numFrets == frame.numFrets && c.startFret == frame.startFret && c.IsSameShape (frame))
            return true;
        ++count;
    }
    return false;
}

int CGuitarLib::SetChordUniqueId (CGuitarFrame& frame) const
{
    if (! IsValidTuning (frame.tuning))
        return 0;
    frame.uniqueID = (int16_t) GetChordKindMask (frame.type);
    return frame.uniqueID;
}

// The caller's array needs room for one pitch per string of the tuning, up to kMaxStrings.
int CGuitarLib::GetFramePitches (const CGuitarFrame& frame, int out[]) const
{
    if (! IsValidTuning (frame.tuning))
        return 0;
    const auto& tuning = tunings[frame.tuning];
    const int strings = juce::jmin ((int) tuning.numStrings, kMaxStrings);
    int n = 0;
    for (int s = 0; s < strings; ++s)
    {
        const int fret = frame.fretPos[s];
        if (fret < 0)
            continue;
        // Fret 0 is the open string and ignores startFret; other positions count from it. On an
        // open string of 52, position 2 with startFret 3 sounds 52 + 2 + 3 = 57.
        out[n++] = tuning.pitches[s] + fret + (fret != 0 ? frame.startFret : 0);
    }
    return n;
}

// One pass remembers the first record that fits kind, root and bass, the first that fits kind and
// root, and the first of the kind at all, then uses the best of them. The copy takes on the
// requested root and bass where they differ.
bool CGuitarLib::FindFrameForChord (CGuitarFrame& out, int tuning, int root, int bass, int mask)
{
    root = PitchClass (root);
    bass = PitchClass (bass);
    const CGuitarFrame* withBoth = nullptr;
    const CGuitarFrame* withRoot = nullptr;
    const CGuitarFrame* first = nullptr;
    for (auto& c : m_chords)
    {
        if (c.tuning != tuning)
            continue;
        // Old files may carry a kind's first published mask.
        if (GetChordKindMask (c.type) != mask && GetChordKindLegacyMask (c.type) != mask)
            continue;
        // Brings the library's own record up to date as well, so a copy taken below carries the
        // current mask and not the legacy one.
        c.uniqueID = (int16_t) GetChordKindMask (c.type);
        if (first == nullptr)
            first = &c;
        if (withRoot == nullptr && c.root == root)
            withRoot = &c;
        if (withBoth == nullptr && c.root == root && c.bass == bass)
            withBoth = &c;
    }

    if (withBoth != nullptr)
        out = *withBoth;
    else if (withRoot != nullptr)
    {
        out = *withRoot;
        out.bass = (uint8_t) bass;
    }
    else if (first != nullptr)
    {
        out = *first;
        out.root = (uint8_t) root;
        out.bass = (uint8_t) bass;
    }
    else
    {
        out.SetDefaults();
        // With no record of this kind in the tuning, the chord is named by text instead; the bass
        // is appended after a slash only when it differs from the root.
        juce::String text = GetNoteName (root, false, false) + (mask == 2769 ? "m9(add13)" : "?");
        if (bass != root)
            text << "/" << GetNoteName (bass, false, false);
        out.SetText (text);
        out.SetUseInternalText (true);
    }
    return true;
}

// Reduces the pitches to distinct pitch classes, turns them into an interval mask over root and
// looks for a record with that mask, root and bass. The first pitch is taken as the bass, so the
// order of the input matters.
int CGuitarLib::FindChordIndex (int root, const int pitches[], int count) const
{
    if (count <= 0 || pitches == nullptr)
        return -1;
    // Twelve distinct pitch classes at most, with spare room for the notes added below.
    int kept[14];
    int numKept = 0;
    bool seen[12] {};
    for (int i = 0; i < count && numKept < 12; ++i)
    {
        const int pc = PitchClass (pitches[i]);
        if (seen[pc])
            continue;
        seen[pc] = true;
        kept[numKept++] = pitches[i];
    }
    // A bare third is completed with a fifth: root 60 with 60 and 64 gains 67. Any other pair is
    // looked up as it is.
    if (numKept == 2)
    {
        const int third = PitchClass (kept[1] - root);
        if (third == 3 || third == 4)
            kept[numKept++] = kept[0] + 7;
    }
    else if (numKept == 1)
    {
        // A single note is read as a major triad: 60 becomes 60, 64, 67.
        kept[numKept++] = kept[0] + 4;
        kept[numKept++] = kept[0] + 7;
    }
    int mask = 0;
    // Bit n stands for n semitones above the root, octaves ignored. Pitches 60, 64, 67 over root
    // 60 set bits 0, 4 and 7, giving 1 + 16 + 128 = 145.
    for (int i = 0; i < numKept; ++i)
        mask |= 1 << PitchClass (kept[i] - root);

    const int rootClass = PitchClass (root);
    const int bassClass = PitchClass (pitches[0]);
    int kind = -1;
    // For this mask, intervals 0, 3, 6 and 10, the record must also be of one particular kind. The
    // test on count uses the pitches passed in, doubled notes included, not the distinct ones.
    // Other masks leave kind at -1 and accept the first match of whatever kind.
    if (mask == 0x449)
        kind = (count == 5 || DocumentHost().ChordDisplay (nullptr).halfDim) ? 78 : 43;
    for (int i = 0; i < (int) m_chords.size(); ++i)
    {
        const auto& c = m_chords[(size_t) i];
        if (c.uniqueID == mask && c.root == rootClass && c.bass == bassClass && (kind < 0 || c.type == kind))
            return i;
    }
    return -1;
}

// Tries the first pitch as root, then each other pitch, and only then the chord without its bass
// note. The earliest hit wins, so readings with the bass as root are preferred. On failure root,
// bass and mask are left untouched.
int CGuitarLib::RecognizeChord (const int pitches[], int count, int& root, int& bass, int& mask) const
{
    if (count <= 0 || pitches == nullptr)
        return -1;
    int hit = FindChordIndex (pitches[0], pitches, count);
    for (int k = 1; hit < 0 && k < count; ++k)
        hit = FindChordIndex (pitches[k], pitches, count);
    for (int k = 1; hit < 0 && k < count; ++k)
    {
        // Leaves out the bass note to find a chord over a foreign bass. If 62, 60, 64, 67 has no
        // record as a whole, 60, 64, 67 is looked up with root 60.
        hit = FindChordIndex (pitches[k], pitches + 1, count - 1);
        if (hit >= 0)
        {
            const auto& h = m_chords[(size_t) hit];
            const int bassClass = PitchClass (pitches[0]);
            // The hit above has pitches[1] as its bass, so a record with the same root and mask
            // over the real bass is sought: in the example root 0, bass 2. If there is none, the
            // first hit stands and its own bass is reported.
            for (int i = 0; i < (int) m_chords.size(); ++i)
            {
                const auto& c = m_chords[(size_t) i];
                if (c.root == h.root && c.uniqueID == h.uniqueID && c.bass == bassClass)
                {
                    hit = i;
                    break;
                }
            }
        }
    }
    if (hit < 0)
        return -1;
    const auto& c = m_chords[(size_t) hit];
    root = c.root;
    bass = c.bass;
    mask = c.uniqueID;
    return hit;
}
