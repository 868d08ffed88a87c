/*
 * Draws a vertical keyboard beside the piano roll, or a list of drum names when the cursor's track
 * is percussion, and lets the mouse play it. Painting and hit-testing share one layout: key 127 on
 * top, one row per key, shifted by the scroll offset. A single press sounds a key, dragging slides
 * the sound from key to key, and release silences it; m_soundingKey carries the note between these
 * handlers, with -1 meaning nothing to release. A double click instead selects the track's notes
 * of that pitch.
 */
#include "views/linear/CGraphicPianoKeys.h"
#include "app/Flags.h"
#include "app/TPreferences.h"
#include "audio/CTrackDevice.h"
#include "app/Helpers.h"
#include "commands/CDocManager.h"
#include "items/CHead.h"
#include "items/CRawNote.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CGraphicViewContainer.h"
#include "views/linear/CGraphicInfo.h"
#include "views/linear/CGraphicLane.h"

// The floor of 1 keeps the division in KeyAtY valid.
int CGraphicPianoKeys::KeyHeight() const { return std::max (1, m_container->m_info.m_keyHeight); }

// Inverts the row layout of paint. With rows 10 high, an offset of 300 and y = 25, 325 / 10 gives
// row 32, so key 95. Rows outside 0..127 give -1, which callers treat as no key.
int CGraphicPianoKeys::KeyAtY (int y) const
{
    const int key = 127 - (GetOffsetY() + y) / KeyHeight();
    return key >= 0 && key <= 127 ? key : -1;
}

void CGraphicPianoKeys::paint (juce::Graphics& g)
{
    const int k = KeyHeight(), w = getWidth();
    g.fillAll (juce::Colour (0xffb0b0b0).brighter (0.5f));
    g.saveState();
    // From here rows are drawn in whole-keyboard coordinates, so top and bottom bound the visible
    // slice and rows outside it are skipped.
    g.setOrigin (0, -GetOffsetY());
    CTrack* track = gActiveScore != nullptr ? gActiveScore->GetTrack (gActiveScore->GetCursor().m_track) : nullptr;
    const int top = GetOffsetY(), bottom = top + getHeight();
    if (track != nullptr && track->m_trackType == CTrack::kPercussion)
    {
        g.setFont (std::min (0.8f * (float) k, 11.0f));
        for (int p = 127; p >= 0; --p)
        {
            const int t = (127 - p) * k;
            if (t + k < top || t > bottom)
                continue;
            g.setColour (juce::Colour (0xff555555));
            // One pixel taller than the row, so neighbouring boxes share a border line.
            g.drawRect (0, t, w, k + 1, 1);
            juce::String name = track->GetDrumName (p, 0);
            if (name.isEmpty())
                name = CGraphicLane::NoteName (p);
            g.drawText (name, 4, t, w - 8, k, juce::Justification::centredLeft);
        }
    }
    else
    {
        g.setFont ((float) k);
        for (int p = 127; p >= 0; --p)
        {
            const int t = (127 - p) * k, c = p % 12;
            if (t + k < top || t > bottom)
                continue;
            auto line = [&] (int y)
            {
                g.setColour (juce::Colours::black);
                g.drawHorizontalLine (y, 0.0f, (float) w);
                g.drawVerticalLine (w - 1, (float) y - 1.0f, (float) y + 2.0f);
            };
            const bool black = c == 1 || c == 3 || c == 6 || c == 8 || c == 10;
            if (black)
            {
                const int tt = c == 1 || c == 6 ? t - 1 : c == 3 || c == 10 ? t + 1 : t;
                g.setColour (juce::Colours::black);
                g.fillRoundedRectangle (-2.0f, (float) tt + 1.0f, 0.65f * (float) w, (float) (k - 2), 2.0f);
                // The divider between two white keys runs through the middle of the black key that
                // separates them.
                line (tt + k / 2);
                if (p == m_hoverKey)
                {
                    g.setColour (juce::Colour (0xffc0c0c0));
                    g.fillRect (26, tt + 2, 16, k - 4);
                }
            }
            else if (p == m_hoverKey)
            {
                const int y = c == 2 || c == 7 || c == 9 ? t + 3 : c == 4 || c == 11 ? t + 5 : t + 1;
                g.setColour (juce::Colour (0xff808080));
                g.fillRect (60, y, 16, k - 4);
            }
            // C and F have no black key directly below them, so their divider goes on the lower
            // edge of their own row. The label puts pitch 60 at 60 / 12 - 2 = 3, plus the
            // m_middleC preference.
            if (c == 0)
            {
                g.setColour (juce::Colour (0xff808080));
                g.drawText ("C" + juce::String (p / 12 - 2 + gPrefs.m_middleC), 0, t, w - 4, k - 2, juce::Justification::bottomRight);
                line (t + k);
            }
            else if (c == 5)
                line (t + k);
        }
    }
    // The side borders belong to the component, not the scrolled content, so the origin is
    // restored first.
    g.restoreState();
    g.setColour (juce::Colour (0xff555555));
    g.drawVerticalLine (0, 0.0f, (float) getHeight());
    g.drawVerticalLine (w - 1, 0.0f, (float) getHeight());
}

// Plays on the cursor's track; a note-off is the same call with velocity 0.
void CGraphicPianoKeys::Sound (int key, bool on)
{
    if (gActiveScore == nullptr || key < 0)
        return;
    if (CTrack* track = gActiveScore->GetTrack (gActiveScore->GetCursor().m_track))
        CTrackDevice::PlayNote (*track, key, on ? 100 : 0, 0, false);
}

void CGraphicPianoKeys::mouseMove (const juce::MouseEvent& e)
{
    const int key = KeyAtY (e.y);
    if (key != m_hoverKey)
    {
        m_hoverKey = key;
        repaint();
    }
    m_container->m_graphicData.PassMouseMove (e);
}

void CGraphicPianoKeys::mouseExit (const juce::MouseEvent&)
{
    m_hoverKey = -1;
    repaint();
}

void CGraphicPianoKeys::mouseDown (const juce::MouseEvent& e)
{
    if (gFlags[kFlagSeqRunning] != 0 || gFlags[kFlagSaving] != 0 || gActiveScore == nullptr)
        return;
    SaveModifierKeys (e.mods);
    const int key = KeyAtY (e.y);
    if (e.getNumberOfClicks() == 1)
    {
        Sound (key, true);
        m_soundingKey = key;
        return;
    }
    // The first click's release has already silenced its key, so clearing this makes the drag and
    // release that follow a double click do nothing.
    m_soundingKey = -1;
    if (e.getNumberOfClicks() == 2 && key >= 0)
        SelectKeyNotes (key, gFlags[kFlagControl] != 0);
}

// Walks every measure of the cursor's track and adds just the matching heads, so a chord is
// selected only in part. Without extend the previous selection is dropped first.
void CGraphicPianoKeys::SelectKeyNotes (int key, bool extend)
{
    CScore* s = gActiveScore;
    CSelect* sel = s != nullptr ? s->GetSelection() : nullptr;
    if (sel == nullptr)
        return;
    if (! extend)
        gDocManager.DeselectAll();
    const int track = s->GetCursor().m_track;
    for (int b = 0; b < s->GetNumBars(); ++b)
    {
        CTrkBar* tb = s->GetTrkBar (track, b);
        if (tb == nullptr)
            continue;
        for (CScoreItem* it = nullptr; tb->GetNextAnyNote (it);)
        {
            auto* note = static_cast<CRawNote*> (it);
            if (note->IsDeleted())
                continue;
            for (int i = 0; i < note->GetNumParts(); ++i)
                if (note->GetHead (i)->pitch == key)
                    sel->AddItem (note, i, tb, nullptr);
        }
    }
    gDocManager.Repaint (true);
}

void CGraphicPianoKeys::mouseDrag (const juce::MouseEvent& e)
{
    const int key = KeyAtY (e.y);
    if (key != m_hoverKey)
    {
        m_hoverKey = key;
        repaint();
    }
    // The old key is released before the new one starts, so one note sounds at a time. Off the
    // keyboard key is -1 and the last key keeps sounding until release.
    if (m_soundingKey >= 0 && key >= 0 && key != m_soundingKey)
    {
        Sound (m_soundingKey, false);
        Sound (key, true);
        m_soundingKey = key;
    }
    // the roll scrolls up or down toward the mouse; the keys follow its scroll
    auto& port = m_container->m_graphicData.m_pianoViewport;
    const auto inPort = e.getEventRelativeTo (&port).getPosition();
    // Passing the horizontal middle of the viewport keeps the pointer's x from triggering sideways
    // scrolling; only its y, near or beyond the upper or lower edge, does.
    port.autoScroll (port.getWidth() / 2, inPort.y, 3, 50);
}

void CGraphicPianoKeys::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto& port = m_container->m_graphicData.m_pianoViewport;
    port.mouseWheelMove (e.getEventRelativeTo (&port), wheel);
}

void CGraphicPianoKeys::mouseUp (const juce::MouseEvent&)
{
    if (m_soundingKey < 0)
        return;
    Sound (m_soundingKey, false);
    m_soundingKey = -1;
}
