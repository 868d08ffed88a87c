// Font sets, font type and title texts of a score.
#include <cstring>
#include <algorithm>
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "drawing/CArtist.h"
#include "score/CScore.h"
#include "items/CLyric.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CPageItemArray.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace
{
// Keeps three font sets per score, one for each font type, and spreads the current one over the
// texts. Fonts flow both ways: SetFontSets and SetFontType push entries of the current set into
// titles, headers, footers and items, while editing a title, header or footer writes its font back
// into that set. The type is clamped to 0-2 before it picks a set. ApplyFontType adjusts line
// widths by comparing the new type with m_fontType, so a change of type has to call it before
// storing the new value.
TScoreFontSet& Current (CScore& s) { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)]; }
const TScoreFontSet& Current (const CScore& s) { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)]; }

// The title items, headers and footers take their line fonts from the set.
void PushTitleFonts (CScore& s, const TScoreFontSet& set)
{
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 4; ++n)
            s.m_titleItems[k].fonts[n] = set.fonts[TScoreFontSet::kTitle + 4 * k + n];
    for (int i = 0; i < 2; ++i)
    {
        s.m_headers[i].font = set.fonts[TScoreFontSet::kHeader + i];
        s.m_footers[i].font = set.fonts[TScoreFontSet::kFooter + i];
    }
}

// The cast drops the fraction: 10 scaled by 1.25 is 12.5 and becomes 12.
int16_t Scaled (int16_t v, float f) { return (int16_t) (int) ((float) v * f); }

TFontInfo Sized (TFontInfo f, int16_t size)
{
    // f is the function's own copy, so the set's entry keeps its size.
    f.size = size;
    return f;
}

// Items take the fonts of `set`: measure-level tempo marks always (whole records unless
// keepSizes); with `texts` also system texts, rehearsal marks and track-bar texts and lyrics
// (lyrics only when not keepSizes, the font-set change leaves them alone).
void PushItemFonts (CScore& s, const TScoreFontSet& set, bool texts, bool keepSizes)
{
    using F = TScoreFontSet;
    auto textFont = [&] (CText* t, int entry) {
        // A text without styles takes the entry as its font, with its own size if sizes are kept.
        // A text with styles is changed only when sizes are kept, and through ReplaceFont;
        // otherwise it stays as it is.
        if (t->m_noStyles)
        {
            const TFontInfo f = keepSizes ? Sized (set.fonts[entry], t->GetTextFont()->size) : set.fonts[entry];
            t->SetTextFont (&f);
        }
        else if (keepSizes)
            t->ReplaceFont (set.fonts[entry], true);
    };
    for (auto& bar : s.Bars())
    {
        CScoreItem* it = nullptr;
        while (bar.GetNextItem (it, 0))
        {
            // Deleted items are still met on this walk and keep their old fonts.
            if (it->IsDeleted())
                continue;
            if (it->IsTempo())
            {
                auto* t = static_cast<CTempo*> (it);
                t->SetFont (set.fonts[F::kTempo], keepSizes);
                t->SetMetroFont (set.fonts[F::kMetronome], keepSizes);
            }
            else if (texts && it->IsText() && it->IsSystemText())
                textFont (static_cast<CText*> (it), F::kSystem);
            else if (texts && it->IsText() && it->IsRehearsal())
                textFont (static_cast<CText*> (it), F::kRehearsal);
        }
    }
    if (! texts)
        return;
    for (auto& track : s.Tracks())
        for (auto& tb : track.m_trkBars)
        {
            CScoreItem* it = nullptr;
            while (tb.GetNextItem (it, 0))
            {
                if (it->IsDeleted())
                    continue;
                if (it->GetStatus() == TEXT_OBJ)
                    textFont (static_cast<CText*> (it), F::kMeasure);
                else if (it->IsLyric() && ! keepSizes)
                    static_cast<CLyric*> (it)->SetTextFont (set.fonts[F::kLyric]);
            }
        }
}

// The program's music font for a font type (0 standard, 1 groove, 2 Bravura).
TFontInfo MusicFontOfType (int type) { return type == 1 ? gGrooveMusicFont : type == 2 ? gBravuraFont : gDefaultMusicFont; }
} // namespace

TTitleItem CScore::MakeTitleItem (int kind)
{
    TTitleItem t;
    t.Clear();
    TFontInfo f = gDefaultTextFont;
    // This has to come before the copy into the four lines, so that all of them get the interface
    // font.
    if (gUILanguage == 5)
        f.index = (int16_t) FindFontIndex (gFontNames, gUIFontName, true);
    for (auto& font : t.fonts)
        font = f;
    if (kind == 0)
    {
        t.fonts[0].size = 24;
        t.fonts[0].style = 1;
    }
    if (kind == 1 || kind == 2)
    {
        t.lineGap = 1200;
        // The first line keeps the default size and the others are 2 smaller: a default of 12
        // gives 12, 10, 10, 10.
        for (int n = 1; n < 4; ++n)
            t.fonts[n].size = (int16_t) (f.size - 2);
    }
    return t;
}

THeaderItem CScore::MakeHeaderItem()
{
    THeaderItem h;
    // The record is cleared as raw bytes, which holds only while zero bytes are a valid state for
    // each of its members.
    std::memset ((void*) &h, 0, sizeof h);
    h.font = gDefaultTextFont;
    return h;
}

void CScore::GetFontSets (TScoreFontSet out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = m_fontSets[i];
}

void CScore::SetFontSets (const TScoreFontSet in[3], bool apply)
{
    for (int i = 0; i < 3; ++i)
        m_fontSets[i] = in[i];
    if (apply)
        PushTitleFonts (*this, Current (*this));
    // Runs even without apply: tempo marks then still take the new set, while the other texts and
    // the titles keep their fonts. Sizes come from the set here, not from the items.
    PushItemFonts (*this, Current (*this), apply, false);
}

// Copies the sets alone; the fonts already placed in the target's titles and items do not change
// here.
void CScore::CopyFontSetsTo (CScore* dst) const
{
    if (dst != nullptr)
        for (int i = 0; i < 3; ++i)
            dst->m_fontSets[i] = m_fontSets[i];
}

void CScore::ApplyFontType (int type, CArtist* artist)
{
    if (type != m_fontType)
    {
        // The widths start from the defaults and not from the current values, so repeated
        // switching does not add up: a bar line of 100 becomes 125 for type 1 and is 100 again for
        // type 0. Widths set by hand for these four lines are replaced on a change of type.
        const TEngraverSettings& p = m_defaults.engraver;
        m_engraver.barLineUnits = p.barLineUnits;
        m_engraver.stemLineUnits = p.stemLineUnits;
        m_engraver.staffLineUnits = p.staffLineUnits;
        m_engraver.legerLineUnits = p.legerLineUnits;
        if (type == 1)
        {
            m_engraver.staffLineUnits = Scaled (p.staffLineUnits, 1.3f);
            m_engraver.barLineUnits = Scaled (p.barLineUnits, 1.25f);
            m_engraver.stemLineUnits = Scaled (p.stemLineUnits, 1.25f);
            m_engraver.legerLineUnits = Scaled (p.legerLineUnits, 1.25f);
        }
        else if (type == 2)
            m_engraver.staffLineUnits = Scaled (p.staffLineUnits, 1.1f);
    }
    // the score whose fonts change or that was just read is measured next
    if (artist != nullptr)
        artist->SetScoreFonts (&m_fontMap, MusicFontOfType (type));
}

TFontInfo CScore::MusicFont() const { return MusicFontOfType (m_fontType); }

TFontInfo CScore::ChordFont (bool fret) const
{
    const TFontInfo& f = m_fontSets[std::clamp<int> (m_fontType, 0, 2)].fonts[fret ? TScoreFontSet::kGuitarFret : TScoreFontSet::kGuitar];
    // An entry of size 0 or less counts as unset and gives way to the program's default font.
    return f.size > 0 ? f : fret ? gDefaultChordFretFont : gDefaultChordFont;
}

void CScore::LendFonts (CArtist& artist) { artist.SetScoreFonts (&m_fontMap, MusicFont()); }

void CScore::SetFontType (int type, CArtist* artist)
{
    type = std::clamp (type, 0, 2);
    // A negative index means that the Bravura font is not available, so the standard type is used.
    if (type == 2 && gBravuraFont.index < 0)
        type = 0;
    gGrooveFontSet = type == 1 ? 1 : 0;
    gBravuraFontSet = type == 2 ? 1 : 0;
    const int previous = m_fontType;
    // ApplyFontType must still see the old m_fontType, and Current below must see the new one;
    // storing the type any earlier would skip the width change.
    ApplyFontType (type, artist);
    m_fontType = (int16_t) type;
    PushTitleFonts (*this, Current (*this));
    // Choosing the same type again refreshes the title fonts above but leaves the items alone.
    if (type == previous)
        return;
    const TScoreFontSet& set = Current (*this);
    // Page texts have no entry of their own here and take the rehearsal mark's font.
    if (m_pPageItems != nullptr)
        for (int i = m_pPageItems->GetCount() - 1; i >= 0; --i)
            if (CScoreItem* it = m_pPageItems->GetItem (i); it != nullptr && it->IsPageText())
                static_cast<CText*> (it)->ReplaceFont (set.fonts[TScoreFontSet::kRehearsal], true);
    // Sizes are kept, so lyrics are not touched by a change of type.
    PushItemFonts (*this, set, true, true);
}

void CScore::GetTablatureFont (TFontInfo* out) const { *out = Current (*this).fonts[TScoreFontSet::kTablature]; }

void CScore::GetTrackNameFont (TFontInfo* out) const { *out = Current (*this).fonts[TScoreFontSet::kTrackName]; }

// An index out of range leaves *out as it was, so the caller should fill it beforehand.
void CScore::GetTitleItem (int kind, TTitleItem* out) const
{
    if (kind >= 0 && kind < 4 && out != nullptr)
        *out = m_titleItems[kind];
}

void CScore::SetTitleItem (int kind, const TTitleItem& item)
{
    if (kind < 0 || kind >= 4)
        return;
    m_titleItems[kind] = item;
    // Writing the fonts back keeps a later push from undoing the edit. The other two sets are not
    // changed, so switching the font type brings in their title fonts.
    for (int n = 0; n < 4; ++n)
        Current (*this).fonts[TScoreFontSet::kTitle + 4 * kind + n] = item.fonts[n];
}

void CScore::GetHeaderFooter (int index, THeaderItem* out) const
{
    if (out == nullptr)
        return;
    if (index == 0 || index == 1)
        *out = m_headers[index];
    else if (index == 2 || index == 3)
        *out = m_footers[index - 2];
}

void CScore::SetHeaderFooter (int index, const THeaderItem& item)
{
    if (index == 0 || index == 1)
        m_headers[index] = item;
    else if (index == 2 || index == 3)
        m_footers[index - 2] = item;
    else
        return;
    // One formula serves all four, which relies on the footer entries following the two header
    // entries: index 3, the second footer, goes to kHeader + 3.
    Current (*this).fonts[TScoreFontSet::kHeader + index] = item.font;
}

void CScore::GetFooter (int index, THeaderItem* out) const
{
    if (out != nullptr && (index == 0 || index == 1))
        *out = m_footers[index];
}

void CScore::SetFooter (int index, const THeaderItem& item)
{
    if (index == 0 || index == 1)
        SetHeaderFooter (index + 2, item);
}
