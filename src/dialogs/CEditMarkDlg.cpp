/*
 * Runs a modal editor for the playback record of one articulation mark. RunEditMarkDlg copies the
 * caller's record into the dialog and sets the mark type, track and voice; only then does it call
 * CreateControls, which hands them to the playback pane. The pane is loaded with the copy, so the
 * caller's record changes only when the dialog ends with a positive result. The strip above the
 * pane looks up the owner's mark type each time it paints.
 */
#include "dialogs/CEditMarkDlg.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "controls/CTheme.h"
#include "drawing/SymbolTables.h"
#include "items/TMark.h"
#include "score/TScoreCursor.h"
#include "tasks/CEditMarkTask.h"

CEditMarkDlg::CEditMarkDlg() : CDialog ({}) {}

void CEditMarkDlg::CMarkPane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h2 = getHeight() / 2;
    g.setColour (CTheme::Colour (5).withAlpha (0.35f));
    g.fillRect (getLocalBounds());
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, getWidth(), getHeight(), 2, juce::Colours::black, juce::Colours::white, false, true);
    g.setColour (juce::Colours::white);
    TFontInfo info = ShownMusicFont();
    info.size = 32;
    const juce::Font font = MakeFont (gFontNames, info);
    g.setFont (font);
    const int t = m_owner != nullptr ? m_owner->m_markType : 0;
    auto glyphAt = [&] (int code, int x, int baseline) {
        g.drawSingleLineText (juce::String::charToString ((juce::juce_wchar) code), x, baseline);
    };
    auto centred = [&] (int code) {
        return (w - font.getStringWidth (juce::String::charToString ((juce::juce_wchar) code))) / 2;
    };
    // Types below 100 come from the symbol table, 100 to 115 from the guitar glyph table and
    // higher ones from an image strip. The order of the tests keeps t - 100 between 0 and 15 for
    // the glyph table.
    if (t < 100)
    {
        const TSymbolInfo* si = GetSymbolInfo (t);
        const int code = si != nullptr ? (si->glyph & 0xFFFF) : 0;
        if (code == 0)
            return;
        const int x = centred (code);
        if (t == 82)
        {
            // Type 82 shows the line glyph of the last jazz choice in place of its table glyph,
            // and shows nothing when that glyph is 0.
            const int wave = GetLineGlyph (gLastJazzChoice);
            if (wave != 0)
                glyphAt (wave, x, h2 + 2);
        }
        else if (t >= 70)
            glyphAt (code, x, h2 + 6);
        else if (t == 31)
        {
            // Type 31 is its glyph drawn twice, 8 pixels apart.
            glyphAt (code, x, h2 - 6);
            glyphAt (code, x, h2 + 2);
        }
        else
            glyphAt (code, x, h2);
    }
    else if (t <= 115)
        glyphAt (gGuitarMarkGlyphs[t - 100], (w - 16) / 2, h2 - 6);
    else
    {
        const juce::Image strip = GetResourceImage ("GuitarTools24_png");
        // Cells are 24 pixels wide and counted from type 100: type 116 is cell 16, at x = 384. A
        // strip too short for the cell draws nothing.
        const int cell = t - 100;
        if (! strip.isValid() || cell >= strip.getWidth() / 24)
            return;
        const juce::Image one = strip.getClippedImage ({ cell * 24, 0, 24, 24 });
        const juce::Rectangle<float> dest ((float) ((w - 16) / 2 + 5), (float) (h2 + 4), 16.0f, 16.0f);
        // The last argument uses the image's alpha as a mask for the current colour, so the symbol
        // comes out white.
        g.drawImage (one, dest, juce::RectanglePlacement::stretchToFit, true);
    }
}

void CEditMarkDlg::CreateControls()
{
    SetDialogSize (630, 352);
    CDialog::CreateControls();
    m_scope = 0;
    m_markPane.m_owner = this;
    AddChildAt (&m_markPane, 150, 10, 266, 40);
    AddChildAt (&m_playbackPane, 0, 50, getWidth() - 60, getHeight());
    // the pane reaches under Cancel: only its controls take clicks
    m_playbackPane.setInterceptsMouseClicks (false, true);
    m_playbackPane.BuildControls (true, false, true);
    m_playbackPane.Load (&m_work);
    m_playbackPane.LoadMidiLists (m_track, m_voice);
}

void CEditMarkDlg::buttonClicked (juce::Button* button)
{
    if (button == &m_doneBtn)
    {
        // Read only on Done; after Cancel the scope is still the 0 set in CreateControls.
        m_scope = m_playbackPane.GetChangeScope();
        EndDialog (1);
    }
    else if (button == &m_cancelBtn)
        EndDialog (0);
}

bool RunEditMarkDlg (TPlayback* playback, int markType, TScoreCursor* cursor, int* scope)
{
    if (playback == nullptr)
        return false;
    CEditMarkDlg dlg;
    dlg.m_work = *playback;
    dlg.m_markType = markType;
    if (cursor != nullptr)
    {
        // A negative voice becomes 0; without a cursor, track and voice both stay 0.
        dlg.m_voice = juce::jmax (0, (int) cursor->m_voice);
        dlg.m_track = cursor->m_track;
    }
    dlg.CreateControls();
    // Leaving here keeps both *playback and *scope as the caller had them.
    if (dlg.RunModal (TRANS ("Edit Articulation")) <= 0)
        return false;
    *playback = dlg.m_work;
    if (scope != nullptr)
        *scope = dlg.m_scope;
    return true;
}
