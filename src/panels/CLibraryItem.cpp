/*
 * Draws the rows of the library tree and turns clicks, double-clicks and drags on them into
 * actions. A click on a row without children stores its number and path in gLibraryPanel. A
 * double-click completes a track request from the panel's GetDropSettings and hands it to
 * gDocManager. Rows with children just open and close.
 */
#include "panels/CLibraryItem.h"
#include "commands/CurrentRecords.h"
#include "commands/CDocManager.h"
#include "controls/CTheme.h"
#include "controls/ComboFillers.h"
#include "panels/CLibraryPanel.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"

void CLibraryItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        g.fillAll (CTheme::Colour (3));
        g.setColour (CTheme::Colour (4));
    }
    else
        g.setColour (CTheme::Colour (21));
    g.setFont (15.0f);
    g.drawText (m_name, 3, 0, width - 6, height, juce::Justification::centredLeft, true);
}

void CLibraryItem::paintHorizontalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    if (getNumSubItems() > 0)
        return;
    g.setColour (CTheme::Colour (40).withAlpha (0.25f));
    g.drawLine (line);
}

void CLibraryItem::paintVerticalConnectingLine (juce::Graphics& g, const juce::Line<float>& line)
{
    if (getNumSubItems() > 0)
        return;
    g.setColour (CTheme::Colour (40).withAlpha (0.25f));
    g.drawLine (line);
}

void CLibraryItem::itemClicked (const juce::MouseEvent& e)
{
    if (getNumSubItems() > 0)
    {
        setOpen (! isOpen());
        return;
    }
    // Later clicks of a series are passed over, so a double-click doesn't run Click twice.
    if (e.getNumberOfClicks() == 1)
        Click (e.mods.isPopupMenu());
}

void CLibraryItem::Click (bool right)
{
    CLibraryPanel* panel = gLibraryPanel;
    if (panel == nullptr || getNumSubItems() > 0)
        return;
    if (! right)
    {
        panel->m_instrumentNumber = m_number;
        panel->m_presetPath = m_path;
        return;
    }
    // Library instruments and multi-part rows carry a number of their own and so get no menu.
    if (m_number != -1)
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("Delete"));
    if (CModalSeam::PopupMenu (menu) != 1)
        return;
    const juce::File file (m_path);
    // A stale row, such as one whose file vanished after the tree was built, leads to a rebuild
    // without a question. The rebuild deletes this item, so nothing may follow it but the return.
    if (! juce::File::isAbsolutePath (m_path) || ! file.existsAsFile())
    {
        panel->RebuildTree (true);
        return;
    }
    // a preset file is gone for good once deleted: ask first
    const int answer = CModalSeam::MessageBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Delete Preset"),
                                               TRANS ("Do you want to delete the preset") + " \"" + m_name + "\"?",
                                               TRANS ("Delete"), TRANS ("Cancel"));
    if (answer != 1)
        return;
    file.deleteFile();
    panel->RebuildTree (true); // deletes this item
}

void CLibraryItem::itemDoubleClicked (const juce::MouseEvent&) { DoubleClick(); }

void CLibraryItem::DoubleClick()
{
    CLibraryPanel* panel = gLibraryPanel;
    CScore* s = gActiveScore;
    if (panel == nullptr || s == nullptr || getNumSubItems() > 0 || m_number == -1)
        return;
    panel->m_instrumentNumber = m_number;
    TTrackRequest request;
    // This has to run before the lines below: it sets channel to 0, which is then replaced by -1,
    // and it leaves track, voice and place unset.
    panel->GetDropSettings (request);
    request.track = s->ValidateCurrent()->m_track;
    request.voice = -1;
    // below the current track, which the new one becomes: instruments entered one after
    // another stand in the order entered
    request.insertAfter = 1;
    request.channel = -1;
    gDocManager.InsertTracks (request);
}

juce::var CLibraryItem::getDragSourceDescription()
{
    CScore* s = gActiveScore;
    const bool part = s != nullptr && s->GetMainScore() != nullptr && s->GetMainScore() != s;
    // JUCE starts no drag for a void description, so folders can't be dragged, nor can rows while
    // a part is the active score.
    if (getNumSubItems() > 0 || part)
        return {};
    return m_number == -1 ? "UserPresetDrop" : "InstrumentDrop";
}
