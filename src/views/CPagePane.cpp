/*
 * Shows one page of the active score and turns drops and pointer moves over it into edits and
 * feedback. GetScore gates nearly all of this: it gives null unless the pane's view shows the
 * active score, and the handlers then do nothing. Drops first locate a staff through a copy of the
 * score's cursor, which becomes the score's own once a target is found. Pointer moves fill the
 * record of the preview child instead, so hovering leaves the score's cursor alone. Painting and
 * measuring share gArtist, whose graphics context must be set before either.
 */
#include "views/CPagePane.h"
#include "commands/ProgramLayoutContext.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"
#include "drawing/PaintPaper.h"
#include "platform/PointerSeam.h"
#include "playback/CMidiDrop.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PageDrawState.h"
#include "commands/CDocManager.h"
#include "controls/MakeSnapshotTask.h"
#include "tasks/CScoreTask.h"
#include "items/CGuitarFrame.h"
#include "items/CTextJumper.h"
#include "panels/CDragExprFrame.h"
#include "views/ExpressionMenu.h"
#include "views/CInstrumentDropSource.h"
#include "audio/CDevices.h"
#include "controls/CYesNoCancel.h"
#include "commands/TTrackRequest.h"
#include "views/CMainView.h"
#include "views/CScoreView.h"
#include "views/CTextInputBox.h"
#include "views/PageViewGlobals.h"
#include "tasks/CDragTask.h"

namespace
{
const juce::Colour kShadow (0xff555555);
const juce::Colour kBand (0xffff0000);
constexpr float kPreviewOpacity = 0.75f;

bool NoteTool() { return gCursorMode == kPencil && gToolPanelPage == kSymbolsPage && gToolSet == kNotesPalette; }
} // namespace

CPagePane::CPagePane()
{
    m_cursor.setVisible (false);
    // The preview sits centred under the pointer, so it must let mouse events through or the pane
    // would stop receiving moves and clicks.
    m_cursor.setInterceptsMouseClicks (false, false);
    m_cursor.setAlpha (kPreviewOpacity);
    addChildComponent (m_cursor);
    m_cursor.m_record = {};
    m_cursor.m_record.m_page = m_page;
}

CPagePane::~CPagePane()
{
    if (gTextInputBox != nullptr && gTextInputBox->getParentComponent() == this)
    {
        // the pane goes with its page's records: the edited item may be gone already
        gTextInputBox->m_pItem = nullptr;
        CloseTextInputBox();
    }
    m_cursor.setVisible (false);
    removeChildComponent (&m_cursor);
}

void CPagePane::resized()
{
    if (gTextInputBox != nullptr && gTextInputBox->getParentComponent() == this)
        gTextInputBox->PlaceAtCursor();
}

void CPagePane::SetPage (int page, bool blank)
{
    m_page = page;
    m_bBlank = blank;
    // The record may still point to staves and bars found for the previous page, so it is cleared
    // whole; LocatePreview fills it again at the next pointer move.
    m_cursor.m_record = {};
    m_cursor.m_record.m_page = page;
}

CScoreView* CPagePane::GetView() const { return findParentComponentOfClass<CScoreView>(); }

CScore* CPagePane::GetScore() const
{
    // a pane of a view that was unbound draws nothing, whatever is active
    const CScoreView* view = GetView();
    return view != nullptr && view->GetScore() == gActiveScore ? gActiveScore : nullptr;
}

// ---- drops

namespace
{
bool IsMidiFile (const juce::String& path)
{
    const juce::File f (path);
    return f.hasFileExtension ("mid;midi;smf") && f.existsAsFile();
}

// A dropped file: a MIDI file into the score at the point, a score document opened.
void DropFile (CPagePane& pane, CScore* s, const juce::File& file, juce::Point<int> p)
{
    if (IsMidiFile (file.getFullPathName()))
    {
        // A blank page swallows a MIDI file: it is neither imported nor opened as a document.
        if (! pane.IsBlank())
            CMidiDrop::ImportDroppedMidi (*s, { p.x, p.y }, pane.GetPage(), file);
    }
    else if (file.existsAsFile() && gDocManager.GetNumScores() < CDocManager::kMaxScores)
        gDocManager.OpenScore (file, true);
}
} // namespace

bool CPagePane::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (GetScore() == nullptr || files.isEmpty())
        return false;
    // The first file decides for the whole drag, and filesDropped takes that one alone; further
    // files are ignored. Files from the file tree do not pass through this test.
    const juce::File f (files[0]);
    return f.hasFileExtension ("mid;kstx");
}

void CPagePane::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (CScore* s = GetScore(); s != nullptr && ! files.isEmpty())
        DropFile (*this, s, juce::File (files[0]), { x, y });
}

bool CPagePane::isInterestedInDragSource (const SourceDetails& details)
{
    const juce::String d = details.description.toString();
    // Other kinds are accepted on a blank page too, and itemDropped sorts them out; a user preset
    // dropped there does nothing.
    if (d == "InstrumentDrop")
        return ! m_bBlank;
    return d == "FrameDrop" || d == "ExprDrop" || d == "FileTree" || d == "UserPresetDrop";
}

CInstrumentDropSource* gInstrumentDropSource = nullptr;

namespace
{
// The score's cursor moved to the staff under a point of the pane (no staff: m_pStaff null).
TScoreCursor CursorAt (CPagePane& pane, CScore* s, juce::Point<int> p)
{
    // This runs outside paint, so the artist gets a measuring context first. The result is a copy,
    // and the score's cursor stays where it was.
    gArtist->SetGraphics (GetMeasureGraphics());
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = &pane;
    c.m_page = pane.GetPage();
    c.m_pPage = s->GetPage (c.m_page);
    s->FindStaffAt ({ p.x, p.y }, &c);
    return c;
}

// Where a drop at p lands: the staff under it, made the cursor, and whether p is on its lines or
// below them. False when no track's staff is there.
struct TStaffDrop
{
    TScoreCursor c;
    bool onStaff = false;
    bool below = false;
};
// On success this also moves the score's cursor to the staff found; on failure the cursor is
// untouched.
bool FindStaffDrop (CPagePane& pane, CScore* s, juce::Point<int> p, TStaffDrop& drop)
{
    drop.c = CursorAt (pane, s, p);
    CStaff* st = drop.c.m_pStaff;
    if (st == nullptr || drop.c.m_pTrack == nullptr)
        return false;
    s->SetCursor (drop.c);
    const int at[2] = { p.x, p.y };
    int row = 0;
    drop.onStaff = gFlags[kFlagDragging] == 0 && st->HitTest (drop.c.m_pPage, at, &row);
    // Measured from the bottom line of the last stave, so a point above the staff gives false and
    // new tracks go above. With that line at y 300, a drop at 320 is below and one at 250 is not.
    drop.below = p.y > st->GetBottomLineY (drop.c.m_pPage, st->GetNumStaves() - 1);
    return true;
}

// An instrument of the library dropped at p: on a staff it changes that track's instrument,
// beside a staff it is inserted above or below it, into an empty score as its first track.
// A device without a free channel asks first.
void DropInstrument (CPagePane& pane, CScore* s, juce::Point<int> p)
{
    TTrackRequest request;
    if (gInstrumentDropSource == nullptr || ! gInstrumentDropSource->GetDropSettings (request))
        return;
    request.voice = -1;
    // An empty score has no staff to find, so this case comes before FindStaffDrop, which would
    // reject the drop.
    if (s->IsEmpty())
    {
        request.track = 0;
        request.channel = 0;
        request.insertAfter = 0;
        gDocManager.InsertTracks (request);
        return;
    }
    TStaffDrop drop;
    if (! FindStaffDrop (pane, s, p, drop))
        return;
    const TScoreCursor& c = drop.c;
    CTrack* track = c.m_pTrack;
    const bool onStaff = drop.onStaff;
    // Free channels and device numbers are looked up in the main score when s has one, otherwise
    // in s itself.
    CScore* main = s->GetMainScore() != nullptr ? s->GetMainScore() : s;
    const int own = track->m_voices[0].deviceId;
    // From 3000 up, the number less 3000 is an instrument id; below 2000 it is compared with the
    // device of the track's first voice. So 3005 matches a track whose instrument id is 5, while
    // 2010 matches no track, as that range asks for a new instance.
    const bool sameDevice = request.device >= 3000 ? request.device - 3000 == track->GetInstrumentId()
                                                   : request.device < 2000 && request.device == own;
    // The track already holds a channel on this device and keeps it, so no free one is needed and
    // no question comes up.
    if (onStaff && sameDevice)
        request.channel = track->GetChannel (0);
    else if (request.device >= 2000 && request.device < 3000)
        request.channel = 0; // a new instance of a plug-in
    else
    {
        bool free[16];
        // A negative result means that no channel is free; the array is filled along the way but
        // not read here.
        const int channel = main->FindFreeChannel (request.device, free);
        const juce::String name = gDevices.GetDeviceName (request.device, false);
        // For the two device names tested here the result is passed on without a question, even
        // when it is negative.
        if (channel >= 0 || name.contains ("Vienna") || name.contains ("Kontakt"))
            request.channel = channel;
        else
        {
            // Channels count from 0 here, so this is the channel that the message calls '1'. It
            // stays in force unless the other built-in player turns out to have room.
            request.channel = 0;
            juce::String message = TRANS ("Do you want to continue and use channel '1'");
            if (request.device >= 3000)
            {
                // The device is replaced before the question is asked. That is harmless on Cancel,
                // as the request is a local that is then dropped.
                request.device = main->ResolveDeviceId (request.device);
                message = TRANS ("Do you want to create a new instance of the plugin");
            }
            else if (request.device == 0 || request.device == 1)
            {
                // the other built-in player may have room
                const int other = 1 - request.device;
                const int otherChannel = main->FindFreeChannel (other, free);
                if (otherChannel >= 0)
                {
                    request.device = other;
                    request.channel = otherChannel;
                    message = TRANS ("Do you want to use") + (other == 0 ? TRANS (" GM Player 1") : TRANS (" GM Player 2"));
                }
            }
            message += " " + TRANS ("or cancel?");
            CYesNoCancel question (TRANS ("There are no free channels for this device."), message, TRANS ("Cancel"), TRANS ("Yes"), {});
            // Any answer but Yes leaves the tracks as they were; by now just the score's cursor
            // has moved.
            if (question.RunModal (TRANS ("Problem")) != CYesNoCancel::kYes)
                return;
        }
    }
    request.track = c.m_track;
    if (onStaff)
    {
        request.changeDevice = 1;
        gDocManager.ChangeTrackInstrument (request);
    }
    else if (c.m_track <= 126)
    {
        // Reached for track indexes up to 126; beside a later track nothing is inserted. A point
        // above the staff gives 0, one below it gives 1.
        request.insertAfter = drop.below ? 1 : 0;
        gDocManager.InsertTracks (request);
    }
    pane.repaint();
    gDocManager.Repaint (true);
}

// The library's chosen user preset dropped at p: on a staff it changes that track, beside a
// staff new tracks go above or below it, into an empty score as its first tracks.
void DropUserPreset (CPagePane& pane, CScore* s, juce::Point<int> p)
{
    if (gInstrumentDropSource == nullptr)
        return;
    const juce::String path = gInstrumentDropSource->GetPresetPath();
    // juce::File expects an absolute path, so the string is tested before a File is built from it.
    // An empty path, as with no preset chosen, ends here too.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return;
    const juce::String text = juce::File (path).loadFileAsString();
    if (s->IsEmpty())
    {
        gDocManager.RemapSounds (0, text.toRawUTF8(), false, false);
        return;
    }
    TStaffDrop drop;
    if (! FindStaffDrop (pane, s, p, drop))
        return;
    // With onStaff set the track under the drop is changed; otherwise below tells on which side of
    // it the new tracks go.
    gDocManager.RemapSounds (drop.c.m_track, text.toRawUTF8(), drop.onStaff, drop.below);
    pane.repaint();
    gDocManager.Repaint (true);
}
} // namespace

void CPagePane::itemDropped (const SourceDetails& details)
{
    CScore* s = GetScore();
    if (s == nullptr)
        return;
    const juce::String d = details.description.toString();
    const juce::Point<int> p = details.localPosition.toInt();
    if (d == "InstrumentDrop")
    {
        // Instruments and presets are handled ahead of the empty-score test further down, because
        // they can give an empty score its first tracks.
        if (! m_bBlank)
            DropInstrument (*this, s, p);
        return;
    }
    if (d == "UserPresetDrop")
    {
        if (! m_bBlank)
            DropUserPreset (*this, s, p);
        return;
    }
    // on an empty score only instruments and presets can be dropped
    if (s->IsEmpty())
        return;
    if (d == CDragExprFrame::kDescription)
    {
        // The drag holds its source weakly, so the frame may be gone by now; the cast then yields
        // null and the drop is ignored.
        if (auto* frame = dynamic_cast<CDragExprFrame*> (details.sourceComponent.get()))
        {
            const TExpressionDef def = frame->m_expression; // the panel may change it meanwhile
            DropExpressionAt (this, p, def);
        }
        return;
    }
    if (d == "FrameDrop")
    {
        // The chord comes from the score's cursor, not from the drag source, so the cursor must
        // still point to it when the drop arrives.
        CScoreItem* item = s->GetCursor().m_pItem;
        if (item != nullptr && item->IsGuitarFrame())
        {
            // a copy: the carried record belongs to the Chords page
            alignas (8) uint8_t room[sizeof (CGuitarFrame)] {};
            std::memcpy (room, item, sizeof room);
            DropChordSymbol (*reinterpret_cast<const CGuitarFrame*> (room), p);
        }
    }
    else if (d == "FileTree")
    {
        if (auto* tree = dynamic_cast<juce::FileTreeComponent*> (details.sourceComponent.get()))
            DropFile (*this, s, tree->getSelectedFile (0), p);
    }
}

namespace
{
// A black-key root spelled as the key prefers: flats in flat keys, sharps in sharp keys.
void RespellForKey (CGuitarFrame& f, int key)
{
    // Roots are reduced to one octave: 22 becomes 10, a black key, and goes on, while 12 becomes 0
    // and keeps its spelling.
    const int pc = f.root % 12;
    if (pc != 1 && pc != 3 && pc != 6 && pc != 8 && pc != 10)
        return;
    // Keys 1 to 7 and 15 count as flat, 8 to 14 as sharp; any other value, such as 0, leaves the
    // spelling alone. Root 10 in key 3 with enharmonic 0 thus gets 1.
    const bool flatKey = (key >= 1 && key <= 7) || key == 15, sharpKey = key >= 8 && key <= 14;
    if (flatKey && f.enharmonic == 0)
        f.enharmonic = 1;
    else if (sharpKey && f.enharmonic == 1)
        f.enharmonic = 0;
}
} // namespace

void CPagePane::InsertPageChordSymbol (CScore* s, const CGuitarFrame& frame, int h, int v, bool alwaysShow)
{
    // the page keeps its own copy of the record: build it in a buffer as large as any frame
    alignas (8) uint8_t room[512] {};
    // The record gives its own length, and the smaller of that and the buffer is copied, so a long
    // record cannot overrun the buffer.
    std::memcpy (room, &frame, std::min<size_t> (sizeof room, (size_t) frame.GetLength()));
    auto* copy = reinterpret_cast<CGuitarFrame*> (room);
    // An item on the page is placed by its offsets and page number, not by musical time, so slot
    // and clock are zeroed.
    copy->SetSlot (0);
    copy->SetClock (0, false);
    copy->SetHOffset (h);
    copy->SetVOffset (v);
    copy->SetPageNumber (m_page);
    if (alwaysShow)
        copy->alwaysShow = 1;
    CScoreTask* task = gDocManager.BeginTask ("Insert Chord Symbol");
    // Nothing in the score has changed yet, since the edits so far went into the local buffer.
    if (task == nullptr)
        return;
    task->SetUpdatePage (true);
    // The page items are saved before the new one is added, so the saved state is the one without
    // it.
    task->SavePageItems();
    s->AddPageItem (copy);
    task->Update();
    repaint();
}

void CPagePane::DropChordSymbol (const CGuitarFrame& frame, juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return;
    gArtist->SetGraphics (GetMeasureGraphics());
    TScoreCursor c = s->GetCursor();
    c.m_pPagePane = this;
    c.m_page = m_page;
    c.m_pPage = s->GetPage (m_page);
    // The cursor's item is the carried chord of the Chords page. It is cleared so that c does not
    // hand it on to SetCursor further down.
    c.m_pItem = nullptr;
    s->FindStaffAt ({ p.x, p.y }, &c);
    CStaff* st = c.m_pStaff;
    if (st == nullptr || c.m_pBar == nullptr || c.m_pPage == nullptr)
        return;
    int rowHeight = 0;
    const TRect title = c.m_pPage->GetLegendArea (&rowHeight);
    if (p.y < title.y)
        return;
    // the chord legend: on the first system's first shown staff, inside the title block
    bool firstShown = false;
    // The loop stops at the first shown staff of the first system, so the flag is true just when
    // that staff is the one under the drop.
    if (c.m_pLine != nullptr && c.m_pLine->m_number == 0)
        for (int i = 0; i < c.m_pLine->m_numStaves; ++i)
            if (s->IsStaffShown (c.m_pLine, i))
            {
                firstShown = i == c.m_track;
                break;
            }
    if (! s->IsScrollMode() && firstShown && s->m_bShowLegend && p.x >= title.x && p.x < title.x + title.w
        && p.y < title.y + title.h)
    {
        const int rowPixels = CScoreItem::PageToPixels16 (s, rowHeight);
        // Kept at 1 or more, because a small zoom could round the column width to 0 and the next
        // step divides by it.
        const int columnPixels = std::max (1, CScoreItem::PageToPixels16 (s, 600));
        // The drop snaps to the middle of a column 600 page units wide. With 60 pixels a column
        // and a point 130 pixels in, the column is 2 and the offset 300 + 1200 = 1500. Anything
        // below the first row goes to the second.
        InsertPageChordSymbol (s, frame, 300 + 600 * ((p.x - title.x) / columnPixels),
                               p.y < title.y + rowPixels ? 720 : 1440, true);
        return;
    }
    // half a space right, located again
    p.x += (int) (st->GetSpaceSize (s, 0) / 2.0f);
    s->FindStaffAt ({ p.x, p.y }, &c);
    // The shift can carry the point into another bar, so staff, bar and track bar are read again
    // and tested again.
    st = c.m_pStaff;
    CBar* bar = c.m_pBar;
    CTrkBar* tb = c.m_pTrkBar;
    if (st == nullptr || bar == nullptr || tb == nullptr)
        return;
    CGuitarFrame f = frame;
    {
        int clef = 0, key = 0;
        tb->FindClefAndKey (c.m_slot, c.m_staffRow, &clef, &key, nullptr);
        RespellForKey (f, key);
    }
    // This symbol goes into a bar and carries no page number, unlike one added by
    // InsertPageChordSymbol.
    f.pageNumber = -1;
    int row = 0;
    const int offset = st->YToOffset (c.m_pPage, p.y, 0);
    // The loop does not stop at a match, so the highest matching row wins, and row 0 is left when
    // none matches. With offsets 500 and 300 for rows 1 and 2, a point at 350 is under both 600
    // and 400 and gets row 2.
    for (int k = 1; k < std::min (4, st->m_numChordRows); ++k)
        if (offset < st->m_chordVOffsets[k] + 100)
            row = k;
    f.row = (uint8_t) row;
    // Two staff spaces, turned into slots, are the reach for snapping. A note found within it
    // gives the chord its exact slot and clock; without one the located position stands.
    const int t = bar->DistanceToSlots ((int) (2.0f * st->GetSpaceSize (s, 0)), st);
    if (CBarItem* n = tb->FindNoteAtSlot (c.m_itemSV, c.m_slot, t, false))
    {
        c.m_slot = n->GetSlot();
        c.m_clock = n->GetClock();
    }
    s->SetCursor (c);
    // The snapshot is taken before the insertion so that it holds the bar as it was. If none can
    // be made, nothing is inserted, though the cursor has moved.
    if (MakeSnapshotTask ("Insert Chord Symbol", c.m_track, c.m_bar) == nullptr)
        return;
    f.IBarItem (c.m_voice, (int) c.m_clock, c.m_slot);
    f.SetStaff (0);
    f.SetMute (true);
    if (tb->InsertItem (&f, true) != nullptr)
    {
        // The clocks are redone and the text is moved clear once the chord is in the bar; a
        // refused insertion skips both. The text step measures with the context set at the start
        // of this method.
        tb->RedoClocks (ProgramLayoutContext (tb->m_pScore), nullptr, nullptr);
        CTextJumper::RiseAllOverChords (*bar, gArtist);
    }
    repaint();
}

// ---- painting

void CPagePane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    CScore* s = GetScore();
    CPage* page = s != nullptr ? s->GetPage (m_page) : nullptr;
    const auto clip = g.getClipBounds();

    // The artist is shared with measuring code and other panes, so its previous context is kept
    // and put back at the end. An early return in between would leave it pointing to a dead
    // Graphics.
    juce::Graphics* saved = gArtist->GetGraphics();
    m_bPainted = true;
    gArtist->SetGraphics (&g);
    const int paper = s != nullptr ? s->m_background : 0;
    gArtist->SetPaper (paper);
    PaintPaper (g, paper);
    // Two pixels at the right and bottom stay free for the shadow lines.
    g.fillRect (0, 0, w - 2, h - 2);

    // outer line half transparent, inner one opaque
    for (int i = 1; i <= 2; ++i)
    {
        // For a width of 100, the first pass draws the outer line at x 99 with alpha 0.5 and the
        // second the inner one at x 98 with alpha 1. The rows at the bottom follow the same
        // pattern.
        const int e = 3 - i;
        g.setColour (kShadow.withAlpha ((float) i * 0.5f));
        g.drawVerticalLine (w + e - 3, (float) e, (float) (h - 1));
        g.drawHorizontalLine (h + e - 3, (float) i, (float) (w + e - 2));
    }

    if (page != nullptr && s->m_bShowGrid)
        DrawPageGrid (g, m_bBlank ? w : w - 2, m_bBlank ? h : h - 2);
    if (page != nullptr)
    {
        // The groove setting depends on this score's font but lives in the shared artist, so it is
        // restored after the page is drawn.
        const uint8_t groove = gArtist->m_bGroove;
        gArtist->m_bGroove = s->m_fontType == 1 ? 1 : 0;
        g.saveState();
        g.setColour (juce::Colours::black);
        TDrawContext dc = WithProgramState (MakeDrawContext (*gArtist, *s, { clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight() },
                                                             TDrawMode::kScreen));
        // GetView cannot be null here: a page was found, which needs a score, and GetScore gives
        // one only through a view.
        if (const CDragTask* task = GetView()->m_pDragTask)
            dc.drag = &task->GetInfo();
        page->Draw (dc);
        g.restoreState();
        gArtist->m_bGroove = groove;
    }
    // Drawn last so that the band or curve lies over the page, and also when there is no page.
    DrawOverlay (g);
    gArtist->SetGraphics (saved);
}

void CPagePane::DrawOverlay (juce::Graphics& g)
{
    const CScoreView* view = GetView();
    const CDragTask* task = view != nullptr ? view->m_pDragTask : nullptr;
    const TRect band = task != nullptr ? task->GetBand() : TRect {};
    if (band.w > 0 && band.h > 0)
    {
        // While a band is being dragged, panes of other pages stop here and show no data curve
        // either.
        if (task->m_curPage != m_page)
            return;
        const juce::Rectangle<int> r (band.x, band.y, band.w, band.h);
        g.setColour (kBand.withAlpha (0.3f));
        g.fillRect (r);
        g.setColour (kBand);
        g.drawRect (r, 1);
        return;
    }
    if (gDataCurve.size() < 2 || gDataCurveStaff == nullptr)
        return;
    // The staff's bottom line is the base on which the filled shape is closed.
    const float base = (float) gDataCurveStaff->GetBottomLineY (DataCurvePage(), gDataCurveRow);
    const auto first = gDataCurve.front().toFloat(), last = gDataCurve.back().toFloat();
    juce::Path p;
    // A straight curve uses just the first and last points: up from the base, across, and down
    // again. The other kind runs through all of them.
    if (gDataCurveStraight)
    {
        p.startNewSubPath (first.x + 0.5f, base + 0.5f);
        p.lineTo (first.x + 0.5f, first.y + 0.5f);
        p.lineTo (last.x + 0.5f, last.y + 0.5f);
        p.lineTo (last.x + 0.5f, base - 0.5f);
    }
    else
    {
        p.startNewSubPath (first.x, base);
        for (const auto& pt : gDataCurve)
            p.lineTo (pt.toFloat());
        p.lineTo (last.x, base);
    }
    p.closeSubPath();
    g.setColour (kBand.withAlpha (0.3f));
    g.fillPath (p);
}

// ---- pointer feedback

void CPagePane::ShowPointer (bool show)
{
    // A repeated call must end here. A second hide would otherwise store the invisible cursor as
    // the one to restore, and the pointer would stay hidden.
    if (show == ! m_bPointerHidden)
        return;
    m_bPointerHidden = ! show;
    if (! show)
        m_shownCursor = getMouseCursor();
    setMouseCursor (show ? m_shownCursor : juce::MouseCursor (juce::MouseCursor::NoCursor));
    updateMouseCursor();
}

void CPagePane::ShowToolCursor()
{
    switch (gCursorMode)
    {
        case 0: SetCursor (this, kCursorArrow); break;
        case 1: SetCursor (this, kCursorCross); break;
        case 2: SetCursor (this, kCursorEraser); break;
        case 3: SetCursor (this, kCursorScale); break;
        case 4: SetCursor (this, kCursorHand); break;
        // Mode 5 also lands here: its cursor depends on the modifier keys, so FollowPointer sets
        // it.
        default: break;
    }
}

void CPagePane::mouseEnter (const juce::MouseEvent&) { ShowToolCursor(); }

void CPagePane::mouseExit (const juce::MouseEvent&)
{
    SetCursor (this, kCursorArrow);
    m_cursor.setVisible (false); // else the preview stays behind where the pointer left the page
}

void CPagePane::mouseMove (const juce::MouseEvent& e)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return;
    setTooltip ({});
    SaveModifierKeys (e.mods);
    FollowPointer (e.getPosition(), e.mods);
}

// Refreshes the feedback without a mouse event, so the modifier keys are read from their current
// state.
void CPagePane::FollowToolAtMouse (juce::Point<int> p)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return;
    ShowToolCursor();
    FollowPointer (p, juce::ModifierKeys::getCurrentModifiers());
    // the preview hides itself when the new tool enters no notes
    m_cursor.repaint();
}

void CPagePane::LocatePreview (CScore& s, juce::Point<int> p)
{
    TScoreCursor& rec = m_cursor.m_record;
    // Starting from the score's cursor keeps whatever FindStaffAt does not set. The result goes
    // into the preview's record, so the insertion point stays put.
    rec = s.GetCursor();
    rec.m_page = m_page;
    s.FindStaffAt ({ p.x, p.y }, &rec);
}

void CPagePane::PlacePreview (CScore& s, juce::Point<int> p)
{
    SetCursor (this, kCursorNone);
    const TScoreCursor& rec = m_cursor.m_record;
    // Read from the record, so LocatePreview has to run first; otherwise the width would follow
    // the track found for an earlier point.
    const bool drums = rec.m_pTrack != nullptr && rec.m_pTrack->m_trackType == CTrack::kPercussion;
    const int ch = s.ScaleToScreen (90), cw = s.ScaleToScreen (drums ? 250 : 60);
    // Centres the preview on the pointer: with a size of 60 by 90 and the pointer at 200, 100, its
    // corner is at 170, 55.
    m_cursor.setBounds (p.x - cw / 2, p.y - ch / 2, cw, ch);
    m_cursor.m_pointerX = p.x;
    m_cursor.m_pointerY = p.y;
    m_cursor.setVisible (true);
    m_cursor.repaint();
}

void CPagePane::ShowNotePreview (CScore& s, juce::Point<int> p)
{
    LocatePreview (s, p);
    PlacePreview (s, p);
}

void CPagePane::FollowPointer (juce::Point<int> p, juce::ModifierKeys mods)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return;
    if (gFlags[kFlagSeqRunning] != 0)
    {
        SetCursor (this, kCursorArrow);
        return;
    }
    if (gMainView != nullptr && gScoreView != nullptr)
        gMainView->MoveRulerMarks (gScoreView->getLocalPoint (this, p));
    // The ruler marks have already followed the pointer by this point. Over an item the cursor
    // shown for it is left alone.
    if (gFlags[kFlagOpening] != 0 || m_bOverItem)
        return;

    LocatePreview (*s, p);
    switch (gCursorMode)
    {
        case 0: SetCursor (this, kCursorArrow); break;
        case 1:
        {
            const int pw = s->GetScreenPageWidth(), ph = s->GetScreenPageHeight();
            // The comparisons are strict, so a point exactly on a margin counts as outside and
            // gets the arrow without a preview.
            const bool inside = p.x > s->GetScreenPageLeftMargin (m_page) && p.y > s->GetScreenTopMargin()
                                && p.x < pw - s->GetScreenRightMargin() && p.y < ph - s->GetScreenBottomMargin();
            if (! inside)
            {
                SetCursor (this, kCursorArrow);
                m_cursor.setVisible (false);
            }
            else if (NoteTool() && gFlags[kFlagStepInput] != 0)
            {
                // in step input a click only moves the cursor: no note to show under the pointer
                SetCursor (this, kCursorArrow);
                m_cursor.setVisible (false);
            }
            else if (NoteTool() && gInsertController == -1)
                PlacePreview (*s, p);
            else
                // over a lyric the text tool edits the hover shows the I-beam; a move keeps it
                SetCursor (this, m_bOverText ? kCursorText : kCursorCross);
            break;
        }
        // The eraser cursor was set by ShowToolCursor and is left as it is.
        case 2: break;
        case 3: SetCursor (this, kCursorScale); break;
        case 4: SetCursor (this, kCursorHand); break;
        case 5: SetCursor (this, mods.isCommandDown() ? kCursorZoomOut : kCursorZoomIn); break;
        default: break;
    }
}

// ---- insertion point

void CPagePane::AdvanceInsertPoint (bool keepPointer)
{
    CScore* s = GetScore();
    if (s == nullptr || s->IsEmpty())
        return;
    // A reference to the score's own cursor, so the steps below move the real insertion point.
    TScoreCursor& c = s->m_cursor;
    if (c.m_slot >= 1024)
    {
        CBar* bar = s->GetBar (c.m_bar);
        CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
        // With first bar 4 and four bars in the line, bar 7 is the last: slot 1024 there is pulled
        // back to 1023. From bar 5 the cursor goes to slot 0 of bar 6, if the score has that bar.
        const bool lastOfLine = line != nullptr && c.m_bar >= line->m_firstBar + line->m_numBars - 1;
        if (bar == nullptr || c.m_bar >= s->GetNumBars() - 1 || lastOfLine)
            c.m_slot = 1023;
        else
        {
            ++c.m_bar;
            c.m_slot = 0;
            c.m_clock = 0.0;
            // The cursor keeps pointers beside its indexes, so both are fetched again for the new
            // bar.
            c.m_pBar = s->GetBar (c.m_bar);
            c.m_pTrkBar = s->GetTrkBar (c.m_track, c.m_bar);
        }
    }
    CBar* bar = s->GetBar (c.m_bar);
    const int barPage = s->GetPageOfBar (c.m_bar);
    CScoreView* view = GetView();
    // The bar may lie on another page than this pane's; without a pane for it, this one stands in.
    CPagePane* pane = view->GetPagePane (barPage);
    if (pane == nullptr)
        pane = this;
    auto* port = view->findParentComponentOfClass<juce::Viewport>();
    if (NoteTool() && port != nullptr && c.m_pTrkBar != nullptr)
    {
        const TRect r = c.m_pTrkBar->GetRect();
        // The bar's right edge as seen in the viewport: pane at 20, bar at 900 with width 200,
        // scrolled by 100, gives 1020. In a view 1000 wide the bar is cut off, so the view
        // scrolls.
        const int right = pane->getX() + r.x + r.w - port->getViewPositionX();
        if (right > port->getViewWidth())
        {
            // On a page change the view goes to that page's corner first, then to the bar within
            // it.
            if (! s->IsScrollMode() && barPage != m_page)
                view->ScrollToPageCorner (barPage);
            view->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, -1);
        }
    }
    // This comes after the scrolling, because the screen position of the point depends on where
    // the pane now lies.
    if (! keepPointer && bar != nullptr && c.m_pStaff != nullptr)
    {
        const juce::Point<int> local (bar->SlotToX (c.m_slot, c.m_pStaff), c.m_pStaff->SPosToY (bar->GetPage(), c.m_sPos, c.m_staffRow, 0));
        PointerSeam::MoveTo (pane->localPointToGlobal (local));
    }
}
