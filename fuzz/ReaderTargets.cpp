// The fuzz targets: every reader of outside data the program has.
#include <optional>
#include <zlib.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include "FuzzTarget.h"
#include "support/PictureFiles.h"
#include "support/OldChunkInput.h"
#include "app/AppGlobals.h"
#include "app/CBuffer.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "app/SafeXml.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TSoundMap.h"
#include "dialogs/CProgressDlg.h"
#include "dialogs/ScoreStyles.h"
#include "drawing/CImageArtist.h"
#include "drawing/PictureDecoder.h"
#include "formats/CChunkFile.h"
#include "drawing/CArtist.h"
#include "formats/WriteMusicXMLFile.h"
#include "libraries/CExpressionLib.h"
#include "libraries/CGuitarLib.h"
#include "libraries/TFontMap.h"
#include "libraries/TFontStorage.h"
#include "libraries/TNoteSpacing.h"
#include "panels/CEngraverPanel.h"
#include "platform/CModalSeam.h"
#include "platform/CTableKernTypeface.h"
#include "app/CReadAhead.h"
#include "formats/KstxFile.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"
#include "score/THeaderItem.h"
#include "synth/MSynRegionsWtbl.h"
#include "synth/MWtblReader.h"
#include "synth/Sf2Builder.h"
#include "audio/CAudioEngine.h"
#include "audio/CEQProcessor.h"
#include "audio/COutputProcessor.h"
#include "audio/CPluginInstance.h"
#include "audio/CReverbProcessor.h"
#include "audio/CSendProcessor.h"
#include "commands/CDocManager.h"
#include "playback/CMidi.h"
#include "playback/DispatchMidiInput.h"
#include "synth/MSynModuleGs.h"
#include "views/CMainView.h"
#include "score/ScoreFixture.h"
#include "support/OldScoreKinds.h"
#include "support/OldScoreWriter.h"

namespace
{
// Copies the bytes, so the result outlives the block it came from. An empty block gives an empty
// vector.
TBytes ToBytes (const juce::MemoryBlock& m)
{
    const auto* p = static_cast<const uint8_t*> (m.getData());
    return TBytes (p, p + m.getSize());
}

// The length is the UTF-8 byte count without the closing zero, so a seed made from text has no
// stray NUL at its end. A one-letter string "é" gives two bytes.
TBytes ToBytes (const juce::String& s)
{
    const auto* p = reinterpret_cast<const uint8_t*> (s.toRawUTF8());
    return TBytes (p, p + s.getNumBytesAsUTF8());
}

TBytes ReadFile (const juce::File& f)
{
    juce::MemoryBlock m;
    // The success flag is dropped: a file that is missing or can't be read gives an empty vector.
    // Callers that must tell the two apart test existsAsFile first, as SavedSeed does, or drop
    // empty seeds afterwards, as ScoreSeeds does.
    f.loadFileAsData (m);
    return ToBytes (m);
}

void WriteFile (const juce::File& f, const TBytes& b)
{
    // The target folder may not exist yet, for instance after RunSoundMap has deleted the one it
    // used, so it is made on every write.
    f.getParentDirectory().createDirectory();
    // Replaces the whole content, so nothing of a longer earlier input is left behind the new one.
    // With no bytes to write, the framework deletes the file instead, and the reader then meets a
    // missing file rather than an empty one.
    f.replaceWithData (b.data(), b.size());
}

// Past findings are kept as seeds, so a later run starts from inputs that once mattered. The
// search does not go into subfolders, and a missing folder simply gives no seeds.
std::vector<TBytes> Findings (const juce::File& fixtures, const char* pattern)
{
    std::vector<TBytes> out;
    auto files = fixtures.getChildFile ("fuzz-findings").findChildFiles (juce::File::findFiles, false, pattern);
    // WriteSeeds names each seed by its index and leaves an existing seed file alone, so a steady
    // order keeps the same index on the same content from run to run.
    files.sort();
    for (const auto& f : files)
        out.push_back (ReadFile (f));
    return out;
}

// ---- score documents: the XML text is fuzzed, then compressed as the program stores it
TBytes Inflate (const TBytes& packed)
{
    // The zeroed stream leaves the allocator hooks null, which makes zlib use its default ones.
    // They must be set before inflateInit reads them.
    z_stream z {};
    if (inflateInit (&z) != Z_OK)
        return {};
    // The older zlib interface takes a non-const input pointer, though inflate only reads through
    // it.
    z.next_in = const_cast<Bytef*> (packed.data());
    z.avail_in = (uInt) packed.size();
    TBytes out;
    uint8_t buffer[65536];
    int rc = Z_OK;
    // Unpacks in slices of 65536 bytes until zlib reports something other than Z_OK. A text of
    // 150000 bytes comes out as 65536, 65536 and 18928. The end of the stream, damaged data and
    // input that stops short all leave the loop, and what was unpacked until then is returned.
    while (rc == Z_OK)
    {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate (&z, Z_NO_FLUSH);
        // The slice is stored before the result code is looked at, because the last call delivers
        // bytes together with the end-of-stream code. The produced count is the buffer size less
        // the room still free.
        out.insert (out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (rc == Z_BUF_ERROR)
            break;
    }
    inflateEnd (&z);
    return out;
}

// Packs text into the zlib stream that Inflate undoes, at level 1 because this runs once for each
// input and speed counts more than size. Empty text still gives a short valid stream, so WriteFile
// then writes a real file instead of deleting it.
TBytes Deflate (const TBytes& text)
{
    // The size goes in as the room available and comes back as the length used. compressBound
    // gives the worst case, so the output can't run out of room, and the resize below cuts the
    // unused tail.
    uLongf size = compressBound ((uLong) text.size());
    TBytes out (size);
    if (compress2 (out.data(), &size, text.data(), (uLong) text.size(), 1) != Z_OK)
        return {};
    out.resize (size);
    return out;
}

void SetUpDrawing()
{
    // A filled font name list marks the work as done, so calling this at the start of each run
    // costs nothing after the first time.
    if (! gFontNames.isEmpty())
        return;
    // The names must be loaded before the records are made, since each record stores its family as
    // an index into this list.
    LoadFontNames (gFontNames);
    auto record = [] (const char* family, int size) {
        TFontInfo info {};
        info.index = (int16_t) FindFontIndex (gFontNames, family, false);
        info.size = (int16_t) size;
        return info;
    };
    gDefaultTextFont = record ("Liberation Serif", 10);
    gLabelFont = record ("Liberation Sans", 10);
    gDefaultMusicFont = record ("FerunelU", 30);
    gGrooveMusicFont = record ("Ferunel GrooveU", 30);
    gBravuraFont = record ("Bravura", 30);
}

// Takes the globals off a score that is about to be destroyed. It is called while the score still
// exists, so the score's destructor already runs without gActiveScore or gMainScore naming it, and
// the next run starts without a stale pointer.
void ClearScoreGlobals()
{
    gActiveScore = gMainScore = nullptr;
    gArtist = &gScreenArtist;
}

std::vector<TBytes> ScoreSeeds (const juce::File& fixtures)
{
    std::vector<TBytes> seeds;
    // Stored documents are unpacked first, because this target mutates the XML text and RunScore
    // packs it again.
    for (const auto& f : fixtures.getChildFile ("score").findChildFiles (juce::File::findFiles, false, "*.kstx"))
        seeds.push_back (Inflate (ReadFile (f)));
    const auto everyRecord = fixtures.getChildFile ("score/EveryRecord.xml");
    if (everyRecord.existsAsFile())
        seeds.push_back (ReadFile (everyRecord));
    for (const auto& packed : Findings (fixtures, "*.kstx"))
        seeds.push_back (Inflate (packed));
    // A document that does not unpack, or can't be read, leaves an empty entry here. It would give
    // the fuzzer nothing to start from.
    std::erase_if (seeds, [] (const TBytes& b) { return b.empty(); });
    return seeds;
}

// Opens the file as the user would, lets `apply` change the score (a library or a setting from
// outside), then lays out and draws its first pages as the page view would.
void OpenAndDraw (const juce::File& file, const std::function<void (CScore&)>& apply = {})
{
    // Drawing needs the font records, and a target such as "midi" reaches this point without
    // having set them up.
    SetUpDrawing();
    // This flag is shared by the whole process, so it is put to a known value instead of keeping
    // what an earlier run left in it.
    gFlags[kFlagPreview] = 0;
    // imports show progress: no window and no message loop here
    CProgressDlg::SetSeam ([] (CProgressDlg&) {});
    {
        // The score lives in its own block, so it is destroyed before the progress seam is taken
        // away at the end. Both globals name it before Open, so that code reached from there which
        // asks for the current score finds this one.
        auto s = std::make_unique<CScore>();
        gActiveScore = gMainScore = s.get();
        // Zero means the document was opened. Anything else is a refusal, which is a fine outcome
        // for an input, and the score is dropped without being drawn.
        if (s->Open (file, gArtist, {}) == 0)
        {
            // Callers without a change to make pass no function, and calling an empty
            // std::function would throw.
            if (apply)
                apply (*s);
            // A fixed zoom makes the drawing independent of any zoom the opening left in the
            // score.
            s->m_zoomPct = 100;
            // Two pages at most keep the time for one input bounded. A score with one page draws
            // that one, and a score with none draws nothing.
            for (int p = 0; p < std::min (2, s->GetPageCount()); ++p)
            {
                // Each page gets a fresh 600 by 800 picture, the same size as the rectangle handed
                // to the draw context. gArtist points at this local object only for the draw and
                // must go back to the screen artist before the block ends, or it would dangle.
                CImageArtist artist (600, 800);
                gArtist = &artist;
                s->GetPage (p)->Draw (MakeDrawContext (artist, *s, { 0, 0, 600, 800 }, TDrawMode::kScreen));
                gArtist = &gScreenArtist;
            }
        }
        ClearScoreGlobals();
    }
    CProgressDlg::SetSeam ({});
}

// The fuzzer works on the plain XML, and the packing happens here. Mutating packed bytes would
// mostly produce broken streams or checksums that zlib refuses before the XML reader sees
// anything.
void RunScore (const TBytes& text)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.kstx");
    WriteFile (file, Deflate (text));
    OpenAndDraw (file);
}

// The score the file opens as is exported as MusicXML, and the export imported again.
void ExportAndImportAgain (const juce::File& file)
{
    SetUpDrawing();
    CProgressDlg::SetSeam ([] (CProgressDlg&) {});
    {
        auto s = std::make_unique<CScore>();
        gActiveScore = gMainScore = s.get();
        if (s->Open (file, gArtist, {}) == 0)
        {
            const auto exported = FuzzWorkFolder().getChildFile ("exported.musicxml");
            // The second import happens only when the writer reports success, so a half-written or
            // older export is not taken for this score's result.
            if (WriteMusicXMLFile (s.get(), gArtist, exported))
            {
                // The first score stays alive while the second is read, since the export came from
                // it and both share this scope. The globals move to the second one, as it is now
                // the score being opened.
                auto again = std::make_unique<CScore>();
                gActiveScore = gMainScore = again.get();
                // The result is not looked at: a refused re-import is acceptable, and what this
                // step is after is a crash or a sanitizer report on the way. The imported score is
                // not drawn here.
                again->Open (exported, gArtist, {});
            }
        }
        ClearScoreGlobals();
    }
    CProgressDlg::SetSeam ({});
}

// Uses the same file name as RunScore without a clash, because a process runs one target and has a
// work folder of its own.
void RunScoreExport (const TBytes& text)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.kstx");
    WriteFile (file, Deflate (text));
    ExportAndImportAgain (file);
}

// The fixture score that holds every kind of record, opened with `apply` run on it and its
// first pages drawn: what a library or a setting read from outside does to a score.
void DrawEveryRecord (const std::function<void (CScore&)>& apply)
{
    // The packed fixture is made on the first call and reused by later runs in the same process.
    // This relies on the work and fixture folders being set, which the driver does before it asks
    // for seeds or runs an input.
    const auto file = FuzzWorkFolder().getChildFile ("every-record.kstx");
    if (! file.existsAsFile())
        WriteFile (file, Deflate (ReadFile (FuzzFixtures().getChildFile ("score/EveryRecord.xml"))));
    OpenAndDraw (file, apply);
}

// ---- MusicXML: plain text, and the compressed archive around it
const char* const kMusicXmlContainer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>";

// The built-in document makes this list non-empty even without fixtures. Its bars add up, so the
// importer reaches the later marks: at 4 divisions a quarter, a 3/4 bar has 12. The first voice
// fills them with 4 + 2 + 6, the chord note adding no time. The backup of 12 returns to the start
// of the bar, and the second voice fills 12 again.
std::vector<TBytes> MusicXmlSeeds (const juce::File& fixtures)
{
    std::vector<TBytes> seeds;
    for (const auto& f : fixtures.getChildFile ("musicxml").findChildFiles (juce::File::findFiles, false, "*.musicxml"))
        seeds.push_back (ReadFile (f));
    for (auto& b : Findings (fixtures, "*.musicxml"))
        seeds.push_back (std::move (b));
    // a small document touching what the fixture lacks: header, grace and cue notes, chords,
    // marks, repeats, tablature
    seeds.push_back (ToBytes (juce::String (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">\n<score-partwise version=\"3.1\"><work><work-title>T</work-title></work>"
        "<identification><creator type=\"composer\">C</creator><rights>R</rights></identification>"
        "<defaults><scaling><millimeters>7</millimeters><tenths>40</tenths></scaling><page-layout><page-height>1600</page-height>"
        "<page-width>1200</page-width></page-layout></defaults><credit page=\"1\"><credit-words>Title</credit-words></credit>"
        "<part-list><part-group type=\"start\" number=\"1\"><group-symbol>brace</group-symbol></part-group>"
        "<score-part id=\"P1\"><part-name>A</part-name><score-instrument id=\"I1\"/><midi-instrument id=\"I1\"><midi-program>1</midi-program></midi-instrument></score-part>"
        "<score-part id=\"P2\"><part-name>B</part-name></score-part><part-group type=\"stop\" number=\"1\"/></part-list>"
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4</divisions><key><fifths>-3</fifths><mode>minor</mode></key>"
        "<time><beats>3</beats><beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
        "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
        "<barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>"
        "<note><grace slash=\"yes\"/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type><staff>1</staff></note>"
        "<note><pitch><step>E</step><alter>-1</alter><octave>5</octave></pitch><duration>4</duration><voice>1</voice><type>quarter</type>"
        "<accidental>flat</accidental><stem>down</stem><staff>1</staff><notations><articulations><staccato/><accent/></articulations>"
        "<fermata/></notations></note><note><chord/><pitch><step>G</step><octave>5</octave></pitch><duration>4</duration><voice>1</voice>"
        "<type>quarter</type><staff>1</staff></note><note><cue/><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration>"
        "<voice>1</voice><type>eighth</type><dot/><staff>1</staff></note><note><rest/><duration>6</duration><voice>1</voice><staff>1</staff></note>"
        "<backup><duration>12</duration></backup><note><pitch><step>C</step><octave>3</octave></pitch><duration>12</duration><voice>2</voice>"
        "<type>half</type><dot/><staff>2</staff></note><barline location=\"right\"><bar-style>light-heavy</bar-style>"
        "<repeat direction=\"backward\" times=\"2\"/></barline></measure><measure number=\"2\"><print new-system=\"yes\"/>"
        "<attributes><time><beats>6</beats><beat-type>8</beat-type></time></attributes><forward><duration>12</duration></forward></measure></part>"
        "<part id=\"P2\"><measure number=\"1\"><attributes><divisions>1</divisions><staff-details><staff-lines>6</staff-lines>"
        "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>2</tuning-octave></staff-tuning></staff-details>"
        "<clef><sign>TAB</sign></clef></attributes><note><pitch><step>E</step><octave>3</octave></pitch><duration>3</duration>"
        "<notations><technical><string>4</string><fret>2</fret></technical></notations></note></measure>"
        "<measure number=\"2\"><note><rest measure=\"yes\"/><duration>3</duration></note></measure></part></score-partwise>\n")));
    return seeds;
}

// The text is written as it is, since this format is not packed. The input is then opened twice,
// each time into a new score: once to draw its pages, and once to be exported and read back.
void RunMusicXml (const TBytes& text)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.musicxml");
    WriteFile (file, text);
    OpenAndDraw (file);
    // every score the importer builds is exported and the export imported again
    ExportAndImportAgain (file);
}

// Builds an archive in memory from name and content pairs, in the order given.
TBytes ZipArchive (const std::vector<std::pair<const char*, TBytes>>& entries)
{
    juce::ZipFile::Builder builder;
    // The builder owns each stream it is given, and the true flag makes the stream keep its own
    // copy of the bytes. The date is constant (month 0 is January), so the same text gives the
    // same archive each time and seeds do not change with the clock.
    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), 9, name, juce::Time (2020, 0, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return ToBytes (out.getMemoryBlock());
}

// The archive's own bytes are mutated: directory, headers and deflate streams.
std::vector<TBytes> MxlSeeds (const juce::File& fixtures)
{
    std::vector<TBytes> seeds;
    // The container names "score.xml" as the root file, so the second entry below must carry
    // exactly that name for an importer to find the music.
    const TBytes container = ToBytes (juce::String (kMusicXmlContainer));
    for (const auto& text : MusicXmlSeeds (fixtures))
        seeds.push_back (ZipArchive ({ { "META-INF/container.xml", container }, { "score.xml", text } }));
    for (auto& b : Findings (fixtures, "*.mxl"))
        seeds.push_back (std::move (b));
    return seeds;
}

// The bytes go to disk untouched, so damage to the zip structure itself reaches the reader. The
// export round trip is left to the "musicxml" target, which covers the same music without the
// archive.
void RunMxl (const TBytes& archive)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.mxl");
    WriteFile (file, archive);
    OpenAndDraw (file);
}

// ---- Standard MIDI Files, opened as File > Open does with the options dialog accepted
std::vector<TBytes> MidiSeeds (const juce::File& fixtures)
{
    // Sorted fixtures come first and earlier findings after them, which keeps the seed indexes
    // steady as long as no fixture is added.
    std::vector<TBytes> seeds;
    auto files = fixtures.getChildFile ("midi").findChildFiles (juce::File::findFiles, false, "*.mid");
    files.sort();
    for (const auto& f : files)
        seeds.push_back (ReadFile (f));
    for (auto& b : Findings (fixtures, "*.mid"))
        seeds.push_back (std::move (b));
    return seeds;
}

// Questions before reading (import options, old-format warnings) answered with OK or Yes.
TModalAnswer AnswerOk (const TModalRequest& r)
{
    TModalAnswer a;
    // A message box gets whatever its request gives for button 1. Any other kind of request gets a
    // plain 1.
    a.result = r.kind == TModalRequest::kMessageBox ? r.Button (1) : 1;
    return a;
}

void RunMidi (const TBytes& input)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.mid");
    WriteFile (file, input);
    // The answers must be in place before the file is opened, because the questions come up during
    // the opening. The script lasts until the function returns, so it covers the drawing as well.
    CScopedModalScript accept (AnswerOk);
    OpenAndDraw (file);
}

// ---- old Mac and PC version-2 score documents, opened as File > Open does with the warning
// answered "Yes"
std::vector<TBytes> MacPcScoreSeeds (const juce::File& fixtures, const char* magic, const char* findings,
                                   std::vector<TBytes> built)
{
    // The documents built in memory come first, so there are seeds even when the fixture folder
    // has none of the wanted kind.
    std::vector<TBytes> seeds = std::move (built);
    auto files = fixtures.getChildFile ("oldscores").findChildFiles (juce::File::findFiles, false, "*.kst");
    files.sort();
    for (const auto& f : files)
    {
        auto b = ReadFile (f);
        // The folder holds both kinds side by side, so the first four bytes decide which target a
        // document belongs to. The size test comes first, as a shorter file has no four bytes to
        // compare. Findings are told apart by their name pattern instead and are not tested here.
        if (b.size() >= 4 && std::memcmp (b.data(), magic, 4) == 0)
            seeds.push_back (std::move (b));
    }
    for (auto& b : Findings (fixtures, findings))
        seeds.push_back (std::move (b));
    return seeds;
}

// Serves both the "macscore" and the "pcscore" target. They differ in their seeds, and the opening
// code has to tell the kinds apart from the content.
void RunMacPcScore (const TBytes& input)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.kst");
    WriteFile (file, input);
    CScopedModalScript accept (AnswerOk);
    OpenAndDraw (file);
}

// ---- preferences
std::vector<TBytes> PrefsSeeds (const juce::File& fixtures)
{
    // Builds by hand the layout a framework settings file has: a "PROPERTIES" root with one
    // "VALUE" for each key. A plain value sits in the "val" attribute, as the language does, while
    // a structured one is a child element, as the preferences and the recent list are.
    TPreferences p;
    TPreferences::SetDefaults (p);
    auto xml = CreatePrefsXml (p);
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "Prefs");
    // The parent takes ownership of the child, hence the release.
    value->addChildElement (xml.release());
    auto* recent = root.createNewChildElement ("VALUE");
    recent->setAttribute ("name", "RecentList");
    recent->createNewChildElement ("RecentList")->setAttribute ("RecentFile_1", "/home/someone/a.kstx");
    auto* language = root.createNewChildElement ("VALUE");
    language->setAttribute ("name", "Language");
    language->setAttribute ("val", 3);
    std::vector<TBytes> seeds { ToBytes (root.toString()) };
    for (auto& b : Findings (fixtures, "*.settings"))
        seeds.push_back (std::move (b));
    return seeds;
}

// Goes through a start of the program: open the settings file, set defaults, load, and save again.
// The preferences are globals, so the first lines clear what the previous input left in them.
void RunPrefs (const TBytes& input)
{
    // The old settings object goes before the file is replaced, so nothing it holds can mix with
    // the new input.
    gPrefsFile.reset();
    gToolPanelXml.reset();
    gRecentFiles.clear();
    gPrefs = TPreferences();
    WriteFile (GetPrefsFile(), input);
    OpenPrefsFile();
    // The defaults go in before the load, so a value the input does not supply is a defined one
    // and not a leftover.
    TPreferences::SetDefaults (gPrefs);
    LoadPrefs();
    // Saving puts the values just loaded through the writer too, which has to cope with whatever
    // the reader let in.
    SavePrefs();
    // a damaged input was set aside: one file a run would pile up
    if (gSetAsidePrefsFile != juce::File())
        gSetAsidePrefsFile.deleteFile();
    // Cleared so that the test above speaks of the current run only when it is next reached.
    gSetAsidePrefsFile = juce::File();
    // Drops a translation that the input's language choice may have installed, since the mappings
    // are global to the framework and would change the texts of later runs.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

// ---- library files: the seed is what the program writes, the reader is what it reads back
template <typename Save>
std::vector<TBytes> SavedSeed (const juce::File& file, Save save, const juce::File& fixtures, const char* findings)
{
    // An old file is removed first, so the seed can't be something that save did not write. Some
    // callers' save functions ignore the file they are handed and write to the library's own
    // place. For those, the file passed here has to be that same place, or no seed is found.
    file.deleteFile();
    save (file);
    std::vector<TBytes> seeds;
    if (file.existsAsFile())
        seeds.push_back (ReadFile (file));
    // Null means the target has no findings of its own. If save wrote nothing either, the list is
    // empty, and the driver ends the process with a message when it is asked to write seeds.
    if (findings != nullptr)
        for (auto& b : Findings (fixtures, findings))
            seeds.push_back (std::move (b));
    return seeds;
}

juce::File WorkFile (const char* name) { return FuzzWorkFolder().getChildFile (name); }

// ---- old binary chunks: the first byte picks the record reader, the second the file version
std::vector<TBytes> OldChunkSeeds (const juce::File& fixtures)
{
    std::vector<TBytes> seeds;
    // Lays out one input: the reader byte, the version byte, the four-letter tag, a 32-bit length
    // and the values as 16-bit numbers, with the high byte first throughout.
    auto chunk = [] (uint8_t reader, uint8_t version, const char* tag, std::initializer_list<int> shorts) {
        TBytes b { reader, version };
        b.insert (b.end(), tag, tag + 4);
        // The length counts bytes, not values. The "MEAS" seed below has 15 values, so its length
        // is 30 and is stored as 00 00 00 1E.
        const uint32_t len = (uint32_t) shorts.size() * 2;
        for (int k = 3; k >= 0; --k)
            b.push_back ((uint8_t) (len >> (8 * k)));
        for (int v : shorts)
        {
            // Negative values come out in two's complement: -5 gives FF FB, and 0x0203 gives 02
            // 03.
            b.push_back ((uint8_t) (v >> 8));
            b.push_back ((uint8_t) v);
        }
        return b;
    };
    // The first number of each seed is the case in RunOldChunk that reads its tag, so the numbers
    // here and the cases there must change together. Seeds 0 to 6 reach each of the seven.
    seeds.push_back (chunk (0, 0, "MEAS", { 0x0001, 0, 0, 0, 0x0203, 120, 0, 0, 0, 0, 0, 0, 0, 0, -5 }));
    seeds.push_back (chunk (1, 0, "COND", { 2, 0x0003, 0x1009, 0, 0, 0, 0, 0, 0, 0x10ab, 0, 0, 0x0a00, 0, 0, 0, 0 }));
    seeds.push_back (chunk (2, 1, "PITM", { 2, 0x0008, 0x3300, 0, 0, 0x0008, 0x3300, 0, 0 }));
    seeds.push_back (chunk (3, 1, "STAF", { 24, 18, 96, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0 }));
    seeds.push_back (chunk (4, 1, "TITL", { 0, 2, 100, 200, 1, 0, 0, 4, 0x4142, 0x4344, 0, 10, 0 }));
    seeds.push_back (chunk (5, 1, "ALOT", { 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111 }));
    seeds.push_back (chunk (6, 1, "FNTS", { 1, 3, 0x4665, 0x7275, 0x6e65, 0x6c00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // inputs of this target as found (reader and version bytes first)
    for (auto& f : Findings (fixtures, "oldchunks-*.bin"))
        seeds.push_back (std::move (f));
    // bare chunks
    for (const auto& f : Findings (fixtures, "old-*.bin"))
    {
        // These findings hold just a chunk, so the two selecting bytes are put in front. A first
        // letter of M picks reader 0, anything else reader 1, and the version is 0. The size test
        // also keeps f[0] from being read in an empty file.
        TBytes b { (uint8_t) (f.size() > 4 && f[0] == 'M' ? 0 : 1), 0 };
        b.insert (b.end(), f.begin(), f.end());
        seeds.push_back (std::move (b));
    }
    return seeds;
}

void RunOldChunk (const TBytes& input)
{
    // The first two bytes select the reader and the version, so a shorter input holds nothing to
    // read. This returns before any global is touched, so the resets at the end are not missed.
    if (input.size() < 2)
        return;
    OldChunkInput old (input.data(), input.size());
    // A reference into the input object, which therefore has to live until the switch is done.
    CChunkFile& file = old.file;
    try
    {
        // The remainder gives every byte value a reader, so no mutation of the first byte is
        // wasted: 9 picks case 2, for example.
        switch (old.reader % 7)
        {
            case 0:
            case 1:
            {
                // Bars and their items need a score around them, so the smallest one is made
                // afresh for each input and destroyed at the end of the case.
                auto score = MakeScore (1, 1);
                CBar& bar = score->Bars()[0];
                // Reader 0 takes the bar record and then the items that follow it in the same
                // input. Reader 1 goes straight to the items, so a chunk can reach them without a
                // valid bar record in front.
                if (input[0] % 7 == 0)
                    bar.ReadOld (score.get(), file);
                bar.ReadOldItems (file);
                break;
            }
            case 2:
            {
                CItemArray a;
                a.ReadOld (nullptr, file, CChunkFile::MakeTag ("PITM"));
                break;
            }
            case 3:
            {
                CStaff s;
                s.ReadOld (nullptr, file);
                break;
            }
            case 4:
            {
                THeaderItem h {};
                THeaderItem::ReadOld (h, file);
                break;
            }
            case 5:
            {
                TNoteSpacing s;
                // The table starts from the defaults, so it holds defined values even if the
                // reader stops half-way.
                SetDefaultNoteSpacing (s);
                ReadOldNoteSpacing (s, file, CChunkFile::MakeTag ("ALOT"));
                break;
            }
            default:
            {
                CStdArray<TFontStorage> table;
                // An even second byte picks the font table chunk, an odd one the old Mac font
                // names. The built seed has a 1 there, so it starts in the second reader.
                if (input[1] % 2 == 0)
                    ReadFontTableChunk (table, file, CChunkFile::MakeTag ("FNTS"));
                else
                    ReadOldMacFontNames (table, file, CChunkFile::MakeTag ("FNTS"));
                // Reading the table is half of the work. Each stored id is then looked up again as
                // a score's font would be, so an entry the reader accepted has to hold up in use.
                for (int i = 0; i < table.GetCount(); ++i)
                {
                    TFontInfo font { table[i].id, 10, 0, 0 };
                    ConvertStoredFont (table, font);
                }
                break;
            }
        }
    }
    catch (...) // refusals: TError codes and failed storage
    {
    }
    // Both the normal way out and a caught refusal arrive here, so the version globals are cleared
    // in either case and can't colour the next input.
    gFileVersion = 0;
    gOldFile = 0;
}

// ---- binary score documents ("KSSC"), opened as the user would
std::vector<TBytes> OldScoreSeeds (const juce::File& fixtures)
{
    std::vector<TBytes> seeds;
    for (const auto& f : fixtures.getChildFile ("score").findChildFiles (juce::File::findFiles, false, "*.kst"))
        seeds.push_back (ReadFile (f));
    // This pattern also matches findings named for the Mac and PC targets, such as "x-mac.kst", so
    // those are tried here as well.
    for (auto& found : Findings (fixtures, "*.kst"))
        seeds.push_back (std::move (found));
    // an older version without chunked tracks, and a braced pair of piano tracks
    for (const int version : { 1000, 1040 })
    {
        // Two small documents are built, one in each version, and only the 1040 one has its tracks
        // braced.
        TOldScoreContent content;
        content.version = version;
        content.braced = version == 1040;
        // The note value is 60 + t + b, so the notes differ from place to place: t = 1 and b = 2
        // gives 63. The version is captured by value, as the records have to match the document's
        // own version.
        content.items = [version] (int t, int b, std::vector<TOldBytes>& out) { out.push_back (OldNoteRecord (version, 0, 60 + t + b, 0)); };
        seeds.push_back (ToBytes (WriteOldScore (content)));
    }
    return seeds;
}

void RunOldScore (const TBytes& input)
{
    const auto file = FuzzWorkFolder().getChildFile ("input.kst");
    WriteFile (file, input);
    CScopedModalScript accept (AnswerOk);
    OpenAndDraw (file);
    // Opening an old document can leave these globals set, and a later input has to start from the
    // same values as the first. They are cleared after the drawing, which may still depend on
    // them.
    gFileVersion = 0;
    gOldFile = 0;
    gMacFile = 0;
}

// ---- pictures inside score documents, seeded with the picture findings of every source
std::vector<TBytes> PictureSeeds (const juce::File& fixtures)
{
    // A small picture in which the colour and the opacity change from pixel to pixel. The factors
    // keep each channel within a byte: red reaches 8 * 28 = 224, green 5 * 40 = 200, and the
    // opacity falls from 255 to 175.
    juce::Image image (juce::Image::ARGB, 9, 6, true);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 28), (uint8_t) (y * 40), 90, (uint8_t) (255 - x * 10)));
    std::vector<TBytes> seeds;
    // Encodes the same picture with the format given. Taking an rvalue lets the calls below pass a
    // temporary format object.
    const auto encode = [&] (juce::ImageFileFormat&& format) {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        seeds.push_back (ToBytes (out.getMemoryBlock()));
    };
    // PNG keeps the opacity and JPEG has none, so the two seeds lead to different pixel layouts in
    // the decoder.
    encode (juce::PNGImageFormat());
    encode (juce::JPEGImageFormat());
    // Findings are picked by prefix, so those made by the background and GIF readers serve here
    // too.
    for (const char* findings : { "background-*.png", "gif-*.gif" })
        for (auto& b : Findings (fixtures, findings))
            seeds.push_back (std::move (b));
    return seeds;
}

void RunPicture (const TBytes& input)
{
    const auto image = DecodePicture (input.data(), input.size());
    // Reads the last pixel, the far corner of the decoded data. A picture whose buffer is smaller
    // than its stated size then shows up under the sanitizer. An invalid image is a refusal and is
    // left alone.
    if (image.isValid())
        image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1);
}

// ---- File > Load Image and the graphics palette's image tool: the chosen file as they read it
std::vector<TBytes> LoadImageSeeds (const juce::File& fixtures)
{
    auto seeds = PictureSeeds (fixtures);
    // A frame needs 9 * 6 = 54 indexes into its palette of five colours. The formula in the loop
    // runs 0, 2, 4, 1, 3 and repeats, so each colour is used and no index passes 4.
    TGifFrame first { 9, 6, {}, { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF }, 4, false };
    for (int i = 0; i < 9 * 6; ++i)
        first.indices.push_back ((uint8_t) (i * 7 % 5));
    // The second frame has the same pixels but is interlaced, and its transparent index of -1 lies
    // outside the palette. The two-frame file puts it first, so the first picture read from that
    // file takes the interlaced path.
    TGifFrame second = first;
    second.interlaced = true;
    second.transparent = -1;
    seeds.push_back (WriteGif ({ first }));
    seeds.push_back (WriteGif ({ second, first }));
    return seeds;
}

// The name ends in .gif whatever the bytes are, so PNG and JPEG seeds arrive under an extension
// that does not match them.
void RunLoadImage (const TBytes& input)
{
    const auto file = FuzzWorkFolder().getChildFile ("chosen.gif");
    WriteFile (file, input);
    const auto image = ReadPictureFile (file);
    if (image.isValid())
        image.getPixelAt (image.getWidth() - 1, image.getHeight() - 1);
}

// ---- SoundFont banks
std::vector<TBytes> SoundFontSeeds (const juce::File&)
{
    Sf2Builder b = Sf2Builder::Simple();
    b.presets.push_back ({ "Drums", 0, 128, { Sf2Builder::Zone { { { 43, Sf2Builder::Range (30, 40) }, { 41, 0 } } } } });
    // A second bank gets three identical preset zones, so one note finds several layers at once.
    Sf2Builder layered = Sf2Builder::Simple (200, 22050);
    layered.presets[0].zones.assign (3, Sf2Builder::Zone { { { 41, 0 } } });
    // The range goes in at the front because the order of generators in a SoundFont zone matters:
    // ranges come first, and the link to the sample comes last.
    layered.insts[0].zones[0].gens.insert (layered.insts[0].zones[0].gens.begin(), { 44, Sf2Builder::Range (10, 100) });
    return { b.Build(), layered.Build() };
}

// Opens the bank, finds the zones of a few programs and reads every sample they point at.
void RunSoundFont (const TBytes& input)
{
    MWtblReader reader;
    if (reader.OpenMemory (input.data(), (int32_t) input.size()) != 0)
        return;
    reader.GetPresetCount();
    // The array and the limit passed to the search use the same constant, so the search knows how
    // many regions fit.
    std::unique_ptr<MSynRegionWtbl[]> regions (new MSynRegionWtbl[MSynRegionsWtbl::kCapacity]);
    // Volatile keeps the compiler from removing the sample reads, whose sum nobody uses.
    volatile int64_t sum = 0;
    for (const int drum : { 0, 1 })
        for (const int program : { 0, 1 })
        {
            uint16_t count = 0;
            // The count is zeroed before each search, and only that many entries are read
            // afterwards, since the array still holds regions of the previous search.
            reader.FindSf2Zones (0, 0, program, drum, regions.get(), 44100.0f, &count, MSynRegionsWtbl::kCapacity, nullptr);
            // Walks each region from its start to its end, so a region that points outside the
            // bank's sample data is caught by the sanitizer. A region whose end is not past its
            // start is skipped by the loop test.
            for (int i = 0; i < count; ++i)
                for (const int16_t* p = regions[i].m_sampleStart; p < regions[i].m_sampleEnd; ++p)
                    sum = sum + *p;
        }
}

// ---- the program's own processors: their stored state, as scores, patch files and filter
// presets hand it over, then one block rendered. A stored value that leaves a control's range
// or makes the output other than numbers is a finding.
juce::MemoryBlock WrapState (const TBytes& text)
{
    // the framework's wrapping of a state element: magic, length, text
    juce::MemoryOutputStream out;
    // The length counts the text and its closing zero. A text of 10 bytes is stored with length 11
    // in a block of 4 + 4 + 11 = 19 bytes.
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The framework marks getParameter as deprecated, so the warning is silenced for this one
// function.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
void CheckControls (juce::AudioProcessor& p)
{
    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        const float v = p.getParameter (i);
        // Written as a negated range test so that NaN fails too: each comparison with NaN is
        // false, while "below 0 or above 1" would let it pass. The trap turns a bad value into a
        // crash the fuzzer records.
        if (! (v >= 0.0f && v <= 1.0f))
            __builtin_trap();
    }
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void CheckBlock (juce::AudioProcessor& p, float limit)
{
    juce::AudioBuffer<float> b (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        // Both channels carry a wave with a peak of 1, at different speeds so that left and right
        // differ. The limit therefore reads directly as the greatest gain allowed.
        b.setSample (0, i, std::sin ((float) i * 0.1f));
        b.setSample (1, i, std::cos ((float) i * 0.13f));
    }
    juce::MidiBuffer midi;
    // The framework wants a processor prepared with the rate and block size before its first
    // block.
    p.prepareToPlay (44100.0, 256);
    p.processBlock (b, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
        {
            const float v = b.getSample (c, i);
            // Infinity and NaN trap at any limit. With a limit of 2.5, a sample of 2.4 passes and
            // one of -2.6 traps.
            if (! std::isfinite (v) || std::abs (v) > limit)
                __builtin_trap();
        }
}

std::vector<TBytes> ProcessorStateSeeds (const juce::File&)
{
    std::vector<TBytes> seeds;
    // Takes a processor's stored state back to its XML text, which is what the fuzzer mutates.
    // RunProcessorState puts the wrapping on again. A state that is not wrapped XML adds no seed.
    const auto add = [&] (juce::AudioProcessor& p) {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            seeds.push_back (ToBytes (xml->toString (juce::XmlElement::TextFormat().singleLine())));
    };
    COutputProcessor out;
    CEQProcessor eq;
    CReverbProcessor reverb;
    add (out);
    add (eq);
    add (reverb);
    return seeds;
}

void RunProcessorState (const TBytes& input)
{
    // One input is given to all four processors, whichever it was written by, so each also meets
    // states of another kind. They are local objects, so nothing carries over to the next input.
    const auto state = WrapState (input);
    const auto apply = [&] (juce::AudioProcessor& p, float limit) {
        // The state goes in first and the controls are checked before any sound is made, so a trap
        // there points at the reading of the state and not at the rendering.
        p.setStateInformation (state.getData(), (int) state.getSize());
        CheckControls (p);
        CheckBlock (p, limit);
    };
    // gain +6 dB and the pan law's 1.25 at most
    COutputProcessor out;
    // A gain of 6 dB is a factor of about 1.995, and 1.995 * 1.25 is about 2.494, just under the
    // limit for a wave with a peak of 1.
    apply (out, 2.5f);
    CSendProcessor send;
    apply (send, 2.5f);
    // the equalizer's bands and the reverb stay bounded, if louder
    CEQProcessor eq;
    apply (eq, 1.0e4f);
    CReverbProcessor reverb;
    apply (reverb, 1.0e4f);
}

// One engine for the process, as the program has one: it renders offline.
CAudioEngine& FuzzEngine()
{
    // Made on first use and never deleted, so no static destructor takes it down while the process
    // exits. The global is set once in here, so a caller that replaces it, as RunAudioSettings
    // does, has to put it back.
    static CAudioEngine* engine = [] {
        auto* e = new CAudioEngine();
        gAudioEngine = e;
        return e;
    }();
    return *engine;
}

// Every node of the current graph keeps its controls in range, and a block of it is numbers.
void CheckCurrentGraph()
{
    auto* graph = FuzzEngine().GetCurrentGraph();
    if (graph == nullptr)
        return;
    // Only the output processors have their controls checked. Nodes of other kinds are passed over
    // here but still take part in the rendering below.
    for (auto* node : graph->getNodes())
        if (auto* p = dynamic_cast<COutputProcessor*> (node->getProcessor()))
            CheckControls (*p);
    // The graph reads its input from the buffer and writes its output to it, so the buffer needs
    // the larger of the two counts. A graph with no inputs and 6 outputs gets 6 channels, and one
    // with fewer than 2 still gets 2.
    const int channels = std::max (2, std::max (graph->getTotalNumInputChannels(), graph->getTotalNumOutputChannels()));
    juce::AudioBuffer<float> b (channels, 512);
    // A new audio buffer is not cleared by itself, and stray numbers in it could look like a fault
    // of the graph.
    b.clear();
    juce::MidiBuffer midi;
    // A note at the very first sample gives instruments in the graph something to play.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    graph->prepareToPlay (44100.0, 512);
    graph->processBlock (b, midi);
    // Only NaN and infinity count here. There is no loudness limit as in CheckBlock, since a mixer
    // may add up many signals.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                __builtin_trap();
}

// A score opened with the engine running: its mixer graph is read and rendered.
void RunEngineScore (const TBytes& text)
{
    // Called for its effect: the engine has to exist before the score is opened, so that the
    // opening finds it through the global.
    FuzzEngine();
    const auto file = FuzzWorkFolder().getChildFile ("engine.kstx");
    WriteFile (file, Deflate (text));
    SetUpDrawing();
    {
        auto s = std::make_unique<CScore>();
        gActiveScore = gMainScore = s.get();
        if (s->Open (file, gArtist, {}) == 0)
        {
            // A negative slot means the opening gave the score no graph, so one is made now.
            // Otherwise the graph from the document is checked as it was read.
            if (s->m_audioGraphSlot < 0)
                s->InitAudioEngine (false);
            // Has to run while the score still exists, before the globals are cleared and the
            // score goes.
            CheckCurrentGraph();
        }
        ClearScoreGlobals();
    }
}

// A "FILTER" preset file given to an output processor and an equalizer of the engine's graph.
std::vector<TBytes> FilterPresetSeeds (const juce::File&)
{
    std::vector<TBytes> seeds;
    // Each processor state becomes a preset of its own: wrapped as binary, then stored as base-64
    // text in a "STATE" element.
    for (auto& state : ProcessorStateSeeds ({}))
    {
        juce::XmlElement filter ("FILTER");
        filter.createNewChildElement ("STATE")->addTextElement (WrapState (state).toBase64Encoding());
        seeds.push_back (ToBytes (filter.toString()));
    }
    return seeds;
}

// The engine with a graph selected: one made for the fuzzer when no score has one.
CAudioEngine& FuzzEngineWithGraph()
{
    auto& engine = FuzzEngine();
    // The graph made here stays for the rest of the process, so the targets that use it must take
    // out the nodes they add.
    if (engine.GetCurrentGraph() == nullptr)
        engine.CreateScoreGraph();
    return engine;
}

void RunFilterPreset (const TBytes& input)
{
    auto& engine = FuzzEngineWithGraph();
    const auto file = WorkFile ("preset.xml");
    WriteFile (file, input);
    // The same preset goes to both kinds of processor in turn, so a preset saved by one is also
    // tried on the other.
    for (auto* processor : { (juce::AudioProcessor*) new COutputProcessor(), (juce::AudioProcessor*) new CEQProcessor() })
    {
        const int node = engine.AddNode (processor, 0);
        if (node < 0)
            continue;
        engine.RestoreFilterState (file, node);
        if (auto* p = engine.GetNodeProcessor (node))
        {
            CheckControls (*p);
            // The limits are those of RunProcessorState: 2.5 for the output processor and the
            // looser one for the equalizer, whose bands can add up.
            CheckBlock (*p, dynamic_cast<CEQProcessor*> (p) != nullptr ? 1.0e4f : 2.5f);
        }
        // The graph is shared by all runs, so a node left behind would add to each later one.
        engine.GetCurrentGraph()->removeNode (juce::AudioProcessorGraph::NodeID ((juce::uint32) node));
    }
}

// A patch file ("Patches" of "Patch" elements, each with a base-64 "State") as a track preset
// reads it: each state handed to an output processor node.
std::vector<TBytes> PatchFileSeeds (const juce::File&)
{
    std::vector<TBytes> seeds;
    juce::XmlElement patches ("Patches");
    // All states go into a single document as separate patches, so the one seed already makes
    // RunPatchFile go round its loop more than once.
    for (auto& state : ProcessorStateSeeds ({}))
    {
        auto* patch = patches.createNewChildElement ("Patch");
        auto* info = patch->createNewChildElement ("Info");
        info->setAttribute ("name", "Piano");
        info->setAttribute ("device", "GM Player 1");
        patch->createNewChildElement ("State")->addTextElement (WrapState (state).toBase64Encoding());
    }
    seeds.push_back (ToBytes (patches.toString()));
    return seeds;
}

void RunPatchFile (const TBytes& input)
{
    auto& engine = FuzzEngineWithGraph();
    const auto file = WorkFile ("Patches.xml");
    WriteFile (file, input);
    // Text that does not parse ends the run before a node is added, so there is nothing to clean
    // up.
    const auto root = ParseXmlFileSafely (file);
    if (root == nullptr)
        return;
    // One node serves the whole file. Each patch is applied on top of the one before, as happens
    // when a user tries patches one after another on a track.
    const int node = engine.AddNode (new COutputProcessor(), 0);
    if (node < 0)
        return;
    int n = 0;
    for (auto* patch : root->getChildIterator())
    {
        // At most 64 children are tried, so a mutated file with thousands of them can't use up the
        // time limit.
        if (++n > 64)
            break;
        // Children are taken whatever their tag. One without a "State" hands on a null element,
        // which the engine has to cope with.
        engine.ApplyNodeState (patch->getChildByName ("State"), node);
        if (auto* p = engine.GetNodeProcessor (node))
        {
            CheckControls (*p);
            CheckBlock (*p, 2.5f);
        }
    }
    engine.GetCurrentGraph()->removeNode (juce::AudioProcessorGraph::NodeID ((juce::uint32) node));
}

// ---- a hosted plug-in's stored state: a score's "FILTER" of the test effect "KT Gain" (VST3)
// whose "STATE" holds the input, made through the framework's VST3 host, then a block rendered
const juce::PluginDescription* FuzzHostedGain()
{
    // The search for the plug-in runs once for the process, and its result is kept, whether found
    // or not.
    static const std::optional<juce::PluginDescription> gain = []() -> std::optional<juce::PluginDescription> {
        auto& engine = FuzzEngineWithGraph();
        const auto bundle = juce::File (KESTRUNE_FUZZ_PLUGINS_DIR).getChildFile ("KT Gain.vst3");
        for (auto* format : engine.GetFormatManager().getFormats())
            if (format->getName() == "VST3")
            {
                // The array deletes its descriptions when it goes, so the one found is copied both
                // into the known list and into the result.
                juce::OwnedArray<juce::PluginDescription> found;
                format->findAllTypesForFile (found, bundle.getFullPathName());
                if (! found.isEmpty())
                {
                    // The engine makes a plug-in from its list of known ones, so the test effect
                    // has to be in that list before RunPluginState loads a filter that names it.
                    engine.GetKnownPlugins().addType (*found[0]);
                    return *found[0];
                }
            }
        return std::nullopt;
    }();
    // without the plug-in the target would fuzz nothing: that is a fault of the build
    if (! gain.has_value())
        __builtin_trap();
    // Points into the static object, so it stays valid for the rest of the process.
    return &*gain;
}

// The test effect's own states at a few gains, as it gives them.
const std::vector<juce::MemoryBlock>& HostedGainStates()
{
    static const std::vector<juce::MemoryBlock> states = [] {
        std::vector<juce::MemoryBlock> out;
        juce::String error;
        auto instance = FuzzEngine().GetFormatManager().createPluginInstance (*FuzzHostedGain(), 44100.0, 512, error);
        if (instance == nullptr)
            __builtin_trap();
        // Sets all parameters to one value at a time, so the three states differ. The first of
        // them, at 1.0, is the one WithOwnChunks takes its replacement chunks from.
        for (const float value : { 1.0f, 0.25f, 0.0f })
        {
            for (auto* p : instance->getParameters())
                p->setValueNotifyingHost (value);
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            out.push_back (state);
        }
        return out;
    }();
    return states;
}

std::vector<TBytes> PluginStateSeeds (const juce::File& fixtures)
{
    // Seeds and findings are the raw binary states, wrapping included, so the host's reading of
    // the wrapping is fuzzed as well.
    auto seeds = Findings (fixtures, "pluginstate-*.bin");
    for (const auto& state : HostedGainStates())
        seeds.push_back (ToBytes (state));
    return seeds;
}

// What the plug-in's component and controller read are its own: the framework's plug-in side
// trusts the sizes inside them. A state the program passes on gets the chunks of one of the
// effect's own states where it holds others, so the fuzzing stays on the host's side.
juce::MemoryBlock WithOwnChunks (const juce::MemoryBlock& checked)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (checked.getData(), (int) checked.getSize());
    if (xml == nullptr)
        __builtin_trap(); // a checked state is one the host reads
    const auto own = juce::AudioProcessor::getXmlFromBinary (HostedGainStates()[0].getData(), (int) HostedGainStates()[0].getSize());
    for (const char* name : { "IComponent", "IEditController" })
        if (auto* chunk = xml->getChildByName (name))
        {
            // the host's reading of a chunk
            juce::MemoryBlock bytes;
            bytes.fromBase64Encoding (chunk->getAllSubText());
            bool known = false;
            for (const auto& state : HostedGainStates())
                if (auto x = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
                    if (auto* c = x->getChildByName (name))
                        known = known || c->getAllSubText() == chunk->getAllSubText();
            if (! known)
            {
                // The old text goes first, as adding text would otherwise append to it. A chunk
                // missing from the input stays missing, because only elements that were found are
                // looked at.
                chunk->deleteAllTextElements();
                if (auto* c = own->getChildByName (name))
                    chunk->addTextElement (c->getAllSubText());
            }
        }
    juce::MemoryBlock out;
    // Back into the framework's binary wrapping, the form in which the filter stores a state.
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

void RunPluginState (const TBytes& input)
{
    const auto* gain = FuzzHostedGain();
    // A state the check refuses is passed on as it came, so the engine has to refuse it by itself.
    // Only an accepted one has its chunks replaced.
    juce::MemoryBlock state (input.data(), input.size()), checked;
    if (CPluginInstance::CheckHostedState (input.data(), (int) input.size(), checked))
        state = WithOwnChunks (checked);
    juce::XmlElement filter ("FILTER");
    filter.setAttribute ("nodeId", 77);
    filter.addChildElement (gain->createXml().release());
    // The element is built as a score would hold it: the plug-in's description beside its state,
    // the latter as base-64 text.
    filter.createNewChildElement ("STATE")->addTextElement (state.toBase64Encoding());
    auto& engine = FuzzEngineWithGraph();
    const int node = engine.LoadFilter (filter, -1);
    if (node < 0)
        __builtin_trap(); // a known plug-in is made whatever its state
    if (auto* p = engine.GetNodeProcessor (node))
        CheckBlock (*p, 2.5f); // a gain of 0..1
    engine.GetCurrentGraph()->removeNode (juce::AudioProcessorGraph::NodeID ((juce::uint32) node));
}

// ---- the background picture of the support folder, as the main view loads it at every start
// (seeded as the pictures are)
void RunBackground (const TBytes& input)
{
    WriteFile (GetSupportFolder ("Resources").getChildFile ("ScoreBackground.png"), input);
    // An empty input deletes the file, and a damaged one does not decode. In both cases the loader
    // has to fall back to a picture, so an invalid image is a finding.
    const auto image = LoadBackground();
    if (! image.isValid())
        __builtin_trap(); // the built-in picture at least
    // The report may put up a message, so the answer has to be ready before it is called.
    CScopedModalScript accept (AnswerOk);
    ReportUnreadableBackground();
}

// ---- a bank played: a few notes of its first presets rendered
std::vector<TBytes> SoundFontRenderSeeds (const juce::File& fixtures)
{
    auto seeds = SoundFontSeeds (fixtures);
    for (auto& b : Findings (fixtures, "*.sf2"))
        seeds.push_back (std::move (b));
    return seeds;
}

void RunSoundFontRender (const TBytes& input)
{
    // One synthesizer serves all inputs, as building it each time would be slow. If it can't be
    // initialised, the pointer stays null and each run returns at once.
    static MSynModuleGs* synth = [] {
        auto* s = new MSynModuleGs (1, 16, 2, 128, 2, 4, 8);
        s->SetPresetFallback (false);
        return s->Initialize() == SYN_OK ? s : nullptr;
    }();
    // The size is passed on as a 32-bit signed number, so anything larger is left out before the
    // cast.
    if (synth == nullptr || input.size() > (size_t) std::numeric_limits<int32_t>::max())
        return;
    if (synth->LoadBankMemory (0, input.data(), (int32_t) input.size()) != SYN_OK)
        return;
    synth->SetSampleRate (44100.0f);
    synth->SetBlockSize (256);
    // Needs no capture, since the synthesizer is a static variable. The message points at a local
    // array that is gone once the call returns.
    const auto send = [] (uint8_t status, uint8_t a, uint8_t b) {
        uint8_t data[3] = { a, b, 0 };
        TMidMessage msg;
        msg.status = status;
        msg.data = data;
        synth->ShortMessage (msg);
    };
    float left[256], right[256];
    float* ch[2] = { left, right };
    // Channels count from 0 here, so 9 is the tenth, which General MIDI keeps for drums. With two
    // programs on each of three channels, the notes are played six times.
    for (const int channel : { 0, 1, 9 })
        for (const int program : { 0, 1 })
        {
            send ((uint8_t) (0xC0 | channel), (uint8_t) program, 0);
            for (const int key : { 36, 60, 84 })
                send ((uint8_t) (0x90 | channel), (uint8_t) key, 100);
            // Four blocks of 256 samples are about 23 ms at 44100 Hz, enough to start the voices
            // and run through some sample data. The output itself is not examined.
            for (int block = 0; block < 4; ++block)
                synth->Render (nullptr, ch, 256);
            send ((uint8_t) (0xB0 | channel), 123, 0); // all notes off
            // One more block after the release lets the voices pass from sounding to ending.
            synth->Render (nullptr, ch, 256);
        }
}

// ---- MIDI input bytes as an input device delivers them, through the hub
std::vector<TBytes> MidiInputSeeds (const juce::File&)
{
    // The first input has complete channel messages, the second a system-exclusive message and
    // single-byte real-time ones. The third uses running status: 62, 100 and 64, 100 follow the
    // first note without a status byte.
    return { { 0x90, 60, 100, 0x80, 60, 0, 0xB0, 7, 90, 0xC0, 5, 0xE0, 0, 64 },
             { 0xF0, 0x7F, 0x7F, 0x06, 0x02, 0xF7, 0xB0, 108, 127, 0xB0, 29, 127, 0xFA, 0xFC, 0xF8 },
             { 0x90, 60, 100, 62, 100, 64, 100, 0xD0, 40, 0xA0, 60, 30 } };
}

void RunMidiInput (const TBytes& input)
{
    gCurMidi = &gMidi;
    TMidiSource keyboard { kControllerKeyboardName }, other { "Fuzz Input" };
    int used = 0;
    uint8_t running = 0;
    // Moves on by what the last message used, and by at least one byte, so the loop can't stand
    // still. The third seed is read at offsets 0, 3, 5, 7 and 9.
    for (size_t at = 0; at < input.size(); at += (size_t) std::max (used, 1))
    {
        used = 0;
        const juce::MidiMessage m (input.data() + at, (int) (input.size() - at), used, running, 0.0, true);
        if (used <= 0)
            break;
        // Only channel messages, 0x80 to 0xEF, set the running status. After 0x90, 60, 100 the
        // bytes 62, 100 are then read as another note-on.
        if (m.getRawDataSize() > 0 && m.getRawData()[0] >= 0x80 && m.getRawData()[0] < 0xF0)
            running = m.getRawData()[0];
        // The offset's lowest bit picks the source, so the input itself decides it. The first seed
        // has messages at 0, 3, 6, 9 and 11, which go to the other source, the keyboard, the other
        // source, and twice to the keyboard.
        DispatchMidiInput ((at & 1) != 0 ? &keyboard : &other, m);
    }
    // Dispatching may have stored a remote command here. It is cleared so that the next input does
    // not find it.
    gRemoteAction.store (0);
    gRemoteValue.store (0);
}

// ---- a user preset dropped on an empty score and on the every-record score
std::vector<TBytes> UserPresetSeeds (const juce::File& fixtures)
{
    auto seeds = PatchFileSeeds (fixtures);
    const auto presets = fixtures.getChildFile ("presets");
    for (const auto& f : presets.findChildFiles (juce::File::findFiles, true, "*.xml"))
        seeds.push_back (ReadFile (f));
    return seeds;
}

void RunUserPreset (const TBytes& input)
{
    std::string text (input.begin(), input.end());
    text = text.c_str(); // the file's text up to a NUL, as the drop hands it over
    CScopedModalScript accept (AnswerOk);
    // Runs between the opening and the drawing, so the pages are drawn with the sounds already
    // changed. The text is captured by reference, which is fine as the call ends before it goes.
    DrawEveryRecord ([&text] (CScore& s) {
        gMainScore = &s;
        // Two calls with the flags swapped, so both ways of applying a preset are tried on the
        // same score, the second on top of the first.
        gDocManager.RemapSounds (0, text.c_str(), true, false);
        gDocManager.RemapSounds (0, text.c_str(), false, true);
    });
    ClearScoreGlobals();
}

// ---- a font file's kerning table, as a text face of the machine is given its faster copy
TBytes MinimalKernFont()
{
    // a table directory of one 'kern' table: version 0, one horizontal subtable of three pairs
    juce::MemoryOutputStream out;
    // Font files store numbers with the high byte first, so these helpers write them byte by byte.
    const auto u16 = [&] (int v) { out.writeByte ((char) (v >> 8)); out.writeByte ((char) v); };
    const auto u32 = [&] (juce::uint32 v) { u16 ((int) (v >> 16)); u16 ((int) (v & 0xFFFF)); };
    // The table has a header of 4 bytes, a subtable header of 14 and 6 for each pair: 4 + 14 + 18
    // = 36.
    const int pairs = 3, kernLength = 4 + 14 + 6 * pairs;
    u32 (0x00010000); u16 (1); u16 (16); u16 (0); u16 (0);
    // The directory entry puts the table at offset 28, right behind the 12-byte file header and
    // this one 16-byte entry. The two must agree, or a reader looks in the wrong place.
    out.write ("kern", 4); u32 (0); u32 (28); u32 ((juce::uint32) kernLength);
    u16 (0); u16 (1);
    // The subtable length is 14 + 18 = 32. The search fields follow from the three pairs: the
    // largest power of two that fits is 2, so the range is 2 * 6 = 12, the selector 1 and the
    // shift 18 - 12 = 6.
    u16 (0); u16 (14 + 6 * pairs); u16 (1); u16 (pairs); u16 (12); u16 (1); u16 (6);
    for (int i = 0; i < pairs; ++i)
    {
        // Gives the pairs (36, 57), (37, 56) and (38, 55) with -40, -50 and -60. The left glyph
        // rises, as the format wants its pairs sorted for a binary search.
        u16 (36 + i); u16 (57 - i); u16 (-40 - 10 * i);
    }
    return ToBytes (out.getMemoryBlock());
}

std::vector<TBytes> KerningSeeds (const juce::File&)
{
    std::vector<TBytes> seeds { MinimalKernFont() };
    // a real face with such a table, where the machine has one of a size worth mutating
    for (const char* path : { "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf" })
        if (const juce::File f (path); f.existsAsFile() && f.getSize() < 800000)
        {
            // One real face is enough, so the list ends with one or two seeds. RunKerning relies
            // on that to tell whether a real face was found.
            seeds.push_back (ReadFile (f));
            break;
        }
    return seeds;
}

void RunKerning (const TBytes& input)
{
    // The framework's typeface of the installed face the file stands for (the program's faces
    // come from the framework's own scan of installed files, never from outside bytes): that of
    // the real seed face, so that a mutated copy of it reaches the glyphs.
    static const juce::Typeface::Ptr made = [] {
        // With two seeds, the last one is the real face, and the typeface is made from it once for
        // the process. A machine without it gets a null typeface, and each run then ends at once.
        const auto seeds = KerningSeeds ({});
        if (seeds.size() < 2)
            return juce::Typeface::Ptr(); // no real face on this machine
        return juce::Typeface::createSystemTypefaceFor (seeds.back().data(), seeds.back().size());
    }();
    if (made == nullptr)
        return;
    const auto file = WorkFile ("face.ttf");
    WriteFile (file, input);
    // A null result means the table was refused, which is a fine outcome.
    if (auto copy = CTableKernTypeface::Create (*made, file))
    {
        juce::Font font (copy);
        font.setHeight (20.0f);
        // The text is full of pairs that faces usually kern, such as AV and To, so the width goes
        // through the table lookups. Volatile keeps the unused result from being dropped.
        volatile float width = font.getStringWidthFloat ("AVAWTo Ty.");
        (void) width;
        // Laying out glyphs is a second way into the typeface, beside measuring a width.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "WAVE fly", 0.0f, 0.0f);
    }
}

// ---- the start-up read-ahead of a recent score, taken where the document reader asks for it
void RunReadAhead (const TBytes& text)
{
    const auto file = FuzzWorkFolder().getChildFile ("recent.kstx");
    WriteFile (file, Deflate (text));
    CReadAhead::TRequests requests;
    requests.scores.add (file);
    // Nothing in this target writes this file, so the read-ahead also has to cope with a request
    // it can't fulfil.
    requests.xmlFiles.add (file.getSiblingFile ("missing.xml"));
    requests.images.add ("KS5Background_png");
    std::unique_ptr<juce::XmlElement> root;
    int error = 0;
    {
        // The block ends the read-ahead before the file is read a second time, so the two readings
        // do not overlap.
        CReadAhead ahead (requests);
        CReadAhead::TakeScore (file, root, error);
    }
    // what the reader in place gives for the same file must be what the read-ahead gave
    std::unique_ptr<juce::XmlElement> again;
    // Both the error code and the presence of a document have to agree. A read-ahead that gave a
    // document where the reader in place gives none is a finding, even when neither crashes.
    if (KstxFile::Read (file, again) != error || (root == nullptr) != (again == nullptr))
        __builtin_trap();
    if (root != nullptr)
        OpenAndDraw (file);
}

// ---- "Audio.settings": the device set-up, the known plug-in list, the MIDI device lists and
// the plug-in paths, read as a start reads them
std::vector<TBytes> AudioSettingsSeeds (const juce::File&)
{
    juce::PropertiesFile::Options options = SettingsFileOptions();
    const auto file = FuzzWorkFolder().getChildFile ("seed-audio.settings");
    {
        // The framework writes the seed itself, so its layout is the one a real settings file has.
        // The block closes the settings before the file is read back below.
        juce::PropertiesFile settings (file, options);
        settings.setValue ("pluginPaths", "/usr/lib/vst;/opt/vst");
        settings.setValue ("pluginPathsV3", "/usr/lib/vst3");
        juce::XmlElement device ("DEVICESETUP");
        device.setAttribute ("deviceType", "ALSA");
        device.setAttribute ("audioOutputDeviceName", "default");
        device.setAttribute ("audioDeviceRate", 44100.0);
        device.setAttribute ("audioDeviceBufferSize", 512);
        settings.setValue ("audioDeviceState", &device);
        juce::KnownPluginList known;
        juce::PluginDescription d;
        d.name = d.descriptiveName = "Fuzz Synth";
        d.pluginFormatName = "VST3";
        d.manufacturerName = "Maker";
        d.fileOrIdentifier = "/usr/lib/vst3/Fuzz.vst3";
        d.uniqueId = 1234;
        d.isInstrument = true;
        known.addType (d);
        if (auto xml = known.createXml())
            settings.setValue ("pluginList", xml.get());
        juce::XmlElement midi ("midiDeviceState");
        auto* outputs = midi.createNewChildElement ("Outputs");
        auto* o = outputs->createNewChildElement ("Device");
        o->setAttribute ("name", "Synth Port");
        o->setAttribute ("enabled", 1);
        settings.setValue ("midiDeviceState", &midi);
        // Values are kept in memory until this call, and without it there would be no file to
        // read.
        settings.saveIfNeeded();
    }
    return { ReadFile (file) };
}

void RunAudioSettings (const TBytes& input)
{
    const auto file = SettingsFileOptions().getDefaultFile().getSiblingFile ("Audio.settings");
    WriteFile (file, input);
    CScopedModalScript accept (AnswerOk);
    // Another engine takes over the global for this run. The old pointer, which may be null, is
    // put back at the end so that it does not go on naming an engine that has been destroyed.
    auto* saved = gAudioEngine;
    {
        // A new engine for each input reads the settings from nothing, as a start does. Saving the
        // plug-in list afterwards writes out what the reader accepted.
        auto engine = std::make_unique<CAudioEngine>();
        gAudioEngine = engine.get();
        engine->OpenDevices();
        engine->SaveKnownPluginList();
    }
    gAudioEngine = saved;
}
} // namespace

// Instrument definition documents: the fixtures, each input parsed as one whole document and
// then loaded from the support folder as the program loads it.
std::vector<TBytes> SoundMapSeeds (const juce::File& fixtures)
{
    // These fixtures are the target's only seeds, so a wrong fixture folder leaves the list empty,
    // and the driver then stops when it is asked to write seeds.
    std::vector<TBytes> seeds;
    for (const auto& entry : juce::RangedDirectoryIterator (fixtures.getChildFile ("soundmaps"), false, "*.xml"))
        seeds.push_back (ReadFile (entry.getFile()));
    return seeds;
}

void RunSoundMap (const TBytes& input)
{
    CBuffer text;
    // One byte more than the input, which the copy below leaves as SetSize made it.
    text.SetSize (input.size() + 1, true);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (! input.empty())
        std::memcpy (text.GetData(), input.data(), input.size());
    TSoundMap map;
    map.Reset();
    TMenuCursor cursor {};
    // The parser gets the bytes directly first, and then the same input again as a file in the
    // support folder. The two ways differ in how the text reaches the parser.
    gSoundMaps.ParseDeviceDocument (text, cursor, map);
    const juce::File folder = GetSupportFolder ("Sound Maps");
    WriteFile (folder.getChildFile ("input.xml"), input);
    gSoundMaps.LoadInstrumentDefinitions();
    // The loader takes in the whole folder, so it is removed to leave nothing for the next input.
    // WriteFile makes it again.
    folder.deleteRecursively();
}

const std::vector<TFuzzTarget>& GetFuzzTargets()
{
    // Built on the first call and kept, so the driver may hold a pointer to an entry. Building it
    // runs no reader and makes no seeds. Names have to be unique: the driver's search does not
    // stop at a match, so the last of two equal names would win.
    static const std::vector<TFuzzTarget> targets = {
        { "kstx", true, ScoreSeeds, RunScore },
        { "prefs", true, PrefsSeeds, RunPrefs },
        { "guitar", true,
          [] (const juce::File& fixtures) {
              // The save function ignores its argument, because the library chooses its own path.
              // That path is the one passed as the first argument here, where SavedSeed looks for
              // the result.
              return SavedSeed (CGuitarLib::GetChordLibraryFile (false), [] (const juce::File&) {
                  CGuitarLib lib;
                  lib.Save (false);
              }, fixtures, "*.xml");
          },
          [] (const TBytes& input) {
              WriteFile (CGuitarLib::GetChordLibraryFile (false), input);
              CGuitarLib lib;
              lib.LoadChordLibrary (false);
              int pitches[32] = {};
              // The stored chords are also turned into pitches, so a frame the reader accepted has
              // to hold up when it is used.
              for (int i = 0; i < lib.GetCount(); ++i)
                  if (const auto* frame = lib.GetFrame (i))
                      lib.GetFramePitches (*frame, pitches);
          } },
        { "expressions", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (GetExpressionsFile (true), [] (const juce::File&) {
                  CExpressionLib lib;
                  LoadExpressionLibrary (lib); // a first start writes the factory file
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              // Both places get the same input, so the loader finds it whichever of the two it
              // turns to.
              WriteFile (GetExpressionsFile (true), input);
              WriteFile (GetExpressionsFile (false), input);
              CExpressionLib lib;
              LoadExpressionLibrary (lib);
          } },
        { "fontmap", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("map.xml"), [] (const juce::File& f) {
                  TFontMap map;
                  map.add ({ 0xE050, 2, 24, 0xE051, 10, -10 });
                  map.add ({ 0xE062, 0, 20, 0x41, 0, 5 });
                  SaveFontMapFile (map, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              // This target draws nothing, so nobody else has filled the font name list before the
              // map is read.
              SetUpDrawing();
              WriteFile (WorkFile ("map.xml"), input);
              TFontMap map;
              LoadFontMapFile (map, WorkFile ("map.xml"));
          } },
        { "notespacing", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("spacing.xml"), [] (const juce::File& f) {
                  TNoteSpacing s;
                  SetDefaultNoteSpacing (s);
                  SaveNoteSpacingFile (s, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("spacing.xml"), input);
              TNoteSpacing s;
              // The defaults go in first, so a file that gives just some values still leaves a
              // complete table for the lookups below.
              SetDefaultNoteSpacing (s);
              LoadNoteSpacingFile (s, WorkFile ("spacing.xml"));
              // Over the eight rounds the two flags take all four combinations: both true at 0,
              // both false at 1, only the first at 2 and only the second at 3.
              for (int d = 0; d < 8; ++d)
                  GetNoteSpacing (s, d, d % 2 == 0, d % 3 == 0);
          } },
        { "engraver", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("engraver.xml"), [] (const juce::File& f) {
                  TEngraverSettings e;
                  e.SetDefaults();
                  SaveEngraverFile (e, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("engraver.xml"), input);
              TEngraverSettings e;
              e.SetDefaults();
              LoadEngraverFile (e, WorkFile ("engraver.xml"));
          } },
        { "kstxexport", true, ScoreSeeds, RunScoreExport },
        // libraries and settings from outside, applied to a score whose pages are drawn
        { "chordframes", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (CGuitarLib::GetChordLibraryFile (true), [] (const juce::File&) {
                  gGuitarLib.Load();
                  gGuitarLib.Save (true);
              }, fixtures, "*.xml");
          },
          [] (const TBytes& input) {
              WriteFile (CGuitarLib::GetChordLibraryFile (true), input);
              // A refused library is not drawn with, as the score would then show nothing new. The
              // global library is used because the drawing looks there and not at a local object.
              if (gGuitarLib.LoadChordLibrary (true))
                  DrawEveryRecord ([] (CScore&) {});
              // the next input starts from an empty library
              gGuitarLib.ReadChordLibrary (juce::XmlElement ("ChordLibrary"), true);
          } },
        { "expressionlib", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (GetExpressionsFile (true), [] (const juce::File&) {
                  CExpressionLib lib;
                  LoadExpressionLibrary (lib);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (GetExpressionsFile (true), input);
              WriteFile (GetExpressionsFile (false), input);
              // The library is a global that outlives the run, so it is emptied before the load as
              // well as after the drawing.
              gExpressionLib.Clear();
              LoadExpressionLibrary (gExpressionLib);
              DrawEveryRecord ([] (CScore&) {});
              gExpressionLib.Clear();
          } },
        { "fontmapdoc", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("map.xml"), [] (const juce::File& f) {
                  TFontMap map;
                  map.add ({ 0xE050, 2, 24, 0xE051, 10, -10 });
                  map.add ({ 0xE0A4, 0, 20, 0x41, 0, 5 });
                  SaveFontMapFile (map, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("map.xml"), input);
              // The map is loaded into the score itself, after it is opened and before its pages
              // are drawn, so the changed symbols reach the page.
              DrawEveryRecord ([] (CScore& s) { LoadFontMapFile (s.m_fontMap, WorkFile ("map.xml")); });
          } },
        { "notespacingdoc", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("spacing.xml"), [] (const juce::File& f) {
                  TNoteSpacing s;
                  SetDefaultNoteSpacing (s);
                  SaveNoteSpacingFile (s, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("spacing.xml"), input);
              // as the engraver panel loads it
              DrawEveryRecord ([] (CScore& s) {
                  TNoteSpacing spacing;
                  // Starts from the score's own table, so values the file does not give stay as
                  // the score had them.
                  s.GetNoteSpacingTable (&spacing);
                  LoadNoteSpacingFile (spacing, WorkFile ("spacing.xml"));
                  // The file may hold any number, so the table is brought into the panel's ranges
                  // before the score lays itself out with it. The clamping has to come before the
                  // setting.
                  CEngraverPanel::ClampToRanges (spacing);
                  s.SetNoteSpacingTable (LayoutContextOf (&s, gArtist, {}), spacing, true);
              });
          } },
        { "engraverdoc", true,
          [] (const juce::File& fixtures) {
              return SavedSeed (WorkFile ("engraver.xml"), [] (const juce::File& f) {
                  TEngraverSettings e;
                  e.SetDefaults();
                  SaveEngraverFile (e, f);
              }, fixtures, nullptr);
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("engraver.xml"), input);
              DrawEveryRecord ([] (CScore& s) {
                  // Follows the same order as the note spacing: the score's own settings, then the
                  // file's values over them, then the limits, and only then back into the score.
                  TEngraverSettings e;
                  s.GetEngraver (&e);
                  LoadEngraverFile (e, WorkFile ("engraver.xml"));
                  CEngraverPanel::ClampToRanges (e);
                  const TLayoutContext lc = ProgramLayoutContext (&s);
                  s.SetEngraver (e, &lc);
              });
          } },
        { "scorestyles", true,
          [] (const juce::File&) {
              std::vector<TBytes> seeds;
              // The seed is a style taken from the every-record score, so it names the things the
              // run below applies it to. This draws the score once while the seeds are made.
              DrawEveryRecord ([&seeds] (CScore& s) {
                  if (auto style = MakeScoreStyle (s, s))
                      seeds.push_back (ToBytes (style->toString()));
              });
              return seeds;
          },
          [] (const TBytes& input) {
              WriteFile (WorkFile ("style.xml"), input);
              // as "Load Score Style" reads it
              DrawEveryRecord ([] (CScore& s) {
                  // A file that does not parse, or has another root element, changes nothing, and
                  // the score is then drawn as it was opened.
                  if (auto style = ParseXmlFileSafely (WorkFile ("style.xml")); style != nullptr && style->hasTagName ("ScoreStyle"))
                      ApplyScoreStyle (s, *style, true, true, true, false);
              });
          } },
        { "oldchunks", false, OldChunkSeeds, RunOldChunk },
        { "soundmap", true, SoundMapSeeds, RunSoundMap },
        { "soundfont", false, SoundFontSeeds, RunSoundFont },
        { "pictures", false, PictureSeeds, RunPicture },
        { "loadimage", false, LoadImageSeeds, RunLoadImage },
        { "musicxml", true, MusicXmlSeeds, RunMusicXml },
        { "mxl", false, MxlSeeds, RunMxl },
        { "midi", false, MidiSeeds, RunMidi },
        { "oldscore", false, OldScoreSeeds, RunOldScore },
        { "macscore", false,
          [] (const juce::File& fixtures) { return MacPcScoreSeeds (fixtures, "KSDC", "*-mac.kst", { oldfiles::BuildMac().file.b, oldfiles::BuildMac (oldfiles::MacKindsInMeasure0()).file.b }); },
          RunMacPcScore },
        { "pcscore", false,
          [] (const juce::File& fixtures) { return MacPcScoreSeeds (fixtures, "KSP1", "*-pc.kst", { oldfiles::BuildPc().file.b, oldfiles::BuildPc (oldfiles::PcKindsInTrackBar0()).file.b }); },
          RunMacPcScore },
        // the program's own inputs beyond the document readers
        { "background", false, PictureSeeds, RunBackground },
        { "sf2render", false, SoundFontRenderSeeds, RunSoundFontRender },
        { "processorstate", true, ProcessorStateSeeds, RunProcessorState },
        { "enginekstx", true, ScoreSeeds, RunEngineScore },
        { "filterpreset", true, FilterPresetSeeds, RunFilterPreset },
        { "patchfile", true, PatchFileSeeds, RunPatchFile },
        { "pluginstate", false, PluginStateSeeds, RunPluginState },
        { "midiinput", false, MidiInputSeeds, RunMidiInput },
        { "userpreset", true, UserPresetSeeds, RunUserPreset },
        { "kerning", false, KerningSeeds, RunKerning },
        { "readahead", true, ScoreSeeds, RunReadAhead },
        { "audiosettings", true, AudioSettingsSeeds, RunAudioSettings },
    };
    return targets;
}
