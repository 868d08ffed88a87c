#pragma once
#include "panels/CChildPanel.h"
#include "commands/CDocManager.h"
#include "app/TFontInfo.h"
#include "controls/CButton.h"
#include "controls/CCheckBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "controls/CSectionPane.h"
#include "controls/CTextEditor.h"
#include "panels/CLyricFontPanel.h"

struct TScoreCursor;

// The tool panel's "Lyrics" page: lyrics typed as plain text are hung syllable by syllable
// under the notes of one voice of one track from the cursor on ("Apply", one undo step), and
// read back from the score ("Load from Score"). Syllables end at a space or tab, at "-" (a
// hyphen follows) and at a run of "_" (an extender over one further note per "_"); every extra
// separator skips a note. One panel for the program's life. Message thread only.
class CLyricPanel : public CChildPanel, private CCursorListener
{
public:
    CLyricPanel();
    ~CLyricPanel() override;

    // The font new syllables of Apply take (also shown by the font section and the editor).
    void SetLyricFont (const TFontInfo& font);
    // Shows the cursor's track, measure, voice and the entry verse (each from 1).
    void ShowPosition (const TScoreCursor& cursor);
    // ShowPosition, then SetLyricFont (the page view's lyric entry).
    void ShowLyric (const TScoreCursor& cursor, const TFontInfo& font);
    // The "Include verse number" box and state flag 26, together (no notification).
    void SetVerseNumberFlag (bool on);
    // Places the syllables of `text` from the cursor on as the undo step "Insert Lyric"; the
    // cursor returns to where it was. Nothing without an active score.
    void ApplyLyrics (const juce::String& text);
    // With "Through end" ticked, Apply also takes the verse's older syllables after the last
    // one it placed off, to the end of the score.
    // Reads the verse's syllables from the cursor's measure on (to the next special barline
    // unless the preference says to the end) into the text box.
    void LoadFromScore();
    // Takes the verse's syllables of the cursor's stream off from the cursor on: to the end of
    // the passage Load from Score reads, or with "Through end" to the end of the score; one
    // undo step "Delete Lyrics", none when there was nothing to take off.
    void DeleteLyrics();
    // Called by the font section: the font of new syllables and of the text box.
    void TakeLyricFont (const TFontInfo& font);

    void resized() override;
    void PageActivated (bool shown) override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;

    CSectionPane m_entrySection;
    CCheckBox m_verseNumberBox, m_throughEndBox;
    CNumeric m_trackField, m_measureField, m_voiceField, m_verseField;
    CButton m_loadBtn, m_applyBtn, m_deleteBtn, m_nbSpaceBtn, m_nbDashBtn;
    CTextEditor m_editor;
    CLyricFontPanel m_fontPanel;
    TFontInfo m_lyricFont {};
    CLabel m_fieldLabels[4];
    CLabel m_hyphenLabel;
    CNumeric m_hyphenSpacesField;

private:
    juce::Font EditorFont() const;
    // The fields follow the cursor of a score with music.
    void CursorMoved (CScore& score) override;
};

extern CLyricPanel* gLyricPanel; // the tool panel's page, null without one
