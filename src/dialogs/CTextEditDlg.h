#pragma once
#include <functional>
#include <vector>
#include "app/TFontInfo.h"
#include "controls/CCheckBox.h"
#include "controls/CComboBox.h"
#include "controls/CDialog.h"
#include "controls/CGroupBox.h"
#include "controls/CLabel.h"
#include "controls/CNumeric.h"
#include "dialogs/FontControls.h"
#include "score/TEnclosure.h"

class CEditTextTask;
class CText;

// The multi-font text field of the text dialog: multi-line, no word wrap, Return starts a new
// line. It keeps the font of every character itself (the framework's editor does not tell its
// sections): typed or pasted text takes the typing font, the rest keeps its own.
class CTextField : public juce::TextEditor, public juce::TextEditor::Listener
{
public:
    // The longest text the field takes (characters): the record built from it must fit the
    // dialog's working block and an int16 length.
    static constexpr int kMaxChars = 2500;

    CTextField();

    struct TSection
    {
        int start = 0, length = 0;
        TFontInfo font {};
    };
    // Runs of one font, in text order.
    std::vector<TSection> GetSections() const;
    // The font of the first section whose range [start, start + length] holds index, else the
    // typing font.
    TFontInfo GetFontAt (int index) const;
    TFontInfo GetTypingFont() const { return m_typing; }
    void SetTypingFont (const TFontInfo& f);
    // The font of character index itself (the typing font past the end).
    TFontInfo GetCharFont (int index) const;
    // Puts text in the font f (which becomes the typing font) at the caret.
    void InsertInFont (const juce::String& text, const TFontInfo& f);
    // The characters of range take font f (which becomes the typing font).
    void ApplyFont (juce::Range<int> range, const TFontInfo& f);
    // Brings the fonts up to the editor's text: a changed span takes the typing font. The
    // framework tells of changes later, so every reader calls it first.
    void Sync();
    // With nothing highlighted, the section at the caret gives the typing font; the dialog
    // shows it.
    void ShowCaretFont();
    void mouseUp (const juce::MouseEvent& e) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    std::function<void()> onFontShown;   // the dialog's ShowFont
    std::function<void()> onTextChanged; // the dialog's UpdateItem

private:
    std::vector<TFontInfo> m_fonts; // one per character of m_text
    juce::String m_text;
    TFontInfo m_typing {};
};

// The dialog of every free text (measure, system, rehearsal, page, expression and
// part-extraction text): edits a working copy of the text record, which Done inserts where the
// kind belongs. Message thread only.
class CTextEditDlg : public CDialog
{
public:
    static constexpr int kBlockSize = 16000;

    CTextEditDlg();

    // The working copy for item (copied, the item marked deleted) or for a new text of kind
    // gTool at the click (view pixels).
    void Init (CEditTextTask* task, CText* item, juce::Point<int> click);
    void CreateControls() override;
    // Rebuilds the working copy from the field and the settings.
    void UpdateItem();
    void ShowFont (const TFontInfo& f);
    void ApplyFontToSelection (const TFontInfo& f);
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void comboBoxChanged (juce::ComboBox* c) override;

    CText* GetCopy() { return reinterpret_cast<CText*> (m_block.data()); }
    TFontRow FontRow() { return { m_fontLabel, m_fontBtn, m_sizeLabel, m_size, m_styleLabel, m_style }; }
    int GetKind() const { return m_kind; }

    // The rehearsal sequence settings, kept between runs until the program quits.
    static bool gAutoIncrement, gAppendBarNumber, gStartNewSequence;
    static int gSequenceType;

    CTextField m_field;
    CGroupBox m_fontGroup, m_textGroup, m_enclGroup, m_seqGroup;
    CLabel m_fontLabel, m_sizeLabel, m_styleLabel, m_spacingLabel, m_percent;
    CButton m_fontBtn;
    CNumeric m_size, m_spacing;
    CComboBox m_style;
    CRadioBtn m_align[3];
    CCheckBox m_opaqueBox, m_enclosureBox;
    CLabel m_thickLabel, m_offsetsLabel, m_xyLabel, m_whLabel;
    CNumeric m_thickness, m_bounds[4];
    CRadioBtn m_enclType[3];
    CCheckBox m_autoBox, m_appendBox, m_newSeqBox;
    CLabel m_typeLabel;
    CComboBox m_seqType;

private:
    std::vector<uint8_t> m_block;
    CEditTextTask* m_task = nullptr;
    CText* m_item = nullptr;
    int m_kind = 0;
    int m_alignment = 0;
    bool m_opaque = false, m_showEnclosure = false;
    TEnclosure m_enclosure {};
    TFontInfo m_font {};
    TFontInfo m_caretFont {};
    bool m_bBuilding = false;
};

// Runs the text dialog for item (edit) or a new text of kind gTool (0-5) at click (view
// pixels). The task must be begun on the active score and carry the rectangle to point at.
// Done: the working copy is inserted (the edited item stays deleted), rehearsal marks are
// renumbered and true returned; the caller pushes the task. Cancel: the item is undeleted,
// nothing inserted, false returned; the caller deletes the task.
bool RunTextEditDlg (CEditTextTask* task, CText* item, juce::Point<int> click);
