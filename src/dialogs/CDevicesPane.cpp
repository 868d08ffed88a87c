/*
 * Paints and works the lists of the MIDI settings dialog, with m_mode choosing which of the
 * dialog's arrays a pane stands for. The records belong to the parent dialog, while the row texts
 * and ids are the pane's own, so a change has to reach both. Clicks pass through ClickRow, which
 * toggles or erases a device or opens the definitions menu. That menu's item ids are resolved
 * against gDefinitionMenuNames in InstrumentChosen, so the names must stay unchanged while the
 * menu is open.
 */
#include "dialogs/CDevicesPane.h"
#include "app/Helpers.h"
#include "audio/CAudioEngine.h"
#include "controls/ComboFillers.h"
#include "dialogs/CMIDISettingsDlg.h"
#include "platform/CModalSeam.h"

juce::StringArray gDefinitionMenuNames;

namespace
{
// Where the name starts in modes 0 and 1. ClickRow takes x up to 79 as the on/off column, so
// painting and hit test move together.
constexpr int kFirstColumn = 80;
} // namespace

// Null when the parent is not the settings dialog; callers test for that before they use it.
CMIDISettingsDlg* CDevicesPane::Dialog() const { return dynamic_cast<CMIDISettingsDlg*> (getParentComponent()); }

void CDevicesPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto dim = juce::Colours::white.withAlpha (0.6f);
    g.setFont (14.0f);
    g.setColour (juce::Colour (0xffffff00u));
    int x = 4;
    if (m_mode != 2)
    {
        TMidiDevice d;
        if (auto* dlg = Dialog())
        {
            const auto& list = m_mode == 0 ? dlg->m_inputs : dlg->m_outputs;
            // A row outside the array is painted from a default record instead of reading past the
            // end.
            if (row >= 0 && row < (int) list.size())
                d = list[(size_t) row];
        }
        // A device that is switched on but not connected still reads "Disabled"; its enabled value
        // is left alone.
        const bool on = d.enabled != 0 && d.present != 0;
        if (! on)
            g.setColour (dim);
        g.drawText (TRANS (on ? "Enabled" : "Disabled"), 4, 0, 80, height, juce::Justification::centredLeft, true);
        if (d.present == 0)
        {
            // the remove mark
            const int s = std::max (height - 4, 0), t = std::max (s - 4, 0), left = width - height;
            // For a row 200 wide and 20 high, s is 16, t is 12 and left is 180: the circle spans
            // 182 to 198 and the cross 184 to 196.
            g.drawEllipse ((float) (left + 2), 2.0f, (float) s, (float) s, 2.0f);
            g.drawLine ((float) (left + 4), 4.0f, (float) (left + 4 + t), (float) (4 + t), 2.0f);
            g.drawLine ((float) (left + 4), (float) (4 + t), (float) (left + 4 + t), 4.0f, 2.0f);
        }
        x = kFirstColumn;
    }
    auto text = m_texts[row];
    // Choosing "None" stores an empty name, which shows up here.
    if (text.isEmpty())
    {
        text = TRANS ("none");
        g.setColour (dim);
    }
    g.drawText (text, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void CDevicesPane::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    ClickRow (row, e.getEventRelativeTo (this).x - getRowPosition (row, true).getX());
}

void CDevicesPane::ClickRow (int row, int x)
{
    auto* dlg = Dialog();
    if (dlg == nullptr || row < 0)
        return;
    if (m_mode == 2)
    {
        ShowDefinitionMenu (row);
        return;
    }
    auto& list = m_mode == 0 ? dlg->m_inputs : dlg->m_outputs;
    if (row >= (int) list.size())
        return;
    auto& d = list[(size_t) row];
    if (x <= kFirstColumn - 1)
    {
        // For an output only the record changes here.
        d.enabled = d.enabled != 0 ? 0 : 1;
        // An input opens or closes at once.
        if (m_mode == 0 && gAudioEngine != nullptr)
            gAudioEngine->EnableMidiInput (d.name, d.enabled != 0);
        repaint();
    }
    if (x >= getWidth() - 20 && d.present == 0)
    {
        // This ends the life of the record d refers to, so d must not be read below. Texts and ids
        // lose the same row, or later rows would show their neighbour's data.
        list.erase (list.begin() + row);
        m_texts.remove (row);
        m_ids.remove (row);
        updateContent();
        repaint();
        if (m_mode == 0)
        {
            dlg->m_activityPane.m_count = (int) list.size();
            dlg->m_activityPane.repaint();
        }
        else
        {
            // The instrument list has a row for each output too and must shrink in step.
            dlg->m_instrumentList.m_texts.remove (row);
            dlg->m_instrumentList.m_ids.remove (row);
            dlg->m_instrumentList.updateContent();
            dlg->m_instrumentList.repaint();
            dlg->m_playPane.m_count = (int) list.size();
            dlg->m_playPane.repaint();
        }
    }
}

void CDevicesPane::ShowDefinitionMenu (int row)
{
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    menu.addItem (1, TRANS ("None"));
    const auto folder = GetMidiDeviceMapsFolder();
    if (folder.isDirectory())
    {
        gDefinitionMenuNames.clear();
        // By name: the file system's own order is arbitrary here.
        auto folders = folder.findChildFiles (juce::File::findDirectories, false, "*");
        folders.sort();
        for (const auto& sub : folders)
        {
            juce::PopupMenu items;
            auto files = sub.findChildFiles (juce::File::findFiles, false, "*.xml");
            files.sort();
            for (const auto& f : files)
            {
                // The id is taken before the name is added, and the numbering runs on across
                // submenus: folders with 3 and 2 files get ids 2-4 and 5-6.
                items.addItem (gDefinitionMenuNames.size() + 2, f.getFileNameWithoutExtension());
                gDefinitionMenuNames.add (f.getFileNameWithoutExtension());
            }
            if (items.getNumItems() > 0)
                menu.addSubMenu (sub.getFileName(), items);
        }
    }
    // The pane may be deleted while the menu is up; the pointer then turns null and
    // InstrumentChosen does nothing.
    juce::Component::SafePointer<CDevicesPane> pane (this);
    const int result = CModalSeam::PopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (this));
    InstrumentChosen (result, pane.getComponent(), row);
}

void CDevicesPane::InstrumentChosen (int result, CDevicesPane* pane, int row)
{
    if (pane == nullptr)
        return;
    auto* dlg = pane->Dialog();
    // The row is checked again because the outputs may have changed while the menu was open.
    if (result > 0 && dlg != nullptr && row >= 0 && row < (int) dlg->m_outputs.size()
        && (result == 1 || result - 2 < gDefinitionMenuNames.size()))
    {
        const auto name = result == 1 ? juce::String() : gDefinitionMenuNames[result - 2];
        dlg->m_outputs[(size_t) row].userName = name;
        pane->m_texts.set (row, name);
        pane->updateContent();
        pane->repaint();
    }
    gDefinitionMenuNames.clear();
}
