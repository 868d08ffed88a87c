#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "app/TFontInfo.h"

class CBarItem;

// The one-line box typed into on the page for a lyric or a chord symbol, a child of the page
// pane it sits on. At most one exists (gTextInputBox); it ends with an end code handed to the
// lyric or chord driver: 1 Escape, 2 Return, 3 Space, 4 hyphen, 6 Tab, 7 Backspace at the
// start. While the box is open the item it edits is hidden so that the box covers it.
// Message thread only.
class CTextInputBox : public juce::TextEditor, public juce::Timer
{
public:
    // A box in lyric mode (else chord mode) with the font record at the cursor's staff size;
    // it takes the keyboard focus and checks every 10 ms that its tool is still chosen.
    CTextInputBox (const TFontInfo& font, bool lyricMode);
    ~CTextInputBox() override;

    // Hands the text and end code to the driver of the box's mode (which closes the box);
    // nothing when this box is not the open one or has no page pane for a parent.
    void Finish (int endCode);
    // Width max(1.5 x pixel size, pixel size / 2 + text width), keeping the centre, top and
    // height; sets the text with the caret at its end.
    void FitToText (const juce::String& text);
    // The record's point size scaled for the cursor's staff row and the zoom, applied to the
    // editor and its text.
    void ApplyFont();
    // Places the box again at the score cursor (after the pane was resized or the zoom changed).
    void PlaceAtCursor();

    bool keyPressed (const juce::KeyPress& key) override;
    void insertTextAtCaret (const juce::String& text) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // Keeps the focus while the tool is the pencil on the box's page; otherwise closes the box.
    void timerCallback() override;

    TFontInfo m_font;
    int m_pixelSize = 0;
    bool m_lyricMode;
    CBarItem* m_pItem = nullptr; // the lyric or chord symbol edited, null for a new one

protected:
    void returnPressed() override { Finish (2); }
    void escapePressed() override { Finish (1); }

private:
    // A Finish asked for from inside the editor's own insertion: run once the editor is done.
    void FinishLater (int endCode);

    juce::Font m_juceFont;
};

// The open box, null when none.
extern CTextInputBox* gTextInputBox;

class CPagePane;
class CScore;

// Opens a box on `pane` at `bounds` (its width is then fitted to `text`) editing `item` (null
// for a new one); it becomes gTextInputBox and takes the focus.
CTextInputBox* OpenTextInputBox (CPagePane& pane, const TFontInfo& font, bool lyricMode, CBarItem* item,
                                 juce::Rectangle<int> bounds, const juce::String& text);
// The box's item taken off it, the box closed and the active score's cursor item cleared: what
// an entry driver starts its end with. Null item when no box was open (*pWasOpen false).
CBarItem* TakeTextInputBoxItem (bool* pWasOpen);
// After an entry moved the cursor: the view scrolls to it, its measure is set again; the pane
// the cursor lies in (`fallback` when the view has none).
CPagePane* FollowEntryCursor (CScore& s, CPagePane* fallback);

// Closes the open box without storing: its timer stops, the edited item shows again, the box
// is deleted. Nothing when no box is open.
void CloseTextInputBox();
