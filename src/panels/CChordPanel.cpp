#include "panels/CChordPanel.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramLayoutContext.h"
#include "controls/TypedSearch.h"
#include <algorithm>
#include <cstring>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordKinds.h"
#include "libraries/ChordNameLookup.h"
#include "libraries/ChordNames.h"
#include "items/CPitchUtil.h"
#include "panels/tools/TToolState.h"
#include "platform/CModalSeam.h"
#include "playback/CMidi.h"
#include "playback/CQueue.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ScoreGlobals.h"
#include "views/CMainView.h"
#include "views/CPagePane.h"
#include "views/CTextInputBox.h"
#include "views/CTransport.h"
#include "views/ChordEntry.h"
#include "views/PageViewGlobals.h"

CChordPanel* gChordPanel = nullptr;
CGuitarFrame gCurChordFrame;
int gCurChordIndex = -1;
bool gChordRootEnharmonic = false;
bool gChordBassEnharmonic = false;
namespace
{
TTypedSearch gChordKeys;
} // namespace
juce::String& gChordKeyBuffer = gChordKeys.text;
juce::int64& gChordKeyDeadline = gChordKeys.deadline;
int gChordInterval = -1;

namespace
{
constexpr int kKeyWindowMs = 750;
constexpr int kMaxTypedName = 64;

juce::Font CaptionFont() { return juce::Font (15.0f); }
int TextWidth (const juce::String& s) { return CaptionFont().getStringWidth (s); }

bool IsBlackKey (int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }

void RepaintMainView()
{
    if (gMainView != nullptr)
        gMainView->repaint();
}
} // namespace

juce::String CChordPanel::NoteMenuName (int pc)
{
    pc = ((pc % 12) + 12) % 12;
    if (! IsBlackKey (pc))
        return GetNoteName (pc, false, false);
    return GetNoteName (pc, false, false) + "/" + GetNoteName (pc, true, gPrefs.m_noteNameType == 1);
}

CLabel* CChordPanel::AddCaption (juce::Component& page, const juce::Rectangle<int>& r, const juce::String& text,
                                 int justification)
{
    auto* label = m_captions.add (new CLabel());
    label->setText (text.isEmpty() ? text : text + ":", juce::dontSendNotification);
    label->setFont (CaptionFont());
    label->setJustificationType (justification == 2 ? juce::Justification::centredRight : juce::Justification::centredLeft);
    label->setBounds (r);
    page.addAndMakeVisible (label);
    return label;
}

CChordPanel::CChordPanel()
{
    setName ("Chords");
    gChordPanel = this;
    m_dragFrame = std::make_unique<CDragFrame>();
    gDragFrame = m_dragFrame.get();
    m_bLoading = true;
    m_bMidiInput = false;
    BuildEntryPage();
    BuildSettingsPage();
    BuildFontPage();
    m_tabs = std::make_unique<CTabbedComponent> (0, 0);
    m_tabs->setComponentID ("In Panel");
    m_tabs->setBounds (8, 6, 234, 400);
    m_tabs->AddPage (TRANS ("Chords"), juce::Colours::grey, &m_entryPage);
    m_tabs->AddPage (TRANS ("Settings"), juce::Colours::grey, &m_settingsPage);
    m_tabs->AddPage (TRANS ("Font"), juce::Colours::grey, &m_fontPage);
    addAndMakeVisible (m_tabs.get());
    m_frameView.Refill (false);
    SelectCurrentVoicing (false);
}

CChordPanel::~CChordPanel()
{
    m_tabs.reset();
    if (gDragFrame == m_dragFrame.get())
        gDragFrame = nullptr;
    m_dragFrame.reset();
    if (gChordPanel == this)
        gChordPanel = nullptr;
}

void CChordPanel::BuildEntryPage()
{
    auto& page = m_entryPage;
    page.m_title = TRANS ("Enter Chords");
    page.m_titleBarHeight = 0;
    page.setSize (234, 524);
    const int x0 = gPrefs.m_language == 8 ? 10 : 16;
    const int lw = std::max ({ TextWidth (TRANS ("Root") + ":"), TextWidth (TRANS ("Suffix") + ":"), TextWidth (TRANS ("Tuning") + ":") }) + 4;

    m_intervalLabel.setText (TRANS ("Interval") + ":", juce::dontSendNotification);
    m_intervalLabel.setFont (CaptionFont());
    m_intervalLabel.setBounds (10, 12, TextWidth (TRANS ("Interval") + ":"), 19);
    page.addAndMakeVisible (m_intervalLabel);
    m_intervalBtns.m_numCells = 6;
    m_intervalBtns.m_firstNote = 0;
    m_intervalBtns.m_bHasDot = true;
    m_intervalBtns.m_bAllowNone = true;
    m_intervalBtns.setTooltip (TRANS ("Set interval between chords"));
    m_intervalBtns.m_selection = gChordInterval < 0 ? -1 : gChordInterval % 8;
    m_intervalBtns.m_bDotted = gChordInterval > 7;
    m_intervalBtns.setBounds (m_intervalLabel.getRight() + 2, 10, 156, 26);
    m_intervalBtns.addListener (this);
    page.addAndMakeVisible (m_intervalBtns);

    m_midiBtn.Create ("Keyboard_01_png", &page, this, 1, 0);
    m_midiBtn.setSize (40, 24);
    m_midiBtn.setTooltip (TRANS ("Enable MIDI input"));

    m_entryPreview.setBounds (10, 50, 212, 100);
    page.addAndMakeVisible (m_entryPreview);
    m_midiStatus.setBounds (10, 36, 212, 14);
    m_midiStatus.setJustificationType (juce::Justification::centredRight);
    m_midiStatus.setFont (juce::Font (11.0f));
    m_midiStatus.setInterceptsMouseClicks (false, false);
    page.addAndMakeVisible (m_midiStatus);

    AddCaption (page, { x0, 160, lw, 19 }, TRANS ("Root"), 2);
    m_rootBtn.setBounds (x0 + lw + 2, 160, 60, 20);
    m_rootBtn.addListener (this);
    page.addAndMakeVisible (m_rootBtn);
    const int bassCaption = TextWidth (TRANS ("Bass") + ":") + 4;
    AddCaption (page, { m_rootBtn.getRight() + 4, 160, bassCaption, 19 }, TRANS ("Bass"), 1);
    m_bassBtn.setBounds (m_rootBtn.getRight() + 4 + bassCaption + 2, 160, 60, 20);
    m_bassBtn.addListener (this);
    page.addAndMakeVisible (m_bassBtn);

    AddCaption (page, { x0, 184, lw, 19 }, TRANS ("Suffix"), 2);
    for (int k = 0; k < gGuitarLib.numKinds && k < kNumChordKinds; ++k)
        m_suffixBox.addItem (GetChordTypeName (k), k + 1);
    m_suffixBox.setSelectedItemIndex (0, juce::dontSendNotification);
    page.AddComboBox (&m_suffixBox, this, { x0 + lw + 2, 184, 150, 20 }, false);

    AddCaption (page, { x0, 208, lw, 19 }, TRANS ("Tuning"), 2);
    for (int i = 0; i < gGuitarLib.numTunings && i < kMaxTunings; ++i)
        m_tuningBox.addItem (juce::String::fromUTF8 (gGuitarLib.tunings[i].name, (int) strnlen (gGuitarLib.tunings[i].name, 32)),
                             i + 1);
    m_tuningBox.setSelectedItemIndex (0, juce::dontSendNotification);
    page.AddComboBox (&m_tuningBox, this, { x0 + lw + 2, 208, 150, 20 }, false);

    m_frameView.setBounds ((page.getWidth() - 212) / 2, 244, 212, 264);
    page.addAndMakeVisible (m_frameView);
    m_keyboard.setBounds (16, m_frameView.getBottom() + 6, 232, 56);
    page.addAndMakeVisible (m_keyboard);
    ShowNoteNames();
}

void CChordPanel::BuildSettingsPage()
{
    auto& page = m_settingsPage;
    page.m_title = TRANS ("Settings");
    page.m_titleBarHeight = 0;
    page.setSize (240, 598);
    const int u = std::max ({ TextWidth (TRANS ("Type") + ":"), TextWidth (TRANS ("Spelling") + ":"),
                              TextWidth (TRANS ("Position") + ":"), TextWidth (TRANS ("Size") + ":") });
    m_settingsPreview.setBounds (10, 10, 212, 100);
    page.addAndMakeVisible (m_settingsPreview);
    page.AddGroupBox (&m_groups[0], { 8, 120, 212, 280 }, false, TRANS ("Suffix Display"));

    static const char* const types[6] = { "Major", "Minor", "Major 7th", "Sus/Add/Omit", "Aug/dim/half-dim", "Alterations and Extensions" };
    for (int i = 0; i < 6; ++i)
        m_typeBox.addItem (TRANS (types[i]), i + 1);
    m_typeBox.setSelectedItemIndex (0, juce::dontSendNotification);
    const char* const captions[4] = { "Type", "Spelling", "Position", "Size" };
    CComboBox* boxes[4] = { &m_typeBox, &m_spellingBox, &m_positionBox, &m_sizeBox };
    for (int i = 0; i < 4; ++i)
    {
        AddCaption (page, { 16, 140 + 24 * i, u + 4, 19 }, TRANS (captions[i]), 2);
        page.AddComboBox (boxes[i], this, { u + 22, 140 + 24 * i, 226 - u, 20 }, false);
    }
    for (int i = 0; i < 11; ++i)
        m_sizeBox.addItem (juce::String (i * 5 + 50) + "%", i + 1);

    struct TBox
    {
        CCheckBox* box;
        juce::String text;
        juce::Rectangle<int> r;
        bool value;
    };
    const TBox boxesList[] = {
        { &m_halfDimBox, TRANS ("Prefer half-dim over") + " " + "m7b5", { 18, 242, 228, 16 }, gDocManager.GetChordHalfDim() },
        { &m_replaceOmitBox, TRANS ("Replace omit with no"), { 18, 262, 180, 16 }, gDocManager.GetReplaceOmit() },
        { &m_omit7Box, TRANS ("Omit 7 on Major^7"), { 18, 282, 220, 16 }, gDocManager.GetOmitMaj7() },
        { &m_omit4Box, TRANS ("Omit 4 on sus4"), { 18, 302, 220, 16 }, gDocManager.GetOmitSus4() },
        { &m_bassBelowBox, TRANS ("Bass on bottom"), { 18, 322, 180, 16 }, gDocManager.GetChordBassBelow() },
    };
    for (const auto& b : boxesList)
    {
        page.AddButton (b.box, this, b.r, false, b.text);
        b.box->setToggleState (b.value, juce::dontSendNotification);
    }
    static const char* const styles[3] = { "Vertical", "Jazz style 1", "Jazz style 2" };
    for (int k = 0; k < 3; ++k)
    {
        page.AddButton (&m_belowStyleBtn[k], this, { 38, 340 + 18 * k, 180, 16 }, false, TRANS (styles[k]));
        m_belowStyleBtn[k].setToggleState (gDocManager.GetChordBelowStyle() == k, juce::dontSendNotification);
    }
    page.AddGroupBox (&m_groups[1], { 8, 406, 212, 78 }, false, TRANS ("Parentheses Around"));
    static const char* const parens[3] = { "Alterations and extensions", "Modifiers (sus,add,omit)", "Major 7ths on minor chords" };
    for (int k = 0; k < 3; ++k)
    {
        page.AddButton (&m_parenBox[k], this, { 18, 424 + 18 * k, 230, 16 }, false, TRANS (parens[k]));
        m_parenBox[k].setToggleState (gDocManager.GetChordParentheses (k) != 0, juce::dontSendNotification);
    }
    page.AddGroupBox (&m_groups[2], { 8, 490, 212, 96 }, false, TRANS ("Chord Display"));
    const TBox display[] = {
        { &m_largeChordsBox, TRANS ("Large chords"), { 18, 508, 180, 16 }, gDocManager.GetLargeChords() },
        { &m_showFramesBox, TRANS ("Show guitar frames"), { 18, 526, 180, 16 }, gDocManager.GetShowGuitarFrames() },
        { &m_solidBarreBox, TRANS ("Solid barre lines"), { 18, 544, 180, 16 }, gDocManager.GetSolidBarre() },
        { &m_showLegendBox, TRANS ("Show legend"), { 18, 562, 180, 16 }, gDocManager.GetShowLegend() },
    };
    for (const auto& b : display)
    {
        page.AddButton (b.box, this, b.r, false, b.text);
        b.box->setToggleState (b.value, juce::dontSendNotification);
    }
    FillSpellingBox (0);
}

void CChordPanel::BuildFontPage()
{
    auto& page = m_fontPage;
    page.m_title = TRANS ("Font");
    page.m_titleBarHeight = 0;
    page.setSize (234, 330);
    m_fontPreview.setBounds (10, 10, 214, 100);
    page.addAndMakeVisible (m_fontPreview);
    const int h = std::max (TextWidth (TRANS ("Font") + ":"), TextWidth (TRANS ("Size") + ":"));
    const TFontInfo fonts[2] = { gDocManager.GetGuitarFont(), gDocManager.GetGuitarFretFont() };
    for (int i = 0; i < 2; ++i)
    {
        const int y = i == 0 ? 120 : 204;
        page.AddGroupBox (&m_groups[3 + i], { 8, y, 214, 72 }, false, i == 0 ? TRANS ("Default Font") : TRANS ("Fret Number Font"));
        AddCaption (page, { 14, y + 20, h + 8, 19 }, TRANS ("Font"), 2);
        FillFontCombo (gFontNames, m_fontBox[i]);
        page.AddComboBox (&m_fontBox[i], this, { h + 24, y + 20, 178, 20 }, false);
        m_fontBox[i].setSelectedItemIndex (fonts[i].index, juce::dontSendNotification);
        AddCaption (page, { 14, y + 44, h + 8, 19 }, TRANS ("Size"), 2);
        page.AddNumeric (&m_fontSize[i], this, { h + 24, y + 44, 30, 19 }, false, false);
        m_fontSize[i].SetRangeAndValue (fonts[i].size, 6, 72);
        auto* style = AddCaption (page, { m_fontSize[i].getRight() + 10, y + 44, 50, 19 }, TRANS ("Style"), 1);
        const int sx = style->getRight() + 2;
        FillFontStyleCombo (m_fontStyle[i]);
        page.AddComboBox (&m_fontStyle[i], this, { sx, y + 44, m_fontBox[i].getRight() - sx, 20 }, false);
        m_fontStyle[i].setSelectedItemIndex (fonts[i].style & 3, juce::dontSendNotification);
    }
    page.AddButton (&m_grooveFontBox, this, { 16, 288, 234, 16 }, false, TRANS ("Use Groove Font for Symbols"));
    m_grooveFontBox.setToggleState (gDocManager.GetGrooveSymbols(), juce::dontSendNotification);
}

void CChordPanel::FillSpellingBox (int g)
{
    static const std::vector<std::vector<juce::String>> spellings = {
        { "C", "Cma", "Cmaj", "CM", "CMA", "CMAJ", "C^" },
        { "Cm", "Cmi", "Cmin", "C-" },
        { "Cma7", "Cmaj7", "CM7", "CMA7", "CMAJ7", "C^7" },
        { "sus, add, omit", "SUS, ADD, OMIT" },
        { "aug, dim, half-dim", "+, o, " + GetChordWord (kWordHalfDim, 1) },
        { "Linear", "Stacked" },
    };
    m_spellingBox.clear (juce::dontSendNotification);
    if (g >= 0 && g < (int) spellings.size())
        for (int i = 0; i < (int) spellings[(size_t) g].size(); ++i)
            m_spellingBox.addItem (spellings[(size_t) g][(size_t) i], i + 1);
    m_spellingBox.setSelectedItemIndex (gDocManager.GetChordSpelling (g), juce::dontSendNotification);
    m_positionBox.clear (juce::dontSendNotification);
    m_positionBox.addItem (TRANS ("BaseLine"), 1);
    m_positionBox.addItem (TRANS ("SuperScript"), 2);
    m_positionBox.setSelectedItemIndex (gDocManager.GetChordBaseline (g), juce::dontSendNotification);
    m_sizeBox.setSelectedItemIndex (gDocManager.GetChordScale (g) / 5 - 10, juce::dontSendNotification);
}

void CChordPanel::UpdateFromSettings()
{
    const TFontInfo fonts[2] = { gDocManager.GetGuitarFont(), gDocManager.GetGuitarFretFont() };
    for (int i = 0; i < 2; ++i)
    {
        m_fontBox[i].setSelectedItemIndex (fonts[i].index, juce::dontSendNotification);
        m_fontSize[i].SetValue (fonts[i].size);
        m_fontStyle[i].setSelectedItemIndex (fonts[i].style & 3, juce::dontSendNotification);
    }
    m_halfDimBox.setToggleState (gDocManager.GetChordHalfDim(), juce::dontSendNotification);
    m_replaceOmitBox.setToggleState (gDocManager.GetReplaceOmit(), juce::dontSendNotification);
    m_omit7Box.setToggleState (gDocManager.GetOmitMaj7(), juce::dontSendNotification);
    m_omit4Box.setToggleState (gDocManager.GetOmitSus4(), juce::dontSendNotification);
    m_bassBelowBox.setToggleState (gDocManager.GetChordBassBelow(), juce::dontSendNotification);
    for (int k = 0; k < 3; ++k)
    {
        m_belowStyleBtn[k].setToggleState (gDocManager.GetChordBelowStyle() == k, juce::dontSendNotification);
        m_parenBox[k].setToggleState (gDocManager.GetChordParentheses (k) != 0, juce::dontSendNotification);
    }
    m_largeChordsBox.setToggleState (gDocManager.GetLargeChords(), juce::dontSendNotification);
    m_showFramesBox.setToggleState (gDocManager.GetShowGuitarFrames(), juce::dontSendNotification);
    m_solidBarreBox.setToggleState (gDocManager.GetSolidBarre(), juce::dontSendNotification);
    m_showLegendBox.setToggleState (gDocManager.GetShowLegend(), juce::dontSendNotification);
    m_grooveFontBox.setToggleState (gDocManager.GetGrooveSymbols(), juce::dontSendNotification);
    m_typeBox.setSelectedItemIndex (0, juce::dontSendNotification);
    FillSpellingBox (0);
    RepaintAll();
}

void CChordPanel::resized()
{
    if (m_tabs == nullptr)
        return;
    const int W = getWidth() - 16;
    for (auto& group : m_groups)
        group.setSize (getWidth() - 32, group.getHeight());
    const int c = getWidth() / 4 - 10;
    const bool frames = gPrefs.m_bChordPanelFrames != 0;
    const int H = frames ? 5 * (getWidth() / 4) + 270 : 330;
    const int shown = m_tabs->getCurrentTabIndex();
    m_tabs->setBounds (8, 6, W, shown == 0 ? H + 24 : shown == 1 ? 622 : 354);
    m_entryPage.setSize (m_entryPage.getWidth(), H);
    m_settingsPage.setSize (m_settingsPage.getWidth(), 598);
    m_fontPage.setSize (m_fontPage.getWidth(), 330);
    m_frameView.m_cellSize = c;
    m_frameView.setVisible (frames);
    if (frames)
        m_frameView.setBounds ((W - (4 * c + 4)) / 2, m_frameView.getY(), 4 * c + 4, 5 * c + 4);
    else
        m_frameView.setSize (4 * c + 4, 10);
    m_entryPreview.setBounds (10, m_entryPreview.getY(), W - 20, m_entryPreview.getHeight());
    m_midiStatus.setBounds (10, m_midiStatus.getY(), W - 20, m_midiStatus.getHeight());
    m_settingsPreview.setBounds (10, m_settingsPreview.getY(), W - 20, m_settingsPreview.getHeight());
    m_fontPreview.setBounds (10, m_settingsPreview.getY(), W - 20, m_settingsPreview.getHeight());
    // the MIDI button ends the interval row; the note cells give way to it on a narrow panel
    const int w = m_midiBtn.getWidth();
    const int midiX = std::max (m_intervalBtns.getX() + 60, W - 12 - w);
    m_intervalBtns.setSize (std::min (156, midiX - 4 - m_intervalBtns.getX()), m_intervalBtns.getHeight());
    m_midiBtn.setBounds (midiX, m_intervalBtns.getY() + 3, w, m_intervalBtns.getHeight() - 6);
    m_keyboard.setTopLeftPosition ((W - m_keyboard.getWidth()) / 2, m_frameView.getBottom() + 6);
}

void CChordPanel::ShowNoteNames()
{
    m_rootBtn.setButtonText (NoteMenuName (m_frameView.m_root));
    m_bassBtn.setButtonText (NoteMenuName (m_frameView.m_bass));
}

void CChordPanel::RepaintAll()
{
    m_entryPreview.repaint();
    m_settingsPreview.repaint();
    m_fontPreview.repaint();
    m_settingsPage.repaint();
    m_frameView.repaint();
    m_keyboard.repaint();
}

void CChordPanel::SelectCurrentVoicing (bool apply)
{
    const auto& v = m_frameView;
    int count = 0, found = -1;
    for (int i = 0; i < gGuitarLib.GetCount() && v.m_selIndex >= 0; ++i)
    {
        const CGuitarFrame* f = gGuitarLib.GetFrame (i);
        if (f == nullptr || f->tuning != v.m_tuning || f->root != v.m_root || f->type != v.m_suffix || f->bass != v.m_bass)
            continue;
        if (count++ == v.m_selIndex)
        {
            found = i;
            break;
        }
    }
    gCurChordIndex = found;
    if (found < 0)
        m_frameView.m_selIndex = -1;
    else if (apply && ! m_bLoading)
        gDocManager.ChangeSelectedFrame (found);
}

void CChordPanel::ChooseNote (bool bass)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    const int current = bass ? m_frameView.m_bass : m_frameView.m_root;
    for (int i = 0; i < 12; ++i)
        menu.addItem (i + 1, NoteMenuName (i), true, i == current);
    menu.addSeparator();
    menu.addItem (1000, TRANS ("Enharmonic") + " (h)", true, bass ? gChordBassEnharmonic : gChordRootEnharmonic);
    const int d = CModalSeam::PopupMenu (
        menu, juce::PopupMenu::Options().withTargetComponent (bass ? static_cast<juce::Component*> (&m_bassBtn) : &m_rootBtn));
    if (d == 1000)
    {
        if (bass)
            gChordBassEnharmonic = ! gChordBassEnharmonic;
        else
            gChordBassEnharmonic = gChordRootEnharmonic = ! gChordRootEnharmonic;
    }
    else if (d >= 1 && d <= 12)
    {
        const int e = d - 1;
        const bool flat = e == 3 || e == 8 || e == 10;
        if (! bass)
        {
            m_frameView.m_root = e;
            gChordRootEnharmonic = flat;
        }
        else
            gChordBassEnharmonic = IsBlackKey (e) && IsBlackKey (m_frameView.m_root) ? gChordRootEnharmonic : flat;
        m_frameView.m_bass = e;
        ShowNoteNames();
    }
    m_frameView.Refill (true);
    SelectCurrentVoicing (true);
    RepaintAll();
}

void CChordPanel::comboBoxChanged (juce::ComboBox* box)
{
    // a name typed on the page changes the kind box too: the page's chord box keeps the focus
    if (! m_bParsing)
        CComboBox::ReturnFocus();
    const int a = box->getSelectedItemIndex();
    if (a < 0)
        return;
    if (box == &m_suffixBox || box == &m_tuningBox)
    {
        (box == &m_suffixBox ? m_frameView.m_suffix : m_frameView.m_tuning) = a;
        m_frameView.Refill (true);
        SelectCurrentVoicing (true);
        RepaintAll();
        return;
    }
    const int g = std::max (0, m_typeBox.getSelectedItemIndex());
    if (box == &m_typeBox)
        FillSpellingBox (a);
    else if (box == &m_spellingBox)
        gDocManager.SetChordSpelling (g, a);
    else if (box == &m_positionBox)
        gDocManager.SetChordBaseline (g, a);
    else if (box == &m_sizeBox)
        gDocManager.SetChordScale (g, a * 5 + 50);
    for (int i = 0; i < 2; ++i)
        if (box == &m_fontBox[i] || box == &m_fontStyle[i])
        {
            TFontInfo f = i == 0 ? gDocManager.GetGuitarFont() : gDocManager.GetGuitarFretFont();
            if (box == &m_fontBox[i])
                f.index = (int16_t) a;
            else
                f.style = (uint8_t) a;
            i == 0 ? gDocManager.SetGuitarFont (f) : gDocManager.SetGuitarFretFont (f);
        }
    RepaintMainView();
    RepaintAll();
}

void CChordPanel::labelTextChanged (juce::Label* l)
{
    for (int i = 0; i < 2; ++i)
        if (l == &m_fontSize[i])
        {
            TFontInfo f = i == 0 ? gDocManager.GetGuitarFont() : gDocManager.GetGuitarFretFont();
            f.size = (int16_t) std::clamp (m_fontSize[i].GetValue(), 6, 72);
            i == 0 ? gDocManager.SetGuitarFont (f) : gDocManager.SetGuitarFretFont (f);
        }
    RepaintAll();
    RepaintMainView();
}

void CChordPanel::buttonClicked (juce::Button* b)
{
    if (b == &m_rootBtn || b == &m_bassBtn)
    {
        ChooseNote (b == &m_bassBtn);
        return;
    }
    SelectCurrentVoicing (false);
    if (b == &m_midiBtn)
    {
        m_midiBtn.setToggleState (! m_midiBtn.getToggleState(), juce::dontSendNotification);
        m_bMidiInput = m_midiBtn.getToggleState();
        if (gCurMidiQueue != nullptr)
            gCurMidiQueue->Reset();
    }
    else if (b == &m_intervalBtns)
    {
        m_intervalBtns.ApplyClick();
        gChordInterval = m_intervalBtns.m_selection < 0 ? -1 : m_intervalBtns.m_selection;
        if (m_intervalBtns.m_bDotted)
            gChordInterval = m_intervalBtns.m_selection < 0 ? 7 : gChordInterval + 8;
    }
    else if (b == &m_halfDimBox)
        gDocManager.SetChordHalfDim (b->getToggleState());
    else if (b == &m_replaceOmitBox)
        gDocManager.SetReplaceOmit (b->getToggleState());
    else if (b == &m_omit7Box)
        gDocManager.SetOmitMaj7 (b->getToggleState());
    else if (b == &m_omit4Box)
        gDocManager.SetOmitSus4 (b->getToggleState());
    else if (b == &m_bassBelowBox)
        gDocManager.SetChordBassBelow (b->getToggleState());
    else if (b == &m_solidBarreBox)
        gDocManager.SetSolidBarre (b->getToggleState());
    else if (b == &m_showFramesBox)
    {
        gDocManager.SetShowGuitarFrames (b->getToggleState());
        if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        {
            gPrefs.m_bChordPanelFrames = b->getToggleState() ? 1 : 0;
            resized();
        }
    }
    else if (b == &m_largeChordsBox)
    {
        const bool legend = gDocManager.GetShowLegend();
        gDocManager.SetLargeChords (b->getToggleState());
        if (legend && gActiveScore != nullptr)
            gActiveScore->FormatPages (ProgramLayoutContext (gActiveScore), true, false, nullptr);
    }
    else if (b == &m_showLegendBox)
    {
        gDocManager.SetShowLegend (b->getToggleState());
        if (gActiveScore != nullptr)
            gActiveScore->FormatPages (ProgramLayoutContext (gActiveScore), true, false, nullptr);
    }
    else if (b == &m_grooveFontBox)
        gDocManager.SetGrooveSymbols (b->getToggleState());
    else
    {
        for (int k = 0; k < 3; ++k)
            gDocManager.SetChordParentheses (k, m_parenBox[k].getToggleState() ? 1 : 0);
        for (int k = 0; k < 3; ++k)
            if (b == &m_belowStyleBtn[k])
            {
                m_bassBelowBox.setToggleState (true, juce::dontSendNotification);
                gDocManager.SetChordBassBelow (true);
                gDocManager.SetChordBelowStyle (k);
            }
        for (int k = 0; k < 3; ++k)
            m_belowStyleBtn[k].setToggleState (gDocManager.GetChordBelowStyle() == k, juce::dontSendNotification);
    }
    RepaintMainView();
    RepaintAll();
}

void CChordPanel::ShowFrame (const CGuitarFrame& f)
{
    m_bLoading = true;
    m_frameView.m_root = f.root % 12;
    m_frameView.m_bass = f.bass % 12;
    m_frameView.m_suffix = f.type;
    m_frameView.m_tuning = f.tuning;
    ShowNoteNames();
    m_suffixBox.setSelectedItemIndex (f.type, juce::sendNotificationSync);
    m_tuningBox.setSelectedItemIndex (f.tuning, juce::sendNotificationSync);
    if (gCurChordIndex != -1)
    {
        int index = -1, count = 0;
        gGuitarLib.FindSameFrame (f, index, count);
        gCurChordIndex = index;
        m_frameView.m_selIndex = count;
    }
    gCurChordFrame = f;
    repaint();
    RepaintAll();
    m_bLoading = false;
}

const CGuitarFrame& CChordPanel::GetFrame() const { return gCurChordFrame; }

void CChordPanel::PageActivated (bool active)
{
    if (CScore* s = gActiveScore)
    {
        TScoreCursor c = *s->ValidateCurrent();
        c.m_bShowChordRows = c.m_bShowSlashChords = active ? 1 : 0;
        s->SetCursor (c);
    }
    if (gPlayState != 2 && gCurMidiQueue != nullptr)
        gCurMidiQueue->Reset();
    if (active)
    {
        gTool = gToolExtra = 0;
        if (gTransport != nullptr)
            gTransport->SelectToolSet (kChordsToolSet, true);
        else
            gToolSet = kChordsToolSet;
        m_halfDimBox.setToggleState (gDocManager.GetChordHalfDim(), juce::dontSendNotification);
        m_replaceOmitBox.setToggleState (gDocManager.GetReplaceOmit(), juce::dontSendNotification);
        m_showFramesBox.setToggleState (gDocManager.GetShowGuitarFrames(), juce::dontSendNotification);
        m_bassBelowBox.setToggleState (gDocManager.GetChordBassBelow(), juce::dontSendNotification);
    }
    resized();
    RepaintMainView();
}

bool CChordPanel::KeyPressed (const juce::KeyPress& key)
{
    const juce::juce_wchar ch = gChordKeys.Take (key, juce::Time::currentTimeMillis(), kKeyWindowMs);
    if (ch == 0)
        return false;
    if (ch == 'H' || ch == 'h')
    {
        if (ch == 'H')
            gChordBassEnharmonic = ! gChordBassEnharmonic;
        else
            gChordBassEnharmonic = gChordRootEnharmonic = ! gChordRootEnharmonic;
        m_entryPreview.repaint();
        return true;
    }
    // a name longer than any chord's is not read further
    if (gChordKeyBuffer.length() >= kMaxTypedName - 1)
        return true;
    if (ch >= 'A' && ch <= 'G')
        gChordKeyBuffer << "/";
    gChordKeyBuffer << juce::String::charToString (ch);
    ParseChordName (gChordKeyBuffer);
    return true;
}

bool CChordPanel::ParseChordName (const juce::String& text)
{
    const TChordNameParts parts = ParseChordNameParts (text);
    auto& v = m_frameView;
    const juce::ScopedValueSetter<bool> parsing (m_bParsing, true);
    if (parts.hasRoot)
    {
        v.m_root = v.m_bass = parts.root;
        ShowNoteNames();
        m_suffixBox.setSelectedItemIndex (0, juce::sendNotificationSync);
        v.m_suffix = 0;
        gChordRootEnharmonic = parts.rootFlat;
    }
    if (parts.hasBass)
    {
        v.m_bass = parts.bass;
        gChordBassEnharmonic = parts.bassFlat;
        ShowNoteNames();
    }
    if (parts.kind >= 0)
    {
        m_suffixBox.setSelectedItemIndex (parts.kind, juce::sendNotificationSync);
        v.m_suffix = parts.kind;
    }
    // the chosen voicing position, or the first voicing when the chord has fewer (a failed
    // name must not make every later one fail)
    if (v.m_selIndex < 0 || v.m_selIndex >= gGuitarLib.CountChords (v.m_root, v.m_bass, v.m_suffix, v.m_tuning))
        v.m_selIndex = 0;
    SelectCurrentVoicing (false);
    v.Refill (false);
    RepaintAll();
    return gCurChordIndex >= 0;
}

void CChordPanel::PollMidiChord()
{
    if (gPlayState != 0 || gCurChordIndex == -1 || gCurMidiQueue == nullptr)
        return;
    if (! m_bMidiInput || gToolPanelPage != kChordsPage)
    {
        gCurMidiQueue->Reset();
        return;
    }
    TChordNote notes[CQueue::kMaxChord];
    const int n = gCurMidiQueue->GetChord (notes);
    if (n <= 0)
        return;
    CQueue::SortChordNotes (notes, n, false);

    int accidental = 0;
    if (CScore* s = gActiveScore)
    {
        TScoreCursor c = *s->ValidateCurrent();
        if (c.m_pBar != nullptr)
            c.m_slot = c.m_pBar->ClockToSlot ((int) c.m_clock, true);
        int clef = 0, key = 0;
        if (c.m_pTrkBar != nullptr)
            c.m_pTrkBar->FindClefAndKey (c.m_slot, c.m_staffRow, &clef, &key, nullptr);
        int spelled[2] = { 0, 0 };
        gPitchUtil.GetPitchSpelling (notes[0].note, key, spelled);
        accidental = spelled[1] == 3 ? 0 : spelled[1];
        s->SetCursor (c);
    }
    int pitches[CQueue::kMaxChord];
    for (int i = 0; i < n; ++i)
        pitches[i] = notes[i].note;
    int root = 0, bass = 0, mask = 0;
    const int index = gGuitarLib.RecognizeChord (pitches, n, root, bass, mask);
    const CGuitarFrame* entry = gGuitarLib.GetFrame (index);
    if (index < 0 || entry == nullptr)
    {
        // a chord the library does not know is dropped, not taken for the previous one
        gCurMidiQueue->Reset();
        m_midiStatus.setText (TRANS ("not recognised"), juce::dontSendNotification);
        return;
    }
    m_midiStatus.setText ({}, juce::dontSendNotification);
    CGuitarFrame copy (*entry);
    copy.alwaysShow = 0;
    gCurChordIndex = index;
    if (accidental == 2)
    {
        copy.CycleSpelling (true);
        copy.CycleSpelling (false);
    }
    ShowFrame (copy);
    gCurMidiQueue->Reset();
    if (gCursorMode == kPencil && gTextInputBox != nullptr && ! gTextInputBox->m_lyricMode)
    {
        juce::String name;
        BuildChordName (name, gGuitarLib, copy, nullptr);
        EndChordEntry (dynamic_cast<CPagePane*> (gTextInputBox->getParentComponent()), name, 3);
    }
}
