/*
 * Draws the track's picture and the captions of its name fields, and lets a click on the picture
 * choose another. Only a box with m_boxKind 0 does this; others get just the section's own
 * painting. Both paths work on the current track, and a choice is also copied to the main track
 * before the views are refreshed.
 */
#include "panels/CTPGroupBox.h"
#include "commands/CurrentRecords.h"
#include "app/Helpers.h"
#include "app/TPreferences.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "dialogs/CPickImage.h"
#include "panels/CTrackInfoPanel.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "views/CMainView.h"

juce::String CTPGroupBox::Caption (int i)
{
    // the French interface has its own caption for the group
    if (i == 2 && gPrefs.m_language == 1)
        return "Groupe:";
    static const char* const kCaptions[3] = { "Name", "Abbr", "Group" };
    return TRANS (kCaptions[juce::jlimit (0, 2, i)]) + ":";
}

void CTPGroupBox::paint (juce::Graphics& g)
{
    CSectionPane::paint (g);
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty() || m_boxKind != 0)
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    g.setFont (CTheme::UIFont (15.0f));
    const auto frame = PictureBounds().toFloat();
    g.setColour (CTheme::Colour (19));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (juce::Colour (0xff808080));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);
    // The flag alone decides whether a picture shows; m_imageIndex can keep a value while it is
    // off.
    if ((t->m_flags & CTrack::kShowImage) != 0)
    {
        const juce::Image image = t->GetImage();
        if (image.isValid())
            g.drawImage (image, { 15.0f, 36.0f, 50.0f, 50.0f }, juce::RectanglePlacement::centred);
    }
    g.setColour (CTheme::Colour (15));
    for (int i = 0; i < 3; ++i)
        if (m_fields[i] != nullptr)
        {
            const auto r = m_fields[i]->getBounds();
            const juce::String text = Caption (i);
            // Measured with the font set above, so the caption ends 2 pixels left of its field: a
            // field at x = 100 with a 40 pixel caption starts the text at 58.
            const int w = g.getCurrentFont().getStringWidth (text);
            g.drawSingleLineText (text, r.getX() - 2 - w, r.getCentreY() + 4);
        }
}

void CTPGroupBox::mouseDown (const juce::MouseEvent& e)
{
    // Saved before the early returns, so the keys are recorded for clicks outside the picture too.
    SaveModifierKeys (e.mods);
    if (m_boxKind != 0 || ! PictureBounds().contains (e.getPosition()))
        return;
    CScore* s = gActiveScore;
    if (s == nullptr || s->IsEmpty())
        return;
    CTrack* t = gDocManager.GetCurrentTrack();
    if (t == nullptr)
        return;
    const int current = (t->m_flags & CTrack::kShowImage) != 0 ? t->m_imageIndex : -1;
    const int result = RunPickImage (current, localPointToGlobal (juce::Point<int> (20, 50)));
    // A negative result changes nothing, 0 hides the picture and keeps its index, and a positive
    // one is the index plus one: 5 stores index 4.
    if (result < 0)
        return;
    // written to the main score's track, outside the undo list
    CTrack* main = gDocManager.GetMainTrack (gDocManager.GetCurrentTrackIndex());
    // Both pointers may be the same track; writing twice is harmless because the same values are
    // set.
    for (CTrack* track : { t, main })
        if (track != nullptr)
        {
            track->m_flags = (uint16_t) (result != 0 ? (track->m_flags | CTrack::kShowImage) : (track->m_flags & ~CTrack::kShowImage));
            if (result > 0)
                track->m_imageIndex = result - 1;
        }
    if (gMainScore != nullptr)
    {
        // The flags are set by hand here because the change makes no undo entry.
        gMainScore->m_bModified = true;
        gMainScore->m_bAutoSaveDirty = true;
    }
    if (gTrackInfoPanel != nullptr)
        gTrackInfoPanel->Refresh();
    repaint();
    if (gMainView != nullptr)
        gMainView->RepaintTrackListAndMixer();
}
