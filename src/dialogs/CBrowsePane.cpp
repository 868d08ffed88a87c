#include "dialogs/CBrowsePane.h"
#include <algorithm>
#include <cstring>
#include "audio/CSoundMaps.h"
#include "dialogs/CPickInstrument.h"

CBrowsePane::CBrowsePane()
{
    for (int c = 0; c < kMaxColumns; ++c)
        addAndMakeVisible (m_lists[c]);
    setLookAndFeel (&m_lookAndFeel);
}

CBrowsePane::~CBrowsePane() { setLookAndFeel (nullptr); }

void CBrowsePane::Fill()
{
    m_numColumns = 0;
    for (TBrowseColumn& c : m_columns)
    {
        c.numRows = 0;
        c.selected = -1;
    }
    CPickInstrument* pick = gPickInstrument;
    if (pick != nullptr)
    {
        // the libraries hold no menu tree: every instrument sits at the top level
        pick->m_menu = pick->m_subMenu = pick->m_section = pick->m_group = -1;
        TBrowseColumn& column = m_columns[0];
        column.kind = 0;
        TSoundMapEntry e {};
        for (int i = 0; column.numRows < kMaxRows && gSoundMaps.GetInstrument (pick->m_device, pick->m_library, i, &e, false); ++i)
        {
            TBrowseRow& row = column.rows[column.numRows++];
            row.instrument = i;
            row.name = juce::String::fromUTF8 (e.name, (int) strnlen (e.name, sizeof e.name));
            if (i == pick->m_instrument)
                column.selected = column.numRows - 1;
        }
        if (column.numRows > 0)
            m_numColumns = 1;
    }
    LayOut();
    repaint();
}

void CBrowsePane::LayOut()
{
    const auto b = getLocalBounds();
    const int cw = m_numColumns > 0 ? std::max (0, b.getWidth() - 6) / m_numColumns : 0;
    gBrowseGuard = true;
    for (int c = 0; c < kMaxColumns; ++c)
    {
        CPanelListBox& list = m_lists[c];
        if (c >= m_numColumns)
        {
            list.setVisible (false);
            continue;
        }
        const TBrowseColumn& column = m_columns[c];
        list.setBounds (b.getX() + 7 + c * cw, b.getY() + 7, std::max (0, cw - 9), std::max (0, b.getHeight() - 14));
        list.setVisible (true);
        list.m_texts.clearQuick();
        list.m_ids.clearQuick();
        for (int r = 0; r < column.numRows; ++r)
        {
            list.m_texts.add (column.rows[r].name);
            list.m_ids.add (column.rows[r].instrument);
        }
        list.m_column = c;
        list.updateContent();
        if (column.selected >= 0 && column.selected < column.numRows)
        {
            list.selectRow (column.selected);
            list.scrollToEnsureRowIsOnscreen (column.selected);
        }
        else
            list.deselectAllRows();
    }
    gBrowseGuard = false;
}

void CBrowsePane::resized() { LayOut(); }

void CBrowsePane::RowSelected (int column, int row)
{
    CPickInstrument* pick = gPickInstrument;
    if (pick == nullptr || column < 0 || column >= m_numColumns)
        return;
    const TBrowseColumn& c = m_columns[column];
    if (row < 0 || row >= c.numRows || c.rows[row].instrument < 0)
        return;
    pick->m_instrument = c.rows[row].instrument;
    pick->m_menu = -1;
    m_columns[column].selected = row;
    repaint();
}

void CBrowsePane::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    if (m_numColumns == 0)
    {
        const auto r = b.reduced (50).toFloat();
        g.setColour (juce::Colour (0xffeeeeeeu));
        g.drawRoundedRectangle (r, 5.0f, 2.0f);
        g.drawText (TRANS ("There was no definition file found!"), r, juce::Justification::centred, true);
        return;
    }
    const int cw = std::max (0, b.getWidth() - 6) / m_numColumns;
    for (int c = 0; c < m_numColumns; ++c)
    {
        g.setColour (juce::Colour (m_lists[c].hasKeyboardFocus (true) ? 0xffeeeeeeu : 0xffb0b0b0u));
        g.drawRoundedRectangle ((float) (b.getX() + 3 + c * cw), (float) (b.getY() + 3), (float) (cw - 1),
                                (float) std::max (0, b.getHeight() - 6), 5.0f, 2.0f);
    }
}
