/*
 * Shows where the cursor or playback stands, as a row of digit fields or as one SMPTE time code.
 * Update drives it: a tick flips a page if an arrow is held, lets the document manager follow
 * playback, splits the cursor's clock into bar, beat and clock, and hands the numbers to the child
 * fields, which repaint themselves on a change. Painting also stores the arrow rectangles that
 * mouseDown tests later. Menu choices are written to gPrefs, and the transport's layout then
 * brings gShowTempoMeter and the pane's width into line.
 */
#include "views/CTimePane.h"
#include "commands/CurrentRecords.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/CAudioEngine.h"
#include "commands/CDocManager.h"
#include "controls/ComboFillers.h"
#include "controls/CTheme.h"
#include "platform/CModalSeam.h"
#include "items/CBarNumber.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "dialogs/CGotoDlg.h"
#include "views/CScoreView.h"
#include "views/CTransport.h"

namespace
{
// The narrowed digits go with the fixed step of 12 or 16 pixels per digit used in paint and
// resized; a change of font or scale needs those steps checked too.
juce::Font DigitFont (float size) { return juce::Font ("Arial", size, juce::Font::plain).withHorizontalScale (0.75f); }
} // namespace

// ---- fields

juce::String CTimePane::CDigitPane::GetText() const
{
    switch (m_kind)
    {
        case kBar: return juce::String (m_value);
        // A single digit gets a leading zero: 7 gives "07", 12 stays "12".
        case kBeat: return m_value <= 9 ? "0" + juce::String (m_value) : juce::String (m_value);
        case kClock: return juce::String::formatted ("%03d", m_value);
        case kPage: return juce::String (m_value);
        case kLoad: return juce::String (m_value) + "%";
        // The tempo is held in hundredths: 12050 becomes "120.50" and then "120.5". The zeros and
        // the point are trimmed in two passes, so 12000 goes from "120.00" to "120." to "120";
        // trimming both characters at once would eat into the whole number and leave "12".
        case kTempo: return juce::String (m_value / 100.0, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        case kMeter: return juce::String (m_value) + "/" + juce::String (m_value2);
        case kTimeCode:
        {
            CScore* main = gMainScore;
            if (main == nullptr || main->IsEmpty() || gActiveScore == nullptr)
                return "00:00:00:00";
            const int clock = (int) gActiveScore->GetCursor().m_clock;
            // Here m_value is the zero-based bar stored by Update, which can be one past the last
            // measure, hence the clamp. The clock is not kept in the field but read from the
            // cursor on every call, so the text can change while m_value stays the same.
            return SmpteTimeString (gActiveScore->m_timeCodeType, 0, (int64_t) main->GetTimeAt (std::min (m_value, main->GetNumBars() - 1), clock) + main->m_timeCodeStart);
        }
        default: return {};
    }
}

juce::String CTimePane::CDigitPane::GetFaintZeros() const
{
    // the bar number always shows four digits; its pad zeros are faint
    if (m_kind != kBar)
        return {};
    // Bar 12 has two digits and gets "00"; a number of four or more digits gets no padding. A
    // negative value is measured as 0.
    const int digits = juce::String (juce::jmax (0, m_value)).length();
    return juce::String::repeatedString ("0", juce::jmax (0, 4 - digits));
}

void CTimePane::CDigitPane::paint (juce::Graphics& g)
{
    const juce::Colour colour = CTheme::Colour (82);
    const int W = getWidth(), H = getHeight();
    const int dw = gWideView ? 16 : 12;
    g.setColour (colour);
    switch (m_kind)
    {
        case kBar:
        {
            g.setFont (DigitFont (gWideView ? 42.0f : 30.0f));
            const juce::String text = GetText(), zeros = GetFaintZeros();
            g.drawText (text, 0, 0, W, H, juce::Justification::bottomRight, false);
            g.setColour (colour.withMultipliedAlpha (0.2f));
            // Each zero is drawn alone, right-aligned to an edge one digit step further left. For
            // "12" in a field 48 wide with a step of 12, the zeros end at 24 and at 12.
            for (int i = 0; i < zeros.length(); ++i)
                g.drawText ("0", 0, 0, W - (text.length() + i) * dw, H, juce::Justification::bottomRight, false);
            break;
        }
        case kBeat:
        case kClock:
            g.setFont (DigitFont (gWideView ? 42.0f : 30.0f));
            g.drawText (GetText(), 0, 0, W, H, juce::Justification::bottomRight, false);
            break;
        case kPage:
            g.setFont (DigitFont (gWideView ? 42.0f : 30.0f));
            g.drawText (GetText(), 0, 0, W, H, juce::Justification::centredBottom, false);
            break;
        case kTimeCode:
        {
            const float size = gWideView ? 46.0f : 36.0f;
            g.setFont (DigitFont (size));
            // The text box ends at about 80 % of the height. With a height of 34 and size 36 the
            // top is 27.2 - 36, cut to -8, so the box begins above the field's own edge.
            g.drawText (GetText(), 0, (int) (0.8f * H - size), W, (int) size, juce::Justification::centredBottom, false);
            break;
        }
        case kLoad:
        case kTempo:
        case kMeter:
        {
            const float size = gWideView ? 14.0f : 11.0f;
            g.setFont (CTheme::UIFont (size));
            static const char* const kCaptions[] = { "CPU", "Tempo", "Meter" };
            // The index works only while kLoad, kTempo and kMeter follow one another in Kind in
            // the order of these captions.
            const juce::String caption = TRANS (kCaptions[m_kind - kLoad]);
            // Alone, the load has a small box of its own and stacks the caption over the value.
            // Beside tempo and meter it becomes one more row, with caption and value meeting at
            // the middle.
            if (m_kind == kLoad && ! gShowTempoMeter)
            {
                g.drawText (caption, 0, 0, W, H / 2 - 2, juce::Justification::centredBottom, false);
                g.drawText (GetText(), 0, H / 2 - 2, W, (int) size + 2, juce::Justification::centredTop, false);
            }
            else
            {
                g.drawText (caption + ":", 0, 0, W / 2, H - 4, juce::Justification::bottomRight, false);
                g.drawText (GetText(), W / 2 + 1, 0, W / 2, H - 4, juce::Justification::bottomLeft, false);
            }
            break;
        }
        default: break;
    }
}

void CTimePane::CDigitPane::mouseDown (const juce::MouseEvent& e)
{
    // The fields lie on top of the pane and take its clicks, so a popup click is passed on in the
    // pane's coordinates to open the menu. Other clicks on a field end here.
    if (e.mods.isPopupMenu())
        if (auto* pane = dynamic_cast<CTimePane*> (getParentComponent()))
            pane->mouseDown (e.getEventRelativeTo (pane));
}

void CTimePane::CDigitPane::SetValue (int value, int second)
{
    // Only the meter compares the second number, since 3/4 to 3/8 changes nothing but that. For
    // the other kinds it is ignored.
    if (value == m_value && (m_kind != kMeter || second == m_value2))
        return;
    m_value = value;
    if (m_kind == kMeter)
        m_value2 = second;
    repaint();
}

// ---- the pane

CTimePane::CTimePane()
{
    setName ("Time Display");
    // Indexed by Kind: bar, beat and page begin at 1, and the meter's 4 joins the default m_value2
    // of 4 to read "4/4". The values are written directly, as there is nothing to repaint yet.
    const int starts[8] = { 1, 1, 0, 1, 0, 0, 0, 4 };
    for (int k = 0; k < 8; ++k)
    {
        m_fields[k] = std::make_unique<CDigitPane> (k);
        m_fields[k]->m_value = starts[k];
        // The fields are added hidden. The load and the measure fields are switched on below;
        // tempo and meter wait for ShowTempoMeter.
        addChildComponent (m_fields[k].get());
    }
    Field (CDigitPane::kLoad).setVisible (true);
    ShowMeasureDisplay (true);
}

CTimePane::~CTimePane() = default;

// The measure fields and the time code exclude each other, and paint and Update take the time code
// field's visibility as the current mode. The page field is set again by Update, which hides it in
// scroll mode.
void CTimePane::ShowMeasureDisplay (bool measure)
{
    for (int k : { CDigitPane::kBar, CDigitPane::kBeat, CDigitPane::kClock, CDigitPane::kPage })
        Field (k).setVisible (measure);
    Field (CDigitPane::kTimeCode).setVisible (! measure);
}

void CTimePane::ShowTempoMeter (bool show)
{
    Field (CDigitPane::kTempo).setVisible (show);
    Field (CDigitPane::kMeter).setVisible (show);
}

void CTimePane::resized()
{
    const int W = getWidth(), H = getHeight();
    ShowTempoMeter (gShowTempoMeter);
    const int dh = gWideView ? 34 : 20, dw = gWideView ? 16 : 12;
    // The bar, beat, clock and page fields hang on x0. For a width of 190 without tempo, x0 is 63
    // + 2 = 65, which puts the bar at 5 to 53, the beat at 59 to 83, the clock at 90 to 126 and
    // the page at 130 to 166.
    const int x0 = W / 3 + (gShowTempoMeter ? (gWideView ? -12 : -8) : 2);
    Field (CDigitPane::kBar).setBounds (x0 - 5 * dw, 6, 4 * dw, dh);
    Field (CDigitPane::kBeat).setBounds (x0 - dw / 2, 6, 2 * dw, dh);
    const int clockX = x0 + 2 * dw + 1;
    Field (CDigitPane::kClock).setBounds (clockX, 6, 3 * dw, dh);
    Field (CDigitPane::kPage).setBounds (clockX + 3 * dw + 4, 6, 3 * dw, dh);
    Field (CDigitPane::kTimeCode).setBounds (2, 4, 11 * dw, H - 8);
    if (gShowTempoMeter)
    {
        const int w = gWideView ? 88 : 70, h = gWideView ? 18 : 13;
        // The three rows reach 10 pixels past the right edge. Their texts meet at the middle of
        // the box, so at width 230 a 70 pixel box starts at 170 and its value at 206.
        Field (CDigitPane::kTempo).setBounds (W + 10 - w, 2, w, h);
        Field (CDigitPane::kMeter).setBounds (W + 10 - w, gWideView ? 20 : 15, w, h);
        Field (CDigitPane::kLoad).setBounds (W + 10 - w, gWideView ? 38 : 28, w, h);
    }
    else
        Field (CDigitPane::kLoad).setBounds (W - 32, H / 2 - 15, 30, 24);
}

void CTimePane::paint (juce::Graphics& g)
{
    // a sunken display box
    const auto r = getLocalBounds().toFloat();
    g.setColour (CTheme::Colour (1).darker (0.6f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawHorizontalLine (getHeight() - 1, 3.0f, r.getWidth() - 3.0f);
    // The captions and colons belong to the measure fields, which are hidden in this mode.
    if (Field (CDigitPane::kTimeCode).isVisible())
        return;

    const float size = gWideView ? 14.0f : 11.0f;
    g.setColour (CTheme::Colour (82));
    g.setFont (juce::Font ("Arial", size, juce::Font::plain));
    const int base = getHeight() - 4;
    const auto caption = [&] (int kind, const char* text)
    {
        const auto& f = Field (kind);
        // The box is 10 pixels wider than the field on both sides to leave room for a caption,
        // perhaps a translated one, that is longer than the digits.
        g.drawText (TRANS (text), f.getX() - 10, base - (int) size, f.getWidth() + 20, (int) size + 2,
                    juce::Justification::centredBottom, false);
    };
    caption (CDigitPane::kBar, "Bar");
    caption (CDigitPane::kBeat, "Beat");
    caption (CDigitPane::kClock, "Clock");
    if (Field (CDigitPane::kPage).isVisible())
    {
        caption (CDigitPane::kPage, "Page");
        if (m_bHover)
        {
            const auto& f = Field (CDigitPane::kPage);
            // At size 11 the arrows are 8 pixels square. In a pane 42 high their centre is 42 - 4
            // - 3 = 35, so they cover 31 to 39 and stay within the bottom 14 pixels that mouseDown
            // accepts.
            const int u = (int) (0.8f * size);
            const int textW = juce::Font ("Arial", size, juce::Font::plain).getStringWidth (TRANS ("Page"));
            const int cx = f.getBounds().getCentreX(), cy = getHeight() - u / 2 - 3;
            // Measured from the translated caption, so the arrows keep to its sides in any
            // language. The rectangles keep their last values when the pointer leaves.
            m_arrows[0] = { cx - textW / 2 - 2 - u, cy - u / 2, u, u };
            m_arrows[1] = { cx + textW / 2 + 2, cy - u / 2, u, u };
            juce::Path left, right;
            left.addTriangle ((float) m_arrows[0].getRight(), (float) m_arrows[0].getY(), (float) m_arrows[0].getRight(),
                              (float) m_arrows[0].getBottom(), (float) m_arrows[0].getX(), (float) cy);
            right.addTriangle ((float) m_arrows[1].getX(), (float) m_arrows[1].getY(), (float) m_arrows[1].getX(),
                               (float) m_arrows[1].getBottom(), (float) m_arrows[1].getRight(), (float) cy);
            g.fillPath (left);
            g.fillPath (right);
        }
    }
    g.setFont (juce::Font ("Arial", 2.0f * (int) (0.8f * size), juce::Font::plain));
    const int colonY = getHeight() / 2 + (gWideView ? 5 : 0);
    g.drawSingleLineText (":", Field (CDigitPane::kBar).getRight(), colonY);
    g.drawSingleLineText (":", Field (CDigitPane::kBeat).getRight(), colonY);
}

void CTimePane::mouseEnter (const juce::MouseEvent&)
{
    m_bHover = true;
    repaint();
}

void CTimePane::mouseExit (const juce::MouseEvent&)
{
    m_bHover = false;
    repaint();
}

void CTimePane::mouseDown (const juce::MouseEvent& e)
{
    if (gActiveScore == nullptr)
        return;
    if (e.mods.isPopupMenu())
    {
        ShowMenu();
        return;
    }
    // Pages exist only outside scroll mode. The press merely records the arrow; the next Update
    // does the flip. Until the arrows have been drawn once, their rectangles are empty and contain
    // no point.
    if (! gActiveScore->IsScrollMode() && e.y > getHeight() - 14)
    {
        if (m_arrows[0].contains (e.getPosition()))
            m_heldArrow = 1;
        else if (m_arrows[1].contains (e.getPosition()))
            m_heldArrow = 2;
    }
}

void CTimePane::mouseUp (const juce::MouseEvent&) { m_heldArrow = 0; }

void CTimePane::Update()
{
    CScore* score = gActiveScore;
    // A held arrow has no effect while the sequencer runs, so it cannot pull the cursor away from
    // playback.
    if (score != nullptr && gFlags[kFlagSeqRunning] == 0 && m_heldArrow != 0)
    {
        const int64_t now = juce::Time::currentTimeMillis();
        // The deadline is not cleared on release, so a second press within 250 ms of a flip waits
        // for the rest of that time. It also moves on when the first or last page blocks the flip.
        if (now > m_nextFlipMs)
        {
            const int current = score->GetCursor().m_page;
            const int page = current + (m_heldArrow == 1 ? -1 : 1);
            if (page >= 0 && page <= score->GetPageCount() - 1 && page != current)
            {
                score->SetCurrentBar (score->GetFirstBarOfPage (page), -1);
                score->SetCurrentSlot (0);
                if (gScoreView != nullptr)
                {
                    // Read after both moves, so the view scrolls to the new page's first bar.
                    const auto& c = score->GetCursor();
                    gScoreView->ScrollToPosition (c.m_track, c.m_bar, c.m_staffRow, 0);
                    gScoreView->repaint();
                }
            }
            m_nextFlipMs = now + kFlipMs;
        }
    }
    // Runs after the flip and before the cursor is read, so the fields show the position of this
    // tick.
    gDocManager.FollowPlayback();

    // Without a score these give bar 1, beat 01 and clock 000.
    int bar = 0, beat = 0, clock = 0, printed = 1;
    if (score != nullptr)
    {
        const auto& c = score->GetCursor();
        bar = juce::jmax (0, c.m_bar);
        CBar* b = score->GetBar (bar);
        // The fallback of 480 also keeps the divisions below from dividing by zero. With 480,
        // clock 1000 gives beat 2 and clock 40, shown as "03" and "040".
        const int beatClocks = b != nullptr && b->GetBeatClocks() > 0 ? b->GetBeatClocks() : 480;
        beat = (int) c.m_clock / beatClocks;
        clock = (int) c.m_clock % beatClocks;
        // a cursor at a measure's end stands where the next measure starts, not on a beat past the meter
        if (b != nullptr && b->GetTotalClocks() > 0 && (int) c.m_clock >= b->GetTotalClocks())
        {
            // With 480 clocks a beat and 1920 in the measure, clock 1920 would otherwise show as
            // beat 05.
            ++bar;
            beat = clock = 0;
        }
        // the number the page prints (a pickup counts as 0); past the last measure the next one
        if (CBar* shown = score->GetBar (std::min (bar, score->GetNumBars() - 1)))
            printed = CBarNumber::GetPrintedNumber (shown) + (bar >= score->GetNumBars() ? 1 : 0);
    }
    const bool changed = bar != m_lastBar || beat != m_lastBeat || clock != m_lastClock;
    if (Field (CDigitPane::kTimeCode).isVisible() && changed)
    {
        // SetValue would skip the repaint when only the clock moved within a bar, so the value is
        // stored and the repaint asked for directly.
        Field (CDigitPane::kTimeCode).m_value = bar;
        Field (CDigitPane::kTimeCode).repaint();
    }
    m_lastBar = bar;
    m_lastBeat = beat;
    m_lastClock = clock;
    Field (CDigitPane::kBar).SetValue (printed);
    Field (CDigitPane::kBeat).SetValue (beat + 1);
    Field (CDigitPane::kClock).SetValue (clock);
    Field (CDigitPane::kLoad).SetValue (gAudioEngine != nullptr ? juce::roundToInt (gAudioEngine->GetCpuUsage() * 100.0) : 0);

    if (gShowTempoMeter && score != nullptr)
    {
        int top = 4, bottom = 4;
        gDocManager.GetCurrentMeter (top, bottom);
        Field (CDigitPane::kTempo).SetValue (gDocManager.GetCurrentTempo());
        Field (CDigitPane::kMeter).SetValue (top, bottom);
    }
    if (score != nullptr)
    {
        // Checked on each tick because the score can enter or leave scroll mode without telling
        // this pane.
        Field (CDigitPane::kPage).setVisible (! score->IsScrollMode() && gPrefs.m_bShowTimeCode == 0);
        Field (CDigitPane::kPage).SetValue (score->GetPageOfBar (bar) + 1);
    }
    if (gTransport != nullptr)
    {
        CScore* main = gMainScore;
        // Undo needs a step behind the position and redo one ahead of it: at position 2 of 3 both
        // are on, at 3 of 3 only undo. Without a main score both are off.
        gTransport->m_undoBtn.setEnabled (main != nullptr && main->GetUndoPos() > 0);
        gTransport->m_redoBtn.setEnabled (main != nullptr && main->GetUndoPos() < main->GetUndoCount());
    }
}

void CTimePane::ShowMenu()
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    // The item numbers are the results that MenuResult switches on; change them together.
    menu.addItem (1, TRANS ("Measure Display"), true, gPrefs.m_bShowTimeCode == 0);
    menu.addItem (2, TRANS ("SMPTE Display"), true, gPrefs.m_bShowTimeCode != 0);
    menu.addItem (3, TRANS ("Tempo and Meter"), true, gShowTempoMeter);
    menu.addSeparator();
    CScore* score = gActiveScore;
    if (score != nullptr && gFlags[kFlagSeqRunning] == 0)
    {
        menu.addItem (4, TRANS ("Go to Bar"));
        if (! score->IsScrollMode() && score->GetPageCount() > 1)
            menu.addItem (5, TRANS ("Go to Page"));
    }
    auto options = juce::PopupMenu::Options();
    // The menu is tied to the pane only while the pane is on screen and has a place to offer.
    if (isShowing())
        options = options.withTargetComponent (this);
    TransportMenuCallback (CModalSeam::PopupMenu (menu, options), this, 6);
}

void CTimePane::MenuResult (int result)
{
    if (result == 1 || result == 2)
    {
        // Choosing the display that is already active is harmless: the same preference and
        // visibility are set again. A dismissed menu gives 0, which matches no branch and leads
        // only to the repaint.
        gPrefs.m_bShowTimeCode = result == 2 ? 1 : 0;
        ShowMeasureDisplay (result == 1);
    }
    else if (result == 3)
        gPrefs.m_bShowTempo = gPrefs.m_bShowTempo != 0 ? 0 : 1;
    else if (result == 4 || result == 5)
        CGotoDlg::GoTo (result == 4);
    // These three results change the pane's width or its fields. The transport's layout recomputes
    // gShowTempoMeter from the preference just written, so the tempo toggle takes effect only
    // through this call.
    if (result >= 1 && result <= 3 && gTransport != nullptr)
        gTransport->resized();
    repaint();
}
