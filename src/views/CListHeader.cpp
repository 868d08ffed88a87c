/*
 * Builds the header as plain drawing data and paints it through ListDrawing. The upper half shows
 * the cursor bar's measurements and the lower half the column titles, set on the same column lines
 * as the list below.
 */
#include "views/CListHeader.h"
#include "commands/CurrentRecords.h"
#include "score/CBar.h"
#include "score/CScore.h"

CListHeader::CListHeader() { setWantsKeyboardFocus (false); }

TListDrawing CListHeader::BuildHeader (int w, int h)
{
    TListDrawing d;
    d.lines.push_back ({ 2, h / 2, w, h / 2, 0 });
    CScore* score = gActiveScore;
    CBar* bar = score != nullptr ? score->GetBar (score->GetCursor().m_bar) : nullptr;
    // Without a bar at the cursor only the dividing line is returned, with no titles either.
    if (bar == nullptr)
        return d;
    // Baselines for the two halves: a height of 30 gives 12 and 27, around the divider at 15.
    const int top = h / 2 - 3, bottom = h - 3;
    const auto left = [&d] (const juce::String& s, int x, int y) { d.texts.push_back ({ s, x, y, TListText::kLeft, 0 }); };
    left ("PixWidth = ", 4, top);
    left (juce::String (bar->GetScreenWidth()), 64, top);
    left ("LogWidth = ", 94, top);
    left (juce::String (bar->m_userWidth), 154, top);
    left ("BCWidth = ", 194, top);
    left (juce::String (bar->m_bcWidth), 254, top);
    left ("TotalClocks = ", 294, top);
    left (juce::String (bar->m_actualClocks), 364, top);
    // Dividing by a double keeps the fraction: 250 shows as 2.5.
    left ("Space Width = " + juce::String (bar->m_width / 100.0), 404, top);
    for (int x : CListView::kColumnLines)
        d.lines.push_back ({ x, h / 2, x, h, 0 });
    static const std::pair<const char*, int> kTitles[] = { { "Type", 4 },   { "BBC", 104 },  { "Track", 214 },
                                                           { "Staff", 246 }, { "Voice", 278 }, { "Slot", 313 },
                                                           { "ESlot", 342 }, { "SPos", 374 }, { "Parameters", 406 } };
    for (const auto& [title, x] : kTitles)
        left (title, x, bottom);
    // Right-aligned to 208, where the list's clock numbers also end.
    d.texts.push_back ({ "+/-  Clock", 208, bottom, TListText::kRight, 0 });
    return d;
}

void CListHeader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFE0E0E0u));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    ListDrawing::Draw (g, BuildHeader (getWidth(), getHeight()));
}
