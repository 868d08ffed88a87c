// The export, the instrument library and the MIDI import as a user reaches them: marks chosen
// on the palettes and drawn over a voice's first notes, File > Export > MusicXML, Insert
// Instrument's chooser and File > Import, all through the main window's peer; names read from
// the page as the window draws it.
#include "support/FixturePlace.h"
#include "NewUserPeerFixture.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include "app/CommandIds.h"
#include "app/TPreferences.h"
#include "app/ToolIds.h"
#include "dialogs/CPickInstrument.h"
#include "drawing/CArtist.h"
#include "drawing/CImageArtist.h"
#include "items/CHairpin.h"
#include "items/CHead.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "libraries/CSoundMaps.h"
#include "panels/CToolPanel.h"
#include "panels/tools/CSymbolPanel.h"
#include "panels/tools/CTBContainer.h"
#include "panels/tools/CToolBox.h"
#include "panels/tools/TToolState.h"
#include "playback/ExportMidiFile.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "views/CMainView.h"
#include "PeerWaits.h"
#include "views/CPagePane.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"
#include "commands/CurrentRecords.h"

namespace
{
// A child of a MusicXML measure and the time it starts at, in divisions from the measure's start.
struct TRoadTimed
{
    juce::XmlElement* e;
    int time;
};

// The measure's children in document order with their times: a note (not a chord's later note,
// not a grace note) and a forward move the time on, a backup moves it back.
std::vector<TRoadTimed> RoadTimes (juce::XmlElement& measure)
{
    std::vector<TRoadTimed> out;
    int time = 0;
    for (auto* e : measure.getChildIterator())
    {
        out.push_back ({ e, time });
        const auto* d = e->getChildByName ("duration");
        const int duration = d != nullptr ? d->getAllSubText().getIntValue() : 0;
        if ((e->hasTagName ("note") && e->getChildByName ("chord") == nullptr) || e->hasTagName ("forward"))
            time += duration;
        else if (e->hasTagName ("backup"))
            time -= duration;
    }
    return out;
}

// The first direction holding a `tag` whose type is `type`; its place among the measure's
// children, -1 when there is none.
int RoadDirection (const std::vector<TRoadTimed>& timed, const char* tag, const char* type)
{
    for (size_t i = 0; i < timed.size(); ++i)
        if (timed[i].e->hasTagName ("direction"))
            for (auto* dt : timed[i].e->getChildWithTagNameIterator ("direction-type"))
                if (auto* mark = dt->getChildByName (tag); mark != nullptr && mark->getStringAttribute ("type") == type)
                    return (int) i;
    return -1;
}

int RoadFirstNote (const std::vector<TRoadTimed>& timed)
{
    for (size_t i = 0; i < timed.size(); ++i)
        if (timed[i].e->hasTagName ("note"))
            return (int) i;
    return -1;
}

// The measure's children as "tag@time" (a direction with what it holds, a note with its step),
// for the messages.
juce::String RoadDescribe (const std::vector<TRoadTimed>& timed)
{
    juce::StringArray parts;
    for (const auto& t : timed)
    {
        juce::String what = t.e->getTagName();
        if (t.e->hasTagName ("direction"))
            for (auto* dt : t.e->getChildWithTagNameIterator ("direction-type"))
                if (auto* first = dt->getFirstChildElement())
                    what << ":" << first->getTagName() << "/" << first->getStringAttribute ("type");
        if (auto* offset = t.e->getChildByName ("offset"))
            what << "+" << offset->getAllSubText();
        if (auto* pitch = t.e->getChildByName ("pitch"))
            what << ":" << pitch->getChildElementAllSubText ("step", {}) << pitch->getChildElementAllSubText ("octave", {});
        parts.add (what + "@" + juce::String (t.time));
    }
    return parts.joinIntoString (" ");
}

// Ink of an image: pixels clearly darker than the paper (small text is mostly grey edges).
bool RoadInk (juce::Colour c) { return c.getBrightness() < 0.7f; }

// How well a reference text's ink matches a drawing at the best place inside `area`: the
// reference's ink pixels with no ink of the drawing within a pixel (missing), and the drawing's
// ink within the reference's box with no reference ink within a pixel (extra).
struct TRoadInkMatch
{
    int ink = 0, missing = -1, extra = -1;
    juce::Point<int> at;
    // the worst strip half the text's height wide: its wrong pixels over its reference ink (one
    // glyph drawn wrong shows there, however long the text)
    float worstStrip = 1.0f;
    int worstStripX = -1;
    int Wrong() const { return missing < 0 ? 1 << 30 : missing + extra; }
};

TRoadInkMatch RoadFindInk (const juce::Image& drawing, juce::Rectangle<int> area, const juce::Image& reference)
{
    TRoadInkMatch best;
    juce::Rectangle<int> box;
    std::vector<juce::Point<int>> ink;
    for (int y = 0; y < reference.getHeight(); ++y)
        for (int x = 0; x < reference.getWidth(); ++x)
            if (RoadInk (reference.getPixelAt (x, y)))
            {
                ink.push_back ({ x, y });
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
            }
    best.ink = (int) ink.size();
    area = area.getIntersection (drawing.getBounds());
    if (ink.empty() || area.getWidth() < box.getWidth() || area.getHeight() < box.getHeight())
        return best;
    const auto near = [] (const juce::Image& im, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (juce::isPositiveAndBelow (x + dx, im.getWidth()) && juce::isPositiveAndBelow (y + dy, im.getHeight())
                    && RoadInk (im.getPixelAt (x + dx, y + dy)))
                    return true;
        return false;
    };
    // the drawing's ink and its one-pixel neighbourhood over the area, once
    const int w = area.getWidth(), h = area.getHeight();
    std::vector<uint8_t> dark ((size_t) (w * h)), close ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            dark[(size_t) (y * w + x)] = RoadInk (drawing.getPixelAt (area.getX() + x, area.getY() + y)) ? 1 : 0;
            close[(size_t) (y * w + x)] = near (drawing, area.getX() + x, area.getY() + y) ? 1 : 0;
        }
    std::vector<uint8_t> refClose ((size_t) (box.getWidth() * box.getHeight()));
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            refClose[(size_t) (y * box.getWidth() + x)] = near (reference, box.getX() + x, box.getY() + y) ? 1 : 0;
    for (int oy = 0; oy + box.getHeight() <= h; ++oy)
        for (int ox = 0; ox + box.getWidth() <= w; ++ox)
        {
            int missing = 0;
            for (const auto& p : ink)
                missing += close[(size_t) ((oy + p.y - box.getY()) * w + ox + p.x - box.getX())] == 0 ? 1 : 0;
            if (best.missing >= 0 && missing >= best.Wrong())
                continue;
            int extra = 0;
            for (int y = 0; y < box.getHeight(); ++y)
                for (int x = 0; x < box.getWidth(); ++x)
                    extra += dark[(size_t) ((oy + y) * w + ox + x)] != 0 && refClose[(size_t) (y * box.getWidth() + x)] == 0 ? 1 : 0;
            if (best.missing < 0 || missing + extra < best.Wrong())
            {
                best.missing = missing;
                best.extra = extra;
                best.at = { area.getX() + ox, area.getY() + oy };
            }
        }
    if (best.missing < 0)
        return best;
    // the strips at the best place
    const int ox = best.at.x - area.getX(), oy = best.at.y - area.getY();
    const int strip = std::max (2, box.getHeight() / 2), strips = (box.getWidth() + strip - 1) / strip;
    std::vector<int> inkOf ((size_t) strips), wrongOf ((size_t) strips);
    for (const auto& p : ink)
    {
        const auto k = (size_t) ((p.x - box.getX()) / strip);
        ++inkOf[k];
        wrongOf[k] += close[(size_t) ((oy + p.y - box.getY()) * w + ox + p.x - box.getX())] == 0 ? 1 : 0;
    }
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            wrongOf[(size_t) (x / strip)] += dark[(size_t) ((oy + y) * w + ox + x)] != 0 && refClose[(size_t) (y * box.getWidth() + x)] == 0 ? 1 : 0;
    best.worstStrip = 0.0f;
    for (size_t k = 0; k < (size_t) strips; ++k)
    {
        const float r = (float) wrongOf[k] / (float) std::max (inkOf[k], 4);
        if (r > best.worstStrip)
            best.worstStrip = r, best.worstStripX = best.at.x + (int) k * strip;
    }
    return best;
}

// A format 1 MIDI file at 480 ticks a quarter: an empty conductor track and one track named by
// the UTF-8 bytes of `name`, with four quarter notes of `pitch` on the program given.
bool RoadWriteMidi (const juce::File& mid, const juce::String& name, uint8_t program, uint8_t pitch)
{
    juce::MemoryOutputStream track;
    const uint8_t nameHead[] = { 0x00, 0xff, 0x03, (uint8_t) name.getNumBytesAsUTF8() };
    track.write (nameHead, sizeof nameHead);
    track.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
    const uint8_t patch[] = { 0x00, 0xc0, program };
    track.write (patch, sizeof patch);
    for (int i = 0; i < 4; ++i)
    {
        const uint8_t note[] = { 0x00, 0x90, pitch, 80, 0x83, 0x60, 0x80, pitch, 0 }; // on, 480 ticks, off
        track.write (note, sizeof note);
    }
    const uint8_t end[] = { 0x00, 0xff, 0x2f, 0x00 };
    track.write (end, sizeof end);
    juce::MemoryOutputStream file;
    const auto be32 = [&file] (uint32_t v) { for (int i = 3; i >= 0; --i) file.writeByte ((char) (v >> (8 * i))); };
    file.write ("MThd", 4);
    be32 (6);
    const uint8_t header[] = { 0, 1, 0, 2, 0x01, 0xe0 };
    file.write (header, sizeof header);
    file.write ("MTrk", 4);
    be32 (4);
    file.write (end, sizeof end);
    file.write ("MTrk", 4);
    be32 ((uint32_t) track.getDataSize());
    file.write (track.getData(), track.getDataSize());
    return mid.replaceWithData (file.getData(), file.getDataSize());
}

class RoadExportPeerTest : public NewUserPeerTest
{
protected:
    void SetUp() override
    {
        NewUserPeerTest::SetUp();
        answer = [this] (const TModalRequest& r) { return Answer (r); };
    }
    void TearDown() override
    {
        // the libraries of the test's home are not left to later tests
        if (m_mapsLoaded)
        {
            GetSoundMapsFolder().deleteRecursively();
            gSoundMaps.LoadInstrumentDefinitions();
        }
        answer = nullptr;
        gFlags[kFlagStepInput] = 0;
        NewUserPeerTest::TearDown();
    }

    // The modal runs a test meets: its file choosers answered with m_choose, the MIDI import's
    // options with Import, the instrument chooser by m_pick; the rest cancelled.
    TModalAnswer Answer (const TModalRequest& r)
    {
        m_seen << r.title << "; ";
        if (r.kind == TModalRequest::kFileChooser)
            return { 1, m_choose };
        if (r.title.startsWith ("Importing "))
            return { 1, {} };
        if (auto* pick = dynamic_cast<CPickInstrument*> (r.component); pick != nullptr && m_pick)
            return m_pick (*pick);
        return {};
    }

    static void Wait (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void PeerClick (juce::Component* c, juce::Point<int> p)
    {
        m_mouse.Click (*c, p, {}, 1, PeerMouse::Approach::beside);
        Wait (20);
    }
    // A press at `from` in c's pixels, moved to `to` in steps, released there.
    void PeerDrag (juce::Component* c, juce::Point<int> from, juce::Point<int> to)
    {
        m_mouse.Drag (*c, from, to, 8, {}, PeerMouse::Approach::onto);
        Wait (100);
    }
    void Type (juce::juce_wchar c) { Key (juce::KeyPress (c, {}, c)); }
    // A press and release at the centre of r (in c's pixels) through a dialog's own window.
    void ClickInDialog (CDialog& dlg, juce::Component* c, juce::Rectangle<int> r)
    {
        m_mouse.ClickThrough (dlg.m_frame, *c, r.getCentre());
        Wait (50);
    }

    static CPagePane* Pane() { return gScoreView->GetPagePane (0); }

    // A new one-track score of four empty 4/4 measures shown in the window, the tool panel open
    // and four quarter notes entered into the first measure by step input.
    void OpenFourQuarters()
    {
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Road.kstx", 1, 4), false));
        Wait (300);
        ASSERT_NE (Pane(), nullptr);
        ASSERT_NE (gToolPanelBtn, nullptr);
        PeerClick (gToolPanelBtn, gToolPanelBtn->getLocalBounds().getCentre());
        WaitForPanelSlides();
        ASSERT_TRUE (gToolPanel->isShowing());
        const auto stepInput = juce::KeyPress ('i', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'I');
        Type ('4');
        Key (stepInput);
        for (const juce::juce_wchar letter : { 'c', 'e', 'g', 'c' })
        {
            Type (letter);
            Key (juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'));
        }
        Key (stepInput);
        Key (juce::KeyPress (juce::KeyPress::escapeKey));
        const auto notes = Notes();
        ASSERT_EQ (notes.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            ASSERT_EQ (notes[i]->GetClock(), 480 * (int) i);
    }
    static std::vector<CNote*> Notes()
    {
        std::vector<CNote*> out;
        CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextNoteAll (it);)
            if (! it->IsDeleted())
                out.push_back (static_cast<CNote*> (it));
        return out;
    }
    // Live items of a kind in track 0's first measure.
    template <typename T>
    static std::vector<T*> ItemsOf (int type)
    {
        std::vector<T*> out;
        CTrkBar* tb = gActiveScore->GetTrkBar (0, 0);
        for (CScoreItem* it = nullptr; tb->GetNextItem (it, type);)
            if (! it->IsDeleted())
                out.push_back (static_cast<T*> (it));
        return out;
    }
    // The middle of a note's head, and a point `spaces` staff spaces under the staff's bottom
    // line (over its top line when negative) at that x, dx pixels on, in page-pane pixels.
    static juce::Point<int> HeadOf (CNote* n)
    {
        const TRect r = n->GetExtraRect (FixturePlace (*gActiveScore->GetTrkBar (0, 0), gArtist), 0);
        return { r.x + r.w / 2, r.y + r.h / 2 };
    }
    static juce::Point<int> Beside (CNote* n, int spaces, int dx = 0)
    {
        CStaff* st = gActiveScore->GetLine (0)->GetStaff (0);
        const CPage* page = gActiveScore->GetPage (0);
        const int space = (int) st->GetSpaceSize (gActiveScore, 0);
        const int y = spaces < 0 ? st->GetTopLineY (page, 0) + spaces * space : st->GetTopLineY (page, 0) + (4 + spaces) * space;
        return { HeadOf (n).x + dx, y };
    }

    // The Symbols page (Ctrl+Shift+S), the palette's section opened by its title, and a click on
    // its cell.
    void ChooseCell (int palette, int cell)
    {
        Key (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'S'));
        WaitForPanelSlides();
        CSymbolPanel& symbols = gToolPanel->GetSymbolPanel();
        const int index = symbols.FindSection (palette);
        ASSERT_GE (index, 0);
        CTBContainer& section = symbols.GetSection (index);
        if (! section.m_bOpen)
            PeerClick (&section, { 30, 10 });
        WaitForPanelSlides();
        ASSERT_TRUE (section.m_bOpen);
        CToolBox* box = symbols.GetBox (palette);
        ASSERT_NE (box, nullptr);
        const auto at = box->GetCellBounds (cell).getCentre();
        // the cell is on the window, not scrolled off the panel
        ASSERT_EQ (gMainWindow->getComponentAt (gMainWindow->getLocalPoint (box, at)), box);
        PeerClick (box, at);
        ASSERT_EQ (gToolSet, palette);
        ASSERT_EQ (gTool, cell);
    }

    // File > Export > As MusicXML file into road.musicxml; the first measure of its first part.
    void ExportMusicXml (std::unique_ptr<juce::XmlElement>& doc, juce::XmlElement*& measure)
    {
        m_choose = File ("road.musicxml");
        ASSERT_TRUE (Choose (MenuBarItem ("File", {}, kCmdExportMusicXmlFile)));
        ASSERT_TRUE (m_choose.existsAsFile()) << m_seen;
        doc = juce::parseXML (m_choose);
        ASSERT_NE (doc, nullptr);
        auto* part = doc->getChildByName ("part");
        ASSERT_NE (part, nullptr);
        measure = part->getChildByName ("measure");
        ASSERT_NE (measure, nullptr);
    }

    // Part of the page as the window draws it, in page-pane pixels.
    static juce::Image AsDrawn (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setOrigin (-area.getPosition());
        Pane()->paintEntireComponent (g, false);
        return image;
    }

    // `text` in the score's track-name font at the view's size, as the name column draws a
    // name: accidentals through the chord-name drawing.
    static juce::Image LabelInk (CScore& s, const juce::String& text)
    {
        CImageArtist artist (2400, 400);
        CArtist* kept = gArtist;
        gArtist = &artist;
        TFontInfo f;
        s.GetTrackNameFont (&f);
        f.size = (int16_t) s.ScaleToScreen (f.size);
        artist.SetFontInfo (f);
        if (artist.ChordTextHasAccidental (text))
            artist.DrawChordName (text, f, 1, s.m_bLoweredAccidentals, 1200.0f, 250.0f);
        else
            artist.TextCenter (text, 1200.0f, 250.0f);
        gArtist = kept;
        return artist.GetImage();
    }

    // Where track `track`'s name or abbreviation stands in front of system `line` of the first
    // page: left of the staves, about the staff's height around its middle.
    static juce::Rectangle<int> LabelArea (CScore& s, int line, int track)
    {
        CLine* l = s.GetLine (line);
        CStaff* st = l->GetStaff (track);
        const int middle = st->GetStaffY (s.GetPage (0), 0), space = (int) st->GetSpaceSize (&s, 0);
        const int right = s.GetPage (0)->PageXToScreen (l->m_xPos);
        return { 0, middle - 6 * space, right + space, 12 * space };
    }

    // The shipped instrument library in the home, as the program's start puts it there, and the
    // wizard's piano score opened, of two systems at least.
    void OpenPianoWithTheLibrary()
    {
        CSoundMaps::InstallShippedDocuments();
        gSoundMaps.LoadInstrumentDefinitions();
        m_mapsLoaded = true;
        const juce::File piano = File ("Piano.kstx");
        ASSERT_TRUE (juce::File (KESTRUNE_SOURCE_DIR).getChildFile ("resources/Templates/Basic/Piano.kstx").copyFileTo (piano));
        ASSERT_TRUE (gDocManager.OpenScore (piano, false));
        Wait (300);
        ASSERT_EQ (gActiveScore->GetFile(), piano);
        ASSERT_GE (gActiveScore->GetPage (0)->m_numLines, 2);
    }

    // The instrument chooser answered by clicks on the column rows named by `path` (as it is
    // when the chooser runs), then Done; what it did not offer is told in `rows`.
    void PickByPath (juce::StringArray& path, juce::String& rows)
    {
        m_pick = [this, &path, &rows] (CPickInstrument& pick) -> TModalAnswer {
            pick.m_frame.setVisible (true);
            Wait (100);
            for (const auto& name : path)
            {
                bool clicked = false;
                for (int c = 0; c < pick.m_browser.m_numColumns && ! clicked; ++c)
                    for (int row = 0; row < pick.m_browser.m_columns[c].numRows && ! clicked; ++row)
                        if (pick.m_browser.m_columns[c].rows[(size_t) row].name == name)
                        {
                            ClickInDialog (pick, &pick.m_browser.m_lists[c], pick.m_browser.m_lists[c].getRowPosition (row, true));
                            clicked = true;
                        }
                if (! clicked)
                {
                    rows << name << " not offered among";
                    for (int c = 0; c < pick.m_browser.m_numColumns; ++c)
                        for (int row = 0; row < pick.m_browser.m_columns[c].numRows; ++row)
                            rows << " " << c << ":" << pick.m_browser.m_columns[c].rows[(size_t) row].name;
                    rows << " (device " << pick.m_device << ", library " << pick.m_library << "); ";
                }
            }
            ClickInDialog (pick, &pick.m_doneBtn, pick.m_doneBtn.getLocalBounds());
            pick.m_frame.setVisible (false);
            return { pick.m_endResult, {} };
        };
    }

    // The window's drawing shows `text` in front of track `track` on system `line`.
    void ExpectLabel (CScore& s, int line, int track, const juce::String& text, const juce::String& picture)
    {
        const juce::Image reference = LabelInk (s, text);
        const juce::Image drawn = AsDrawn (LabelArea (s, line, track));
        const auto area = drawn.getBounds();
        const TRoadInkMatch m = RoadFindInk (drawn, area, reference);
        ASSERT_GT (m.ink, 20) << text << " drew no ink";
        const juce::File out = juce::File (KESTRUNE_TEST_OUTPUT_DIR).getChildFile (picture); // for review
        CImageArtist::SavePng (drawn.getClippedImage (area), out);
        EXPECT_LE (m.Wrong(), m.ink / 5) << "\"" << text << "\" is not drawn in front of system " << line + 1 << " (" << m.missing
                                         << " of " << m.ink << " pixels missing, " << m.extra << " others): see " << out.getFullPathName();
        EXPECT_LT (m.worstStrip, 0.4f) << "\"" << text << "\" is drawn otherwise near x " << m.worstStripX << " in front of system "
                                       << line + 1 << ": see " << out.getFullPathName();
    }

    juce::File m_choose;
    juce::String m_seen; // the modal runs' titles
    std::function<TModalAnswer (CPickInstrument&)> m_pick;
    bool m_mapsLoaded = false;
};
} // namespace

// An 8va drawn from the Groups palette over the first of four quarters: the export's octave
// shift stands before that note, and read again the note sounds an octave up.
TEST_F (RoadExportPeerTest, AnOttavaOverTheFirstNoteIsExportedBeforeItAndShiftsIt)
{
    ASSERT_NO_FATAL_FAILURE (OpenFourQuarters());
    const int written = Notes()[0]->GetHead (0)->pitch;
    ASSERT_NO_FATAL_FAILURE (ChooseCell (kGroupsPalette, 8));
    PeerClick (Pane(), Beside (Notes()[0], -2));
    ASSERT_EQ (ItemsOf<COttava> (OTTAVA_OBJ).size(), 1u) << m_seen;

    std::unique_ptr<juce::XmlElement> doc;
    juce::XmlElement* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (doc, measure));
    const auto timed = RoadTimes (*measure);
    const int shift = RoadDirection (timed, "octave-shift", "down"), first = RoadFirstNote (timed);
    ASSERT_GE (shift, 0) << RoadDescribe (timed);
    ASSERT_GE (first, 0);
    EXPECT_LT (shift, first) << RoadDescribe (timed);
    EXPECT_EQ (timed[(size_t) shift].time, 0) << RoadDescribe (timed);
    EXPECT_EQ (timed[(size_t) shift].e->getChildByName ("offset"), nullptr) << RoadDescribe (timed);

    // read again and played: the first note an octave up
    CScore* shown = gActiveScore;
    const juce::File mid = File ("road.mid");
    {
        CScore back;
        gActiveScore = gMainScore = &back;
        ASSERT_EQ (back.Open (m_choose, gArtist, {}), 0);
        ASSERT_TRUE (ExportMidiFile (&back, mid));
    }
    gActiveScore = gMainScore = shown;
    juce::MidiFile file;
    {
        juce::FileInputStream in (mid);
        ASSERT_TRUE (in.openedOk() && file.readFrom (in));
    }
    std::vector<std::pair<double, int>> ons;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (const auto* e : *file.getTrack (t))
            if (e->message.isNoteOn())
                ons.push_back ({ e->message.getTimeStamp(), e->message.getNoteNumber() });
    std::sort (ons.begin(), ons.end());
    ASSERT_EQ (ons.size(), 4u);
    EXPECT_EQ (ons[0].second, written + 12) << "the first note under the line";
}

// A pedal mark drawn from the Groups palette under the measure's first note: the export starts
// it at that note, not at the measure's end with a negative offset.
TEST_F (RoadExportPeerTest, APedalFromTheFirstNoteIsExportedAtThatNote)
{
    ASSERT_NO_FATAL_FAILURE (OpenFourQuarters());
    ASSERT_NO_FATAL_FAILURE (ChooseCell (kGroupsPalette, 10));
    const auto notes = Notes();
    PeerDrag (Pane(), Beside (notes[0], 3), Beside (notes[2], 3));
    const auto pedals = ItemsOf<CPedal> (PEDAL_OBJ);
    ASSERT_EQ (pedals.size(), 1u) << m_seen;

    std::unique_ptr<juce::XmlElement> doc;
    juce::XmlElement* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (doc, measure));
    const auto timed = RoadTimes (*measure);
    const int pedal = RoadDirection (timed, "pedal", "start"), first = RoadFirstNote (timed);
    int bar = 0, clock = 0, value = 0;
    pedals[0]->GetPointPosition (gActiveScore->GetTrkBar (0, 0), gArtist, 0, &bar, &clock, &value);
    SCOPED_TRACE ("the pedal down at clock " + std::to_string (clock) + "; " + RoadDescribe (timed).toStdString());
    ASSERT_GE (pedal, 0);
    ASSERT_GE (first, 0);
    EXPECT_EQ (timed[(size_t) pedal].time, 0);
    if (auto* offset = timed[(size_t) pedal].e->getChildByName ("offset"))
    {
        const int by = offset->getAllSubText().getIntValue();
        EXPECT_GE (by, 0);
        EXPECT_LT (by, timed[(size_t) first].e->getChildElementAllSubText ("duration", {}).getIntValue()) << "beyond the first note";
    }
}

// A diminuendo dragged from the Dynamics palette's cell, from the first note's head to the
// third note: the export starts the wedge at the first note (readers attach wedges to notes),
// what lies between by an offset within it.
TEST_F (RoadExportPeerTest, ADiminuendoFromTheFirstNoteIsExportedAtThatNote)
{
    ASSERT_NO_FATAL_FAILURE (OpenFourQuarters());
    ASSERT_NO_FATAL_FAILURE (ChooseCell (kDynamicsPalette, 17));
    const auto notes = Notes();
    PeerDrag (Pane(), Beside (notes[0], 3, 3), Beside (notes[2], 3));
    const auto hairpins = ItemsOf<CHairpin> (HAIRPIN_OBJ);
    ASSERT_EQ (hairpins.size(), 1u) << m_seen;
    EXPECT_FALSE (hairpins[0]->IsCrescendo());

    std::unique_ptr<juce::XmlElement> doc;
    juce::XmlElement* measure = nullptr;
    ASSERT_NO_FATAL_FAILURE (ExportMusicXml (doc, measure));
    const auto timed = RoadTimes (*measure);
    const int wedge = RoadDirection (timed, "wedge", "diminuendo"), first = RoadFirstNote (timed);
    SCOPED_TRACE ("the hairpin at clock " + std::to_string (hairpins[0]->GetClock()) + "; " + RoadDescribe (timed).toStdString());
    ASSERT_GE (wedge, 0);
    ASSERT_GE (first, 0);
    EXPECT_EQ (timed[(size_t) wedge].time, 0);
    if (auto* offset = timed[(size_t) wedge].e->getChildByName ("offset"))
    {
        const int by = offset->getAllSubText().getIntValue();
        EXPECT_GE (by, 0);
        EXPECT_LT (by, timed[(size_t) first].e->getChildElementAllSubText ("duration", {}).getIntValue()) << "beyond the first note";
    }
}

// Tracks > Insert Instrument twice, the chooser's columns clicked: Reed > Clarinet, then
// Brass > French Horn, into the wizard's piano score. The new tracks play transposed within the
// instruments' ranges, and the page draws "Cl." and "Hn." in front of their staves on the
// second system.
TEST_F (RoadExportPeerTest, ClarinetAndHornFromTheLibraryGetTheirTranspositionsAndAbbreviations)
{
    // the wizard's piano score, which names its staves on every system
    ASSERT_NO_FATAL_FAILURE (OpenPianoWithTheLibrary());
    CScore* s = gActiveScore;
    const int before = s->GetNumTracks();
    juce::StringArray path;
    juce::String rows;
    PickByPath (path, rows);
    path = { "Reed", "Clarinet" };
    ASSERT_TRUE (Choose (MenuBarItem ("Tracks", {}, kCmdInsertTrack)));
    path = { "Brass", "French Horn" };
    ASSERT_TRUE (Choose (MenuBarItem ("Tracks", {}, kCmdInsertTrack)));
    Wait (300);
    ASSERT_EQ (rows, "");
    ASSERT_EQ (s->GetNumTracks(), before + 2) << m_seen;

    struct TWanted
    {
        const char* name;
        const char* abbreviation;
        int transposition, low, high;
    };
    const TWanted wanted[] = { { "Clarinet", "Cl.", 2, 50, 91 }, { "French Horn", "Hn.", 7, 34, 77 } };
    const juce::File saved = File ("instruments.kstx");
    ASSERT_EQ (s->Save (saved.getFullPathName()), 0);
    std::vector<int> tracks;
    {
        CScore back;
        gActiveScore = gMainScore = &back;
        ASSERT_EQ (back.Open (saved, gArtist, {}), 0);
        for (const auto& w : wanted)
        {
            int found = -1;
            for (int t = 0; t < back.GetNumTracks(); ++t)
                found = found < 0 && back.GetTrack (t)->GetName (true) == w.name ? t : found;
            ASSERT_GE (found, 0) << w.name;
            const CTrack* t = back.GetTrack (found);
            EXPECT_EQ (t->m_transposeSteps, w.transposition) << w.name;
            EXPECT_EQ (t->m_rangeLow, w.low) << w.name;
            EXPECT_EQ (t->m_rangeHigh, w.high) << w.name;
            tracks.push_back (found);
        }
        gActiveScore = gMainScore = s;
    }
    // looked at closely: the view zoomed in
    gDocManager.SetZoom (400, false);
    Wait (100);
    for (size_t i = 0; i < 2; ++i)
        ExpectLabel (*s, 1, tracks[i], wanted[i].abbreviation, "road-abbreviation-" + juce::String ((int) i) + ".png");
}

// Tracks > Insert Instrument, the chooser's columns clicked: Piano > Acoustic Grand Piano, into
// the wizard's piano score: the two pianos' staves are told apart as engravers do, the
// template's "Pno. 1" and the new one's "Pno. 2", on the page too; their full names differ and
// stay. The undo gives the first its plain abbreviation back. Before, both read "Pno.".
TEST_F (RoadExportPeerTest, ASecondPianoIsNumberedWithTheFirst)
{
    ASSERT_NO_FATAL_FAILURE (OpenPianoWithTheLibrary());
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 1);
    ASSERT_EQ (s->GetTrack (0)->GetAbbr (true), "Pno.");
    juce::StringArray path { "Piano", "Acoustic Grand Piano" };
    juce::String rows;
    PickByPath (path, rows);
    ASSERT_TRUE (Choose (MenuBarItem ("Tracks", {}, kCmdInsertTrack)));
    Wait (300);
    ASSERT_EQ (rows, "");
    ASSERT_EQ (s->GetNumTracks(), 2) << m_seen;
    EXPECT_EQ (s->GetTrack (0)->GetAbbr (true), "Pno. 1");
    EXPECT_EQ (s->GetTrack (1)->GetAbbr (true), "Pno. 2");
    EXPECT_EQ (s->GetTrack (0)->GetName (true), "Piano");
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Acoustic Grand Piano");
    gDocManager.SetZoom (400, false);
    Wait (100);
    ExpectLabel (*s, 1, 0, "Pno. 1", "road-piano-1.png");
    ExpectLabel (*s, 1, 1, "Pno. 2", "road-piano-2.png");
    gDocManager.DoCommand (8448, 0); // Undo
    ASSERT_EQ (s->GetNumTracks(), 1);
    EXPECT_EQ (s->GetTrack (0)->GetAbbr (true), "Pno.");
}

// The library's Standard Kit inserted under the wizard's piano (Tracks > Insert Instrument, the
// chooser's Drum Kits): the kit's staff is named "Standard Kit" on the first system and "Dr." on
// the others. Before, the kit had no abbreviation and later systems showed "Track 2".
TEST_F (RoadExportPeerTest, ADrumKitFromTheLibraryIsAbbreviatedOnLaterSystems)
{
    ASSERT_NO_FATAL_FAILURE (OpenPianoWithTheLibrary());
    CScore* s = gActiveScore;
    ASSERT_EQ (s->GetNumTracks(), 1);
    juce::StringArray path { "Drum Kits", "Standard Kit" };
    juce::String rows;
    PickByPath (path, rows);
    ASSERT_TRUE (Choose (MenuBarItem ("Tracks", {}, kCmdInsertTrack)));
    Wait (300);
    ASSERT_EQ (rows, "");
    ASSERT_EQ (s->GetNumTracks(), 2) << m_seen;
    EXPECT_EQ (s->GetTrack (1)->GetName (true), "Standard Kit");
    EXPECT_EQ (s->GetTrack (1)->GetAbbr (true), "Dr.");
    gDocManager.SetZoom (400, false);
    Wait (100);
    ExpectLabel (*s, 1, 1, "Dr.", "road-drum-kit.png");
}

// A clarinet's MIDI file whose track name is UTF-8 with a flat, imported through File >
// Import: the page draws the name with its flat in front of the staff.
TEST_F (RoadExportPeerTest, AMidiFilesUtf8TrackNameIsDrawnOnThePage)
{
    const juce::String name = juce::String::fromUTF8 ("Clarinet in E\xe2\x99\xad");
    m_choose = File ("flat.mid");
    ASSERT_TRUE (RoadWriteMidi (m_choose, name, 71, 72));
    CScore* fixture = gActiveScore;
    ASSERT_TRUE (Choose (MenuBarItem ("File", {}, kCmdImport)));
    Wait (300);
    ASSERT_NE (gActiveScore, fixture) << m_seen;
    CScore& s = *gActiveScore;
    ASSERT_EQ (s.GetNumTracks(), 1);
    gDocManager.SetZoom (400, false);
    Wait (100);
    ExpectLabel (s, 0, 0, name, "road-midi-name.png");
}
