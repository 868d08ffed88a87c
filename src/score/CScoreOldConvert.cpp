// Score-level conversion of the older binary documents after their readers filled the score.
#include <algorithm>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "libraries/TSoundMapReader.h"
#include "formats/CChunkFile.h"
#include "libraries/TFontStorage.h"
#include "items/CLyric.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CItemArray.h"
#include "score/CPageItemArray.h"
#include "score/CTrkBar.h"

namespace
{
// The stored font is converted first, because shrinking works on the resulting TFontInfo.
void Convert (const CStdArray<TFontStorage>& table, TFontInfo& f, bool shrink)
{
    ConvertStoredFont (table, f);
    if (shrink)
        ShrinkFont (f);
}

} // namespace

// Replaces references into the stored font table throughout the score: measures and tracks first,
// then titles, headers, footers, page items and the font sets. Without a table nothing changes.
// Title fonts are shrunk for every file version, header and footer fonts only for versions before
// 0x500.
void CScore::ApplyOldFontTable()
{
    if (m_pFontStorage == nullptr)
        return;
    const auto& table = *m_pFontStorage;
    const bool older = gFileVersion < 0x500;
    // systems and pages hold no fonts of their own
    for (auto& bar : Bars())
        bar.ApplyFontMap (table);
    for (auto& track : Tracks())
        track.ApplyFontMap (table);
    for (auto& item : m_titleItems)
        for (auto& f : item.fonts)
            Convert (table, f, true);
    for (auto& h : m_headers)
        Convert (table, h.font, older);
    for (auto& f : m_footers)
        Convert (table, f.font, older);
    m_pPageItems->ApplyFontMap (table);
    // Files before 0x513 have just the first font set converted here, later ones all three.
    const int sets = gFileVersion < 0x513 ? 1 : 3;
    for (int i = 0; i < sets; ++i)
    {
        TFontInfo* f = m_fontSets[i].fonts;
        for (int k : { 0, 1, 2, 3, 5, 6, 15, 10 })
            ConvertStoredFont (table, f[k]);
        if (older)
        {
            for (int k : { 0, 1, 2, 3 })
                ShrinkFont (f[k]);
            // The two points are added after the shrinking, so this font ends larger than the
            // shrink alone would leave it.
            f[3].size = (int16_t) (f[3].size + 2);
            for (int k : { 5, 6, 10, 15 })
                ShrinkFont (f[k]);
        }
    }
    // This must follow the conversions above, since it copies the finished title, header and
    // footer fonts into sets 0 and 2. Each title item takes four consecutive places: font 3 of
    // item 2 goes to kTitle + 11.
    for (int set : { 0, 2 })
    {
        for (int k = 0; k < 4; ++k)
            for (int n = 0; n < 4; ++n)
                m_fontSets[set].fonts[TScoreFontSet::kTitle + 4 * k + n] = m_titleItems[k].fonts[n];
        for (int i = 0; i < 2; ++i)
        {
            m_fontSets[set].fonts[TScoreFontSet::kHeader + i] = m_headers[i].font;
            m_fontSets[set].fonts[TScoreFontSet::kFooter + i] = m_footers[i].font;
        }
    }
}

namespace
{
// Walks each track once per verse in use, so that syllables of different verses standing between
// each other don't interrupt a count.
void CountOldMelismas (CScore& score)
{
    // Older files store an extender as underlined empty syllables, one per note it runs
    // across; they become the note count of the syllable before them.
    for (auto& track : score.Tracks())
    {
        uint8_t seen = 1; // verse 0 is always walked; the walk finds the others
        for (int verse = 0; verse < CLyric::kNumVerses; ++verse)
        {
            if ((seen & (1u << verse)) == 0)
                continue;
            for (auto& tb : track.m_trkBars)
            {
                // Reset for each measure, so an extender is counted only up to the end of the
                // measure its syllable stands in.
                CLyric* previous = nullptr;
                for (CScoreItem* p = nullptr; tb.GetNextItem (p, LYRIC_OBJ);)
                {
                    if (p->IsDeleted())
                        continue;
                    auto* lyric = static_cast<CLyric*> (p);
                    // Marked before the verse is compared, so the walk for verse 0 already finds
                    // every verse in the track and the later ones are reached by the outer loop.
                    seen = (uint8_t) (seen | (1u << lyric->GetVerse()));
                    if (lyric->GetVerse() != verse)
                        continue;
                    if (! lyric->Has (CLyric::kHasUnderline))
                    {
                        lyric->m_numNotes = 0;
                        previous = nullptr;
                    }
                    else if (lyric->GetText().isEmpty())
                    {
                        // A syllable with an underline followed by two empty ones goes from 1 to
                        // 3, and both empty ones are deleted. The count stops at 255 so it can't
                        // wrap. An empty one with no syllable before it in the measure is deleted
                        // uncounted.
                        if (previous != nullptr && previous->m_numNotes < 255)
                            ++previous->m_numNotes;
                        lyric->Delete (&tb);
                    }
                    else
                    {
                        lyric->m_numNotes = 1;
                        previous = lyric;
                    }
                }
            }
        }
    }
}
} // namespace

// Measures, lines and track measures are converted first, and only then are the extenders counted
// on the converted lyrics. A score opened just for preview keeps its old device numbers. The
// version fields are stamped after all conversions.
void CScore::ConvertOldScore()
{
    for (auto& bar : Bars())
        bar.ConvertOld2 (gFileVersion, this);
    for (auto& line : Lines())
        line.ConvertOld2 (gFileVersion, this);
    for (auto& track : Tracks())
        for (auto& tb : track.m_trkBars)
            tb.ConvertOld2 (gFileVersion, this);
    CountOldMelismas (*this);
    if (! m_bPreviewOnly)
        ResolveOldDevices();
    m_version = gProgramVersion;
    m_minVersion = gMinFileVersion;
    m_release = gReleaseNumber;
    // A stored 0 means no percentage was set, so usable defaults take its place.
    if (m_printPct == 0)
        m_printPct = 100;
    if (m_multiRestPct == 0)
        m_multiRestPct = 90;
    m_bConverted = true;
}

// Maps stored device numbers to current outputs by name, falling back to 0 when the name isn't
// found. With no device list at all, every track simply gets device 0.
void CScore::ResolveOldDevices()
{
    if (m_oldDevices.empty())
    {
        for (auto& t : Tracks())
            t.SetDeviceId (0);
        return;
    }
    // Old and new numbers share one range, so each track may be moved only once. If old 1 becomes
    // 3 and a later entry turns old 3 into 5, a track already moved to 3 would otherwise go on to
    // 5.
    std::vector<bool> remapped ((size_t) GetNumTracks(), false);
    for (auto& entry : m_oldDevices)
    {
        // Numbers from 2000 up belong to instrument plug-ins, which ReadOldPlugins matches by
        // slot.
        if (entry.id >= 2000)
            continue;
        // an index of the engine's output list, which begins with the two GM Players
        const int output = DocumentHost().FindMidiOutput (entry.name);
        const int newId = output >= 0 ? output : 0;
        for (int i = 0; i < GetNumTracks(); ++i)
        {
            CTrack& t = Tracks()[i];
            if (remapped[(size_t) i] || t.m_voices[0].deviceId != entry.id)
                continue;
            t.SetDeviceId (newId);
            remapped[(size_t) i] = true;
            if (output >= 0)
                continue;
            // the built-in player knows no banks of the old device
            t.SetBank (-1, -256, false);
            // Channel 9, counted from 0, is the General MIDI drum channel, so its patch goes back
            // to 0.
            if (t.GetChannel (0) == 9)
                t.SetPatch (-1, 0, true);
            for (auto& tb : t.m_trkBars)
                for (CScoreItem* p = nullptr; tb.GetNextItem (p, 0);)
                    if (p->IsData())
                    {
                        const int ctrl = static_cast<CBarItem*> (p)->GetCtrlNum();
                        // Controllers 0 and 32 are the two halves of a MIDI bank select. Left in
                        // the measures, they would switch banks again during playback.
                        if (ctrl == 0 || ctrl == 32)
                            static_cast<CBarItem*> (p)->Delete (&tb);
                    }
        }
        entry.id = newId;
    }
    for (auto& t : Tracks())
        t.SendSetup();
}


// Goes through the lyrics of every measure in each track and lets each take its syllable from the
// old lyric lines. Items already flagged kFromOldLine are passed over.
void CScore::AttachOldLyrics (CItemArray& lyricLines)
{
    if (lyricLines.GetCount() == 0)
        return;
    for (int t = 0; t < GetNumTracks(); ++t)
        for (int b = 0; b < GetNumBars(); ++b)
        {
            CTrkBar* tb = GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            {
                auto* lyric = static_cast<CLyric*> (it);
                if (lyric->Has (CLyric::kFromOldLine))
                    continue;
                // The call may hand back a different item, so the walk goes on from the returned
                // one. Fonts are mapped only if that item wasn't deleted.
                lyric = lyric->TakeOldSyllable (*tb, lyricLines);
                if (m_pFontStorage != nullptr && ! lyric->IsDeleted())
                    lyric->ApplyFontMap (*m_pFontStorage);
                it = lyric;
            }
        }
}

// Reads the text of the VSTD chunk and reconnects tracks to their instrument plug-ins in two
// steps: each plug-in's first track gets the instance and its saved state, then the other tracks
// of the same old device join it. The chunk is read even for a preview, before the early return.
void CScore::ReadOldPlugins (CChunkFile& file)
{
    std::vector<char> text;
    if (file.BeginChunk (CChunkFile::MakeTag ("VSTD")) > 0)
    {
        text.resize ((size_t) file.GetWindowLeft() + 1, 0);
        file.ReadBytes (text.data(), (int) text.size() - 1);
    }
    file.EndChunk();
    if (m_bPreviewOnly || text.empty())
        return;
    const char* const end = text.data() + text.size() - 1; // the NUL the scanner stops at

    const int numTracks = GetNumTracks();
    std::vector<int> oldDevice ((size_t) numTracks);
    std::vector<bool> gotPlugin ((size_t) numTracks, false);
    // The old numbers are copied up front because the calls below reassign devices, while the last
    // loop still has to see which tracks shared one.
    for (int i = 0; i < numTracks; ++i)
        oldDevice[(size_t) i] = Tracks()[i].m_voices[0].deviceId;

    TSoundMapReader reader;
    reader.start = reader.pos = text.data();
    reader.size = (int32_t) (text.size() - 1);
    char tag[kTagBufferSize];
    int target = -1, plugin = -1;
    bool pending = false;
    // effect plug-ins ("<VSTFX") are not restored
    while (ReadNextTag (reader, tag))
    {
        if (TagIs (tag, "<VSTI"))
        {
            int16_t slot = 0;
            GetTagAttrInt (tag, "Slot", &slot);
            char name[kTagBufferSize] = {};
            GetTagAttr (tag, "Name", name);
            // Slot 3 corresponds to the old device number 2003. The first track with that number
            // becomes the target for the state that follows.
            const int old = slot + 2000;
            target = -1;
            for (int i = 0; i < numTracks && target < 0; ++i)
                if (oldDevice[(size_t) i] == old)
                    target = i;
            plugin = DocumentHost().FindInstrumentPlugin (juce::String::fromUTF8 (name));
            // If the plug-in isn't installed, all its tracks go to device 0. Clearing their old
            // numbers keeps the last loop from handling them again.
            if (plugin < 0)
                for (int i = 0; i < numTracks; ++i)
                    if (oldDevice[(size_t) i] == old)
                    {
                        DocumentHost().SetTrackDevice (Tracks()[i], 0);
                        oldDevice[(size_t) i] = 0;
                    }
            pending = true;
        }
        else if (TagIs (tag, "<Chunk"))
        {
            // the state's length comes from the file: never past the chunk's end
            int64_t length = 0;
            GetTagAttrLong (tag, "Length", &length);
            // A negative length becomes 0 and one too large ends at the closing NUL. The position
            // moves on even if the state isn't used, so its bytes aren't searched for tags.
            const int64_t take = std::clamp<int64_t> (length, 0, end - reader.pos);
            const char* state = reader.pos;
            reader.pos += take;
            if (pending && target >= 0 && plugin >= 0)
            {
                gotPlugin[(size_t) target] = true;
                const int node = DocumentHost().SetTrackOutput (Tracks()[target], 2000 + plugin);
                if (node >= 0)
                    DocumentHost().RestorePluginState (node, state, (int) take);
            }
            // A state belongs only to the plug-in tag just before it, so a second one without a
            // new tag is skipped.
            pending = false;
        }
    }

    // tracks that shared a plug-in share the instance made for the first of them
    for (int i = 0; i < numTracks; ++i)
    {
        if (gotPlugin[(size_t) i] || oldDevice[(size_t) i] < 2000)
            continue;
        int owner = -1;
        for (int j = 0; j < numTracks && owner < 0; ++j)
            if (j != i && gotPlugin[(size_t) j] && oldDevice[(size_t) j] == oldDevice[(size_t) i])
                owner = j;
        CTrack& t = Tracks()[i];
        // No track received this plug-in, for example because its tag had no state after it, so
        // the track goes to device 0.
        if (owner < 0)
        {
            DocumentHost().SetTrackDevice (t, 0);
            continue;
        }
        // routed through SetTrackOutput, which also lets go of the bus's previous source
        const int id = Tracks()[owner].GetInstrumentId();
        // Outputs from 3000 up name an existing instance, unlike 2000 plus the plug-in's index
        // above. Instance 4 is addressed as 3004.
        DocumentHost().SetTrackOutput (t, id + 3000);
        t.SetInstrumentId (id);
    }
}
