// What the score model asks of the document layer: with the document manager installed a chooser
// or menu runs through the modal seam; with no document layer (the model on its own, the
// measuring tools) nobody is asked and the operation ends as cancelled.
#include <functional>
#include <gtest/gtest.h>
#include "support/TempHomeFolder.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CLookAndFeel.h"
#include "libraries/StoredSettings.h"
#include "libraries/TFontMap.h"
#include "libraries/TNoteSpacing.h"
#include "platform/CModalSeam.h"
#include "score/CDocumentHost.h"

namespace
{
// Takes the document manager out for the scope: the model as the measuring tools run it.
struct TNoDocumentLayer
{
    CDocumentHost* previous = InstallDocumentHost (nullptr);
    ~TNoDocumentLayer() { InstallDocumentHost (previous); }
};

struct Case
{
    const char* name;
    TModalRequest::Kind kind;
    // Runs the operation; true when it did what the answer chose.
    std::function<bool (const juce::File& home)> run;
};

juce::File Stored (const juce::String& folder, const juce::String& name, const juce::String& text)
{
    auto f = GetLibraryFolder (folder).getChildFile (name);
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text);
    return f;
}

const Case kCases[] = {
    { "stored settings menu", TModalRequest::kPopupMenu,
      [] (const juce::File&) {
          Stored ("Note Spacing", "Tight.xml", "<NoteSpacing/>");
          juce::String path;
          return ChooseStoredSettings (kStoredNoteSpacing, path) && path.endsWith ("Tight.xml");
      } },
    { "save note spacing", TModalRequest::kFileChooser,
      [] (const juce::File& home) {
          TNoteSpacing s;
          SetDefaultNoteSpacing (s);
          SaveNoteSpacingAs (s);
          return home.getChildFile ("Answer.xml").existsAsFile();
      } },
    { "save font map", TModalRequest::kFileChooser,
      [] (const juce::File& home) {
          SaveFontMap (TFontMap {});
          return home.getChildFile ("Answer.xml").existsAsFile();
      } },
    { "load font map", TModalRequest::kFileChooser,
      [] (const juce::File& home) {
          TFontMap written;
          written.add (TFontMapEntry {});
          SaveFontMapFile (written, home.getChildFile ("Answer.xml"));
          TFontMap map;
          LoadFontMap (map);
          return map.size() == 1;
      } },
    { "save engraver settings", TModalRequest::kFileChooser,
      [] (const juce::File&) { return SaveEngraverFileAs (DefaultEngraver()); } },
};
} // namespace

TEST (ModelRequests, ChoosersRunThroughTheSeamOnlyWithADocumentLayer)
{
    ASSERT_EQ (std::size (kCases), 5u);
    for (const Case& c : kCases)
        for (const bool host : { true, false })
        {
            SCOPED_TRACE (juce::String (c.name) + (host ? ", document manager" : ", no document layer"));
            TempHome home;
            std::vector<TModalRequest::Kind> asked;
            CScopedModalScript script ([&] (const TModalRequest& r) {
                asked.push_back (r.kind);
                // the first menu item, or a file in the temporary home
                return TModalAnswer { 1, home.Folder().getChildFile ("Answer.xml") };
            });
            std::unique_ptr<TNoDocumentLayer> none;
            if (! host)
                none = std::make_unique<TNoDocumentLayer>();
            const bool done = c.run (home.Folder());
            if (host)
            {
                ASSERT_EQ (asked.size(), 1u);
                EXPECT_EQ (asked[0], c.kind);
                EXPECT_TRUE (done);
            }
            else
            {
                EXPECT_TRUE (asked.empty());
                EXPECT_FALSE (done);
            }
        }
}

TEST (ModelRequests, ThemeReachesTheLookAndFeelOnlyThroughTheDocumentLayer)
{
    const TTheme saved = gPrefs.m_theme;
    CLookAndFeel lf;
    CLookAndFeel* previous = gLookAndFeel;
    gLookAndFeel = &lf;
    const juce::Colour mark (0xFF123456u);

    lf.setColour (juce::ComboBox::textColourId, mark);
    {
        TNoDocumentLayer none;
        ApplyTheme (gPrefs);
    }
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId), mark);

    ApplyTheme (gPrefs);
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId), gPrefs.m_theme[48]);
    EXPECT_NE (gPrefs.m_theme[48], mark);

    gLookAndFeel = previous;
    gPrefs.m_theme = saved;
}
