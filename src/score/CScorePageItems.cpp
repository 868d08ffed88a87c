// Page-anchored items, blank pages with their starter texts, and the score's pictures.
#include "score/CScore.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "items/CText.h"
#include "score/CPageItemArray.h"
#include "score/CTrack.h"
#include "score/CSelect.h"
#include "score/TItemPlace.h"
#include "score/TRecordChain.h"

namespace
{
// Manages the items anchored to pages instead of bars, and gives new pictures their ids. Texts are
// built as complete CPageText records in a temporary memory block, then positioned and passed
// through AddPageItem into m_pPageItems; without that array nothing is stored. Blank pages are
// inserted first and given their starter texts by page number in a separate call.
constexpr double kPointsToPageUnits = 1200.0 / 72.0;

int16_t ToShort (double v) { return (int16_t) std::clamp ((int) v, -32768, 32767); }

// A page text holding `text` (lines split at line feeds) in one font, one break per line
// measured in that font. The record is sized from the text.
std::vector<uint64_t> MakePageText (const juce::String& text, const TFontInfo& font)
{
    const juce::StringArray lines = juce::StringArray::fromLines (text);
    const juce::String joined = lines.joinIntoString ("\r");
    const int textBytes = (int) joined.getNumBytesAsUTF8();
    // The record cannot grow once it is built in the block, so the text bytes, the style and one
    // break per line must all be counted here.
    const int length = CText::kFixedLength + CText::DataLengthFor (textBytes) + 4 + 8 + 8 * lines.size();
    // Rounded up to whole 8-byte words plus a spare one: a length of 100 gives 14 words. The
    // vector owns the memory, so a pointer to the record is valid only while the vector lives.
    std::vector<uint64_t> block ((size_t) (length + 7) / 8 + 1, 0);
    auto* t = new (block.data()) CPageText();
    t->SetText (joined);
    const juce::Font f = MakeFont (gFontNames, font);
    std::vector<TTextBreak> breaks;
    int position = 0;
    for (const auto& line : lines)
    {
        TTextBreak br;
        br.position = (int16_t) position;
        br.width = ToShort (f.getStringWidthFloat (line) * kPointsToPageUnits);
        br.height = ToShort (f.getHeight() * kPointsToPageUnits);
        br.ascent = ToShort (f.getAscent() * kPointsToPageUnits);
        breaks.push_back (br);
        // The extra 1 is the "\r" that joins the lines. Lines "Ab" and "C" start at 0 and 3,
        // counted in characters, unlike textBytes above.
        position += line.length() + 1;
    }
    t->AddStyles ({ TTextStyle { 0, font } }, breaks);
    return block;
}
} // namespace

// Returns null when there is no item array or no item. The text builders below pass a record in a
// local block that is freed when they return, so go on with the returned pointer.
CScoreItem* CScore::AddPageItem (const CScoreItem* item)
{
    if (m_pPageItems == nullptr || item == nullptr)
        return nullptr;
    return m_pPageItems->InsertItem (0, item);
}

void CScore::RemovePageItem (CScoreItem* item)
{
    if (m_pPageItems != nullptr && item != nullptr)
        m_pPageItems->RemoveItem (item);
}

void CScore::DeselectPageItems (CArtist* repaintWith)
{
    const TItemPlace on = PageItemPlace (repaintWith);
    for (int i = 0; i < GetNumPageItems(); ++i)
    {
        CScoreItem* it = GetPageItem (i);
        if (it == nullptr || it->IsDeleted() || ! it->IsSelected())
            continue;
        it->DeSelect();
        if (repaintWith == nullptr)
            continue;
        const TRect r = it->GetRect (on);
        // The repainted area is three times the item's size and centred on it: x 100 and w 20
        // become x 80 and w 60.
        if (m_pSelect != nullptr)
            m_pSelect->AddRect ({ r.x - r.w, r.y - r.h, std::max (0, 3 * r.w), std::max (0, 3 * r.h) }, m_cursor.m_page);
    }
}

// The cursor's bar, if there is one, replaces the whole place, so the page is set after it;
// otherwise it would be overwritten.
TItemPlace CScore::PageItemPlace (CArtist* artist)
{
    TItemPlace at { .artist = artist, .engraver = &m_engraver, .score = this };
    if (m_cursor.m_pTrkBar != nullptr)
        at = PlaceOf (ChainOf (*m_cursor.m_pTrkBar), artist);
    if (CPage* page = GetPage (m_cursor.m_page))
        at.page = page;
    return at;
}

CPage* CScore::InsertBlankPage (int index, bool after)
{
    CPage* page = InsertPage (after ? index + 1 : index);
    if (page == nullptr)
        return nullptr;
    page->m_isBlank = 1;
    page->m_numLines = 0;
    page->m_pScore = this;
    // Taken before renumbering, and the page is then looked up again by it instead of reusing the
    // earlier pointer.
    const int number = page->m_number;
    Renumber (false);
    return GetPage (number);
}

void CScore::AddPageText (int page, const juce::String& text, const TFontInfo& font, int align, int hOffset, int vOffset)
{
    if (text.isEmpty())
        return;
    auto block = MakePageText (text, font);
    auto* t = reinterpret_cast<CPageText*> (block.data());
    t->m_location = 0;
    t->m_pageAlign = 0;
    t->m_align = (int16_t) std::clamp (align, 0, 2);
    t->m_pageNumber = (int16_t) page;
    t->m_hOffset = ToShort (hOffset);
    t->m_vOffset = ToShort (vOffset);
    AddPageItem (t);
}

// Vertical positions are fractions of the page height, so 0.1 of 13200 is 1320. The typeface is
// the score's page font; for the title texts only the size comes from the title item, as in 12 *
// 1.5 = 18.
void CScore::AddBlankPageTexts (int page, bool instrumentation)
{
    const int H = GetPageHeight (false);
    TFontInfo pageFont = m_fontSets[std::clamp<int> (m_fontType, 0, 2)].fonts[TScoreFontSet::kPage];
    auto add = [&] (const juce::String& text, double size, double fraction) {
        if (text.isEmpty())
            return;
        TFontInfo font = pageFont;
        font.size = (int16_t) size;
        auto block = MakePageText (text, font);
        auto* t = reinterpret_cast<CPageText*> (block.data());
        t->m_location = 0;
        t->m_pageAlign = 1;
        t->m_hOffset = 0;
        t->m_pageNumber = (int16_t) page;
        t->m_vOffset = (int16_t) std::clamp ((int) (fraction * H), -32768, 32767);
        AddPageItem (t);
    };
    auto titleLine = [this] (int kind, const char* fallback, double factor, double* size) {
        const TTitleItem& t = m_titleItems[kind];
        *size = t.fonts[0].size * factor;
        const juce::String line = TTitleItem::GetLine (t, 0);
        return line.isNotEmpty() ? line : juce::String (fallback);
    };
    if (instrumentation)
    {
        add ("INSTRUMENTATION", pageFont.size * 3.0, 0.1);
        juce::StringArray names;
        for (int i = 0; i < GetNumTracks(); ++i)
            names.add (GetTrack (i)->GetName (false));
        // no list flag: the record's byte for it draws the runs as chord symbols
        add (names.joinIntoString ("\n"), pageFont.size * 2.0, 0.2);
        return;
    }
    double size = 0;
    juce::String text = titleLine (2, "Composer", 2.0, &size);
    add (text, size, 0.1);
    text = titleLine (0, "Title", 1.5, &size);
    add (text, size, 0.3);
    text = titleLine (3, "Copyright", 1.5, &size);
    add (text, size, 0.85);
}

int CScore::AddImage (TScoreImage& picture)
{
    int id = 0;
    // The ids are in no particular order, so passes repeat until one finds no clash. With ids 1
    // and 0 stored, the first pass reaches 1, the second 2, and the third confirms it. The id is
    // also written to the caller's record.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (const TScoreImage& img : m_images)
            if (img.uniqueId == id)
            {
                ++id;
                changed = true;
            }
    }
    picture.uniqueId = (int16_t) id;
    m_images.push_back (picture);
    return id;
}
