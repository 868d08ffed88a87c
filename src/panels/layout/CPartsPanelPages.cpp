// The settings pages of the "Active Parts" page: Layout, Page (with the score size), Title
// Page, Header, Footer and the part's Text page.
#include "panels/layout/CPartsPanel.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "dialogs/CFontDlg.h"
#include "panels/layout/CLayoutTask.h"
#include "panels/layout/CPartTask.h"
#include "panels/layout/PaperSizes.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "panels/layout/TLayoutSettings.h"
#include "views/CScoreView.h"
#include "commands/ProgramLayoutContext.h"

namespace
{
// Carries settings between the controls of each tab and the records behind them. The Build methods
// lay out the controls, the refresh methods fill them from the score or the current part, and the
// handlers write back: to the part's TPartInfo when m_row is above 0, otherwise to the score. A
// changed part is then shown again through ShowPart on the main score, while a changed score is
// formatted or repainted. Where a change can be undone, the undo step is made before the first
// write, so that it holds the old state. Page lengths are kept in units of 1/1200 inch.
constexpr int kLanguageFrench = 1, kLanguageRussian = 9;
constexpr int kMinPaper = 1200, kMaxPaper = 120000; // 1 to 100 inches

void RepaintPartsView()
{
    if (gScoreView != nullptr)
        gScoreView->repaint();
}

// Accepts null, so handlers may pass gMainScore without testing it.
void MarkPageModified (CScore* s)
{
    if (s != nullptr)
    {
        s->m_bModified = true;
        s->m_bAutoSaveDirty = true;
    }
}

// PageButtonClicked stores 1 for centimetres and 0 for inches. Without a main score the display is
// in inches.
bool IsCentimetres() { return gMainScore != nullptr && gMainScore->m_numberSystem == 1; }

// Control is Ctrl and Alt held together at the button's press.
bool ControlHeld (const juce::Button* b)
{
    // Uses the keys recorded at the press, as they may be up again when the click arrives. A
    // button that is not a CButton counts as not held.
    const auto* c = dynamic_cast<const CButton*> (b);
    return c != nullptr && c->m_mouseDownMods.isCtrlDown() && c->m_mouseDownMods.isAltDown();
}

// Returns a reference, so the caller can read the font or assign a new one. The clamp keeps a bad
// font type inside the three font sets.
TFontInfo& PartNameFont (CScore& s) { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kInstrument]; }
} // namespace

juce::String CPartsPanel::FormatPageValue (int units)
{
    // 10200 units are 8.5 inches and show as "8.50", or as "21.59" in centimetres.
    double v = units / 1200.0;
    if (IsCentimetres())
        v *= 2.54;
    return juce::String::formatted ("%.2f", v);
}

// ---- construction

void CPartsPanel::BuildLayoutPage()
{
    auto& p = m_layoutPage;
    p.setName ("Layout Settings");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 368);
    p.AddGroupBox (&m_staffGroup, { 8, 10, 268, 162 }, false, TRANS ("Staff"));
    const juce::Font font = CTheme::UIFont (15.0f);
    const juce::String chords = TRANS ("Include chords from") + ":";
    // The width is measured from the translated text plus 20 pixels for the tick, and the track
    // box starts where it ends, so a longer translation moves the box to the right.
    p.AddButton (&m_chordsBox, this, { 16, 30, font.getStringWidth (chords) + 20, 18 }, false, chords);
    const bool french = gPrefs.m_language == kLanguageFrench;
    p.AddComboBox (&m_chordTrackBox, this, { m_chordsBox.getRight(), 30, french ? 56 : 60, 16 }, false);
    p.AddButton (&m_leftEdgeBox, this, { 16, 48, 200, 16 }, false, TRANS ("Left edge barline"));
    p.AddButton (&m_clefsBox, this, { 16, 66, 200, 16 }, false, TRANS ("Staff clefs"));
    p.AddButton (&m_clefsTopBox, this, { 34, 84, 200, 16 }, false, TRANS ("Top of page only"));
    p.AddButton (&m_keysBox, this, { 16, 106, 200, 16 }, false, TRANS ("Staff key signatures"));
    p.AddButton (&m_keysTopBox, this, { 34, 124, 200, 16 }, false, TRANS ("Top of page only"));
    p.AddLabel (&m_pointSizeLabel, { 36, 146, 106, 19 }, false, TRANS ("Point Size") + ":", 2);
    p.AddNumeric (&m_pointSizeNum, this, { 146, 146, 36, 19 }, false, false);
    // The value comes first, then the lowest and highest: 24 in a range of 6 to 64.
    m_pointSizeNum.SetRangeAndValue (24, 6, 64);
    p.AddGroupBox (&m_measureGroup, { 8, 178, 268, 176 }, false, TRANS ("Measure"));
    p.AddLabel (&m_minLabel, { 190, 194, 40, 20 }, false, TRANS ("Min") + ":", 1);
    p.AddLabel (&m_maxLabel, { 236, 194, 40, 20 }, false, TRANS ("Max") + ":", 1);
    p.AddButton (&m_systemsBox, this, { 16, 214, 150, 16 }, false, TRANS ("Systems per page"));
    p.AddNumeric (&m_systemsMin, this, { 188, 214, 30, 19 }, false, false);
    p.AddNumeric (&m_systemsMax, this, { 236, 214, 30, 19 }, false, false);
    p.AddButton (&m_measuresBox, this, { 16, 234, 150, 16 }, false, TRANS ("Measures per system"));
    p.AddNumeric (&m_measuresMin, this, { 188, 234, 30, 19 }, false, false);
    p.AddNumeric (&m_measuresMax, this, { 236, 234, 30, 19 }, false, false);
    p.AddButton (&m_evenlyBox, this, { 34, 252, 150, 16 }, false, TRANS ("Spread evenly"));
    p.AddButton (&m_multiRestBox, this, { 16, 272, 150, 16 }, false, TRANS ("Multi-measure rest"));
    p.AddNumeric (&m_restsMin, this, { 188, 272, 30, 19 }, false, false);
    p.AddNumeric (&m_restsMax, this, { 236, 272, 30, 19 }, false, false);
    p.AddButton (&m_showRangeBox, this, { 34, 290, 150, 16 }, false, TRANS ("Show range"));
    p.AddButton (&m_belowBox, this, { 34, 308, 150, 16 }, false, TRANS ("Below staff"));
    p.AddButton (&m_altMeterBox, this, { 16, 332, 250, 16 }, false, TRANS ("Use alternate meter on parts"));
    for (auto* n : { &m_systemsMin, &m_systemsMax, &m_measuresMin, &m_measuresMax })
        n->SetRange (1, 99);
    // A rest over a single measure is no multi-measure rest, so these start at 2 and the others at
    // 1.
    m_restsMin.SetRange (2, 99);
    m_restsMax.SetRange (2, 99);
}

void CPartsPanel::BuildTextPage()
{
    auto& p = m_textPage;
    p.setName ("Part Fonts");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 80);
    const juce::Font font = CTheme::UIFont (14.0f);
    p.AddLabel (&m_partNameLabel, { 16, 16, 100, 19 }, false, TRANS ("Part name") + ":", 1, &font);
    p.AddButton (&m_partFontBtn, this, { m_partNameLabel.getRight() + 4, 16, 60, 21 }, false, TRANS ("Font") + "...");
    p.AddButton (&m_nameAllPagesBox, this, { 16, 40, 250, 16 }, false, TRANS ("Display on all pages"));
}

void CPartsPanel::BuildPagePage()
{
    auto& p = m_pagePage;
    p.setName ("Page Settings");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 306);
    p.AddButton (&m_inchesBtn, this, { 50, 10, 90, 16 }, false, TRANS ("Inches"));
    p.AddButton (&m_cmBtn, this, { 160, 10, 90, 16 }, false, TRANS ("Centimeters"));
    m_inchesBtn.setToggleState (true, juce::dontSendNotification);
    p.AddGroupBox (&m_paperGroup, { 8, 36, 268, 140 }, false, TRANS ("Paper Size"));
    p.AddComboBox (&m_paperBox, this, { 20, 60, 150, 18 }, false);
    // Item ids are the index plus one, because 0 means "nothing selected" in a JUCE combo box.
    // Code that reads the id subtracts one again.
    for (int i = 0; i < kNumPaperSizes; ++i)
        m_paperBox.addItem (GetPaperSizeName (i), i + 1);
    p.AddButton (&m_portraitBtn, this, { 180, 54, 90, 16 }, false, TRANS ("Portrait"));
    p.AddButton (&m_landscapeBtn, this, { 180, 72, 90, 16 }, false, TRANS ("Landscape"));
    m_portraitBtn.setToggleState (true, juce::dontSendNotification);
    const juce::Font font = CTheme::UIFont (15.0f);
    p.AddLabel (&m_widthLabel, { 42, 98, 60, 19 }, false, TRANS ("Width") + ":", 1, &font);
    p.AddNumeric (&m_widthNum, this, { m_widthLabel.getRight() + 2, 98, 40, 19 }, false, true);
    p.AddLabel (&m_heightLabel, { 142, 98, 60, 19 }, false, TRANS ("Height") + ":", 1, &font);
    p.AddNumeric (&m_heightNum, this, { m_heightLabel.getRight() + 2, 98, 40, 19 }, false, true);
    m_sizeSlider.setRange (25.0, 150.0, 1.0);
    // A starting value only; the refresh methods put in the size of the score on show.
    m_sizeSlider.setValue (85.0, juce::dontSendNotification);
    m_sizeSlider.setColour (juce::Slider::textBoxBackgroundColourId, CTheme::Colour (7));
    m_sizeSlider.setColour (juce::Slider::textBoxOutlineColourId, CTheme::Colour (7));
    m_sizeSlider.setColour (juce::Slider::textBoxTextColourId, CTheme::Colour (15));
    m_sizeSlider.setColour (juce::Slider::trackColourId, CTheme::Colour (38));
    m_sizeSlider.setColour (juce::Slider::thumbColourId, CTheme::Colour (5));
    m_sizeSlider.setColour (juce::Slider::rotarySliderFillColourId, CTheme::Colour (3));
    m_sizeSlider.addListener (this);
    p.AddChildAt (&m_sizeSlider, 25, 118, 225, 50);
    p.AddGroupBox (&m_marginGroup, { 8, 184, 268, 110 }, false, TRANS ("Page Margins"));
    p.AddButton (&m_sameBtn, this, { 26, 224, 90, 16 }, false, TRANS ("Same"));
    p.AddButton (&m_mirroredBtn, this, { 26, 244, 90, 16 }, false, TRANS ("Mirrored"));
    m_sameBtn.setToggleState (true, juce::dontSendNotification);
    p.AddLabel (&m_marginsLabel, { 150, 204, 100, 19 }, false, TRANS ("Margins") + ":", 0);
    p.AddNumeric (&m_topNum, this, { 179, 224, 40, 19 }, false, true);
    p.AddNumeric (&m_leftNum, this, { 139, 244, 40, 19 }, false, true);
    p.AddNumeric (&m_rightNum, this, { 219, 244, 40, 19 }, false, true);
    p.AddNumeric (&m_bottomNum, this, { 179, 264, 40, 19 }, false, true);
    // The fields themselves limit nothing. PageValueChanged checks the text and clamps it, since
    // the right limits depend on the page and the unit.
    for (auto* n : { &m_widthNum, &m_heightNum, &m_topNum, &m_leftNum, &m_rightNum, &m_bottomNum })
        n->SetRange (-0x7fffffff, 0x7fffffff);
    // the system's paper is preselected; with none it is "Custom"
    float paper[2] = { 0.0f, 0.0f };
    GetDefaultPaperSize (paper);
    // The message is sent later, so comboBoxChanged does not run while the panel is still being
    // built.
    m_paperBox.setSelectedId (FindPaperSize (paper[0], paper[1]) + 1, juce::sendNotificationAsync);
}

void CPartsPanel::BuildTitlePage()
{
    auto& p = m_titlePage;
    p.setName ("Title Page");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, 272);
    p.AddGroupBox (&m_titleTypeGroup, { 8, 10, 268, 98 }, false, TRANS ("Type"));
    const char* const kinds[4] = { "Title", "Instructions", "Composer", "Copyright" };
    // The button's index is the item kind that ShowTitleItem and the title handlers use.
    for (int i = 0; i < 4; ++i)
        p.AddButton (&m_titleKindBtns[i], this, { 16, 30 + 18 * i, 200, 16 }, false, TRANS (kinds[i]));
    m_titleKindBtns[0].setToggleState (true, juce::dontSendNotification);
    p.AddGroupBox (&m_titleTextGroup, { 8, 114, 268, 144 }, false, TRANS ("Text"));
    for (int i = 0; i < 4; ++i)
    {
        p.AddEditBox (&m_titleLines[i], this, { 16, 138 + 24 * i, 190, 21 }, false);
        p.AddButton (&m_titleFontBtns[i], this, { 210, 137 + 24 * i, 60, 21 }, false, TRANS ("Font") + "...");
    }
    p.AddButton (&m_allPagesBox, this, { 30, 234, 130, 16 }, false, TRANS ("All pages"));
    p.AddButton (&m_lockedBox, this, { 140, 234, 80, 16 }, false, TRANS ("Locked"));
    // Stays hidden until ShowTitleItem shows a kind that can be locked.
    m_lockedBox.setVisible (false);
}

void CPartsPanel::BuildHeaderFooterPage (CSectionPane& p, THeaderControls& c, bool header)
{
    // The Russian page and its text group are 10 pixels taller than in other languages.
    const bool russian = gPrefs.m_language == kLanguageRussian;
    p.setName (header ? "Header" : "Footer");
    p.m_titleBarHeight = 0;
    p.setBounds (8, 0, 284, russian ? 314 : 304);
    p.AddGroupBox (&c.typeGroup, { 8, 10, 268, 86 }, false, TRANS ("Type"));
    for (int i = 0; i < 2; ++i)
        p.AddButton (&c.itemBtns[i], this, { 16, 30 + 16 * i, 100, 16 }, false,
                     TRANS (header ? "Header" : "Footer") + " " + juce::String (i + 1));
    c.itemBtns[0].setToggleState (true, juce::dontSendNotification);
    p.AddButton (&c.flipBox, this, { 16, 72, 250, 16 }, false, TRANS ("Flip on even/odd pages"));
    p.AddGroupBox (&c.textGroup, { 8, 102, 268, russian ? 200 : 190 }, false, TRANS ("Text"));
    p.AddEditBox (&c.text, this, { 16, 122, 190, 21 }, false);
    p.AddButton (&c.fontBtn, this, { 210, 121, 60, 21 }, false, TRANS ("Font") + "...");
    const char* const just[3] = { "Left justified", "Center justified", "Right justified" };
    // The index is the value stored in the item's justification: 0 left, 1 centre, 2 right.
    for (int j = 0; j < 3; ++j)
        p.AddButton (&c.justBtns[j], this, { 16, 162 + 16 * j, 110, 16 }, false, TRANS (just[j]));
    p.AddLabel (&c.startLabel, { 136, 160, 100, 21 }, false, TRANS ("Starting page") + ":", 2);
    p.AddNumeric (&c.startNum, this, { 236, 162, 30, 19 }, false, false);
    c.startNum.SetRange (1, 32767);
    p.AddLabel (&c.offsetLabel, { 136, 184, 100, 21 }, false, TRANS ("Page offset") + ":", 2);
    p.AddNumeric (&c.offsetNum, this, { 236, 186, 30, 19 }, false, false);
    // Unlike the starting page, an offset may be negative.
    c.offsetNum.SetRange (-32767, 32767);
    const juce::Font font = CTheme::UIFont (15.0f);
    // The help text's box takes its width from this one translated line and is centred by it: a
    // width of 120 gives x = 60 and a box 180 wide.
    const int w = font.getStringWidth (TRANS ("Use #T for time"));
    const juce::String help = TRANS ("Use #P for page") + "\r" + TRANS ("Use #L for last page") + "\r" + TRANS ("Use #D for date")
                              + "\r" + TRANS ("Use #T for time");
    p.AddLabel (&c.help, { (240 - w) / 2, 216, w + 60, 100 }, false, help.replace ("\r", "\n"), 1);
}

// ---- Layout page

void CPartsPanel::CoupleMaxFields()
{
    // Makes each minimum the lower limit of its maximum. With 4 and 2 the maximum becomes 4 in a
    // range of 4 to 99; with 4 and 8 it stays 8.
    const std::pair<CNumeric*, CNumeric*> pairs[3] = { { &m_restsMin, &m_restsMax }, { &m_measuresMin, &m_measuresMax },
                                                       { &m_systemsMin, &m_systemsMax } };
    for (auto [mn, mx] : pairs)
    {
        const int lo = mn->GetValue();
        // Worked out before SetRange, so that the new limits cannot alter the number it is based
        // on.
        const int hi = std::max (lo, mx->GetValue());
        mx->SetRange (lo, 99);
        mx->SetValue (hi);
    }
}

void CPartsPanel::RefreshLayoutPage()
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    // Sets a box without notification. Otherwise filling the page would call LayoutButtonClicked
    // and write half-filled controls back into the record.
    const auto tick = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
    if (m_row > 0)
    {
        const TPartInfo* p = GetCurrentPart();
        if (p == nullptr)
            return;
        tick (m_chordsBox, p->m_trackChords != 0);
        m_chordTrackBox.clear (juce::dontSendNotification);
        // "None" is -1 and a track is its id plus one, so a selected id above 0 always means a
        // track. LayoutButtonClicked and comboBoxChanged turn it back.
        m_chordTrackBox.addItem (TRANS ("None"), -1);
        m_chordTrackBox.setSelectedId (-1, juce::dontSendNotification);
        for (int t = 0; t < main->GetNumTracks(); ++t)
        {
            const CTrack* track = main->GetTrack (t);
            bool inPart = false;
            // A track that is already in the part is not offered as the source of its chords.
            for (int e = 0; e < std::clamp (p->m_numTracks, 0, TPartInfo::kMaxTracks); ++e)
                inPart = inPart || p->m_tracks[e].trackId == track->m_uniqueId;
            if (inPart)
                continue;
            m_chordTrackBox.addItem (track->GetName (false), track->m_uniqueId + 1);
            if (track->m_uniqueId == p->m_chordTrack)
                m_chordTrackBox.setSelectedId (track->m_uniqueId + 1, juce::dontSendNotification);
        }
        tick (m_leftEdgeBox, p->m_leftEdge != 0);
        // The field has three states shown by two boxes: 0 ticks neither, 1 ticks the first, 2
        // ticks both. The key signatures work the same way.
        tick (m_clefsBox, p->m_showClefs != 0);
        tick (m_clefsTopBox, p->m_showClefs == 2);
        tick (m_keysBox, p->m_showKeySigs != 0);
        tick (m_keysTopBox, p->m_showKeySigs == 2);
        m_pointSizeNum.SetValue (p->m_staffSize);
        tick (m_systemsBox, p->m_systemsPerPage != 0);
        tick (m_measuresBox, p->m_barsPerSystem != 0);
        tick (m_evenlyBox, p->m_barsEvenly != 0);
        tick (m_multiRestBox, p->m_multiRests != 0);
        tick (m_showRangeBox, p->m_showMRRange != 0);
        tick (m_belowBox, p->m_showMRBelow != 0);
        m_systemsMin.SetValue (p->m_minSystemsPerPage);
        // The range is opened to 1 again together with the value, because an earlier
        // CoupleMaxFields may have raised the lower limit: left at 10, it would not admit a
        // maximum of 5.
        m_systemsMax.SetRangeAndValue (p->m_maxSystemsPerPage, 1, 99);
        m_measuresMin.SetValue (p->m_minBarsPerSystem);
        m_measuresMax.SetRangeAndValue (p->m_maxBarsPerSystem, 1, 99);
        m_restsMin.SetValue (p->m_minMulti);
        m_restsMax.SetRangeAndValue (p->m_maxMulti, 2, 99);
    }
    else
    {
        const TLayoutSettings l = GetLayoutSettings (*main);
        // The left edge is kept on the score itself, while the boxes below come from the layout
        // settings.
        tick (m_leftEdgeBox, main->m_bLeftEdge);
        tick (m_systemsBox, l.systemsPerPage != 0);
        tick (m_measuresBox, l.barsPerSystem != 0);
        tick (m_evenlyBox, l.barsEvenly != 0);
        tick (m_multiRestBox, l.multiRests != 0);
        tick (m_showRangeBox, l.showMRRange != 0);
        tick (m_belowBox, l.showMRBelow != 0);
        m_systemsMin.SetValue (l.minSystemsPerPage);
        m_systemsMax.SetRangeAndValue (l.maxSystemsPerPage, 1, 99);
        m_measuresMin.SetValue (l.m_minBarsPerSystem);
        m_measuresMax.SetRangeAndValue (l.maxBarsPerSystem, 1, 99);
        m_restsMin.SetValue (l.minMulti);
        m_restsMax.SetRangeAndValue (l.maxMulti, 2, 99);
        m_sizeSlider.setValue (main->m_printPct, juce::dontSendNotification);
    }
    // Runs after all six numbers are in, so that the limits follow the record just shown.
    CoupleMaxFields();
    // The size shown is that of the active score, which is the part's when a part is on show; it
    // replaces the main score's size set above.
    if (gActiveScore != nullptr)
        m_sizeSlider.setValue (gActiveScore->m_printPct, juce::dontSendNotification);
    TInstrumentNameItem name;
    // The part name item and the alternate meter belong to the main score, so they are read there
    // for a part row too.
    main->GetInstrumentNameItem (&name);
    tick (m_nameAllPagesBox, name.allPages != 0);
    tick (m_altMeterBox, main->m_bUseAlternateMeterOnParts);
}

void CPartsPanel::LayoutButtonClicked (juce::Button* button)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    const auto on = [] (const juce::Button& b) { return b.getToggleState(); };
    if (m_row == 0)
    {
        // With row 0 current but a part still on show, the main score is left alone.
        if (gActiveScore != main)
            return;
        // Taken before the settings are written, so that undo gets the old ones.
        BeginLayoutChange (TRANS ("Change Layout"));
        // The whole struct is read, changed and stored again, so fields without a box here keep
        // their values. The clicked button does not matter, as each box is read.
        TLayoutSettings l = GetLayoutSettings (*main);
        l.multiRests = on (m_multiRestBox);
        l.barsPerSystem = on (m_measuresBox);
        l.systemsPerPage = on (m_systemsBox);
        l.barsEvenly = on (m_evenlyBox);
        l.showMRRange = on (m_showRangeBox);
        l.showMRBelow = on (m_belowBox);
        SetLayoutSettings (*main, l);
        // Formats from the stored settings, so it must follow SetLayoutSettings.
        main->FormatSystems (ProgramLayoutContext (main), true, false, 0, nullptr);
        main->m_bLeftEdge = on (m_leftEdgeBox);
        main->m_bUseAlternateMeterOnParts = on (m_altMeterBox);
        RepaintPartsView();
        return;
    }
    TPartInfo* p = GetCurrentPart();
    if (p == nullptr)
        return;
    // Copies the whole part list for undo, so it has to come before the first write to the record.
    PushPartTask (TRANS ("Change Layout"));
    // Fetched again after the push rather than trusting the pointer from before it.
    p = GetCurrentPart();
    p->m_trackChords = on (m_chordsBox);
    // Undoes the id's offset: 8 becomes track 7, and "None" becomes -1.
    p->m_chordTrack = m_chordTrackBox.getSelectedId() > 0 ? m_chordTrackBox.getSelectedId() - 1 : -1;
    p->m_leftEdge = on (m_leftEdgeBox);
    p->m_multiRests = on (m_multiRestBox);
    p->m_showMRRange = on (m_showRangeBox);
    p->m_showMRBelow = on (m_belowBox);
    p->m_barsPerSystem = on (m_measuresBox);
    p->m_systemsPerPage = on (m_systemsBox);
    p->m_barsEvenly = on (m_evenlyBox);
    // This option belongs to the main score and not to the part, so it skips the clef and key
    // steps and is not copied to other parts.
    if (button == &m_altMeterBox)
        main->m_bUseAlternateMeterOnParts = on (m_altMeterBox);
    else
    {
        // Keeps each pair of boxes consistent: "Top of page only" cannot stay ticked without its
        // main box, so clearing the main box clears it and ticking it ticks the main box.
        if (button == &m_clefsBox && ! on (m_clefsBox))
            m_clefsTopBox.setToggleState (false, juce::dontSendNotification);
        if (button == &m_keysBox && ! on (m_keysBox))
            m_keysTopBox.setToggleState (false, juce::dontSendNotification);
        if (button == &m_clefsTopBox && on (m_clefsTopBox))
            m_clefsBox.setToggleState (true, juce::dontSendNotification);
        if (button == &m_keysTopBox && on (m_keysTopBox))
            m_keysBox.setToggleState (true, juce::dontSendNotification);
        // Read after the boxes have been brought into line: neither ticked is 0, only the main box
        // 1, both 2.
        p->m_showClefs = ! on (m_clefsBox) ? 0 : on (m_clefsTopBox) ? 2 : 1;
        p->m_showKeySigs = ! on (m_keysBox) ? 0 : on (m_keysTopBox) ? 2 : 1;
        // With the keys held, the setting behind the clicked box goes to the other parts as well.
        // Their remaining settings stay as they are.
        if (ControlHeld (button))
            for (int i = 0; i < main->GetNumParts(); ++i)
            {
                TPartInfo* other = main->GetPart (i);
                if (other == p)
                    continue;
                if (button == &m_chordsBox)
                    other->m_trackChords = p->m_trackChords;
                else if (button == &m_leftEdgeBox)
                    other->m_leftEdge = p->m_leftEdge;
                else if (button == &m_clefsBox || button == &m_clefsTopBox)
                    other->m_showClefs = p->m_showClefs;
                else if (button == &m_keysTopBox)
                    other->m_showKeySigs = p->m_showKeySigs;
            }
    }
    // The record alone changes nothing on screen; the part is built again from it here.
    main->ShowPart (ProgramLayoutContext (main), m_part, false);
}

void CPartsPanel::LayoutValueChanged (juce::Label* field)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return;
    // Each maximum is raised to its minimum before it is stored, so no record gets a pair in the
    // wrong order even though the fields are coupled only afterwards.
    const int restsMin = m_restsMin.GetValue(), restsMax = std::max (restsMin, m_restsMax.GetValue());
    const int barsMin = m_measuresMin.GetValue(), barsMax = std::max (barsMin, m_measuresMax.GetValue());
    const int sysMin = m_systemsMin.GetValue(), sysMax = std::max (sysMin, m_systemsMax.GetValue());
    if (m_row > 0)
    {
        if (GetCurrentPart() == nullptr)
            return;
        // The push comes before the writes and the record is fetched after it, as in
        // LayoutButtonClicked.
        PushPartTask (TRANS ("Change Layout"));
        TPartInfo* p = GetCurrentPart();
        p->m_minMulti = restsMin;
        p->m_maxMulti = restsMax;
        p->m_minBarsPerSystem = barsMin;
        p->m_maxBarsPerSystem = barsMax;
        p->m_minSystemsPerPage = sysMin;
        p->m_maxSystemsPerPage = sysMax;
        p->m_staffSize = m_pointSizeNum.GetValue();
        // With the command flag set, the edited number also goes to the other parts, and just that
        // one. Measures per system are the exception: either field copies both limits.
        if (gFlags[kFlagCommand] != 0)
            for (int i = 0; i < main->GetNumParts(); ++i)
            {
                TPartInfo* other = main->GetPart (i);
                if (other == p)
                    continue;
                if (field == &m_pointSizeNum)
                    other->m_staffSize = p->m_staffSize;
                else if (field == &m_restsMin)
                    other->m_minMulti = p->m_minMulti;
                else if (field == &m_restsMax)
                    other->m_maxMulti = p->m_maxMulti;
                else if (field == &m_measuresMin || field == &m_measuresMax)
                {
                    other->m_minBarsPerSystem = p->m_minBarsPerSystem;
                    other->m_maxBarsPerSystem = p->m_maxBarsPerSystem;
                }
                else if (field == &m_systemsMin)
                    other->m_minSystemsPerPage = p->m_minSystemsPerPage;
                else if (field == &m_systemsMax)
                    other->m_maxSystemsPerPage = p->m_maxSystemsPerPage;
            }
    }
    else
    {
        // The same rule as for the boxes: the main score changes only while it is the score on
        // show.
        if (gActiveScore != main)
            return;
        BeginLayoutChange (TRANS ("Change Layout"));
        TLayoutSettings l = GetLayoutSettings (*main);
        // The casts lose nothing, since the fields end at 99.
        l.minMulti = (int16_t) restsMin;
        l.maxMulti = (int16_t) restsMax;
        l.m_minBarsPerSystem = (int16_t) barsMin;
        l.maxBarsPerSystem = (int16_t) barsMax;
        l.minSystemsPerPage = (int16_t) sysMin;
        l.maxSystemsPerPage = (int16_t) sysMax;
        SetLayoutSettings (*main, l);
        main->FormatSystems (ProgramLayoutContext (main), true, false, 0, nullptr);
        RepaintPartsView();
    }
    // Comes after the values are stored and before the part is shown, so the fields already show
    // the raised maxima.
    CoupleMaxFields();
    if (m_row > 0)
        main->ShowPart (ProgramLayoutContext (main), m_part, false);
}

void CPartsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (gActiveScore == nullptr)
        return;
    if (box == &m_chordTrackBox)
    {
        // Takes the keyboard focus away from the box, so that later keys do not change its
        // selection.
        juce::Component::unfocusAllComponents();
        TPartInfo* p = GetCurrentPart();
        // The main score has no chord track, so at row 0 nothing happens.
        if (p == nullptr)
            return;
        // an undoable change, and the part shows the chords at once
        PushPartTask (TRANS ("Change Layout"));
        p = GetCurrentPart();
        const int id = m_chordTrackBox.getSelectedId();
        p->m_chordTrack = id > 0 ? id - 1 : -1;
        // Choosing a track turns the chords on and "None" turns them off. The box is set silently,
        // or LayoutButtonClicked would push a second undo step.
        m_chordsBox.setToggleState (p->m_chordTrack != -1, juce::dontSendNotification);
        p->m_trackChords = p->m_chordTrack != -1 ? 1 : 0;
        gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
        return;
    }
    if (box != &m_paperBox)
        return;
    juce::Component::unfocusAllComponents();
    const int i = m_paperBox.getSelectedId() - 1;
    // Without a selection, or with the custom entry or one after it, there is no listed size to
    // apply. A hidden panel is skipped too, which also covers the late message from the page's
    // construction.
    if (i < 0 || i >= kCustomPaper || ! isVisible())
        return;
    const int w = PaperInchesToUnits (gPaperSizes[i].width), h = PaperInchesToUnits (gPaperSizes[i].height);
    if (m_row > 0)
    {
        if (TPartInfo* p = GetCurrentPart())
        {
            p->m_paperWidth = w;
            p->m_paperHeight = h;
            // The flags go to the main score because it owns the part records.
            MarkPageModified (gMainScore);
            gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
        }
    }
    else
    {
        // The context is made once and handed to both setters.
        const TLayoutContext lc = ProgramLayoutContext (gActiveScore);
        gActiveScore->SetPaperWidth (w, &lc);
        gActiveScore->SetPaperHeight (h, &lc);
    }
    // Reads the active score after the change, so the fields show the size now in effect.
    ShowPaperFields();
}

// ---- Page page

void CPartsPanel::ShowPaperFields()
{
    // Shows the page as it lies, so in landscape the width field holds the longer side of a
    // portrait paper.
    if (CScore* s = gActiveScore)
    {
        m_widthNum.setText (FormatPageValue (s->GetPageWidth (true)), juce::dontSendNotification);
        m_heightNum.setText (FormatPageValue (s->GetPageHeight (true)), juce::dontSendNotification);
    }
}

void CPartsPanel::SelectPaperRowFor (int width, int height)
{
    const int row = FindPaperSizeUnits (width, height);
    // Set only when it differs, which avoids a needless message. The message comes later, after
    // the handler that called this has finished.
    if (m_paperBox.getSelectedId() != row + 1)
        m_paperBox.setSelectedId (row + 1, juce::sendNotificationAsync);
}

void CPartsPanel::RefreshScorePages()
{
    CScore* s = gActiveScore;
    // Selecting a table row further down can lead back here; the flag ends such a nested call at
    // once.
    if (s == nullptr || m_bRefreshing)
        return;
    // Puts the flag back however the method is left.
    const juce::ScopedValueSetter<bool> refreshing (m_bRefreshing, true);
    m_sizeSlider.setValue (s->m_printPct, juce::dontSendNotification);
    ShowTitleItem (m_titleKind);
    ShowPaperFields();
    m_topNum.setText (FormatPageValue (s->GetTopMargin (true)), juce::dontSendNotification);
    m_leftNum.setText (FormatPageValue (s->GetLeftMargin (true)), juce::dontSendNotification);
    m_bottomNum.setText (FormatPageValue (s->GetBottomMargin (true)), juce::dontSendNotification);
    m_rightNum.setText (FormatPageValue (s->GetRightMargin (true)), juce::dontSendNotification);
    // the panel may have been sized while it had no score
    ResizePartsTable (true);
    if (gMainScore != m_pShownMain)
    {
        // another score: its rows, and the row of what it shows
        m_pShownMain = gMainScore;
        m_table.m_list.deselectAllRows();
        // The active score is a part's when its main score is another one; the row is then that of
        // the part on show. Otherwise it is 0, and the test below leaves row 0 to the next step.
        const int shownRow = s->GetMainScore() != nullptr && s->GetMainScore() != s ? GetPartRow (gMainScore->m_curPart) : 0;
        if (shownRow > 0)
            m_table.m_list.selectRow (shownRow, false, true);
    }
    // Makes sure there is a current row, with the main score as the fallback.
    if (m_table.m_list.getNumSelectedRows() == 0)
        m_table.m_list.selectRow (0, false, true);
    RefreshHeaderFooter (m_header, true);
    RefreshHeaderFooter (m_footer, false);
    m_portraitBtn.setToggleState (! s->m_bLandscape, juce::dontSendNotification);
    m_landscapeBtn.setToggleState (s->m_bLandscape, juce::dontSendNotification);
    // Any margin type but 1 shows as "Same".
    m_sameBtn.setToggleState (s->m_marginType != 1, juce::dontSendNotification);
    m_mirroredBtn.setToggleState (s->m_marginType == 1, juce::dontSendNotification);
    m_inchesBtn.setToggleState (! IsCentimetres(), juce::dontSendNotification);
    m_cmBtn.setToggleState (IsCentimetres(), juce::dontSendNotification);
    const int row = FindPaperSizeUnits (s->m_paperWidth, s->m_paperHeight);
    // Set without notification, because comboBoxChanged would write the listed size back into the
    // score just read.
    m_paperBox.setSelectedId (row + 1, juce::dontSendNotification);
}

void CPartsPanel::PageButtonClicked (juce::Button* button)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // Sets two buttons to opposite states by hand and silently, so neither change arrives as
    // another click.
    const auto pair = [] (juce::Button& a, juce::Button& b, bool first)
    {
        a.setToggleState (first, juce::dontSendNotification);
        b.setToggleState (! first, juce::dontSendNotification);
    };
    if (button == &m_portraitBtn || button == &m_landscapeBtn)
    {
        const bool landscape = button == &m_landscapeBtn;
        pair (m_portraitBtn, m_landscapeBtn, ! landscape);
        if (m_row > 0)
        {
            if (TPartInfo* p = GetCurrentPart())
            {
                // A part keeps its own orientation in its record, and ShowPart lays it out from
                // there. The main score is changed and formatted directly below.
                p->m_landScape = landscape;
                MarkPageModified (gMainScore);
                gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
            }
        }
        else
        {
            const TLayoutContext lc = ProgramLayoutContext (s);
            s->SetLandscape (landscape, &lc);
            s->FormatPages (ProgramLayoutContext (s), false, false, nullptr);
            MarkPageModified (s);
        }
    }
    else if (button == &m_sameBtn || button == &m_mirroredBtn)
    {
        const bool mirrored = button == &m_mirroredBtn;
        pair (m_sameBtn, m_mirroredBtn, ! mirrored);
        if (m_row > 0)
        {
            if (TPartInfo* p = GetCurrentPart())
            {
                p->m_marginType = mirrored ? 1 : 0;
                MarkPageModified (gMainScore);
                gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
            }
        }
        else
        {
            // Written straight to the field, so the pages have to be formatted again afterwards.
            s->m_marginType = mirrored ? 1 : 0;
            s->FormatPages (ProgramLayoutContext (s), false, false, nullptr);
            MarkPageModified (s);
            gDocManager.Repaint (false);
        }
    }
    else if (button == &m_inchesBtn || button == &m_cmBtn)
    {
        const bool cm = button == &m_cmBtn;
        pair (m_inchesBtn, m_cmBtn, ! cm);
        // Only the display unit changes; stored lengths stay in their units. That is why nothing
        // is formatted here.
        if (gMainScore != nullptr)
            gMainScore->m_numberSystem = cm ? 1 : 0;
        // With the grid on show, the score view must follow the new unit.
        if (s->m_bShowGrid)
            RepaintPartsView();
    }
    else
        return;
    // The number fields are written again, since orientation and unit change what they show: a
    // 1200-unit margin turns from "1.00" into "2.54". Buttons not handled above have returned
    // already.
    RefreshScorePages();
}

void CPartsPanel::PageValueChanged (juce::Label* field)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    auto* num = dynamic_cast<CNumeric*> (field);
    // The label handler receives every label of the page, so anything but the six page fields is
    // turned away.
    if (num == nullptr || ! (num == &m_widthNum || num == &m_heightNum || num == &m_topNum || num == &m_leftNum
                             || num == &m_rightNum || num == &m_bottomNum))
        return;
    const juce::String text = num->getText().trim();
    // a text that is not a number changes nothing
    if (text.isEmpty() || ! text.containsOnly ("0123456789.,-+eE") || ! text.containsAnyOf ("0123456789"))
    {
        // Puts the stored values back into the fields in place of the rejected text.
        RefreshScorePages();
        return;
    }
    // A decimal comma is accepted: "29,7" centimetres is 11.693 inches, or 14031 units once the
    // fraction is cut off.
    double inches = text.replaceCharacter (',', '.').getDoubleValue();
    if (IsCentimetres())
        inches /= 2.54;
    double units = inches * 1200.0;
    TPartInfo* part = m_row > 0 ? GetCurrentPart() : nullptr;
    // The row names a part that is not there; going on would change the score instead.
    if (m_row > 0 && part == nullptr)
        return;
    // Orientation decides which stored side a field edits. In portrait, width edits the paper's
    // width; in landscape the test true != true sends it to the height, and the height field goes
    // to the width.
    const bool landscape = s->m_bLandscape;
    if (num == &m_widthNum || num == &m_heightNum)
    {
        // Half an inch is 600 units and is raised to the smallest paper, 1200.
        const int v = (int) std::clamp (units, (double) kMinPaper, (double) kMaxPaper);
        // the width field edits the paper's height in landscape
        const bool storesWidth = (num == &m_widthNum) != landscape;
        if (part != nullptr)
        {
            (storesWidth ? part->m_paperWidth : part->m_paperHeight) = v;
            MarkPageModified (gMainScore);
            gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
        }
        else
        {
            const TLayoutContext lc = ProgramLayoutContext (s);
            storesWidth ? s->SetPaperWidth (v, &lc) : s->SetPaperHeight (v, &lc);
            MarkPageModified (s);
        }
        // Showing the part may have put another score in place, so the pointer is read again
        // before it is used.
        s = gActiveScore;
        ShowPaperFields();
        // A typed size that matches a listed paper selects that paper.
        SelectPaperRowFor (s->m_paperWidth, s->m_paperHeight);
    }
    else
    {
        // a margin stays under half the paper across it
        const bool horizontal = num == &m_leftNum || num == &m_rightNum;
        // Measured on the page as it lies, so landscape is already allowed for.
        const int across = horizontal ? s->GetPageWidth (true) : s->GetPageHeight (true);
        // A page 10200 units wide allows at most 5099 on either side, so two opposite margins
        // never meet. The inner maximum keeps the upper limit from going below zero on a tiny
        // page.
        const int v = (int) std::clamp (units, 0.0, (double) std::max (0, across / 2 - 1));
        if (part != nullptr)
        {
            (num == &m_topNum ? part->m_topMargin : num == &m_leftNum ? part->m_leftMargin
                                                  : num == &m_bottomNum ? part->m_bottomMargin : part->m_rightMargin) = v;
            MarkPageModified (gMainScore);
            gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
        }
        else
        {
            const TLayoutContext lc = ProgramLayoutContext (s);
            if (num == &m_topNum)
                s->SetTopMargin (v, &lc);
            else if (num == &m_leftNum)
                s->SetLeftMargin (v, &lc);
            else if (num == &m_bottomNum)
                s->SetBottomMargin (v, &lc);
            else
                s->SetRightMargin (v, &lc);
            // The main score is laid out again with -1, the value that stands for no part.
            MarkPageModified (s);
            s->ShowPart (ProgramLayoutContext (s), -1, false);
        }
        s = gActiveScore;
        const int shown = num == &m_topNum ? s->GetTopMargin (true) : num == &m_leftNum ? s->GetLeftMargin (true)
                                            : num == &m_bottomNum ? s->GetBottomMargin (true) : s->GetRightMargin (true);
        // Shows what was stored, not what was typed: 20 inches on a page of 10200 units comes back
        // as "4.25".
        num->setText (FormatPageValue (shown), juce::dontSendNotification);
    }
    RepaintPartsView();
}

void CPartsPanel::sliderDragStarted (juce::Slider* slider)
{
    if (slider != &m_sizeSlider)
        return;
    // From here until the drag ends, sliderValueChanged limits how often it lays out.
    m_sizeDragging = true;
    m_sizePending = false;
    // Zero means that no layout has run in this drag, so the first movement is laid out at once.
    // Later times are kept at 1 or more for the same reason.
    m_lastSizeLayout = 0;
    if (m_row > 0)
    {
        // The undo step is made once, at the start. ApplyScoreSize makes none, so the whole drag
        // is undone in one go.
        if (gMainScore != nullptr && GetCurrentPart() != nullptr)
            PushPartTask (TRANS ("Change Size"));
    }
    else if (gMainScore != nullptr)
        BeginLayoutChange (TRANS ("Change Layout"));
}

void CPartsPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &m_sizeSlider || gActiveScore == nullptr)
        return;
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // With the last layout at 1000 ms, a change at 1060 is only noted and one at 1100 is laid out.
    // The unsigned difference stays right when the counter wraps round. Changes outside a drag are
    // not held back.
    if (m_sizeDragging && m_lastSizeLayout != 0 && now - m_lastSizeLayout < 100)
    {
        m_sizePending = true;
        return;
    }
    // Uses the slider's present value, so changes skipped before it are covered.
    ApplyScoreSize();
    // counted from the end of a layout, so that a slow one leaves time between them
    m_lastSizeLayout = std::max<juce::uint32> (juce::Time::getMillisecondCounter(), 1);
}

void CPartsPanel::sliderDragEnded (juce::Slider* slider)
{
    if (slider != &m_sizeSlider)
        return;
    m_sizeDragging = false;
    // Without this the last movement could be lost, as it may have come within the 100 ms. When
    // the last value is already laid out, nothing runs again.
    if (m_sizePending && gActiveScore != nullptr)
        ApplyScoreSize();
    m_sizePending = false;
}

void CPartsPanel::ApplyScoreSize()
{
    // This layout takes the newest value, so nothing is left waiting.
    m_sizePending = false;
    const int b = (int) m_sizeSlider.getValue();
    // Row 0 sets the size on the active score and formats its systems. The slider handlers make
    // sure there is an active score before they call this.
    if (m_row == 0)
    {
        const TLayoutContext lc = ProgramLayoutContext (gActiveScore);
        gActiveScore->SetPrintPct (b, &lc);
        gActiveScore->FormatSystems (ProgramLayoutContext (gActiveScore), true, false, 0, nullptr);
    }
    else if (TPartInfo* p = GetCurrentPart())
    {
        // A part's size is kept in its record, from which ShowPart builds the part again.
        p->m_scoreSize = b;
        gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
    }
}

// ---- Title Page, Header, Footer, Text

void CPartsPanel::ShowTitleItem (int kind)
{
    // Kept for the handlers, which read and store the item of this kind.
    m_titleKind = kind;
    CScore* s = gActiveScore;
    TTitleItem item;
    // Cleared first, so that without a score the fields come up empty and not with undefined data.
    item.Clear();
    if (s != nullptr)
        s->GetTitleItem (kind, &item);
    for (int i = 0; i < 4; ++i)
        m_titleLines[i].setText (TTitleItem::GetLine (item, i), juce::dontSendNotification);
    m_allPagesBox.setToggleState (item.allPages != 0, juce::dontSendNotification);
    // Instructions (1) and Composer (2) can be locked. For the other kinds the box is hidden and
    // its tick left alone.
    const bool lockable = kind == 1 || kind == 2;
    m_lockedBox.setVisible (lockable);
    if (lockable)
        m_lockedBox.setToggleState (item.bUseLineGap != 0, juce::dontSendNotification);
}

void CPartsPanel::TitleButtonClicked (juce::Button* button)
{
    CScore* s = gActiveScore;
    CScore* main = gMainScore;
    if (s == nullptr || main == nullptr)
        return;
    TTitleItem item;
    item.Clear();
    // The item is read whole, one field is changed and it is stored whole, so the other lines and
    // fonts survive.
    s->GetTitleItem (m_titleKind, &item);
    for (int i = 0; i < 4; ++i)
        if (button == &m_titleKindBtns[i])
        {
            // Only the item on show changes here, so nothing is stored or marked as modified.
            for (int k = 0; k < 4; ++k)
                m_titleKindBtns[k].setToggleState (k == i, juce::dontSendNotification);
            ShowTitleItem (i);
            return;
        }
    // "Locked" is stored in bUseLineGap and "All pages" in allPages; either way the rest of the
    // item goes back as it was read.
    if (button == &m_lockedBox || button == &m_allPagesBox)
    {
        (button == &m_lockedBox ? item.bUseLineGap : item.allPages) = button->getToggleState() ? 1 : 0;
        s->SetTitleItem (m_titleKind, item);
        MarkPageModified (main);
        RepaintPartsView();
        return;
    }
    for (int j = 0; j < 4; ++j)
        if (button == &m_titleFontBtns[j])
        {
            // The font button acts as a push button, so it must not stay down.
            button->setToggleState (false, juce::dontSendNotification);
            // The item is stored only when the dialog reports a choice; otherwise the changed copy
            // is dropped.
            if (ChooseFont (item.fonts[j]))
            {
                s->SetTitleItem (m_titleKind, item);
                MarkPageModified (main);
                RepaintPartsView();
            }
            return;
        }
    // The Text page's controls arrive here too, because that page has the same tab index as Title
    // Page.
    if (button == &m_partFontBtn)
    {
        TFontInfo font = PartNameFont (*s);
        if (! ChooseFont (font))
            return;
        // The dialog starts from the font of the score on show, but the choice is stored in the
        // main score. The part is then shown again to pick it up.
        PartNameFont (*main) = font;
        MarkPageModified (main);
        main->ShowPart (ProgramLayoutContext (main), m_part, false);
        return;
    }
    if (button == &m_nameAllPagesBox)
    {
        // The item belongs to the main score, so this setting is not kept per part.
        TInstrumentNameItem name;
        main->GetInstrumentNameItem (&name);
        name.allPages = m_nameAllPagesBox.getToggleState() ? 1 : 0;
        main->SetInstrumentNameItem (name);
        MarkPageModified (main);
        main->ShowPart (ProgramLayoutContext (main), m_part, false);
    }
}

void CPartsPanel::TitleTextChanged (juce::Label* field)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    TTitleItem item;
    item.Clear();
    s->GetTitleItem (m_titleKind, &item);
    for (int i = 0; i < 4; ++i)
        if (field == &m_titleLines[i])
        {
            // Pasted text can fill more than line i, so the whole item is stored and each field is
            // written again.
            TTitleItem::SetLines (item, i, field->getText());
            s->SetTitleItem (m_titleKind, item);
            // the lines a pasted text filled show it
            for (int k = 0; k < 4; ++k)
                m_titleLines[k].setText (TTitleItem::GetLine (item, k), juce::dontSendNotification);
        }
    MarkPageModified (gMainScore);
    RepaintPartsView();
}

void CPartsPanel::RefreshHeaderFooter (THeaderControls& c, bool header)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    THeaderItem item {};
    // Header and footer have separate indexes and accessors, so each page remembers which of its
    // two items it shows.
    header ? s->GetHeaderFooter (m_headerIndex, &item) : s->GetFooter (m_footerIndex, &item);
    for (int j = 0; j < 3; ++j)
        c.justBtns[j].setToggleState (item.justification == j, juce::dontSendNotification);
    c.text.setText (THeaderItem::GetText (item), juce::dontSendNotification);
    c.text.setJustificationType (juce::Justification::centredLeft);
    c.flipBox.setToggleState (item.allPages != 0, juce::dontSendNotification);
    // The page is stored counted from 0 and shown counted from 1: a stored 0 shows 1.
    // HeaderFooterTextChanged subtracts the one again.
    c.startNum.SetRangeAndValue (item.startingPage + 1, 1, 32767);
    c.offsetNum.SetValue (item.pageOffset);
    const int index = header ? m_headerIndex : m_footerIndex;
    for (int i = 0; i < 2; ++i)
        c.itemBtns[i].setToggleState (i == index, juce::dontSendNotification);
}

void CPartsPanel::HeaderFooterButtonClicked (juce::Button* button, bool header)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    THeaderControls& c = header ? m_header : m_footer;
    // A reference, so that choosing the other item below changes the member itself.
    int& index = header ? m_headerIndex : m_footerIndex;
    THeaderItem item {};
    header ? s->GetHeaderFooter (index, &item) : s->GetFooter (index, &item);
    // Captures by reference: it stores the item as it stands at the call, so a handler changes its
    // field first and then calls this.
    const auto store = [&]
    {
        header ? s->SetHeaderFooter (index, item) : s->SetFooter (index, item);
        MarkPageModified (gMainScore);
        RepaintPartsView();
    };
    for (int i = 0; i < 2; ++i)
        if (button == &c.itemBtns[i])
        {
            // Switching between the two items only changes what is shown. The item read above
            // belongs to the old index and is dropped.
            index = i;
            RefreshHeaderFooter (c, header);
            return;
        }
    for (int j = 0; j < 3; ++j)
        if (button == &c.justBtns[j])
        {
            item.justification = j;
            // The three buttons exclude each other by hand, without sending further clicks.
            for (int k = 0; k < 3; ++k)
                c.justBtns[k].setToggleState (k == j, juce::dontSendNotification);
            return store();
        }
    if (button == &c.fontBtn)
    {
        // A dismissed font dialog leaves the stored item as it was.
        if (ChooseFont (item.font))
            store();
        return;
    }
    if (button == &c.flipBox)
    {
        item.allPages = c.flipBox.getToggleState() ? 1 : 0;
        store();
    }
}

void CPartsPanel::HeaderFooterTextChanged (juce::Label* field, bool header)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    THeaderControls& c = header ? m_header : m_footer;
    // A plain copy is enough here, as typing never switches the item.
    const int index = header ? m_headerIndex : m_footerIndex;
    THeaderItem item {};
    header ? s->GetHeaderFooter (index, &item) : s->GetFooter (index, &item);
    if (field == &c.text)
        THeaderItem::SetText (item, field->getText());
    else if (field == &c.startNum)
    {
        // a page number outside 1..32767, or no number, starts at the first page
        const juce::String t = field->getText().trim();
        // "5" stores 4. "-3" has a character that is no digit and gives 0, and "40000" is out of
        // range, so both store 0.
        const int page = t.containsOnly ("0123456789") && t.isNotEmpty() ? t.getIntValue() : 0;
        item.startingPage = page >= 1 && page <= 32767 ? page - 1 : 0;
        // Writes the accepted page back, so that rejected text is replaced by 1.
        c.startNum.SetValue (item.startingPage + 1);
    }
    else if (field == &c.offsetNum)
        item.pageOffset = c.offsetNum.GetValue();
    else
        return;
    // Reached only when one of the three fields was recognised; other labels have returned without
    // marking the score.
    header ? s->SetHeaderFooter (index, item) : s->SetFooter (index, item);
    MarkPageModified (gMainScore);
    if (gMainScore != nullptr && m_part >= 0)
        gMainScore->ShowPart (ProgramLayoutContext (gMainScore), m_part, false);
    RepaintPartsView();
}
