/*
 * Converts between a score and a "ScoreStyle" XML tree, and runs the commands that load and save
 * such files. Saving builds the tree from the shown and main scores; loading picks a file, parses
 * it, opens an undo task and only then changes the main score. ApplyScoreStyle must read the same
 * element names, font keys and positions that MakeScoreStyle writes.
 */
#include "dialogs/ScoreStyles.h"
#include "commands/ProgramLayoutContext.h"
#include "app/Helpers.h"
#include "app/SafeXml.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "dialogs/CHSDlg.h"
#include "commands/CurrentRecords.h"
#include "drawing/CArtist.h"
#include "panels/CEngraverPanel.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "tasks/CStyleTask.h"

namespace
{
// Indexed by a score's m_fontType and also the text stored as "MainFont", so changing the order or
// spelling breaks the match with saved files.
const char* const kMainFontNames[3] = { "Ferunel", "Ferunel Groove", "Bravura" };
// The older attribute form of the previewed score fonts (entries 0, 1, 2, 3, 5, 6, 9).
const char* const kLegacyFontAttributes[7] = { "BarNumFont", "TrackNameFont", "TrackAbbrFont", "GuitarFont",
                                               "MultiRestFont", "AltMeterFont", "EndingsFont" };

// Returns a reference into the score: writing to the set changes the score directly. The set
// depends on m_fontType at the time of the call.
TScoreFontSet& CurrentSet (CScore& s) { return s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)]; }

// Without a key no "name" is written; such fonts are found again by their position in the section.
void AddFont (juce::XmlElement& parent, const TFontInfo& f, const juce::String& key = {})
{
    auto* e = parent.createNewChildElement ("font");
    if (key.isNotEmpty())
        e->setAttribute ("name", key);
    TFontInfo::WriteAttribute (f, *e, "style");
}

// Font n of a section: the n-th "font" child's "style", else the attribute "font" + (n + 1).
bool ReadSectionFont (const juce::XmlElement* section, int n, TFontInfo& f)
{
    if (section == nullptr)
        return false;
    // Counts "font" children only. If the n-th one exists but lacks a "style", the result is false
    // and the attribute form is not tried.
    int k = 0;
    for (const auto* child : section->getChildWithTagNameIterator ("font"))
        if (k++ == n)
        {
            if (! child->hasAttribute ("style"))
                return false;
            TFontInfo::ReadAttribute (f, *child, "style");
            return true;
        }
    // The attributes count from 1, so font 0 is read from "font1".
    const juce::String legacy = "font" + juce::String (n + 1);
    if (! section->hasAttribute (legacy))
        return false;
    TFontInfo::ReadAttribute (f, *section, legacy.toRawUTF8());
    return true;
}
} // namespace

juce::File GetScoreStyleFolder() { return GetLibraryFolder ("Score Styles"); }

juce::Array<juce::File> FindScoreStyles()
{
    juce::Array<juce::File> styles;
    const juce::File folder = GetScoreStyleFolder();
    if (! folder.isDirectory())
        return styles;
    // Subfolders are not searched. Each file is parsed to check its root, so a file that fails to
    // parse is left out of the list.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
        if (auto root = ParseXmlFileSafely (entry.getFile()); root != nullptr && root->hasTagName ("ScoreStyle"))
            styles.add (entry.getFile());
    return styles;
}

std::unique_ptr<juce::XmlElement> MakeScoreStyle (CScore& shown, CScore& main)
{
    auto root = std::make_unique<juce::XmlElement> ("ScoreStyle");
    root->createNewChildElement ("FontStyle")->setAttribute ("MainFont", kMainFontNames[std::clamp<int> (main.m_fontType, 0, 2)]);
    TEngraverSettings engraver;
    shown.GetEngraver (&engraver);
    engraver.WriteXml (*root->createNewChildElement ("Engraver"));
    TNoteSpacing spacing;
    main.GetNoteSpacingTable (&spacing);
    WriteNoteSpacing (spacing, *root->createNewChildElement ("NoteSpacing"));
    auto* fonts = root->createNewChildElement ("Fonts");
    auto* title = fonts->createNewChildElement ("Title");
    // Title item i contributes only its own font i; ApplyScoreStyle puts it back in the same
    // place.
    for (int i = 0; i < 4; ++i)
    {
        TTitleItem t;
        main.GetTitleItem (i, &t);
        AddFont (*title, t.fonts[i]);
    }
    auto* header = fonts->createNewChildElement ("Header");
    auto* footer = fonts->createNewChildElement ("Footer");
    for (int i = 0; i < 2; ++i)
    {
        THeaderItem h;
        main.GetHeaderFooter (i, &h);
        AddFont (*header, h.font);
        main.GetFooter (i, &h);
        AddFont (*footer, h.font);
    }
    auto* score = fonts->createNewChildElement ("Score");
    // These fonts carry a key, so their order in the file does not matter when they are read.
    const TScoreFontSet& set = CurrentSet (main);
    for (int i = 0; i < CStyleTask::kNumStyleFonts; ++i)
        AddFont (*score, set.fonts[gStyleFontEntries[i]], gStyleFontKeys[i]);
    return root;
}

bool WriteScoreStyle (const juce::File& file, CScore& shown, CScore& main)
{
    return MakeScoreStyle (shown, main)->writeTo (file, juce::XmlElement::TextFormat()) && file.existsAsFile();
}

void ApplyScoreStyle (CScore& score, const juce::XmlElement& style, bool fonts, bool engraver, bool spacing, bool preview)
{
    // Comes before the fonts, because CurrentSet below picks the set by the score's font type. A
    // name that matches none of the three leaves the type alone.
    if (! preview)
        if (const auto* fontStyle = style.getChildByName ("FontStyle"))
        {
            const juce::String name = fontStyle->getStringAttribute ("MainFont");
            for (int t = 0; t < 3; ++t)
                if (name == kMainFontNames[t])
                    score.SetFontType (t, gArtist);
        }
    if (engraver)
        if (const auto* e = style.getChildByName ("Engraver"))
        {
            TEngraverSettings settings;
            // Reading starts from the defaults, not from the score's own settings; the note
            // spacing below starts from the score's current table instead.
            settings.SetDefaults();
            settings.ReadXml (*e);
            CEngraverPanel::ClampToRanges (settings);
            const TLayoutContext lc = ProgramLayoutContext (&score);
            score.SetEngraver (settings, &lc);
        }
    if (spacing)
        if (const auto* e = style.getChildByName ("NoteSpacing"))
        {
            TNoteSpacing table;
            score.GetNoteSpacingTable (&table);
            ReadNoteSpacing (table, *e);
            CEngraverPanel::ClampToRanges (table);
            score.SetNoteSpacingTable (ProgramLayoutContext (&score), table, true);
        }
    const auto* f = fonts ? style.getChildByName ("Fonts") : nullptr;
    if (f == nullptr)
        return;
    // Fonts read into this set go straight into the score with no setter call, so a caller that
    // wants to undo them must have begun its task before.
    TScoreFontSet& set = CurrentSet (score);
    const auto* scoreFonts = f->getChildByName ("Score");
    for (int i = 0; i < CStyleTask::kNumStyleFonts; ++i)
    {
        const int entry = gStyleFontEntries[i];
        if (preview && entry > 9)
            continue;
        bool found = false;
        // The first child with both the right key and a "style" wins; later duplicates are
        // ignored.
        if (scoreFonts != nullptr)
            for (const auto* child : scoreFonts->getChildWithTagNameIterator ("font"))
                if (child->getStringAttribute ("name") == gStyleFontKeys[i] && child->hasAttribute ("style"))
                {
                    TFontInfo::ReadAttribute (set.fonts[entry], *child, "style");
                    found = true;
                    break;
                }
        // The older attributes sit on "Fonts" itself, not on "Score", and are used only when no
        // keyed child was found. The limit of 7 also keeps i inside the attribute table.
        if (! found && i < 7 && f->hasAttribute (kLegacyFontAttributes[i]))
            TFontInfo::ReadAttribute (set.fonts[entry], *f, kLegacyFontAttributes[i]);
    }
    if (preview)
        return;
    for (int k = 0; k < 4; ++k)
    {
        TTitleItem t;
        // The item is fetched whole and set back whole, so only its font k changes and its other
        // fields survive.
        score.GetTitleItem (k, &t);
        if (ReadSectionFont (f->getChildByName ("Title"), k, t.fonts[k]))
            score.SetTitleItem (k, t);
    }
    for (int i = 0; i < 2; ++i)
    {
        THeaderItem h;
        score.GetHeaderFooter (i, &h);
        if (ReadSectionFont (f->getChildByName ("Header"), i, h.font))
            score.SetHeaderFooter (i, h);
        // The same record is refilled from the footer, so nothing of the header is carried over.
        score.GetFooter (i, &h);
        if (ReadSectionFont (f->getChildByName ("Footer"), i, h.font))
            score.SetFooter (i, h);
    }
}

bool RunScoreStylesDlg (juce::File& chosen, juce::Component* anchor, bool& fonts, bool& engraver, bool& spacing)
{
    // With an anchor only the file is chosen: the three switches keep the caller's values and
    // there is no preview.
    if (anchor != nullptr)
    {
        const auto styles = FindScoreStyles();
        if (styles.isEmpty())
            return false;
        juce::PopupMenu menu;
        InitPopupMenu (&menu);
        // Item ids start at 1 because a dismissed menu returns 0; id k therefore stands for
        // styles[k - 1].
        for (int i = 0; i < styles.size(); ++i)
            menu.addItem (i + 1, styles[i].getFileNameWithoutExtension());
        const int k = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (anchor));
        if (k < 1 || k > styles.size())
            return false;
        chosen = styles[k - 1];
        return true;
    }
    if (gMainScore == nullptr)
        return false;
    CHSDlg dlg;
    dlg.CreateControls();
    dlg.m_loadFonts.setToggleState (fonts, juce::dontSendNotification);
    dlg.m_loadEngraver.setToggleState (engraver, juce::dontSendNotification);
    dlg.m_loadSpacing.setToggleState (spacing, juce::dontSendNotification);
    dlg.m_task = std::make_unique<CStyleTask>();
    // The task has to begin before the dialog runs, so that Restore can take back what the
    // previews changed.
    dlg.m_task->Begin (gMainScore, TRANS ("Score Style"));
    const int result = dlg.RunModal (TRANS ("Choose Score Style"));
    // previews never outlive the dialog
    dlg.m_task->Restore();
    gDocManager.Repaint (true);
    // On cancel the caller's file and switches are left as they were.
    if (result <= 0)
        return false;
    chosen = dlg.GetSelectedFile();
    fonts = dlg.m_loadFonts.getToggleState();
    engraver = dlg.m_loadEngraver.getToggleState();
    spacing = dlg.m_loadSpacing.getToggleState();
    return true;
}

bool LoadScoreStyle (juce::Component* anchor)
{
    CScore* main = gMainScore;
    if (main == nullptr)
        return false;
    bool fonts = true, engraver = true, spacing = true;
    juce::File file;
    if (! RunScoreStylesDlg (file, anchor, fonts, engraver, spacing))
        return false;
    // A file that is gone, does not parse or has another root ends the command before the score is
    // touched.
    auto style = file.existsAsFile() ? ParseXmlFileSafely (file) : nullptr;
    if (style == nullptr || ! style->hasTagName ("ScoreStyle"))
        return false;
    // Begin must precede every change to the score. Until AddTask the pointer owns the task, so a
    // failed Begin frees it.
    auto task = std::make_unique<CStyleTask>();
    if (! task->Begin (main, TRANS ("Load Score Style")))
        return false;
    ApplyScoreStyle (*main, *style, fonts, engraver, spacing, false);
    // Runs after the style is applied, so the name offsets are worked out with the new fonts and
    // settings.
    main->RecalcNameOffsets (ProgramLayoutContext (main), true);
    main->AddTask (task.release());
    if (gEngraverPanel != nullptr)
        gEngraverPanel->Refresh();
    gDocManager.Repaint (true);
    return true;
}

bool SaveScoreStyleAs()
{
    CScore* main = gMainScore;
    // Without an active score the main score supplies the engraver settings as well. Both pointers
    // are used only after the null check on main.
    CScore* shown = gActiveScore != nullptr ? gActiveScore : main;
    if (main == nullptr)
        return false;
    juce::File folder = GetScoreStyleFolder();
    // The style folder may not exist yet; the chooser then opens in the general library folder.
    if (! folder.isDirectory())
        folder = GetLibraryFolder();
    juce::File file = CModalSeam::ChooseFile (TRANS ("Save Score Style As"), folder, "*.xml", true, true);
    if (file == juce::File())
        return false;
    // Replaces whatever extension was typed, so "Jazz.old" becomes "Jazz.xml" and fits the "*.xml"
    // pattern of FindScoreStyles.
    file = file.withFileExtension (".xml");
    return WriteScoreStyle (file, *shown, *main);
}
