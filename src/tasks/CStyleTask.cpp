#include "tasks/CStyleTask.h"
#include <utility>
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"

const int gStyleFontEntries[CStyleTask::kNumStyleFonts] = { 0, 1, 2, 3, 5, 6, 9, 11, 12, 13, 14 };
const char* const gStyleFontKeys[CStyleTask::kNumStyleFonts] = { "BarNumber", "TrackName", "TrackAbbr", "Guitar",
                                                                "MultiRest", "AltMeter", "Endings", "MeasureText",
                                                                "SystemText", "Rehearsaltext", "PageText" };

namespace
{
TScoreFontSet& CurrentSet (CScore& s) { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)]; }
} // namespace

bool CStyleTask::Begin (CScore* score, const juce::String& name, CScoreItem* item)
{
    if (! CScoreTask::Begin (score, name, item))
        return false;
    SaveAll();
    SetUpdateAll (true);
    m_bRefreshEngraver = true;
    for (int k = 0; k < 4; ++k)
        score->GetTitleItem (k, &m_titles[k]);
    for (int i = 0; i < 2; ++i)
    {
        score->GetHeaderFooter (i, &m_headers[i]);
        score->GetFooter (i, &m_footers[i]);
    }
    m_fontType = score->m_fontType;
    const TScoreFontSet& set = CurrentSet (*score);
    for (int i = 0; i < kNumStyleFonts; ++i)
        m_fonts[i] = set.fonts[gStyleFontEntries[i]];
    return SavedOK();
}

void CStyleTask::ExchangeTexts()
{
    CScore& s = *m_pScore;
    // the music-font style first: it chooses the set the fonts below belong to
    // (the engraver block came back with the snapshot: a type change must not rescale it)
    const int16_t type = s.m_fontType;
    if (m_fontType != type)
    {
        TEngraverSettings engraver;
        s.GetEngraver (&engraver);
        s.SetFontType (m_fontType, gArtist);
        s.SetEngraver (engraver, nullptr);
    }
    m_fontType = type;
    TScoreFontSet& set = CurrentSet (s);
    for (int i = 0; i < kNumStyleFonts; ++i)
        std::swap (m_fonts[i], set.fonts[gStyleFontEntries[i]]);
    for (int k = 0; k < 4; ++k)
    {
        TTitleItem live;
        s.GetTitleItem (k, &live);
        s.SetTitleItem (k, m_titles[k]);
        m_titles[k] = live;
    }
    for (int i = 0; i < 2; ++i)
    {
        THeaderItem live;
        s.GetHeaderFooter (i, &live);
        s.SetHeaderFooter (i, m_headers[i]);
        m_headers[i] = live;
        s.GetFooter (i, &live);
        s.SetFooter (i, m_footers[i]);
        m_footers[i] = live;
    }
}

void CStyleTask::UndoRedo()
{
    CScoreTask::UndoRedo();
    if (m_pScore != nullptr)
        ExchangeTexts();
}

void CStyleTask::Restore()
{
    if (m_pScore == nullptr)
        return;
    // an exchange puts the saved state in and takes the live one; what was taken is dropped,
    // so the saved copies are taken again from the score now holding them
    UndoRedo();
    CScore* s = m_pScore;
    const juce::String name = GetName();
    DiscardSaves();
    Begin (s, name);
}
