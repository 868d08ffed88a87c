/*
 * Runs the typing of lyrics on the page as a loop over the score cursor. BeginLyricEntry settles
 * the cursor on a note or syllable and opens the text box there; EndLyricEntry takes the box down,
 * stores the text through InsertLyricText, walks the cursor on and may call BeginLyricEntry again.
 * The cursor and gLyricVerse are the state handed from one box to the next, so the cursor has to
 * be set before a box opens. Item pointers do not outlive a respacing of the measure, and the code
 * looks them up again.
 */
#include "views/LyricEntry.h"
#include "commands/ProgramLayoutContext.h"
#include "score/TRecordChain.h"
#include <algorithm>
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "controls/MakeSnapshotTask.h"
#include "items/CHead.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "panels/CLyricPanel.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "score/TScoreFontSet.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "commands/CurrentRecords.h"

int gLyricVerse = 0;

namespace
{
TItemSV StreamOf (const TScoreCursor& c) { return { c.m_staffRow, c.m_voice }; }

TFontInfo ScoreLyricFont (const CScore& s)
{
    // The font type is clamped because it indexes the score's font sets 0 to 2.
    return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric];
}

// The Lyrics page's verse-number box and state flag 26 (the flag alone without the page).
void SetVerseNumberFlag (bool on)
{
    if (gLyricPanel != nullptr)
        gLyricPanel->SetVerseNumberFlag (on);
    else
        gFlags[kFlagShowVerse] = on ? 1 : 0;
}

// The Lyrics page shows where entry is and its font, which becomes the score's lyric font.
void ShowLyric (CScore& s, const TScoreCursor& c, const TFontInfo& font)
{
    if (gLyricPanel != nullptr)
        gLyricPanel->ShowLyric (c, font);
    else
        s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kLyric] = font;
}

// The text a box shows for a stored syllable: the syllable, its extender as "_" per note and
// its hyphen.
juce::String BoxText (const CLyric& l)
{
    // The inverse of the parsing in InsertLyricText: syllable "la" with two extended notes and a
    // hyphen becomes "la__-", and typing that back yields the same three parts. The order matters,
    // since hyphens are stripped there before the underscores.
    juce::String t = l.GetText();
    if (l.Has (CLyric::kHasUnderline))
        t += juce::String::repeatedString ("_", l.m_numNotes);
    if (l.Has (CLyric::kIsDash))
        t += "-";
    return t;
}

// Moves the cursor to `item` of measure `bar`, its clock and slot; the item becomes current.
void MoveCursorTo (CScore& s, CBarItem* item, int bar)
{
    const TScoreCursor& c = s.GetCursor();
    // The measure is changed before the cursor is copied, so the copy already holds the new
    // measure's fields and just the clock, slot and item remain to be set.
    if (bar != c.m_bar)
        s.SetCurrentBar (bar, -1);
    TScoreCursor moved = *s.ValidateCurrent();
    moved.m_clock = item->GetClock();
    moved.m_slot = item->m_slot;
    moved.m_pItem = item;
    s.SetCursor (moved);
}
} // namespace

void BeginLyricEntry (CPagePane* pane)
{
    CloseTextInputBox();
    CScore* s = gActiveScore;
    if (s == nullptr || pane == nullptr || s->IsEmpty())
        return;
    TScoreCursor c = *s->ValidateCurrent();
    // Starting on a syllable continues in its verse; with another item current, the verse of the
    // previous entry stays.
    if (c.m_pItem != nullptr && c.m_pItem->IsLyric())
        gLyricVerse = static_cast<CLyric*> (c.m_pItem)->GetVerse();
    c.m_pItem = nullptr;
    CTrkBar* tb = c.m_pTrkBar;
    if (tb == nullptr || c.m_pBar == nullptr)
        return;
    if (CStaff* staff = ChainOf (*tb).staff)
        c.m_pStaff = staff;
    const TItemSV sv = StreamOf (c);

    CBarItem* note = tb->FindNearestNoteRest (sv, c.m_slot, false, false);
    // A rest takes no syllable, so a nearest rest counts as no note.
    if (note != nullptr && ! note->IsNote())
        note = nullptr;
    if (note != nullptr)
    {
        c.m_pItem = note;
        c.m_slot = note->m_slot;
        c.m_clock = note->GetClock();
    }
    auto* lyric = static_cast<CLyric*> (tb->FindNearestLyric (sv, c.m_slot, gLyricVerse));
    if (lyric != nullptr && lyric->m_slot != c.m_slot && note != nullptr)
        lyric = nullptr; // the note takes a new syllable
    CBarItem* at = lyric != nullptr ? static_cast<CBarItem*> (lyric) : note;
    // With neither note nor syllable the cursor is still stored, with its item cleared, but no box
    // opens.
    if (at == nullptr)
    {
        s->SetCursor (c);
        return;
    }
    c.m_slot = at->m_slot;
    c.m_clock = at->GetClock();
    // Stored before the box opens, because EndLyricEntry and InsertLyricText read the place from
    // the cursor and not from the box.
    s->SetCursor (c);

    juce::String text;
    TFontInfo font = ScoreLyricFont (*s);
    if (lyric != nullptr)
    {
        text = BoxText (*lyric);
        // A font size of 0 means the syllable has no font of its own, and the score's lyric font
        // stays in use.
        if (lyric->m_font.size != 0)
            font = lyric->m_font;
        // The stored syllable is hidden while the box shows its text for editing.
        lyric->SetHidden (true);
        lyric->SetSelectBit (false);
        SetVerseNumberFlag (lyric->Has (CLyric::kShowVerse));
    }
    ShowLyric (*s, c, font);

    CStaff* st = c.m_pStaff;
    const int row = c.m_staffRow;
    // The box starts half a staff space right of the slot and 14 units above the verse's lyric
    // offset, and is twice the font size high.
    const int x = c.m_pBar->SlotToX (c.m_slot, st) + (int) (st->GetSpaceSize (s, row) / 2.0f);
    const int y = st->OffsetToY (c.m_pBar->GetPage(), st->m_lyricOffsets[gLyricVerse], row) - (int) st->UnitsToScreen16 (s, row, 14.0f);
    OpenTextInputBox (*pane, font, true, lyric, { x, y, 1, (int) st->UnitsToScreen16 (s, row, 2.0f * font.size) }, text);
}

void EndLyricEntry (CPagePane* pane, const juce::String& text, int code)
{
    bool open = false;
    CBarItem* item = TakeTextInputBoxItem (&open);
    CScore* s = gActiveScore;
    if (! open || s == nullptr)
        return;
    // The box's item is null for a new syllable; an existing one is replaced or deleted below.
    CLyric* old = item != nullptr && item->IsLyric() ? static_cast<CLyric*> (item) : nullptr;
    const TScoreCursor c = *s->ValidateCurrent();

    bool reopen = false;
    // Escape skips both storing and moving, but the view still follows the cursor and repaints
    // below.
    if (code != 1)
    {
        // One step passes the syllable's own note and each "_" adds one: "la__" moves 1 + 2 = 3
        // places. Empty text moves one place.
        int steps = 1;
        if (text.isNotEmpty())
        {
            // The undo snapshot has to precede the first change. Without it nothing is altered,
            // and since the box is already taken down, entry ends here.
            if (MakeSnapshotTask ("Insert Lyric", c.m_track, c.m_bar) == nullptr)
                return;
            if (old != nullptr)
                old->Delete (ProgramLayoutContext (c.m_pTrkBar->m_pScore), c.m_pTrkBar);
            InsertLyricText (text);
            steps += text.retainCharacters ("_").length();
        }
        else if (old != nullptr)
        {
            if (MakeSnapshotTask ("Delete Lyric", c.m_track, c.m_bar) == nullptr)
                return;
            old->Delete (ProgramLayoutContext (c.m_pTrkBar->m_pScore), c.m_pTrkBar);
        }
        reopen = code == 3 || code == 4 || code == 6 || code == 7;
        // When the places run out, the cursor stays on the last one reached and no further box
        // opens.
        for (int i = 0; i < steps; ++i)
        {
            const TScoreCursor& at = *s->ValidateCurrent();
            CTrkBar* tb = at.m_pTrkBar;
            if (tb == nullptr)
            {
                reopen = false;
                break;
            }
            // The slot is worked out afresh from the clock on each step, because respacing moves
            // slots while the clock keeps its value.
            const int slot = tb->ClockToSlotOf ((int) at.m_clock);
            // Passed by address so that the search can report a place in another measure, which
            // MoveCursorTo then makes current.
            int bar = at.m_bar;
            const bool skipTied = gPrefs.m_bSkipTiedNotes != 0;
            CBarItem* next = code == 7 ? tb->FindPrevLyricPlace (StreamOf (at), slot, gLyricVerse, &bar, skipTied)
                                       : tb->FindNextLyricPlace (StreamOf (at), slot, gLyricVerse, &bar, skipTied);
            if (next == nullptr)
            {
                reopen = false;
                break;
            }
            MoveCursorTo (*s, next, bar);
        }
    }
    CPagePane* target = FollowEntryCursor (*s, pane);
    if (reopen)
        BeginLyricEntry (target);
    if (target != nullptr)
        target->repaint();
}

CLyric* InsertLyricText (const juce::String& text)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return nullptr;
    const TScoreCursor& c = *s->ValidateCurrent();
    CTrkBar* tb = c.m_pTrkBar;
    if (tb == nullptr)
        return nullptr;
    const TItemSV sv = StreamOf (c);
    const int verse = gLyricVerse;

    // Peeled from the outside in: " la__- " is trimmed to "la__-", loses its hyphen, counts 2
    // underscores and ends as "la".
    juce::String syllable = text.trim();
    while (syllable.endsWithChar ('-'))
        syllable = syllable.dropLastCharacters (1);
    const int extended = syllable.retainCharacters ("_").length();
    syllable = syllable.dropLastCharacters (extended);

    if (auto* near = static_cast<CLyric*> (tb->FindItemNearSlot (sv, c.m_slot, 10, LYRIC_OBJ)))
        if (near->GetVerse() == verse)
            near->Delete (ProgramLayoutContext (tb->m_pScore), tb);

    // The item is assembled in zeroed stack storage that ends with this function. After
    // InsertItem, work goes on with the returned pointer and no longer with l.
    alignas (8) uint8_t room[4096] {};
    auto* l = new (room) CLyric();
    l->IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    l->SetStaff (c.m_staffRow);
    l->m_flags |= CBarItem::kMute;
    // The count is held in one byte, so more than 255 extenders are cut to 255 instead of wrapping
    // round.
    l->m_numNotes = (uint8_t) std::clamp (extended, 0, 255);
    l->Set (CLyric::kShowVerse, gFlags[kFlagShowVerse] != 0);
    l->Set (CLyric::kIsDash, text.endsWithChar ('-'));
    l->Set (CLyric::kHasUnderline, extended > 0);
    l->m_verse = (int16_t) verse;
    l->SetText (syllable);
    l->m_font = ScoreLyricFont (*s);
    auto* stored = static_cast<CLyric*> (tb->InsertItem (l, true));
    if (stored == nullptr)
        return nullptr;
    // The search starts 21 slots left of the syllable, so a note at the syllable's own slot can be
    // found. The tie state of that note's first head is copied to the syllable.
    if (auto* next = static_cast<CRawNote*> (tb->FindNextNote (sv, stored->m_slot - 21, nullptr)))
        if (const CHead* h = next->GetHead (0))
            stored->Set (CLyric::kTieOut, h->Has (CHead::kTieOut));

    // records move when the measure is respaced: find the syllable again by its place among
    // the verse's syllables at its clock
    const int clock = stored->GetClock();
    int index = 0;
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, LYRIC_OBJ, sv) && it != stored;)
        if (auto* other = static_cast<CLyric*> (it); other->GetClock() == clock && other->GetVerse() == verse)
            ++index;
    s->RespaceBar (ProgramLayoutContext (s), c.m_bar);
    stored = nullptr;
    // The index counts down on matching syllables alone, as the clock and verse tests come first.
    // If stored was the second match, index is 1: the first match lowers it to 0 and the second is
    // taken.
    for (CScoreItem* it = nullptr; tb->GetNextItemSV (it, LYRIC_OBJ, sv);)
        if (auto* other = static_cast<CLyric*> (it); other->GetClock() == clock && other->GetVerse() == verse && index-- == 0)
        {
            stored = other;
            break;
        }
    if (stored != nullptr)
        s->SetCurrentSlot (stored->m_slot);
    // The verse number applies to one syllable: the flag was copied into the item above and is
    // cleared for the next.
    SetVerseNumberFlag (false);
    return stored;
}
