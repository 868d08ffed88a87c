/*
 * Edits the engraver settings and the note spacing table of the active score on three tabbed
 * pages. A number field, a spacing mode, the slider or a loaded file changes m_engraverCopy or
 * m_noteSpacingCopy after these were read afresh, then the controls are updated from the copies.
 * ApplyToPart then takes the change if a part is shown; otherwise an undo task is opened and the
 * score itself is set. kFields ties each engraver field to its caption, range and control, so
 * index i means the same field in all of them.
 */
#include "panels/CEngraverPanel.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include <functional>
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "controls/CTheme.h"
#include "libraries/StoredSettings.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TPartInfo.h"
#include "tasks/CEngraverTask.h"
#include "views/CScoreView.h"
#include "views/PageViewGlobals.h"

// Set by the constructor and cleared by the destructor; null while there is no panel.
CEngraverPanel* gEngraverPanel = nullptr;
// The task of the slider drag in progress, null otherwise. It is a borrowed pointer: the undo list
// owns the task.
CEngraverTask* gEngraverTask = nullptr;

namespace
{
using E = TEngraverSettings;

// Groups by page: Score 0-2, Notes 3-6, Symbols 7-10.
enum EGroup
{
    // The order matters: the values index the titles, heights and group boxes, and the pages are
    // told apart with comparisons such as group <= kLineGroup.
    kLayoutGroup, kElementGroup, kLineGroup, kApplyGroup, kSpacingGroup, kGraceGroup, kCueGroup,
    kHairpinGroup, kSlurGroup, kTieGroup, kTupletGroup
};
const char* const kGroupTitles[11] = { "Layout Spacing", "Element Spacing", "Line Thickness", "Apply Note Spacing",
                                       "Note Spacing", "Grace Notes", "Cue Notes", "Hairpins", "Slurs", "Ties", "Tuplets" };
// A row takes 20 pixels after 20 for the title: the six layout rows need 20 + 120 = 140 of their
// 150. A new row in kFields needs a taller group here.
const int kGroupHeights[11] = { 150, 228, 128, 110, 200, 68, 68, 50, 130, 90, 92 };

// One row of the table that builds, fills, reads and clamps the number fields. Adding a setting
// takes a row next to its group's other rows and a matching kNumEngraverFields.
struct TEngraverField
{
    int group;
    const char* caption;
    // A pointer to member lets one loop read and write any of the settings in whichever settings
    // object it is given.
    int16_t E::* member;
    bool hundredths;
    // The range is in stored units, the same for typed values and for loaded files.
    int min, max;
    // Whether a change of this field moves things on the page; if false, ApplyEngraver sets the
    // value without a layout context.
    bool relayout;
};

// Every engraver field the panel edits, in the order of the pages' rows.
const TEngraverField kFields[CEngraverPanel::kNumEngraverFields] = {
    { kLayoutGroup, "Spaces between staves", &E::staffSpace, true, 100, 3200, true },
    { kLayoutGroup, "Spaces between systems", &E::systemSpace, true, 100, 3200, true },
    { kLayoutGroup, "Spaces between groups", &E::groupSpace, true, 100, 3200, true },
    { kLayoutGroup, "Minimun space for empty measures", &E::emptyBarMinSpace, true, 800, 2500, true },
    { kLayoutGroup, "Systems per page", &E::linesPerPage, false, 1, 32, true },
    { kLayoutGroup, "Measures per system", &E::barsPerLine, false, 1, 32, true },
    { kElementGroup, "Bar line to clef", &E::barToClef, true, 0, 400, true },
    { kElementGroup, "Bar line to other", &E::barToOther, true, 0, 400, true },
    { kElementGroup, "Clef to note", &E::clefToNote, true, 0, 400, true },
    { kElementGroup, "Clef to other", &E::clefToOther, true, 0, 400, true },
    { kElementGroup, "Key to note", &E::keyToNote, true, 0, 400, true },
    { kElementGroup, "Key to other", &E::keyToOther, true, 0, 400, true },
    { kElementGroup, "Meter to other", &E::meterToOther, true, 0, 400, true },
    { kElementGroup, "Accidental to note", &E::accToNote, true, 0, 400, true },
    { kElementGroup, "Minimum space at end of bar", &E::endOfBarSpace, true, 0, 400, true },
    { kElementGroup, "Bracket to track name", &E::bracketToName, true, 0, 400, true },
    { kLineGroup, "Bar lines", &E::barLineUnits, true, 10, 100, false },
    { kLineGroup, "Beam lines", &E::beamLineUnits, true, 10, 100, false },
    { kLineGroup, "Staff lines", &E::staffLineUnits, true, 10, 100, false },
    { kLineGroup, "Stem lines", &E::stemLineUnits, true, 10, 100, false },
    { kLineGroup, "Leger lines", &E::legerLineUnits, true, 10, 100, false },
    { kHairpinGroup, "Thickness", &E::hairpinThickness, true, 0, 32767, false },
    { kSlurGroup, "Vertical space from note", &E::slurYOffset, true, 0, 100, false },
    { kSlurGroup, "Horizontal space from note center", &E::slurXOffset, true, -50, 50, false },
    { kSlurGroup, "Vertical space from stem", &E::slurStemYOffset, true, -100, 100, false },
    { kSlurGroup, "Horizontal space from stem", &E::slurStemXOffset, true, 0, 50, false },
    { kSlurGroup, "Thickness", &E::slurThickness, true, 0, 50, false },
    { kTieGroup, "Min space above/below note", &E::tieYOffset, true, 0, 100, false },
    { kTieGroup, "Min space between note and tie", &E::tieXOffset, true, 0, 100, false },
    { kTieGroup, "Thickness", &E::tieThickness, true, 10, 100, false },
    { kTupletGroup, "Thickness", &E::tupletThickness, true, 0, 32767, false },
};
constexpr int kCueNoteMin = 25, kCueNoteMax = 95;
constexpr int kWidthMin = 100, kWidthMax = 1000, kGraceMin = 0, kGraceMax = 100;
// The upper limit for widths from a file, above the kWidthMax of the fields.
constexpr int kFileWidthMax = 5000;
const char* const kDurationCaptions[8] = { "Breve", "Whole", "Half", "Quarter", "Eighth", "Sixteenth", "Thirty second",
                                           "Sixty fourth" };
const char* const kModeCaptions[3] = { "Normal", "Fibonacci", "Proportional" };

// Numbers the 24 widths row by row, three columns to a duration: i = 7 is row 2, column 1, the
// dotted half. It returns a reference, so callers can assign through it; i must be 0 to 23.
int16_t& Width (TNoteSpacing& s, int i)
{
    auto& row = s.rows[i / 3];
    return i % 3 == 0 ? row.normal : i % 3 == 1 ? row.dotted : row.triplet;
}

// The limit is applied before the cast, so 70000 with a top of 3200 becomes 3200 instead of
// wrapping around in 16 bits.
int16_t Clamped (int v, int lo, int hi) { return (int16_t) juce::jlimit (lo, hi, v); }

// The group frames' tops: each 6 pixels below the previous one on its page.
int GroupTop (int group)
{
    static const int first[3] = { kLayoutGroup, kApplyGroup, kHairpinGroup };
    // Only groups of the same page are added up. The slur group is on page 2 after the hairpins,
    // so its top is 10 + 50 + 6 = 66.
    int page = group >= kHairpinGroup ? 2 : group >= kApplyGroup ? 1 : 0;
    int y = 10;
    for (int g = first[page]; g < group; ++g)
        y += kGroupHeights[g] + 6;
    return y;
}

// The main score when s is a part of one, null when s is itself the main score or null. A non-null
// result is the panel's test for editing a part.
CScore* PartMain (CScore* s)
{
    CScore* main = s != nullptr ? s->GetMainScore() : nullptr;
    return main != nullptr && main != s ? main : nullptr;
}

void RepaintScoreView()
{
    if (gScoreView != nullptr)
        gScoreView->repaint();
}
} // namespace

// The index found also serves m_engraverFields and m_engraverLabels; -1 means the panel has no
// table row for that member.
int CEngraverPanel::FindEngraverField (int16_t E::* member)
{
    for (int i = 0; i < kNumEngraverFields; ++i)
        if (kFields[i].member == member)
            return i;
    return -1;
}

// Brings values from a file into the ranges of the controls. The cue sizes and the tuplet side
// have no row in kFields and are handled separately; a side of 0 is kept and shows as no choice.
void CEngraverPanel::ClampToRanges (TEngraverSettings& e)
{
    for (const auto& f : kFields)
        e.*f.member = Clamped (e.*f.member, f.min, f.max);
    e.cueNotePct = Clamped (e.cueNotePct, kCueNoteMin, kCueNoteMax);
    e.cueTextPct = Clamped (e.cueTextPct, kCueNoteMin, kCueNoteMax);
    e.tupletSide = Clamped (e.tupletSide, 0, 4);
}

// A width of 60 becomes 100 while one of 1400 stays as it is. The grace note spaces keep to the
// range of their fields, 0 to 100.
void CEngraverPanel::ClampToRanges (TNoteSpacing& s)
{
    // the spacing modes make wider values than the fields take (a breve, loose proportional
    // spacing): a file keeps them, only a width too small for the layout is raised
    for (int i = 0; i < 24; ++i)
        Width (s, i) = Clamped (Width (s, i), kWidthMin, kFileWidthMax);
    s.graceSpaceAround = Clamped (s.graceSpaceAround, kGraceMin, kGraceMax);
    s.graceSpaceAfter = Clamped (s.graceSpaceAfter, kGraceMin, kGraceMax);
}

CEngraverPanel::CEngraverPanel()
{
    setName ("Engraver");
    gEngraverPanel = this;
    if (gLookAndFeel != nullptr)
        setLookAndFeel (gLookAndFeel);
    // The copies start with defaults so that they hold usable values before Refresh reads a score.
    m_engraverCopy.SetDefaults();
    SetDefaultNoteSpacing (m_noteSpacingCopy);
    const char* const titles[3] = { "Score Spacing", "Note Spacing", "Symbols" };
    const int heights[3] = { 540, 486, 400 };
    for (int i = 0; i < 3; ++i)
    {
        m_sections[i].setName (TRANS (titles[i]));
        m_sections[i].m_title = TRANS (titles[i]);
        m_sections[i].m_titleBarHeight = 0;
        m_sections[i].setSize (284, heights[i]);
    }
    // The pages are filled before they are handed to the tabs.
    BuildScorePage();
    BuildNotesPage();
    BuildSymbolsPage();
    m_tabs = std::make_unique<CTabbedComponent> (0, 1);
    m_tabs->setComponentID ("In Panel");
    AddChildAt (m_tabs.get(), 8, 6, 284, 542);
    const juce::Colour grey (0xFF808080u);
    m_tabs->AddPage (TRANS ("Score"), grey, &m_sections[0]);
    m_tabs->AddPage (TRANS ("Notes"), grey, &m_sections[1]);
    m_tabs->AddPage (TRANS ("Symbols"), grey, &m_sections[2]);
    m_loadBtn.Create ("StdToolbar_png", this, this, 10, 1);
    m_saveBtn.Create ("StdToolbar_png", this, this, 10, 2);
    m_loadBtn.setBounds (246, 6, 22, 22);
    m_saveBtn.setBounds (268, 6, 22, 22);
    // The two buttons lie over the tab component's top right corner, so they must be in front of
    // it to be seen and clicked.
    for (auto* b : { &m_loadBtn, &m_saveBtn })
    {
        b->setToggleState (true, juce::dontSendNotification);
        b->toFront (false);
    }
}

CEngraverPanel::~CEngraverPanel()
{
    m_slider.removeListener (this);
    // The tab component shows m_sections, which are members of this panel, so it is taken down
    // while they still exist.
    m_tabs.reset();
    setLookAndFeel (nullptr);
    // A newer panel may have registered itself already; its pointer is then left alone.
    if (gEngraverPanel == this)
        gEngraverPanel = nullptr;
    // Only forgotten, not deleted, because the undo list owns the task.
    gEngraverTask = nullptr;
}

void CEngraverPanel::BuildScorePage()
{
    CSectionPane& page = m_sections[0];
    const juce::Font font (gUIFontName, 15.0f, juce::Font::plain);
    // The fields form one column just right of the widest translated caption, so its place depends
    // on the language.
    int widest = 0;
    for (const auto& f : kFields)
        if (f.group <= kLineGroup)
            widest = std::max (widest, font.getStringWidth (TRANS (f.caption)));
    // The column starts at 226 at most: a 36-pixel field then ends at 262, inside the group box
    // that ends at 276.
    const int fieldX = std::min (276 - 50, widest + 26);
    const int labelWidths[3] = { 200, 190, 180 };
    for (int g = kLayoutGroup; g <= kLineGroup; ++g)
        page.AddGroupBox (&m_groups[(size_t) g], { 8, GroupTop (g), 268, kGroupHeights[g] }, false, TRANS (kGroupTitles[g]));
    int row = 0, group = -1;
    for (int i = 0; i < kNumEngraverFields; ++i)
    {
        const auto& f = kFields[i];
        // Stopping here relies on the score page's rows coming first in kFields.
        if (f.group > kLineGroup)
            break;
        // Counts rows within a group and starts again at 0 when the group changes, so rows of one
        // group must be neighbours in the table.
        row = f.group == group ? row + 1 : 0;
        group = f.group;
        const int y = GroupTop (f.group) + 20 + 20 * row;
        page.AddLabel (&m_engraverLabels[(size_t) i], { 16, y, labelWidths[f.group], 19 }, false, TRANS (f.caption) + ":", 1);
        page.AddNumeric (&m_engraverFields[(size_t) i], this, { fieldX, y, 36, 19 }, false, f.hundredths);
        m_engraverFields[(size_t) i].SetRange (f.min, f.max);
        // A label can be wider than its caption and reach under the field; at the back it does not
        // cover the field.
        m_engraverLabels[(size_t) i].toBack();
    }
}

void CEngraverPanel::BuildSymbolsPage()
{
    CSectionPane& page = m_sections[2];
    for (int g = kHairpinGroup; g <= kTupletGroup; ++g)
        page.AddGroupBox (&m_groups[(size_t) g], { 8, GroupTop (g), 268, kGroupHeights[g] }, false, TRANS (kGroupTitles[g]));
    int row = 0, group = -1;
    for (int i = 0; i < kNumEngraverFields; ++i)
    {
        const auto& f = kFields[i];
        if (f.group < kHairpinGroup)
            continue;
        row = f.group == group ? row + 1 : 0;
        group = f.group;
        const int top = GroupTop (f.group);
        const bool wide = f.group == kSlurGroup || f.group == kTieGroup;
        // The tuplet group's only number field goes below the placement box at 20 and the check
        // box at 42; the other groups stack their rows from 20.
        const int y = f.group == kTupletGroup ? top + 64 : top + 20 + 20 * row;
        page.AddLabel (&m_engraverLabels[(size_t) i], { 16, y, wide ? 220 : 180, 19 }, false, TRANS (f.caption) + ":", 1);
        page.AddNumeric (&m_engraverFields[(size_t) i], this, { wide ? 234 : 16 + 180 + 4, y, 36, 19 }, false, f.hundredths);
        m_engraverFields[(size_t) i].SetRange (f.min, f.max);
    }
    const int top = GroupTop (kTupletGroup);
    page.AddLabel (&m_placementLabel, { 16, top + 20, 150, 18 }, false, TRANS ("Default Placement") + ":", 1);
    page.AddComboBox (&m_tupletCombo, this, { 170, top + 20, 276 - 6 - 170, 20 }, false);
    const char* const placements[4] = { "Beam/Stem Side", "Head Side", "Above", "Below" };
    // Item ids start at 1 because a JUCE combo box uses 0 for no selection. They equal the stored
    // tupletSide values, so the order of the placements must not change.
    for (int k = 0; k < 4; ++k)
        m_tupletCombo.addItem (TRANS (placements[k]), k + 1);
    page.AddButton (&m_avoidStaffBox, this, { 16, top + 42, 160, 16 }, false, TRANS ("Outside Staff"));
}

void CEngraverPanel::AddSpacingSlider (const juce::Rectangle<int>& group)
{
    CSectionPane& page = m_sections[1];
    const juce::Font font (gUIFontName, 15.0f, juce::Font::plain);
    page.AddLabel (&m_tightLabel, { 16, group.getY() + 20, 70, 19 }, false, TRANS ("Tight"), 1);
    page.AddLabel (&m_looseLabel, { 198, group.getY() + 20, 70, 19 }, false, TRANS ("Loose"), 2);
    m_tightLabel.setFont (font);
    m_looseLabel.setFont (font);
    m_slider.setSliderStyle (juce::Slider::LinearHorizontal);
    m_slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Thirteen whole steps with 6 in the middle, where the spacing factor 0.70 + 0.05 * 6 is 1.00.
    m_slider.setRange (0.0, 12.0, 1.0);
    // Sets the starting position without a notification, so building the page edits no score.
    m_slider.setValue (6.0, juce::dontSendNotification);
    m_slider.setColour (juce::Slider::trackColourId, juce::Colour (0xFFD3D3D3u));
    m_slider.setColour (juce::Slider::thumbColourId, CTheme::Colour (5));
    m_slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::white.withAlpha (0.0f));
    m_slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::white.withAlpha (0.0f));
    m_slider.addListener (this);
    page.AddChildAt (&m_slider, 88, group.getY() + 20, 108, 24);
    for (int k = 0; k < 3; ++k)
        page.AddButton (&m_modeBtns[k], this, { 16, group.getY() + 50 + 18 * k, 100, 16 }, false, TRANS (kModeCaptions[k]));
    // Normal is the mode at the start; the mode is kept only in these buttons and is not read back
    // from a score.
    m_modeBtns[0].setToggleState (true, juce::dontSendNotification);
}

void CEngraverPanel::BuildNotesPage()
{
    CSectionPane& page = m_sections[1];
    for (int g = kApplyGroup; g <= kCueGroup; ++g)
        page.AddGroupBox (&m_groups[(size_t) g], { 8, GroupTop (g), 268, kGroupHeights[g] }, false, TRANS (kGroupTitles[g]));
    AddSpacingSlider ({ 8, GroupTop (kApplyGroup), 268, kGroupHeights[kApplyGroup] });
    const int top = GroupTop (kSpacingGroup);
    const char* const columns[3] = { "Normal", "Dotted", "Triplet" };
    // In m_spacingLabels the durations take 0 to 7, the column titles 8 to 10 and the grace note
    // rows 11 and 12.
    for (int k = 0; k < 3; ++k)
        page.AddLabel (&m_spacingLabels[(size_t) (8 + k)], { 101 + 48 * k, top + 14, 100, 19 }, false, TRANS (columns[k]), 0);
    for (int d = 0; d < 8; ++d)
    {
        const int y = top + 33 + 20 * d;
        page.AddLabel (&m_spacingLabels[(size_t) d], { 16, y, 150, 19 }, false, TRANS (kDurationCaptions[d]) + ":", 1);
        for (int c = 0; c < 3; ++c)
        {
            // The same numbering as in Width: duration 2 with column 1 is field 7.
            CNumeric& field = m_spacingFields[(size_t) (3 * d + c)];
            page.AddNumeric (&field, this, { 134 + 48 * c, y, 36, 19 }, false, true);
            field.SetRange (kWidthMin, kWidthMax);
        }
    }
    const char* const grace[2] = { "Space around grace notes", "Extra space after last grace note" };
    for (int k = 0; k < 2; ++k)
    {
        const int y = GroupTop (kGraceGroup) + 20 + 20 * k;
        page.AddLabel (&m_spacingLabels[(size_t) (11 + k)], { 16, y, 220, 19 }, false, TRANS (grace[k]) + ":", 1);
        // Fields 24 and 25 follow the 24 widths and hold the two grace note spaces.
        page.AddNumeric (&m_spacingFields[(size_t) (24 + k)], this, { 234, y, 36, 19 }, false, true);
        m_spacingFields[(size_t) (24 + k)].SetRange (kGraceMin, kGraceMax);
    }
    const char* const cue[2] = { "Cue note percentage", "Cue text percentage" };
    for (int k = 0; k < 2; ++k)
    {
        const int y = GroupTop (kCueGroup) + 20 + 20 * k;
        CLabel& label = m_cueLabels[(size_t) k];
        page.AddLabel (&label, { 16, y, 220, 19 }, false, TRANS (cue[k]) + ":", 1);
        // Cue sizes are plain percentages, so this field is made without the hundredths format.
        page.AddNumeric (&m_cueFields[(size_t) k], this, { 234, y, 36, 19 }, false, false);
        m_cueFields[(size_t) k].SetRange (kCueNoteMin, kCueNoteMax);
    }
}

// Reads the settings now in force: from the part's definition in the main score when a part is
// shown, else from the score. On false neither argument has been changed, so the caller's old
// values remain.
bool CEngraverPanel::GetShownEngraver (TEngraverSettings& e, TNoteSpacing& t) const
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return false;
    if (CScore* main = PartMain (s))
    {
        const TPartInfo* part = main->GetPart (main->m_curPart);
        if (part == nullptr)
            return false;
        e = part->m_engraver;
        t = part->m_noteSpacing;
        return true;
    }
    s->GetEngraver (&e);
    s->GetNoteSpacingTable (&t);
    return true;
}

// Replaces the copies by the shown values and then fills the controls; anything held only in the
// copies is lost.
void CEngraverPanel::Refresh()
{
    if (gActiveScore == nullptr)
        return;
    GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
    UpdateControls();
}

// Fills the controls from the two copies and changes neither copy nor score. The combo box and the
// check box are set without notification, as their callbacks would otherwise treat the refresh as
// an edit.
void CEngraverPanel::UpdateControls()
{
    for (int i = 0; i < kNumEngraverFields; ++i)
        m_engraverFields[(size_t) i].SetValue (m_engraverCopy.*kFields[i].member);
    for (int i = 0; i < 24; ++i)
        m_spacingFields[(size_t) i].SetValue (Width (m_noteSpacingCopy, i));
    m_spacingFields[24].SetValue (m_noteSpacingCopy.graceSpaceAround);
    m_spacingFields[25].SetValue (m_noteSpacingCopy.graceSpaceAfter);
    m_cueFields[0].SetValue (m_engraverCopy.cueNotePct);
    m_cueFields[1].SetValue (m_engraverCopy.cueTextPct);
    // A side outside 1 to 4 has no item, so the box is left without a selection.
    if (m_engraverCopy.tupletSide >= 1 && m_engraverCopy.tupletSide <= 4)
        m_tupletCombo.setSelectedId (m_engraverCopy.tupletSide, juce::dontSendNotification);
    else
        m_tupletCombo.setSelectedId (0, juce::dontSendNotification);
    m_avoidStaffBox.setToggleState (m_engraverCopy.tupletAvoidStaff != 0, juce::dontSendNotification);
    for (auto& section : m_sections)
        section.repaint();
}

// Only the second and third buttons are tested; if neither is on, the mode is normal.
int CEngraverPanel::CurrentMode() const
{
    return m_modeBtns[1].getToggleState() ? kSpacingFibonacci : m_modeBtns[2].getToggleState() ? kSpacingProportional
                                                                                                 : kSpacingNormal;
}

// Writes both copies into the definition of the part shown, marks the main score as modified and
// shows the part again with them. No undo step is made. False means that no part is shown and the
// caller must change the score itself.
bool CEngraverPanel::ApplyToPart()
{
    CScore* s = gActiveScore;
    CScore* main = PartMain (s);
    if (main == nullptr)
        return false;
    if (TPartInfo* part = main->GetPart (main->m_curPart))
    {
        part->m_engraver = m_engraverCopy;
        part->m_noteSpacing = m_noteSpacingCopy;
        main->m_bModified = true;
        main->ShowPart (ProgramLayoutContext (main), main->m_curPart, false);
    }
    // True even when the definition was not found: the score is a part, and the caller must not go
    // on to open a task on it.
    return true;
}

namespace
{
// Runs a change of the page layout with the score out of scroll mode, which lays pages out,
// and puts scroll mode back after.
void OutsideScrollMode (CScore& s, const std::function<void()>& change)
{
    // Remembered before the change, because switching the mode off below would hide that it was
    // on.
    const bool scroll = s.IsScrollMode();
    if (scroll)
        s.SetScrollMode (ProgramLayoutContext (&s), false, false);
    change();
    if (scroll)
        s.SetScrollMode (ProgramLayoutContext (&s), true, true);
}
} // namespace

// Sets the engraver copy on the task's score, or on the active score without a task. The undo task
// must be open before this call, since it has to record the old settings.
void CEngraverPanel::ApplyEngraver (CScoreTask* task, bool relayout)
{
    CScore* s = task != nullptr ? task->GetScore() : gActiveScore;
    if (s == nullptr)
        return;
    OutsideScrollMode (*s, [&] {
        // Made inside the change, so the context is built after scroll mode was switched off.
        const TLayoutContext lc = ProgramLayoutContext (s);
        // Without a context SetEngraver gets null, which is the path for fields such as line
        // thickness. The name offsets are worked out again in both cases.
        s->SetEngraver (m_engraverCopy, relayout ? &lc : nullptr);
        s->RecalcNameOffsets (lc, true);
    });
    RepaintScoreView();
}

// The counterpart for the spacing table. It has no choice about layout: a changed width always
// goes through with a context.
void CEngraverPanel::ApplyNoteSpacing (CScoreTask* task)
{
    CScore* s = task != nullptr ? task->GetScore() : gActiveScore;
    if (s == nullptr)
        return;
    OutsideScrollMode (*s, [&] { s->SetNoteSpacingTable (ProgramLayoutContext (s), m_noteSpacingCopy, true); });
    RepaintScoreView();
}

namespace
{
// A new engraver task on the score shown; null when its snapshot failed.
CEngraverTask* OpenTask (int kind, juce::Slider* slider)
{
    // The unique_ptr deletes the task when Open fails; after a successful Open, release gives it
    // up without deleting.
    auto task = std::make_unique<CEngraverTask>();
    if (! task->Open (kind, slider, (int) slider->getValue()))
        return nullptr;
    return task.release(); // the undo list owns it
}
} // namespace

// Finds the edited field by its address, puts its value into a fresh copy and applies that. An
// engraver field, a cue size and a spacing field each take their own path, and a label that is
// none of these changes only the copies.
void CEngraverPanel::labelTextChanged (juce::Label* label)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // the copy may be behind the score (edits made elsewhere): only the edited value is new
    GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
    for (int i = 0; i < kNumEngraverFields; ++i)
        if (label == &m_engraverFields[(size_t) i])
        {
            // Read before UpdateControls, which overwrites every field from the copy and would
            // bring the old value back.
            m_engraverCopy.*kFields[i].member = (int16_t) m_engraverFields[(size_t) i].GetValue();
            UpdateControls();
            if (ApplyToPart())
                return;
            // If no task can be opened, the score is not touched, so no change is made that undo
            // could not take back.
            if (CEngraverTask* task = OpenTask (CEngraverTask::kEngraver, &m_slider))
                ApplyEngraver (task, kFields[i].relayout);
            return;
        }
    if (label == &m_cueFields[0] || label == &m_cueFields[1])
    {
        // Both sizes are passed although only one was edited; the other field supplies its present
        // value.
        SetCueSizes (m_cueFields[0].GetValue(), m_cueFields[1].GetValue());
        return;
    }
    // Indices 0 to 23 are the note widths, 24 the space around grace notes and 25 the space after
    // the last one.
    for (int i = 0; i < kNumSpacingFields; ++i)
        if (label == &m_spacingFields[(size_t) i])
        {
            if (i < 24)
                for (int k = 0; k < 24; ++k)
                    Width (m_noteSpacingCopy, k) = (int16_t) m_spacingFields[(size_t) k].GetValue();
            else if (i == 24)
                m_noteSpacingCopy.graceSpaceAround = (int16_t) m_spacingFields[24].GetValue();
            else
                m_noteSpacingCopy.graceSpaceAfter = (int16_t) m_spacingFields[25].GetValue();
            UpdateControls();
            if (ApplyToPart())
                return;
            if (CEngraverTask* task = OpenTask (CEngraverTask::kNoteSpacing, &m_slider))
                ApplyNoteSpacing (task);
            return;
        }
}

// Changes the cue percentages and also rescales the cue items already in the score, because each
// item keeps a scale of its own. Values outside 25 to 95 are limited first: 10 becomes 25. In a
// part only the definition changes and the part is shown again.
void CEngraverPanel::SetCueSizes (int cueNote, int cueText)
{
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    cueNote = juce::jlimit (kCueNoteMin, kCueNoteMax, cueNote);
    cueText = juce::jlimit (kCueNoteMin, kCueNoteMax, cueText);
    GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
    m_engraverCopy.cueNotePct = (int16_t) cueNote;
    m_engraverCopy.cueTextPct = (int16_t) cueText;
    if (ApplyToPart())
        return;
    // A general score task instead of an engraver task, since the track bars with cue items have
    // to be saved along with the settings.
    auto* task = new CScoreTask();
    task->Begin (s, TRANS ("Edit Engraver Settings"));
    task->SetUpdateAll (true);
    task->m_bRefreshEngraver = true;
    s->AddTask (task);
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int b = 0; b < s->GetNumBars(); ++b)
        {
            CTrkBar* tb = s->GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                // Asked with the score's old settings, which is why SetEngraver waits until the
                // loop is done.
                if (! item->IsCue (s->m_engraver))
                    continue;
                task->SaveTrkBar (t, b); // once per track bar
                // Has to follow SaveTrkBar, or the saved bar would already hold the new scale.
                // Text items take the text percentage, other cue items the note percentage.
                item->SetScalePct (item->IsText() ? cueText : cueNote);
            }
        }
    // No layout context is passed; the repaint that follows shows the new sizes.
    s->SetEngraver (m_engraverCopy, nullptr);
    gDocManager.Repaint (false);
    UpdateControls();
}

void CEngraverPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &m_tupletCombo)
        return;
    juce::Component::unfocusAllComponents();
    m_engraverCopy.tupletSide = (int16_t) m_tupletCombo.getSelectedId();
    CScore* s = gActiveScore;
    if (s == nullptr)
        return;
    // Starts from the score's present settings and replaces the tuplet side alone, so an older
    // copy cannot undo edits made elsewhere.
    TEngraverSettings e;
    s->GetEngraver (&e);
    e.tupletSide = m_engraverCopy.tupletSide;
    m_engraverCopy = e;
    // The task is opened first so that it can keep the old settings; without it the score stays as
    // it was.
    if (OpenTask (CEngraverTask::kEngraver, &m_slider) != nullptr)
        s->SetEngraver (m_engraverCopy, nullptr);
    RepaintScoreView();
}

void CEngraverPanel::buttonClicked (juce::Button* button)
{
    CScore* s = gActiveScore;
    if (button == &m_avoidStaffBox)
    {
        if (s == nullptr)
            return;
        TEngraverSettings e;
        // As with the placement, one value is put into freshly read settings.
        s->GetEngraver (&e);
        e.tupletAvoidStaff = m_avoidStaffBox.getToggleState() ? 1 : 0;
        m_engraverCopy = e;
        if (OpenTask (CEngraverTask::kEngraver, &m_slider) != nullptr)
            s->SetEngraver (m_engraverCopy, nullptr);
        RepaintScoreView();
        return;
    }
    for (int k = 0; k < 3; ++k)
        if (button == &m_modeBtns[k])
        {
            // Makes the three buttons exclusive by hand. Clicking the one that is on leaves it on,
            // so a mode is always chosen, and the spacing is applied again.
            for (int j = 0; j < 3; ++j)
                m_modeBtns[j].setToggleState (j == k, juce::dontSendNotification);
            if (s == nullptr)
                return;
            GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
            // The slider position becomes a factor in steps of 0.05: 0 gives 0.70, 6 gives 1.00
            // and 12 gives 1.30.
            ApplyNoteSpacingMode (m_noteSpacingCopy, CurrentMode(), 0.70f + 0.05f * (float) GetSliderPosition());
            UpdateControls();
            if (ApplyToPart())
                return;
            if (CEngraverTask* task = OpenTask (CEngraverTask::kNoteSpacing, &m_slider))
                ApplyNoteSpacing (task);
            return;
        }
    // The page in front decides what load and save work on: the spacing table on the Notes page,
    // the engraver settings on the other two.
    const bool notes = m_tabs->getCurrentTabIndex() == 1;
    if (button == &m_loadBtn)
    {
        if (s == nullptr)
            return;
        juce::String path;
        // A cancelled choice leaves before anything has been changed.
        if (! ChooseStoredSettings (notes ? kStoredNoteSpacing : kStoredEngraver, path))
            return;
        // The file is read over the shown values, and the other half of the settings, which
        // ApplyToPart also writes, is up to date.
        GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
        if (notes)
        {
            LoadNoteSpacingFile (m_noteSpacingCopy, juce::File (path));
            // A file can hold any number, so its values are limited before they reach the score.
            ClampToRanges (m_noteSpacingCopy);
        }
        else
        {
            LoadEngraverFile (m_engraverCopy, juce::File (path));
            ClampToRanges (m_engraverCopy);
        }
        // a load is an edit like any other: undoable on a main score, the definition on a part
        if (! ApplyToPart())
        {
            if (CEngraverTask* task = OpenTask (notes ? CEngraverTask::kNoteSpacing : CEngraverTask::kEngraver, &m_slider))
            {
                if (notes)
                    ApplyNoteSpacing (task);
                else
                    ApplyEngraver (task, true);
            }
        }
        gDocManager.Repaint (true);
        UpdateControls();
    }
    else if (button == &m_saveBtn)
    {
        // Saving writes the panel's copy and needs no score.
        if (notes)
            SaveNoteSpacingAs (m_noteSpacingCopy);
        else
            SaveEngraverFileAs (m_engraverCopy);
    }
}

// Opens one task for the whole drag, so that undo takes back the complete movement and not each
// step of it. A part gets no task, because its changes go into the definition.
void CEngraverPanel::sliderDragStarted (juce::Slider* slider)
{
    m_bDragging = true;
    m_valueChanged = 0;
    // Cleared first, so that a drag which opens no task cannot write under an earlier one.
    gEngraverTask = nullptr;
    if (gActiveScore == nullptr || PartMain (gActiveScore) != nullptr)
        return;
    gEngraverTask = OpenTask (CEngraverTask::kNoteSpacing, slider);
}

void CEngraverPanel::sliderValueChanged (juce::Slider* slider)
{
    CScore* s = gActiveScore;
    if (s == nullptr || slider != &m_slider)
        return;
    // Tells sliderDragEnded that the drag did something and its undo step must stay.
    m_valueChanged = 1;
    GetShownEngraver (m_engraverCopy, m_noteSpacingCopy);
    ApplyNoteSpacingMode (m_noteSpacingCopy, CurrentMode(), 0.70f + 0.05f * (float) GetSliderPosition());
    UpdateControls();
    if (ApplyToPart())
        return;
    // a change outside a drag (keys, wheel) is an undo step of its own
    CScoreTask* task = m_bDragging ? gEngraverTask : OpenTask (CEngraverTask::kNoteSpacing, slider);
    // During a drag whose task could not be opened nothing is applied to the score, though the
    // controls follow the slider.
    if (task != nullptr)
        ApplyNoteSpacing (task);
}

// Ends the drag and removes its undo step if the slider never changed value, so a mere click on
// the thumb leaves no empty step.
void CEngraverPanel::sliderDragEnded (juce::Slider*)
{
    m_bDragging = false;
    CScore* s = gActiveScore;
    if (s != nullptr && m_valueChanged == 0 && gEngraverTask != nullptr
        && s->GetUndoEntry ((int) s->GetUndoPos() - 1) == gEngraverTask)
        s->DeleteLastTask();
    // From here on a value change opens its own task, as m_bDragging is already false.
    gEngraverTask = nullptr;
    m_valueChanged = 0;
}
