/*
 * Moves the words of one verse between a text box and the notes of one voice. ApplyLyrics splits
 * the text into syllables and sets them on successive notes, LoadFromScore writes the same
 * notation back, and DeleteLyrics takes syllables off. They start at the score's cursor, which
 * gives track, measure, staff row and voice, while gLyricVerse gives the verse. Apply and Delete
 * save measures into a task before changing them, drop the task if nothing changed, and return the
 * cursor to its start. The number fields follow the cursor through CursorMoved and move it through
 * labelTextChanged.
 */
#include "panels/CLyricPanel.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <algorithm>
#include <vector>
#include "app/Flags.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "commands/ProgramDrawState.h"
#include "controls/CColorListenerList.h"
#include "controls/MakeSnapshotTask.h"
#include "drawing/CArtist.h"
#include "items/CLyric.h"
#include "items/CRawNote.h"
#include "platform/CModalSeam.h"
#include "panels/tools/TToolState.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "tasks/CScoreTask.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/LyricEntry.h"
#include "views/PageViewGlobals.h"

CLyricPanel* gLyricPanel = nullptr;

namespace
{
TItemSV StreamOf (const TScoreCursor& c) { return { c.m_staffRow, c.m_voice }; }

// ApplyLyrics splits at neither of these characters, so words joined by one of them stay in a
// single syllable.
const juce::juce_wchar kNoBreakSpace = 0x00A0;
const juce::juce_wchar kSoftHyphen = 0x00AD;

void RepaintScoreView()
{
    if (gMainView != nullptr)
        gMainView->repaint();
}

// The cursor onto `item` of measure `bar`.
void PutCursorOn (CScore& s, const CBarItem& item, int bar)
{
    // The measure is changed first, because ValidateCurrent then gives a cursor for that measure,
    // and the slot and clock written below belong to it.
    if (bar != s.GetCursor().m_bar)
        s.SetCurrentBar (bar, -1);
    TScoreCursor c = *s.ValidateCurrent();
    c.m_slot = item.m_slot;
    c.m_clock = item.GetClock();
    s.SetCursor (c);
}

// The last measure of the passage Load from Score reads from `bar`: up to a special barline or
// a pickup, unless the preference reads to the score's end.
int PassageEnd (CScore& s, int bar)
{
    const int last = s.GetNumBars() - 1;
    if (gPrefs.m_bLyricsToEOS != 0)
        return last;
    // Stops one short of the last measure, so that b + 1 exists. If measure 7 has the pickup flag,
    // a start at 4 returns 6. LoadFromScore makes the same flag tests in its own loop, so a change
    // here belongs there too.
    for (int b = std::max (0, bar); b < last; ++b)
    {
        CBar* here = s.GetBar (b);
        CBar* next = s.GetBar (b + 1);
        if (here != nullptr && ((here->m_flags >> 12) & 15) != 0)
            return b;
        if (next != nullptr && ((next->m_flags & CBar::kPickup) != 0 || ((next->m_flags >> 8) & 15) != 0))
            return b;
    }
    return last;
}

// Takes off the syllables of `verse` in stream sv of `track` after `slot` of measure `from`
// (at it too when `atSlot`) up to measure `to`, each measure saved into the task first; the
// measures changed are added to `changed`.
int TakeOffSyllables (CScore& s, CScoreTask& task, int track, TItemSV sv, int verse, int from, int slot, bool atSlot, int to,
                      std::vector<int>& changed)
{
    // Gathers the items into a list before any is deleted, so that the walk through the measure
    // isn't disturbed. The slot limit applies to measure `from` alone; later measures are taken
    // whole.
    const auto collect = [&] (CTrkBar& tb, int b) {
        std::vector<CBarItem*> found;
        for (CScoreItem* it = nullptr; tb.GetNextInSV (it, sv);)
        {
            auto* item = static_cast<CBarItem*> (it);
            if (item->IsLyric() && ! item->IsDeleted() && static_cast<CLyric*> (item)->GetVerse() == verse
                && (b > from || item->m_slot > slot || (atSlot && item->m_slot == slot)))
                found.push_back (item);
        }
        return found;
    };
    int n = 0;
    for (int b = std::max (0, from); b <= to && b < s.GetNumBars(); ++b)
    {
        CTrkBar* tb = s.GetTrkBar (track, b);
        // Measures without a matching syllable are left out before the save, which keeps them out
        // of the task.
        if (tb == nullptr || collect (*tb, b).empty())
            continue;
        task.SaveTrkBar (track, b);
        // Nothing fetched before the save is used after it: the measure is looked up and its
        // syllables are collected anew.
        tb = s.GetTrkBar (track, b);
        s.SetFontType (s.m_fontType, gArtist);
        for (CBarItem* item : collect (*tb, b))
        {
            item->Delete (ProgramLayoutContext (tb->m_pScore), tb);
            ++n;
        }
        // Measures come in rising order, so a look at the last entry is enough. When Apply passes
        // a list that already ends in 5 and measure 5 loses a syllable, 5 isn't added twice.
        if (changed.empty() || changed.back() != b)
            changed.push_back (b);
    }
    return n;
}
} // namespace

CLyricPanel::CLyricPanel()
{
    setName ("Lyrics");
    gLyricPanel = this;
    m_entrySection.m_title = TRANS ("Enter Lyrics");
    AddChildAt (&m_entrySection, 8, 10, 232, 410);
    auto& sec = m_entrySection;

    static const char* const captions[4] = { "Track", "Measure", "Voice", "Verse" };
    CNumeric* fields[4] = { &m_trackField, &m_measureField, &m_voiceField, &m_verseField };
    for (int i = 0; i < 4; ++i)
    {
        // Fields 0 and 1 form the left column, 2 and 3 the right one: verse, i = 3, lands at x
        // 118, y 55.
        const int x = i < 2 ? 28 : 118, y = i % 2 == 0 ? 34 : 55;
        sec.AddLabel (&m_fieldLabels[i], { x, y, 50, 16 }, false, TRANS (captions[i]) + ":", 2);
        sec.AddNumeric (fields[i], this, { x + (i < 2 ? 52 : 52), y, 30, 19 }, false, false);
        // A range to begin with; PageActivated sets the real ones from the active score.
        fields[i]->SetRangeAndValue (1, 1, 8);
    }
    m_editor.setMultiLine (true, true);
    m_editor.setReturnKeyStartsNewLine (true);
    sec.AddChildAt (&m_editor, 10, 84, 220, 180);

    const juce::Font measure (gUIFontName, 15.0f, juce::Font::plain);
    const int below = 84 + 180;
    m_loadBtn.setButtonText (TRANS ("Load from Score"));
    sec.AddButton (&m_loadBtn, this, { 10, below + 10, measure.getStringWidth (TRANS ("Load from Score")) + 4, 20 }, false,
                   TRANS ("Load from Score"));
    sec.AddButton (&m_throughEndBox, this, { m_loadBtn.getRight() + 6, below + 12, 150, 16 }, false, TRANS ("Through end"));
    sec.AddButton (&m_nbSpaceBtn, this, { 10, below + 40, 140, 20 }, false, TRANS ("Non-Breaking Space"));
    sec.AddButton (&m_applyBtn, this, { 156, below + 40, 60, 20 }, false, TRANS ("Apply"));
    sec.AddButton (&m_nbDashBtn, this, { 10, below + 66, 140, 20 }, false, TRANS ("Non-Breaking Dash"));
    sec.AddButton (&m_deleteBtn, this, { 156, below + 66, 60, 20 }, false, TRANS ("Delete"));
    sec.AddButton (&m_verseNumberBox, this, { 10, below + 100, 160, 16 }, false, TRANS ("Include verse number"));
    m_verseNumberBox.setToggleState (gFlags[kFlagShowVerse] != 0, juce::dontSendNotification);
    const juce::String hyphenText = TRANS ("Spaces between hyphens");
    sec.AddLabel (&m_hyphenLabel, { 10, below + 120, std::min (measure.getStringWidth (hyphenText), 204), 24 }, false, hyphenText, 1);
    sec.AddNumeric (&m_hyphenSpacesField, this, { m_hyphenLabel.getRight() + 4, below + 122, 36, 19 }, false, false);
    m_hyphenSpacesField.SetRangeAndValue (ShownEngraver().hyphenSpaces, 1, 12);

    AddChildAt (&m_fontPanel, 8, 430, 232, 180);
    CColorListenerList::Get().AddColorListener (&m_editor);
    // The font section showed its first font without telling the page, so the page fetches it
    // here.
    TakeLyricFont (m_fontPanel.GetFont());
    // Comes last, as CursorMoved writes into the number fields set up above.
    gDocManager.AddCursorListener (this);
}

CLyricPanel::~CLyricPanel()
{
    // The manager must not call a panel whose members are being destroyed.
    gDocManager.RemoveCursorListener (this);
    if (gLyricPanel == this)
        gLyricPanel = nullptr;
}

juce::Font CLyricPanel::EditorFont() const
{
    if (gPrefs.m_language == 5 || gPrefs.m_language == 6)
        return juce::Font (gUIFontName, (float) m_lyricFont.size, m_lyricFont.style & 3);
    return MakeFont (gFontNames, m_lyricFont);
}

void CLyricPanel::TakeLyricFont (const TFontInfo& font)
{
    m_lyricFont = font;
    m_editor.applyFontToAllText (EditorFont());
}

// Goes through the font section, which calls back into TakeLyricFont and also writes the active
// score's font set. TakeLyricFont alone leaves the score as it is.
void CLyricPanel::SetLyricFont (const TFontInfo& font) { m_fontPanel.SetFont (font); }

void CLyricPanel::ShowPosition (const TScoreCursor& c)
{
    // Cursor and verse count from 0, the fields from 1; labelTextChanged takes the 1 off again.
    m_trackField.SetValue (c.m_track + 1);
    m_measureField.SetValue (c.m_bar + 1);
    m_voiceField.SetValue (c.m_voice + 1);
    m_verseField.SetValue (gLyricVerse + 1);
}

void CLyricPanel::CursorMoved (CScore& score)
{
    if (! score.IsEmpty())
        ShowPosition (*score.ValidateCurrent());
}

void CLyricPanel::ShowLyric (const TScoreCursor& c, const TFontInfo& font)
{
    ShowPosition (c);
    SetLyricFont (font);
}

void CLyricPanel::SetVerseNumberFlag (bool on)
{
    m_verseNumberBox.setToggleState (on, juce::dontSendNotification);
    gFlags[kFlagShowVerse] = on ? 1 : 0;
}

void CLyricPanel::resized()
{
    m_entrySection.setBounds (m_entrySection.getX(), m_entrySection.getY(), getWidth() - 16, m_entrySection.getHeight());
    m_editor.setBounds (10, m_editor.getY(), m_entrySection.getWidth() - 20, m_editor.getHeight());
    const int x = gPrefs.m_bLargeTools != 0 ? 35 : 10;
    m_nbSpaceBtn.setTopLeftPosition (x, m_nbSpaceBtn.getY());
    m_nbDashBtn.setTopLeftPosition (x, m_nbDashBtn.getY());
    // Apply and Delete keep to the section's right edge
    const int right = m_entrySection.getWidth() - 10;
    m_applyBtn.setTopLeftPosition (right - m_applyBtn.getWidth(), m_applyBtn.getY());
    m_deleteBtn.setTopLeftPosition (right - m_deleteBtn.getWidth(), m_deleteBtn.getY());
    m_fontPanel.setSize (m_entrySection.getWidth(), m_fontPanel.getHeight());
}

// Reads the text one character at a time and places a syllable at each space, tab, dash or run of
// underscores, and at the end of the text. "Hel-lo world" puts "Hel-", "lo" and "world" on three
// successive notes. The cursor itself marks the current note, so it travels through the score and
// is put back at the end.
void CLyricPanel::ApplyLyrics (const juce::String& text)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    // A copy, not a reference: the score's cursor moves with each syllable, and this is the place
    // to return to.
    const TScoreCursor start = *s->ValidateCurrent();
    const bool verseNumber = m_verseNumberBox.getToggleState();
    int notPlaced = 0; // syllables left over when the track ran out of notes

    // Empty text makes no task and removes nothing; only the verse number flag is stored.
    if (text.isNotEmpty())
    {
        CScoreTask* task = MakeSnapshotTask ("Insert Lyric", start.m_track, start.m_bar);
        if (task == nullptr)
            return;
        const bool skipTied = gPrefs.m_bSkipTiedNotes != 0;
        // the next note (or the verse's syllable on it) after `slot`, here or in later measures
        auto nextTarget = [&] (int slot, int& bar) -> CBarItem* {
            const TScoreCursor& c = *s->ValidateCurrent();
            if (c.m_pTrkBar == nullptr)
                return nullptr;
            // Goes in as the cursor's measure and comes back as the one where the target was
            // found.
            bar = c.m_bar;
            return c.m_pTrkBar->FindNextLyricPlace (StreamOf (c), slot, gLyricVerse, &bar, skipTied);
        };
        // the cursor onto a target; a syllable of the verse there is taken off
        bool deleted = false;
        auto moveOnto = [&] (CBarItem* target, int bar) {
            // The start measure was saved when the task was made; each further one is saved on
            // entering it, before a syllable is taken off there.
            if (bar != s->GetCursor().m_bar)
                task->SaveTrkBar (start.m_track, bar);
            if (target->IsLyric())
            {
                target->Delete (ProgramLayoutContext (s), s->GetTrkBar (start.m_track, bar));
                deleted = true;
            }
            PutCursorOn (*s, *target, bar);
        };

        std::vector<int> touched;
        juce::String syllable;
        int notes = 1;        // notes the syllable covers: 1 + the underscores after it
        bool noMore = false;  // the track has no further note: the rest is counted, not placed
        int lastBar = -1, lastSlot = 0; // where the last syllable placed stands
        const int length = text.length();
        for (int i = 0; i < length; ++i)
        {
            const juce::juce_wchar ch = text[i];
            bool separator = true;
            if (ch == ' ' || ch == '\t')
            {
                // A space before a dash is kept as text: "a -b" places "a " on one note and "-" on
                // the next.
                if (i + 1 < length && text[i + 1] == '-')
                    syllable << juce::String::charToString (ch);
            }
            else if (ch == '-')
                syllable << "-";
            else if (ch == '_')
            {
                // One underscore stays in the text and the others are only counted: "home__"
                // becomes "home_" with notes = 3, its own note and two more.
                syllable << "_";
                ++notes;
                while (i + 1 < length && text[i + 1] == '_')
                {
                    ++notes;
                    ++i;
                }
                // the space that ends the word after its extender skips no note ("home_ now")
                if (i + 1 < length && (text[i + 1] == ' ' || text[i + 1] == '\t') && ! (i + 2 < length && text[i + 2] == '-'))
                    ++i;
            }
            else
            {
                syllable << juce::String::charToString (ch);
                separator = false;
                // Only the last character of the text gets past here without a separator, so the
                // final syllable is placed as well.
                if (i + 1 < length)
                    continue;
            }

            int bar = 0;
            // The search looks beyond the given slot, so it starts 20 before the cursor to include
            // the note the cursor stands on: at slot 100 it looks beyond 80. The steps to the
            // following notes use the slot itself and so leave that note behind.
            CBarItem* target = noMore ? nullptr : nextTarget (s->GetCursor().m_slot - 20, bar);
            if (target == nullptr)
            {
                // Once set, no further search is made. What is left of the text is still split up,
                // so that the message can tell how many syllables had no note; blank ones don't
                // count.
                noMore = true;
                if (syllable.trim().isNotEmpty())
                    ++notPlaced;
                syllable.clear();
                notes = 1;
                continue;
            }
            moveOnto (target, bar);
            // An empty syllable uses up its note without writing to it. In "a  b", with two
            // spaces, b lands on the third note. An older syllable of the verse on the skipped
            // note has already been taken off by moveOnto.
            if (syllable.isNotEmpty())
            {
                if (CLyric* lyric = InsertLyricText (syllable))
                {
                    lyric->m_font = m_lyricFont;
                    // Stored as the notes beyond the first, in one byte: "home_" gives 1, and a
                    // run of 300 underscores is cut to 255.
                    lyric->m_numNotes = (uint8_t) std::clamp (notes - 1, 0, 255);
                    PutCursorOn (*s, *lyric, s->GetCursor().m_bar);
                    lastBar = s->GetCursor().m_bar;
                    lastSlot = lyric->m_slot;
                }
                if (touched.empty() || touched.back() != s->GetCursor().m_bar)
                    touched.push_back (s->GetCursor().m_bar);
            }
            // After the final syllable the cursor goes no further, so the next note keeps its
            // text.
            if (! separator)
                continue;
            syllable.clear();
            const int barBefore = s->GetCursor().m_bar;
            // Moves on by as many notes as the syllable covers, two for "home_". Each step goes
            // through moveOnto, so old syllables of the verse under the extender disappear too.
            for (int step = 0; step < notes; ++step)
            {
                CBarItem* next = nextTarget (s->GetCursor().m_slot, bar);
                if (next == nullptr)
                {
                    // the last note keeps its syllable: what follows has no note
                    noMore = true;
                    break;
                }
                moveOnto (next, bar);
            }
            notes = 1;
            if (s->GetCursor().m_bar != barBefore)
                s->ValidateCurrent();
        }
        // Clears the verse only beyond the last syllable placed. If none was placed, lastBar is
        // still -1 and the rest of the verse stays. A removal noted earlier in `deleted` is kept
        // whatever the count here.
        if (lastBar >= 0 && m_throughEndBox.getToggleState())
            deleted = TakeOffSyllables (*s, *task, start.m_track, StreamOf (start), gLyricVerse, lastBar, lastSlot, false,
                                        s->GetNumBars() - 1, touched)
                          > 0
                      || deleted;
        // Syllables may have been taken off without a new one being placed; that is a change too,
        // and its task must stay.
        if (touched.empty() && ! deleted)
            s->DeleteLastTask(); // nothing was entered
        else
        {
            for (const int bar : touched)
                s->RespaceBar (ProgramLayoutContext (s), bar);
            // the verses stand under the notes and their stems, the staff below moves off them
            s->MakeVerticalRoom (ProgramLayoutContext (s), touched);
        }
    }

    SetVerseNumberFlag (verseNumber);
    s->SetCurrent (start.m_track, start.m_staffRow, start.m_bar, s->GetCursor().m_clock);
    // SetCurrent brings back track, staff row and measure; the exact slot and clock of the start
    // are then written over what it chose.
    TScoreCursor back = *s->ValidateCurrent();
    back.m_slot = start.m_slot;
    back.m_clock = start.m_clock;
    s->SetCursor (back);
    gDocManager.ScrollToPosition (start.m_track, start.m_bar, start.m_slot, (int) start.m_clock);
    ShowPosition (*s->ValidateCurrent());
    RepaintScoreView();
    // told once the page shows what was placed: the message's modal loop paints the page
    if (notPlaced > 0)
        CModalSeam::MessageBox (juce::MessageBoxIconType::InfoIcon, TRANS ("Apply"),
                                notPlaced == 1 ? TRANS ("There are no more notes: 1 syllable was not placed.")
                                               : TRANS ("There are no more notes: %d syllables were not placed.")
                                                     .replace ("%d", juce::String (notPlaced)));
}

// Writes the verse in the notation ApplyLyrics reads: a dash after a divided syllable, one
// underscore for each further note held, a space after a word and one more for each note without a
// syllable. Applying the text at the same cursor position therefore finds the same notes.
void CLyricPanel::LoadFromScore()
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    // The loop below looks for a note's syllable at the note's own clock, so the two have to agree
    // first.
    s->SnapLyricsToNotes (ProgramLayoutContext (s));
    const TScoreCursor c = *s->ValidateCurrent();
    const TItemSV sv = StreamOf (c);
    const int verse = gLyricVerse;
    const bool skipTied = gPrefs.m_bSkipTiedNotes != 0;
    juce::String result;
    bool first = true;
    // "Through end" reads what Apply with it replaces: the verse to the score's end
    const bool toEnd = gPrefs.m_bLyricsToEOS != 0 || m_throughEndBox.getToggleState();
    for (int b = c.m_bar; b < s->GetNumBars(); ++b)
    {
        CTrkBar* tb = s->GetTrkBar (c.m_track, b);
        if (tb == nullptr)
            break;
        int k = 0; // notes an extender still covers
        for (CScoreItem* it = nullptr; tb->GetNextInSV (it, sv);)
        {
            auto* item = static_cast<CBarItem*> (it);
            // from the note the cursor stands on, where Apply puts the text back
            if (b == c.m_bar && item->m_slot <= c.m_slot - 20)
                continue;
            if (item->IsLyric())
            {
                auto* lyric = static_cast<CLyric*> (item);
                if (lyric->GetVerse() != verse)
                    continue;
                result << lyric->GetText();
                if (lyric->Has (CLyric::kIsDash))
                    result << "-";
                else if (lyric->Has (CLyric::kHasUnderline))
                {
                    // For a count of 2 this writes "__", and k becomes 3 because the syllable's
                    // own note is still to come in the walk and takes one off as well.
                    k = lyric->m_numNotes;
                    result << juce::String::repeatedString ("_", k);
                    ++k;
                }
                else if (k == 0)
                    result << " ";
                // Only the first syllable read decides the stored font and the verse number state.
                if (first)
                {
                    gPrefs.m_fonts[kFontLyricText] = lyric->m_font;
                    SetVerseNumberFlag (lyric->Has (CLyric::kShowVerse));
                    first = false;
                }
            }
            else if (item->IsNote())
            {
                const bool tiedIn = static_cast<CRawNote*> (item)->HasTieIn();
                // Notes carrying "a", nothing and "b" give "a  b", and the second space makes
                // Apply skip the middle note. Notes under an extender get none, nor do tied notes
                // if the preference skips them, since Apply passes over those too.
                if (k == 0 && ! (skipTied && tiedIn) && tb->FindItemAtClock (sv, item->GetClock(), LYRIC_OBJ, verse) == nullptr)
                    result << " ";
                if (k > 0)
                    --k;
            }
        }
        if (toEnd)
            continue;
        CBar* bar = s->GetBar (b);
        // Null after the last measure, hence the test before its flags are read.
        CBar* next = s->GetBar (b + 1);
        if (bar != nullptr && ((bar->m_flags >> 12) & 15) != 0)
            break;
        if (next != nullptr && ((next->m_flags & CBar::kPickup) != 0 || ((next->m_flags >> 8) & 15) != 0))
            break;
    }
    m_editor.clear();
    // The spaces after the last word go, including those for trailing notes without a syllable.
    m_editor.setText (result.trimEnd(), true);
}

void CLyricPanel::DeleteLyrics()
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    const TScoreCursor start = *s->ValidateCurrent();
    CScoreTask* task = MakeSnapshotTask ("Delete Lyrics", start.m_track, start.m_bar);
    if (task == nullptr)
        return;
    // Without "Through end" the deletion stops where the passage ends, or runs to the last measure
    // if the preference says so.
    const int to = m_throughEndBox.getToggleState() ? s->GetNumBars() - 1 : PassageEnd (*s, start.m_bar);
    std::vector<int> changed;
    // from the note the cursor stands on, as Apply starts there
    if (TakeOffSyllables (*s, *task, start.m_track, StreamOf (start), gLyricVerse, start.m_bar, start.m_slot - 20, true, to, changed) == 0)
        s->DeleteLastTask();
    else
    {
        for (const int bar : changed)
            s->RespaceBar (ProgramLayoutContext (s), bar);
        s->MakeVerticalRoom (ProgramLayoutContext (s), changed); // the room the verses took is given back
    }
    s->SetCurrent (start.m_track, start.m_staffRow, start.m_bar, start.m_clock);
    // As in ApplyLyrics, slot and clock are set by hand after SetCurrent has chosen the measure.
    TScoreCursor back = *s->ValidateCurrent();
    back.m_slot = start.m_slot;
    back.m_clock = start.m_clock;
    s->SetCursor (back);
    ShowPosition (*s->ValidateCurrent());
    RepaintScoreView();
}

void CLyricPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_applyBtn)
        ApplyLyrics (m_editor.getText());
    else if (b == &m_deleteBtn)
        DeleteLyrics();
    else if (b == &m_verseNumberBox)
        gFlags[kFlagShowVerse] = m_verseNumberBox.getToggleState() ? 1 : 0;
    else if (b == &m_loadBtn)
        LoadFromScore();
    else if (b == &m_nbSpaceBtn || b == &m_nbDashBtn)
        m_editor.setText (m_editor.getText() + juce::String::charToString (b == &m_nbSpaceBtn ? kNoBreakSpace : kSoftHyphen), true);
    // After any button the keyboard goes back to the text, with the caret at its end, so that
    // typing can go on. JUCE expects a component to be showing when it grabs the focus.
    if (isShowing())
        m_editor.grabKeyboardFocus();
    m_editor.moveCaretToEnd();
}

void CLyricPanel::labelTextChanged (juce::Label* l)
{
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    auto* field = dynamic_cast<CNumeric*> (l);
    if (field == nullptr)
        return;
    const int v = field->GetValue();
    TScoreCursor c = *s->ValidateCurrent();
    if (field == &m_verseField)
    {
        // Only the global verse changes; the cursor stays where it is, and the repaint lets the
        // view follow.
        gLyricVerse = std::clamp (v - 1, 0, CLyric::kNumVerses - 1);
        RepaintScoreView();
    }
    else if (field == &m_voiceField)
    {
        c.m_voice = std::clamp (v - 1, 0, 7);
        // The cursor holds the voice twice, and both copies must agree.
        c.m_itemSV.voice = c.m_voice;
        s->SetCursor (c);
        RepaintScoreView();
    }
    else if (field == &m_measureField || field == &m_trackField)
    {
        // The field that was edited gives its own value and the cursor gives the other. Typing 9
        // for the measure in a score of 5 is clamped to index 4, the last one. The cursor then
        // starts at slot 0 there.
        const int track = field == &m_trackField ? std::clamp (v - 1, 0, s->GetNumTracks() - 1) : c.m_track;
        const int bar = field == &m_measureField ? std::clamp (v - 1, 0, s->GetNumBars() - 1) : c.m_bar;
        s->SetCurrent (track, c.m_staffRow, bar, c.m_clock);
        s->SetCurrentSlot (0);
        const TScoreCursor& now = *s->ValidateCurrent();
        gDocManager.ScrollToPosition (now.m_track, now.m_bar, 0, (int) now.m_clock);
    }
    else if (field == &m_hyphenSpacesField)
    {
        // The settings are read, changed in one field and written back whole, so that the others
        // keep their values.
        TEngraverSettings e;
        s->GetEngraver (&e);
        e.hyphenSpaces = (int16_t) v;
        s->SetEngraver (e, nullptr);
        gDocManager.Repaint (false);
    }
}

void CLyricPanel::PageActivated (bool shown)
{
    CScore* s = gActiveScore;
    if (s != nullptr)
    {
        TScoreCursor c = *s->ValidateCurrent();
        // Set on showing and cleared on hiding, so this has to come before the early return.
        c.m_bShowLyricLines = shown ? 1 : 0;
        s->SetCursor (c);
    }
    if (! shown)
        return;
    gTool = gToolExtra = 0;
    if (gTransport != nullptr)
        gTransport->SelectToolSet (kLyricsToolSet, true);
    else
        gToolSet = kLyricsToolSet;
    if (s != nullptr && ! s->IsEmpty())
    {
        const TScoreCursor& c = *s->ValidateCurrent();
        // Measure and track counts belong to the active score, so the ranges are renewed each time
        // the page is shown.
        m_verseField.SetRangeAndValue (gLyricVerse + 1, 1, 8);
        m_voiceField.SetRangeAndValue (c.m_voice + 1, 1, 8);
        m_measureField.SetRangeAndValue (c.m_bar + 1, 1, s->GetNumBars());
        m_trackField.SetRangeAndValue (c.m_track + 1, 1, s->GetNumTracks());
        m_hyphenSpacesField.SetValue (s->m_engraver.hyphenSpaces);
    }
    RepaintScoreView();
}
