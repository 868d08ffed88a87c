/*
 * Runs the text box typed into on a page, from opening to handing its text to the lyric or chord
 * driver. Keys and inserted text lead to Finish with an end code, while the timer holds the focus
 * or closes the box when its tool is no longer chosen. gTextInputBox marks the live box, and
 * handlers check it before acting. Closing deletes the box, so code that ends an entry must not
 * touch its members afterwards.
 */
#include "views/CTextInputBox.h"
#include "score/TRecordChain.h"
#include <algorithm>
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/ChordEntry.h"
#include "views/LyricEntry.h"
#include "views/PageViewGlobals.h"
#include "score/ScoreGlobals.h"
#include "commands/CurrentRecords.h"

CTextInputBox* gTextInputBox = nullptr;

namespace
{

// The active score's cursor: the box sits at it and takes its staff's size.
const TScoreCursor* Cursor()
{
    return gActiveScore != nullptr ? &gActiveScore->GetCursor() : nullptr;
}

// Converts units to screen pixels at the cursor's staff row; without a cursor staff the number is
// returned unchanged.
float Scaled (float units)
{
    const TScoreCursor* c = Cursor();
    if (c == nullptr || c->m_pStaff == nullptr)
        return units;
    return c->m_pStaff->UnitsToScreen16 (gActiveScore, c->m_staffRow, units);
}
} // namespace

CTextInputBox::CTextInputBox (const TFontInfo& font, bool lyricMode) : m_font (font), m_lyricMode (lyricMode)
{
    setName (lyricMode ? "Lyric Input" : "Chord Input");
    setMultiLine (false);
    setCaretVisible (true);
    setWantsKeyboardFocus (true);
    setColour (backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    setColour (shadowColourId, juce::Colours::white.withAlpha (0.0f));
    setColour (textColourId, juce::Colours::black);
    setColour (outlineColourId, juce::Colours::steelblue);
    setColour (focusedOutlineColourId, juce::Colours::steelblue);
    ApplyFont();
    startTimer (10);
}

CTextInputBox::~CTextInputBox()
{
    // CloseTextInputBox has already cleared the pointer; this covers a box deleted some other way,
    // and leaves a newer box's pointer alone.
    if (gTextInputBox == this)
        gTextInputBox = nullptr;
}

void CloseTextInputBox()
{
    CTextInputBox* box = gTextInputBox;
    if (box == nullptr)
        return;
    // Cleared before the box is taken apart, so a callback set off by the removal finds that this
    // box is no longer the open one and does nothing.
    gTextInputBox = nullptr;
    box->stopTimer();
    if (box->m_pItem != nullptr)
        box->m_pItem->SetHidden (false);
    box->m_pItem = nullptr;
    if (auto* parent = box->getParentComponent())
    {
        parent->removeChildComponent (box);
        parent->repaint();
    }
    delete box;
}

void CTextInputBox::Finish (int endCode)
{
    if (gTextInputBox != this)
        return;
    auto* pane = dynamic_cast<CPagePane*> (getParentComponent());
    if (pane == nullptr)
        return;
    // Copied out first, because the driver closes the box and thereby deletes it.
    const juce::String text = getText();
    if (m_lyricMode)
        EndLyricEntry (pane, text, endCode);
    else
        EndChordEntry (pane, text, endCode);
}

void CTextInputBox::FinishLater (int endCode)
{
    // The pointer turns null if the box is deleted before the message runs, and Finish then checks
    // that it is still the open box.
    juce::Component::SafePointer<CTextInputBox> self (this);
    juce::MessageManager::callAsync ([self, endCode] {
        if (self != nullptr)
            self->Finish (endCode);
    });
}

void CTextInputBox::FitToText (const juce::String& text)
{
    const int textWidth = juce::roundToInt (m_juceFont.getStringWidthFloat (text));
    // With a pixel size of 16, an empty text gives max(24, 8) = 24 and a text 50 pixels wide gives
    // 58. A box at x 100 growing from 24 to 58 moves to 112 - 29 = 83, so its centre stays.
    const int width = std::max (m_pixelSize * 3 / 2, m_pixelSize / 2 + textWidth);
    const int x = getX() + getWidth() / 2 - width / 2;
    setBounds (x, getY(), width, getHeight());
    setText (text, false);
    moveCaretToEnd();
}

void CTextInputBox::ApplyFont()
{
    m_pixelSize = (int) Scaled ((float) m_font.size);
    // as tall as the page draws the item's text
    m_juceFont = MakeFont (gFontNames, m_font).withHeight ((float) std::max (1, m_pixelSize) * kFontHeightFactor);
    setFont (m_juceFont);
    applyFontToAllText (m_juceFont);
}

// Does nothing unless the cursor has both a bar and a staff. Lyrics sit by the chosen verse's
// offset on the cursor's staff row, chords by the first chord offset on row 0.
void CTextInputBox::PlaceAtCursor()
{
    const TScoreCursor* c = Cursor();
    if (c == nullptr || c->m_pBar == nullptr || c->m_pStaff == nullptr)
        return;
    CStaff* st = c->m_pStaff;
    const CPage* page = c->m_pBar->GetPage();
    // The slot is measured on the staff of the cursor's track bar when there is one, otherwise on
    // the cursor's own staff.
    CStaff* placed = c->m_pTrkBar != nullptr ? ChainOf (*c->m_pTrkBar).staff : nullptr;
    int x = c->m_pBar->SlotToXOffset (placed != nullptr ? placed : st, c->m_slot, 0);
    int y;
    if (m_lyricMode)
    {
        x += (int) (st->GetSpaceSize (gActiveScore, c->m_staffRow) / 2.0f);
        // The clamp keeps the verse index within 0 to 7.
        y = st->OffsetToY (page, st->m_lyricOffsets[std::clamp (gLyricVerse, 0, 7)], c->m_staffRow) - (int) Scaled (14.0f);
    }
    else
    {
        const bool frames = gActiveScore->m_bShowFrames;
        // Shown frames raise the chord box by another 30 units.
        y = st->OffsetToY (page, st->m_chordVOffsets[0], 0) - (int) Scaled (frames ? 45.0f : 15.0f);
    }
    // The width of 1 is only a start: FitToText widens the box evenly around x, which centres it
    // on the slot. ApplyFont has to come first because FitToText measures with its font and pixel
    // size.
    setBounds (x, y, 1, (int) Scaled (18.0f));
    ApplyFont();
    FitToText (getText());
}

bool CTextInputBox::keyPressed (const juce::KeyPress& key)
{
    // A box that is no longer the open one swallows the key.
    if (gTextInputBox != this)
        return true;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey)
    {
        // Backspace ends the entry only at the start of the text; elsewhere it deletes as usual.
        if (getText().isEmpty() || getCaretPosition() == 0)
        {
            Finish (7);
            return true;
        }
        return juce::TextEditor::keyPressed (key);
    }
    if (code == juce::KeyPress::tabKey)
        Finish (6);
    else if (code == juce::KeyPress::spaceKey)
        Finish (3);
    else if (code == juce::KeyPress::escapeKey)
        Finish (1);
    else if (code == juce::KeyPress::returnKey) // X11 reports the keypad's Enter as Return
        Finish (2);
    else
    {
        // The editor handles the key first so that a typed hyphen is part of the text handed over,
        // unlike a typed space, which ends the entry without being inserted.
        const bool used = juce::TextEditor::keyPressed (key);
        if (key.getTextCharacter() != '-')
            return used;
        Finish (4); // the hyphen is in the text by now
    }
    return true;
}

void CTextInputBox::insertTextAtCaret (const juce::String& text)
{
    if (gTextInputBox != this)
        return;
    juce::TextEditor::insertTextAtCaret (text);
    // FitToText moves the caret to the end, so its place is kept for typing in the middle of the
    // text.
    const int caret = getCaretPosition();
    const juce::String all = getText();
    FitToText (all);
    setCaretPosition (caret);
    // the editor is still inside its own insertion: the box may go only after it returns
    if (all.endsWithChar (' '))
        FinishLater (3);
}

void CTextInputBox::mouseDoubleClick (const juce::MouseEvent&) { selectAll(); }

void CTextInputBox::timerCallback()
{
    const int page = m_lyricMode ? kLyricsPage : kChordsPage;
    if (gCursorMode == kPencil && gToolPanelPage == page)
    {
        // Takes the focus back on the next tick after something else took it, but only while the
        // box is on screen.
        if (! hasKeyboardFocus (false) && isShowing())
            grabKeyboardFocus();
        return;
    }
    // Deletes this box, so nothing may follow it here.
    if (gTextInputBox == this)
        CloseTextInputBox();
}

// Expects no open box, since the global pointer is overwritten without closing an earlier one. The
// pane does not own the box; CloseTextInputBox deletes it. Hiding the edited item is not done
// here, though closing shows it again.
CTextInputBox* OpenTextInputBox (CPagePane& pane, const TFontInfo& font, bool lyricMode, CBarItem* item,
                                 juce::Rectangle<int> bounds, const juce::String& text)
{
    auto* box = new CTextInputBox (font, lyricMode);
    box->m_pItem = item;
    gTextInputBox = box;
    pane.addAndMakeVisible (box);
    // The bounds come before the fit, which keeps their centre, top and height and replaces only
    // the width.
    box->setBounds (bounds);
    box->FitToText (text);
    box->grabKeyboardFocus();
    pane.repaint();
    return box;
}

CBarItem* TakeTextInputBoxItem (bool* pWasOpen)
{
    *pWasOpen = gTextInputBox != nullptr;
    if (gTextInputBox == nullptr)
        return nullptr;
    // Read before closing, which deletes the box and shows the item again.
    CBarItem* item = gTextInputBox->m_pItem;
    CloseTextInputBox();
    // the item may move or go with the edit: the cursor keeps no pointer to it
    if (CScore* s = gActiveScore)
    {
        TScoreCursor c = s->GetCursor();
        c.m_pItem = nullptr;
        s->SetCursor (c);
    }
    return item;
}

CPagePane* FollowEntryCursor (CScore& s, CPagePane* fallback)
{
    const TScoreCursor& now = *s.ValidateCurrent();
    if (gScoreView == nullptr)
        return fallback;
    gScoreView->ScrollToCursor (now);
    s.SetCurrentBar (now.m_bar, -1);
    // Scroll mode has a single pane, so index 0 serves whatever page the cursor is on.
    CPagePane* pane = gScoreView->GetPagePane (s.IsScrollMode() ? 0 : s.GetCursor().m_page);
    return pane != nullptr ? pane : fallback;
}
