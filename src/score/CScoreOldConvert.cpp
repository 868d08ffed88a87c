// Score-level conversion of the older binary documents after their readers filled the score.
#include "app/AppGlobals.h"
#include "audio/CDevices.h"
#include "libraries/TFontStorage.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CTextJumper.h"
#include "items/CLyric.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CItemArray.h"
#include "score/CTrkBar.h"

namespace
{
void Convert (const CStdArray<TFontStorage>& table, TFontInfo& f, bool shrink)
{
    ConvertStoredFont (table, f);
    if (shrink)
        ShrinkFont (f);
}
// Every text-like item of the measures, track bars and pages takes its fonts through the
// file's font table.
void ConvertItemFonts (CScoreItem* it, const CStdArray<TFontStorage>& table)
{
    if (it->IsDeleted())
        return;
    switch (it->GetStatus())
    {
        case TEXT_OBJ: case PAGETEXT_OBJ: static_cast<CText*> (it)->ApplyFontMap (table); break;
        case TEMPO_OBJ: static_cast<CTempo*> (it)->ApplyFontMap (table); break;
        case EXPRESSION_OBJ: static_cast<CExpression*> (it)->ApplyFontMap (table); break;
        case LYRIC_OBJ: static_cast<CLyric*> (it)->ApplyFontMap (table); break;
        case SYMBOL_OBJ: static_cast<CSymbol*> (it)->ApplyFontMap (table); break;
        case BARNUMBER_OBJ: static_cast<CBarNumber*> (it)->ApplyFontMap (table); break;
        case HAIRPIN_OBJ: static_cast<CHairpin*> (it)->ApplyFontMap (table); break;
        case TEXTJUMPER_OBJ: static_cast<CTextJumper*> (it)->ApplyFontMap (table); break;
        case ENDING_OBJ: static_cast<CEnding*> (it)->ApplyFontMap (table); break;
        default: break;
    }
}

void ConvertOldItemFonts (CScore& s, const CStdArray<TFontStorage>& table)
{
    for (auto& bar : s.Bars())
        for (CScoreItem* it = nullptr; bar.GetNextItem (it, 0);)
            ConvertItemFonts (it, table);
    for (auto& track : s.Tracks())
        for (auto& tb : track.m_trkBars)
            for (CScoreItem* it = nullptr; tb.GetNextItem (it, 0);)
                ConvertItemFonts (it, table);
    for (int i = 0; i < s.GetNumPageItems(); ++i)
        if (CScoreItem* it = s.GetPageItem (i))
            ConvertItemFonts (it, table);
}
} // namespace

void CScore::ConvertOldFonts()
{
    if (m_pFontStorage == nullptr)
        return;
    const auto& table = *m_pFontStorage;
    const bool older = gFileVersion < 0x500;
    ConvertOldItemFonts (*this, table);
    for (auto& item : m_titleItems)
        for (auto& f : item.fonts)
            Convert (table, f, true);
    for (auto& h : m_headers)
        Convert (table, h.font, older);
    for (auto& f : m_footers)
        Convert (table, f.font, older);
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
            f[3].size = (int16_t) (f[3].size + 2);
            for (int k : { 5, 6, 10, 15 })
                ShrinkFont (f[k]);
        }
    }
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
                CLyric* previous = nullptr;
                for (CScoreItem* p = nullptr; tb.GetNextItem (p, LYRIC_OBJ);)
                {
                    if (p->IsDeleted())
                        continue;
                    auto* lyric = static_cast<CLyric*> (p);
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
                        if (previous != nullptr && previous->m_numNotes < 255)
                            ++previous->m_numNotes;
                        lyric->Delete();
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

void CScore::ConvertOldScore()
{
    for (auto& bar : Bars())
        bar.ConvertOld2 (gFileVersion);
    for (auto& line : Lines())
        line.ConvertOld2 (gFileVersion);
    for (auto& track : Tracks())
        for (auto& tb : track.m_trkBars)
            tb.ConvertOld2 (gFileVersion);
    CountOldMelismas (*this);
    if (gFlags[kFlagPreview] == 0)
        RemapOldDevices();
    m_version = gProgramVersion;
    m_minVersion = gMinFileVersion;
    m_release = gReleaseNumber;
    if (m_printPct == 0)
        m_printPct = 100;
    if (m_multiRestPct == 0)
        m_multiRestPct = 90;
    m_bConverted = true;
}

void CScore::RemapOldDevices()
{
    auto setDevice = [] (CTrack& t, int device) {
        for (auto& v : t.m_voices)
            v.deviceId = device;
    };
    if (m_oldDevices.empty())
    {
        for (auto& t : Tracks())
            setDevice (t, 0);
        return;
    }
    std::vector<bool> remapped ((size_t) GetNumTracks(), false);
    for (auto& entry : m_oldDevices)
    {
        if (entry.id >= 2000)
            continue;
        // an index of the engine's output list, which begins with the two GM Players
        const int output = gDevices.FindMidiOutput (entry.name);
        const int newId = output >= 0 ? output : 0;
        for (int i = 0; i < GetNumTracks(); ++i)
        {
            CTrack& t = Tracks()[i];
            if (remapped[(size_t) i] || t.m_voices[0].deviceId != entry.id)
                continue;
            setDevice (t, newId);
            remapped[(size_t) i] = true;
            if (output >= 0)
                continue;
            // the built-in player knows no banks of the old device
            for (auto& v : t.m_voices)
                v.patchId = (int32_t) (((uint32_t) v.patchId & 0xffu) | 0xffffff00u);
            if (t.m_voices[0].channel == 9)
                for (auto& v : t.m_voices)
                    v.patchId = (int32_t) (((uint32_t) v.patchId & 0xffffff00u));
            for (auto& tb : t.m_trkBars)
                for (CScoreItem* p = nullptr; tb.GetNextItem (p, 0);)
                    if (p->IsData())
                    {
                        const int ctrl = static_cast<CBarItem*> (p)->GetCtrlNum();
                        if (ctrl == 0 || ctrl == 32)
                            static_cast<CBarItem*> (p)->Delete();
                    }
        }
        entry.id = newId;
    }
    for (auto& t : Tracks())
        t.SendSetup();
}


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
                lyric = lyric->TakeOldSyllable (*tb, lyricLines);
                if (m_pFontStorage != nullptr && ! lyric->IsDeleted())
                    lyric->ApplyFontMap (*m_pFontStorage);
                it = lyric;
            }
        }
}
