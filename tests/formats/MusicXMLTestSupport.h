// Small MusicXML documents written in tests, opened through the score opener.
#pragma once
#include <memory>
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "drawing/CArtist.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "support/DrawingFixture.h"
#include "support/TestDocumentHost.h"

// Items of one kind in a track, with the measure each is in, in measure order.
template <class T>
std::vector<std::pair<int, T*>> TrackItemsByBar (CScore& s, int type, int track = 0)
{
    std::vector<std::pair<int, T*>> out;
    for (int b = 0; b < s.GetNumBars(); ++b)
        if (CTrkBar* tb = s.GetTrkBar (track, b))
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
                out.emplace_back (b, static_cast<T*> (it));
    return out;
}

template <class T>
std::vector<T*> TrackItems (CScore& s, int type, int track = 0)
{
    std::vector<T*> out;
    for (const auto& [bar, item] : TrackItemsByBar<T> (s, type, track))
        out.push_back (item);
    return out;
}

// The container entry of a compressed MusicXML file whose score is "score.xml".
inline const char* const kMxlContainer = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\"/></rootfiles></container>";

// An archive of the given entries (name, bytes), written to f.
inline juce::File MakeZip (const juce::File& f, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, bytes] : entries)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, name, juce::Time());
    f.deleteFile();
    juce::FileOutputStream out (f);
    builder.writeToStream (out, nullptr);
    return f;
}

// The same with entries of text, in UTF-8.
inline juce::File MakeZip (const juce::File& f, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> bytes;
    for (const auto& [name, text] : entries)
        bytes.emplace_back (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return MakeZip (f, bytes);
}

class MusicXMLFixture : public DrawingFixture
{
public:
    struct TNoteRow
    {
        int measure, staff, voice, clock, clocks, pitch, heads;
    };

    // Every note of a track, in measure and clock order.
    static std::vector<TNoteRow> Notes (CScore& s, int track)
    {
        std::vector<TNoteRow> rows;
        for (int b = 0; b < s.GetNumBars(); ++b)
        {
            CTrkBar* tb = s.GetTrkBar (track, b);
            for (CScoreItem* it = nullptr; tb != nullptr && tb->GetNextItem (it, NOTE_OBJ);)
            {
                auto* n = static_cast<CRawNote*> (it);
                for (int h = 0; h < n->m_numParts; ++h)
                    rows.push_back ({ b, n->GetStaff(), n->GetVoice(), n->GetClock(), n->GetHead (h)->clocks, n->GetHead (h)->pitch, n->m_numParts });
            }
        }
        return rows;
    }

protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        m_dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("kestrune-musicxml-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        m_dir.createDirectory();
    }
    void TearDown() override
    {
        m_dir.deleteRecursively();
        DrawingFixture::TearDown();
    }

    juce::File Write (const juce::String& name, const juce::String& text)
    {
        const juce::File f = m_dir.getChildFile (name);
        f.replaceWithText (text, false, false, "\n");
        return f;
    }

    // Opens a file into a fresh score; the result code in *pErr.
    std::unique_ptr<CScore> Open (const juce::File& f, int* pErr)
    {
        auto s = std::make_unique<CScore>();
        m_host.shown = s.get(); // its chord options are the ones shown
        *pErr = s->Open (f, &gScreenArtist, m_modes);
        return s;
    }
    TLayoutModes m_modes; // what Open lays the file out with: the program's defaults

    // A score-partwise document of one part (id P1) with the given measures.
    static juce::String OnePart (const juce::String& measures, const juce::String& header = {})
    {
        return "<?xml version=\"1.0\"?>\n<score-partwise>" + header
               + "<part-list><score-part id=\"P1\"><part-name>One</part-name></score-part></part-list>"
                 "<part id=\"P1\">"
               + measures + "</part></score-partwise>";
    }

    static juce::String Attr (int divisions = 1, int beats = 4, int beatType = 4)
    {
        return "<attributes><divisions>" + juce::String (divisions) + "</divisions><key><fifths>0</fifths></key><time><beats>"
               + juce::String (beats) + "</beats><beat-type>" + juce::String (beatType) + "</beat-type></time>"
               + "<clef><sign>G</sign><line>2</line></clef></attributes>";
    }

    // A measure of four quarters, its print element first (the first measure with the attributes).
    static juce::String FourQuarters (int number, const juce::String& print)
    {
        juce::String m;
        m << "<measure number=\"" << number << "\">" << print << (number == 1 ? Attr() : juce::String());
        for (const char* step : { "C", "E", "G", "B" })
            m << Note (step, 4, 1, "quarter");
        return m + "</measure>";
    }

    static juce::String Note (const char* step, int octave, int duration, const char* type, const juce::String& extra = {})
    {
        return juce::String ("<note><pitch><step>") + step + "</step><octave>" + juce::String (octave) + "</octave></pitch><duration>"
               + juce::String (duration) + "</duration>" + extra + "<type>" + type + "</type></note>";
    }

    static int CountItems (CScore& s, int track, int type)
    {
        int count = 0;
        for (int b = 0; b < s.GetNumBars(); ++b)
            if (CTrkBar* tb = s.GetTrkBar (track, b))
                for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
                    ++count;
        return count;
    }

    juce::File m_dir;
    // no window and no message loop: the host keeps the progress window's titles and cancels
    // it at m_cancelAt
    CTestDocumentHost m_host;
    juce::StringArray& m_titles = m_host.progressTitles;
    juce::String& m_cancelAt = m_host.cancelAt;
};
