/*
 * Builds the four tool pages and passes tab changes, keys and timer polls on to them, while
 * keeping the global tool state (gCursorMode, gToolSet, gToolPanelPage) in step with what is
 * shown. SelectTool is the entry from outside: it sets the pencil and tool set, makes the
 * palette's box active, shows the page and then updates the score cursor's dynamics flag.
 * SetActiveBox and SelectTool call each other, and a cell of -1 is what ends that loop. Several
 * methods decide by the globals alone, so these must be up to date before such a method runs.
 */
#include "panels/CToolPanel.h"
#include "commands/CurrentRecords.h"
#include "app/CommandIds.h"
#include "app/Flags.h"
#include "app/PrefsFile.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "commands/CDocManager.h"
#include "panels/CChordPanel.h"
#include "panels/CLyricPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CMixerTools.h"
#include "panels/tools/CQuickSymbols.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/CTextPanel.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "tasks/CScoreTask.h"
#include "score/CSelect.h"
#include "items/CNote.h"
#include "items/CHead.h"
#include "views/CMainView.h"
#include "views/CTransport.h"
#include "views/CommandTexts.h"
#include "views/ContentComp.h"
#include "views/PageViewGlobals.h"
#include "score/TRecordChain.h"

CToolPanel* gToolPanel = nullptr;

namespace
{
constexpr int kNumToolPages = 4;
} // namespace

CToolPanel::CToolPanel()
{
    setName ("Tool Panel");
    m_symbolPanel = std::make_unique<CSymbolPanel>();
    m_textPanel = std::make_unique<CTextPanel>();
    m_chordPanel = std::make_unique<CChordPanel>();
    m_lyricPanel = std::make_unique<CLyricPanel>();
    gToolPanel = this;
    // after its lyric page: the lyric fields follow the cursor before the mixer tools
    gDocManager.AddCursorListener (this);
    m_activeToolSet = 0;
    m_pActiveBox = nullptr;
    m_numTabs = kNumToolPages;
    addAndMakeVisible (m_symbolPanel.get());
    addChildComponent (m_textPanel.get());
    addChildComponent (m_chordPanel.get());
    addChildComponent (m_lyricPanel.get());
    // The note value and the selected cell both start at 3, so the tool state agrees with what the
    // Notes palette shows.
    gToolState.m_noteValue = 3;
    m_symbolPanel->GetNoteTools()->SelectCell (3);
    SetCurrentPage (m_symbolPanel.get(), kTabHeight, true);
    juce::XmlElement stored ("ToolPanel");
    // With no stored layout, the one the symbol page was built with is written to the preferences
    // element instead.
    if (GetToolPanelXml (stored))
    {
        m_symbolPanel->ReadLayout (stored);
        m_symbolPanel->GetNoteTools()->Reselect();
    }
    else
        SavePaletteLayout (SetToolPanelXml());
    // Cell -1 makes the Notes box active without going through SelectTool, which would switch the
    // cursor to the pencil during construction.
    ShowPalette (kNotesPalette, -1);
}

CToolPanel::~CToolPanel()
{
    gDocManager.RemoveCursorListener (this);
    stopTimer();
    // Cleared only while it still points here, so the pointer to another panel created in the
    // meantime survives.
    if (gToolPanel == this)
        gToolPanel = nullptr;
}

juce::String CToolPanel::GetTabName (int index)
{
    static const char* const kNames[kNumToolPages] = { "Symbols", "Text", "Chords", "Lyrics" };
    return juce::isPositiveAndBelow (index, kNumToolPages) ? TRANS (kNames[index]) : juce::String();
}

juce::Component* CToolPanel::GetPage (int index)
{
    switch (index)
    {
        case 0: return m_symbolPanel.get();
        case 1: return m_textPanel.get();
        case 2: return m_chordPanel.get();
        case 3: return m_lyricPanel.get();
        default: return nullptr;
    }
}

// Publishes the page index in gToolPanelPage even when that page is already the current one, then
// swaps pages either animated or at once. An index without a page returns before the global is
// touched.
void CToolPanel::SelectTab (int index, bool animate)
{
    m_currentTab = index;
    repaint();
    juce::Component* page = GetPage (index);
    if (page == nullptr)
        return;
    const int old = gToolPanelPage;
    gToolPanelPage = index;
    if (page == m_pCurrentPage)
        return;
    m_currentTab = index;
    // The old index gives the direction of the animation: going from page 1 to page 3 passes true,
    // going back passes false. A panel that is not showing swaps directly.
    if (animate && isShowing())
        AnimatePageChange (index > old, page);
    else
    {
        juce::Component* was = m_pCurrentPage;
        if (was != nullptr)
            was->setVisible (false);
        page->setVisible (true);
        // The page being left is told before m_pCurrentPage changes and the new one after it, so
        // each call finds its own page as the current one.
        if (auto* pane = dynamic_cast<CPane*> (was))
            pane->PageActivated (false);
        m_pCurrentPage = page;
        if (auto* pane = dynamic_cast<CPane*> (page))
            pane->PageActivated (true);
        resized();
    }
}

void CToolPanel::resized()
{
    CPanelContainer::resized();
    // Hidden pages get the bounds too, so a page already has the right size when it is switched
    // in. The height is kept from going negative in a very low panel.
    const juce::Rectangle<int> r (0, kTabHeight, getWidth(), std::max (0, getHeight() - 23));
    for (int i = 0; i < kNumToolPages; ++i)
        GetPage (i)->setBounds (r);
    m_symbolPanel->StackSections();
}

void CToolPanel::mouseMove (const juce::MouseEvent& e)
{
    // The division can leave a remainder at the right edge: a width of 203 gives tabs of 50, and x
    // 201 yields tab 4, which the range test below rejects.
    const int w = getWidth() / kNumToolPages;
    const int tab = w > 0 && e.y < kTabHeight ? e.x / w : -1;
    // Adding the tab index to the first command needs the four page commands to have consecutive
    // ids in tab order.
    if (tab >= 0 && tab < kNumToolPages)
        if (const TCommandText* t = FindCommandText (kCmdOpenSymbolTools + tab))
            setTooltip (TRANS (t->name) + GetCommandKeyText (kCmdOpenSymbolTools + tab));
}

void CToolPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // a swipe to the left hides the panel as its toolbar button does
    const int dx = (int) (wheel.deltaX * 256), dy = (int) (wheel.deltaY * 256);
    // Both values are negative for a swipe left and down, so 2 * dy > dx allows less slope
    // downwards: with dx -100, dy may run from -49 to 99.
    if (std::abs (dx) > std::abs (dy) && dx < 0 && 2 * dy > dx && gMainView != nullptr)
    {
        gMainView->DoWindowCommand (kCmdToolPanel);
        return;
    }
    CPanelContainer::mouseWheelMove (e, wheel);
}

void CToolPanel::PageActivated (bool shown)
{
    if (shown || gActiveScore == nullptr)
        return;
    // Leaving the panel clears the cursor's chord, lyric, slash chord and dynamics row flags. The
    // cursor is copied, changed and set back as a whole.
    TScoreCursor c = gActiveScore->GetCursor();
    c.m_bShowChordRows = c.m_bShowLyricLines = c.m_bShowSlashChords = c.m_bShowDynamicRows = 0;
    gActiveScore->SetCursor (c);
    gDocManager.Repaint (false);
}

void CToolPanel::PanelActivated (bool active)
{
    if (auto* page = dynamic_cast<CPane*> (GetPage (gToolPanelPage)))
        page->PanelActivated (active);
}

CToolBox* CToolPanel::ShowPalette (int toolSet, int cell)
{
    if (toolSet == kMixerPalette)
        return nullptr;
    m_symbolPanel->SelectPalette (toolSet);
    return SetActiveBox (toolSet, cell);
}

// Stores the tool set before looking up its box, so a set without a box changes m_activeToolSet
// while the previous box stays active. The previous box is repainted as well, because it no longer
// is the active one.
CToolBox* CToolPanel::SetActiveBox (int toolSet, int cell)
{
    if (toolSet == kMixerPalette)
        return nullptr;
    m_activeToolSet = toolSet;
    CToolBox* box = m_symbolPanel->GetBox (toolSet);
    if (box == nullptr)
        return m_pActiveBox;
    if (m_pActiveBox != nullptr && m_pActiveBox != box)
        m_pActiveBox->repaint();
    m_pActiveBox = box;
    m_symbolPanel->MarkPalette (toolSet);
    box->repaint();
    // SelectTool calls back into this method with cell -1, so the second pass skips this block and
    // the recursion ends.
    if (cell != -1)
    {
        box->SelectCell (cell);
        SelectTool (toolSet);
    }
    return m_pActiveBox;
}

int CToolPanel::GetCurrentSymbol (int& code, int& extra)
{
    // The raw tool values are set first, so a caller gets them even on the early return and for
    // palettes without a case below.
    code = gTool;
    extra = gToolExtra;
    if (gCursorMode != kPencil || gToolPanelPage != kSymbolsPage)
        return gCursorMode != kPencil ? gCursorMode : gToolPanelPage;
    switch (gToolSet)
    {
        case kArticulationsPalette: GetPaletteSymbolCode (kArticulationsCommands + gTool, code, extra); break;
        case kOrnamentsPalette: GetPaletteSymbolCode (kOrnamentsCommands + gTool, code, extra); break;
        case kJazzPalette: code += 70; break;
        case kGuitarPalette:
            // Codes 0 to 25 are split into groups of eight, the last one holding two. Code 10
            // falls into group 1, which makes code 231 with extra 2; code 25 makes 233 with extra
            // 1. Higher codes pass through unchanged.
            if (code >= 0 && code <= 25)
            {
                static constexpr int kBases[4] = { 0, 8, 16, 24 };
                const int group = code <= 7 ? 0 : code <= 15 ? 1 : code <= 23 ? 2 : 3;
                extra = code - kBases[group];
                code = 230 + group;
            }
            break;
        default: break;
    }
    if (gToolSet == kGraphicsPalette && code == 6)
    {
        code = 250;
        extra = 0;
    }
    return gToolPanelPage;
}

void CToolPanel::RefreshToolSet()
{
    const int page = gToolPanelPage;
    // The range test relies on the Text, Chords and Lyrics pages having consecutive numbers. These
    // pages have no palette box, so their tool set comes from the page.
    if (gCursorMode == kPencil && page >= kTextPage && page <= kLyricsPage)
        gToolSet = PageToolSet (page);
    else if (m_pActiveBox != nullptr)
        m_pActiveBox->PublishTool();
}

void CToolPanel::Refresh()
{
    m_textPanel->SetTextType (-1);
    repaint();
}

void CToolPanel::SavePaletteLayout (juce::XmlElement& element) const { m_symbolPanel->WriteLayout (element); }

void CToolPanel::LoadPaletteLayout (const juce::XmlElement& element) { m_symbolPanel->ReadLayout (element); }

void CToolPanel::ClearAccidentalTools()
{
    if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
        notes->ClearAccidentals();
}

void CToolPanel::ToggleStepInput()
{
    if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
        notes->ToggleStepInput();
}

void CToolPanel::ToggleArticulationMode()
{
    if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
        notes->ToggleArticulationMode();
}

void CToolPanel::OnTimer()
{
    // The step input is polled only for the first ten Notes tools with the pencil. The chord poll
    // depends on the page alone, whatever the cursor mode.
    if (gToolPanelPage == kSymbolsPage && gCursorMode == kPencil && gToolSet == kNotesPalette && gTool <= 9)
    {
        if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
            notes->StepInputPoll();
    }
    else if (gToolPanelPage == kChordsPage)
        m_chordPanel->PollMidiChord();
}

// Tries the shown page first (pencil only), then Escape and P in whatever mode, and last the step
// entry of the Notes palette. False leaves the key to the caller.
bool CToolPanel::KeyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto ch = juce::CharacterFunctions::toUpperCase (key.getTextCharacter());
    const bool del = code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey;
    if (gCursorMode == kPencil)
    {
        if (gToolPanelPage == kChordsPage)
        {
            // The chord page sees the delete keys before they are swallowed, whereas on the Text
            // page the del test comes first and HandleKey does not get them.
            if (m_chordPanel->KeyPressed (key) || del)
                return true;
        }
        else if (gToolPanelPage == kLyricsPage)
        {
            if (del || code == juce::KeyPress::spaceKey)
                return true;
        }
        else if (gToolPanelPage == kTextPage)
        {
            if (del || m_textPanel->HandleKey (key))
                return true;
        }
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (gTransport != nullptr)
            gTransport->SetCursorMode (kSelectTool, -1);
        else
            gCursorMode = kSelectTool;
        CTransport::DoViewCommand (kCmdAllVoices);
        gDocManager.DeselectAll();
        return true;
    }
    if (ch == 'P' && ! key.getModifiers().isShiftDown() && ! key.getModifiers().isCommandDown())
    {
        gDocManager.DoCommand (kQuickSymbolsCommand, -1);
        return true;
    }
    const bool notesPencil = gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kNotesPalette
                             && gFlags[kFlagStepInput] != 0 && gFlags[kFlagSeqRunning] != 1;
    CScore* score = gActiveScore;
    CSelect* sel = score != nullptr ? score->GetSelection() : nullptr;
    const bool selected = sel != nullptr && ! sel->IsEmpty();
    if (! notesPencil)
        return false;
    if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
        notes->FollowCursorStaff();
    // With a selection, the delete and arrow keys are left to the caller; without one they go on
    // to the note tools at the end.
    if (selected
        && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey || code == juce::KeyPress::leftKey
            || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
        return false;
    // Plus and minus transpose the selected note when the preference is on and something is
    // selected. Otherwise they move the step pitch, which stops at 0 and 127.
    if (ch == '+' || ch == '-')
    {
        const int by = ch == '+' ? 1 : -1;
        if (gPrefs.m_bStepEnterTypedPitch != 0 && selected)
        {
            CTrkBar* tb = nullptr;
            auto* note = static_cast<CRawNote*> (sel->GetFirstSelectedNote (true, &tb));
            // The selection yields the track bar but not its index, which saving needs, so it is
            // searched for by pointer. If it is not found, bar stays -1 and nothing is changed.
            int bar = -1;
            for (int b = 0; tb != nullptr && b < score->GetNumBars() && bar < 0; ++b)
                if (score->GetTrkBar (tb->m_track, b) == tb)
                    bar = b;
            if (note != nullptr && bar >= 0)
            {
                // the track bar that holds the note is saved, wherever the cursor is
                if (CScoreTask* task = gDocManager.BeginTask ("Transpose"))
                    task->SaveTrkBar (tb->m_track, bar);
                note->TransposeBy (ChainOf (*tb), by, 2, false);
                // The note sounds only when it is the whole selection, and with the pitch it has
                // after the transposition.
                if (sel->m_numSelected == 1)
                    if (CTrack* track = score->GetTrack (tb->m_track))
                        if (CHead* h = note->GetHead (0))
                            CTrackDevice::PlayNote (*track, h->pitch, h->onVelocity, note->GetVoice(), true);
                tb->RedoAccidentals();
                gDocManager.Repaint (false);
            }
        }
        else
            gToolState.m_stepPitch = juce::jlimit (0, 127, gToolState.m_stepPitch + by);
        repaint();
        if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
            notes->repaint();
        return true;
    }
    if (CNoteTools* notes = m_symbolPanel->GetNoteTools())
        return notes->KeyPressed (key);
    return false;
}

// The order matters: the tool set is in place before the page is shown, and the dynamics flag is
// worked out last from the resulting mode, page and set. Without a transport or a panel the
// globals are written directly.
void SelectTool (int set)
{
    if (gTransport != nullptr)
        gTransport->SelectToolSet (set, false);
    else
    {
        gCursorMode = kPencil;
        gToolSet = set;
    }
    const int page = set == 17 ? 3 : set == 15 ? 1 : set == 16 ? 2 : 0;
    // the Symbols page republishes its active palette when it is shown: make it this one
    if (gToolPanel != nullptr && page == 0)
        gToolPanel->SetActiveBox (set, -1);
    if (gToolPanel != nullptr)
        gToolPanel->SelectTab (page, true);
    else
        gToolPanelPage = page;
    if (CScore* score = gActiveScore)
    {
        TScoreCursor c = score->GetCursor();
        // Compared with the cursor's flag first, so choosing another tool causes no repaint while
        // the dynamics rows stay as they are.
        const uint8_t flag = gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kDynamicsPalette ? 1 : 0;
        if (c.m_bShowDynamicRows != flag)
        {
            gDocManager.Repaint (false);
            c.m_bShowDynamicRows = flag;
            score->SetCursor (c);
        }
    }
}

void CToolPanel::UpdateMixerTools()
{
    if (gActiveScore == nullptr)
        return;
    if (CMixerTools* mixer = m_symbolPanel->GetMixerTools())
        mixer->Update();
}

void CToolPanel::RepaintMixerTools()
{
    if (CMixerTools* mixer = m_symbolPanel->GetMixerTools())
        mixer->repaint();
}

void CToolPanel::SetMixerValue (int controller, int value)
{
    if (CMixerTools* mixer = m_symbolPanel->GetMixerTools())
        mixer->SetControllerValue (controller, value);
}
