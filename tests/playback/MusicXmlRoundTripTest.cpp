// Every MusicXML file among the test fixtures, converted and exported as the measuring tools do
// (musicxml_convert, then midi_export), sounds the notes a reader of the test's own finds in it:
// the same keys at the same onsets for the same lengths, in quarter notes.
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>
#include "IndependentMusicXml.h"
#include "MidiImportFixture.h"
#include "SmfEvents.h"
#include "playback/ExportMidiFile.h"

namespace
{
class MusicXmlRoundTrip : public MidiImport
{
protected:
    smf_test::TFile ConvertAndExport (const juce::File& xml)
    {
        int err = -1;
        auto imported = Open (xml, &err);
        EXPECT_EQ (err, 0);
        if (err != 0)
            return {};
        const juce::File doc = m_dir.getChildFile (xml.getFileNameWithoutExtension() + ".kstx");
        EXPECT_EQ (imported->SaveDocument (doc.getFullPathName()), 0);
        imported.reset();
        auto s = Open (doc, &err);
        EXPECT_EQ (err, 0);
        const juce::File mid = m_dir.getChildFile ("round-trip.mid");
        EXPECT_TRUE (err == 0 && ExportMidiFile (s.get(), mid));
        return smf_test::Read (mid);
    }
};

// A MIDI file cannot tell which of two sounding notes of one key and channel a note-off ends.
// Where such notes overlap (a held note and its unison in another voice), each note-on takes
// the note-off at the written note's end when the file holds one there, else the earliest left.
std::vector<smf_test::TNote> PairUnisons (std::vector<smf_test::TNote> notes, const independent_xml::TScore& written)
{
    std::map<std::pair<int, int>, std::vector<size_t>> byKey;
    for (size_t i = 0; i < notes.size(); ++i)
        byKey[{ notes[i].channel, notes[i].key }].push_back (i);
    for (auto& [channelKey, list] : byKey)
    {
        std::sort (list.begin(), list.end(), [&] (size_t a, size_t b) { return notes[a].on < notes[b].on; });
        bool overlap = false;
        for (size_t k = 1; k < list.size(); ++k)
            overlap = overlap || notes[list[k]].on < notes[list[k - 1]].off;
        if (! overlap)
            continue;
        std::multiset<int64_t> offs;
        for (size_t i : list)
            offs.insert (notes[i].off);
        for (size_t i : list)
        {
            auto& n = notes[i];
            auto off = offs.end();
            for (const auto& w : written.notes)
                if (w.key == n.key && w.length >= 0 && std::abs (w.onset - n.on / 480.0) < 1e-3)
                    off = offs.find ((int64_t) std::llround ((w.onset + w.length) * 480.0));
            if (off == offs.end())
                off = offs.upper_bound (n.on);
            if (off == offs.end())
                off = offs.begin();
            n.off = *off;
            offs.erase (off);
        }
    }
    return notes;
}
} // namespace

TEST_F (MusicXmlRoundTrip, ExportedNotesAreTheFilesNotes)
{
    std::vector<juce::File> files;
    // the fuzz findings are broken on purpose: only the program's guarded reader takes them;
    // the export's round-trip score holds octave shifts, which the test's reader does not model
    const juce::File fixtures (KESTRUNE_FIXTURES_DIR);
    for (const auto& entry : juce::RangedDirectoryIterator (fixtures, true, "*.xml;*.musicxml"))
        if (! entry.getFile().isAChildOf (fixtures.getChildFile ("fuzz-findings"))
            && ! entry.getFile().isAChildOf (fixtures.getChildFile ("musicxml/export")) && entry.getFile().loadFileAsString().contains ("<score-partwise")
            && independent_xml::Read (entry.getFile()).ok)
            files.push_back (entry.getFile());
    std::sort (files.begin(), files.end());
    ASSERT_GE (files.size(), 9u);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto expected = independent_xml::Read (file);
        const auto f = ConvertAndExport (file);
        EXPECT_TRUE (f.ok);
        std::vector<independent_xml::TNote> played;
        for (const auto& n : PairUnisons (f.Sorted(), expected))
        {
            const double onset = n.on / 480.0;
            if (std::none_of (expected.leftOut.begin(), expected.leftOut.end(), [&] (const auto& l) { return l.Covers (n.key, onset); }))
                played.push_back ({ n.key, onset, (double) (n.off - n.on) / 480.0 });
        }
        EXPECT_FALSE (played.empty());
        EXPECT_EQ (played.size(), expected.notes.size());
        for (size_t i = 0; i < std::min (played.size(), expected.notes.size()); ++i)
        {
            const auto& a = played[i];
            const auto& b = expected.notes[i];
            if (a.key != b.key || std::abs (a.onset - b.onset) > 1e-3 || (b.length >= 0 && std::abs (a.length - b.length) > 1e-3))
            {
                ADD_FAILURE() << "note " << i << ": played " << a.key << " at " << a.onset << " for " << a.length << ", written " << b.key << " at "
                              << b.onset << " for " << b.length;
                break; // the rest follows from it
            }
        }
    }
}
