/*
 * Keeps the palettes as a column of sections, each of which shows one of the panel's tool boxes.
 * The boxes stay fixed members while sections take a palette id, so reordering or loading a layout
 * reassigns ids and attaches the boxes anew. Changes of order, open state or scroll end in
 * StackSections, which recomputes the positions. The scroll offset is global, and the main page
 * also registers itself and its note palette in globals that other code reads.
 */
#include "panels/tools/CSymbolPanel.h"
#include "app/CommandIds.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/TToolState.h"
#include "score/CScore.h"
#include "views/CMainView.h"

CSymbolPanel* gSymbolPanel = nullptr;
int32_t gSymbolScroll = 0;
int32_t gSymbolScrollStart = 0;

namespace
{
constexpr int kLayoutVersion = 1;
constexpr int kOpenAtStart = 4;

// Tools and first selected cell of each palette id.
struct TPaletteBoxInfo
{
    int tools, selected;
};
constexpr TPaletteBoxInfo kPaletteBoxes[kNumPalettes] = {
    { 36, 3 }, { 17, 0 }, { 36, 0 }, { 16, 0 }, { 45, 0 }, { 27, 0 }, { 8, 0 },
    { 13, 0 }, { 21, 5 }, { 13, 0 }, { 9, 0 },  { 14, 0 }, { 1, 0 },
};

bool IsPaletteId (int id)
{
    for (const auto& row : gPaletteTable)
        if (row.id == id)
            return true;
    return false;
}

// A "type" attribute as a palette id: -1 unless it is a plain number.
int ReadType (const juce::XmlElement& e)
{
    const juce::String text = e.getStringAttribute ("type").trim();
    // At most three digits are accepted, so the conversion cannot overflow; "12" gives 12, while
    // "-1" and "1a" give -1.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return -1;
    return text.getIntValue();
}
} // namespace

CSymbolPanel::CSymbolPanel() : CSymbolPanel (false) {}

CSymbolPanel::CSymbolPanel (bool quick) : m_bQuick (quick)
{
    setName ("Symbols");
    // The first page that is not a quick copy becomes the global one. This must precede
    // InitPalettes, which compares against it before publishing the note palette.
    if (! quick && gSymbolPanel == nullptr)
        gSymbolPanel = this;
    for (int id = 0; id < kNumPalettes; ++id)
        GetToolBox (id)->SetQuick (quick);
    InitPalettes();
}

CSymbolPanel::~CSymbolPanel()
{
    // The boxes are members of this panel and the sections merely hold them as children, so they
    // are detached here and not deleted.
    for (auto& s : m_sections)
        s.removeAllChildren();
    // A quick copy was never registered, so closing one leaves the page's globals alone.
    if (gSymbolPanel == this)
    {
        gSymbolPanel = nullptr;
        if (gNoteTools == &m_noteTools)
            gNoteTools = nullptr;
    }
}

CToolBox* CSymbolPanel::GetToolBox (int id)
{
    switch (id)
    {
        case 0: return &m_noteTools;
        case 1: return &m_groupTools;
        case 2: return &m_articulationTools;
        case 3: return &m_ornamentTools;
        case 4: return &m_headTools;
        case 5: return &m_guitarTools;
        case 6: return &m_drumTools;
        case 7: return &m_jazzTools;
        case 8: return &m_dynamicTools;
        case 9: return &m_grafTools;
        case 10: return &m_clefTools;
        case 11: return &m_barlineTools;
        case 12: return &m_mixerTools;
        default: return nullptr;
    }
}

CToolBox* CSymbolPanel::GetBox (int toolSet) { return toolSet == kMixerPalette ? nullptr : GetToolBox (toolSet); }

int CSymbolPanel::FindSection (int id) const
{
    for (int i = 0; i < kNumPalettes; ++i)
        if (m_sections[i].m_type == id)
            return i;
    return -1;
}

void CSymbolPanel::InitPalettes()
{
    // Boxes are initialised before the sections below take them, since attaching a box already
    // asks it for its size.
    for (int id = 0; id < kNumPalettes; ++id)
        GetToolBox (id)->Init ({ 8, 8 }, id, kPaletteBoxes[id].tools, 9, kPaletteBoxes[id].selected);
    if (gSymbolPanel == this)
        gNoteTools = &m_noteTools;
    for (int i = 0; i < kNumPalettes; ++i)
    {
        CTBContainer& s = m_sections[i];
        addAndMakeVisible (s);
        s.setWantsKeyboardFocus (false);
        s.setMouseClickGrabsKeyboardFocus (false);
        s.SetPalette (*this, gPaletteTable[i].id, false);
        s.m_bOpen = i < kOpenAtStart;
        s.m_bFillsContent = false;
    }
    StackSections();
}

// Places the sections one below the other from the scroll offset. The width and height set here
// are provisional: LayoutSection replaces them, and its height decides where the next section
// starts. It must be called with false, as true would call back into this method without end.
void CSymbolPanel::StackSections()
{
    int y = gSymbolScroll + 8;
    for (auto& s : m_sections)
    {
        s.setBounds (kLeft, y, 120, CTBContainer::kTitleHeight);
        s.LayoutSection (false);
        y += s.getHeight() + kSectionGap;
    }
    repaint();
}

// An index outside the table, such as -1, clears every highlight and publishes nothing.
void CSymbolPanel::HighlightSection (int index)
{
    for (int i = 0; i < kNumPalettes; ++i)
    {
        m_sections[i].m_bHighlighted = i == index;
        m_sections[i].repaint();
    }
    if (juce::isPositiveAndBelow (index, kNumPalettes))
        if (CToolBox* box = GetToolBox (m_sections[index].m_type))
            box->PublishTool();
}

void CSymbolPanel::MarkPalette (int id)
{
    for (auto& s : m_sections)
    {
        const bool on = s.m_type == id;
        if (s.m_bHighlighted != on)
        {
            s.m_bHighlighted = on;
            s.repaint();
        }
    }
}

// The Mixer is turned away before anything is highlighted, so the current palette stays marked.
CToolBox* CSymbolPanel::SelectPalette (int id)
{
    const int index = FindSection (id);
    if (index < 0 || id == kMixerPalette)
        return nullptr;
    HighlightSection (index);
    return GetToolBox (id);
}

void CSymbolPanel::WriteLayout (juce::XmlElement& element) const
{
    element.deleteAllChildElements();
    element.setAttribute ("Version", kLayoutVersion);
    for (const auto& s : m_sections)
    {
        auto* child = element.createNewChildElement ("Palette");
        child->setAttribute ("type", s.m_type);
        child->setAttribute ("open", s.m_bOpen ? 1 : 0);
    }
}

// Sections are filled from the top with the palettes listed in the XML; unknown, repeated or
// surplus entries are skipped. The position advances just for accepted entries, so skipped ones
// leave no gap.
void CSymbolPanel::ReadLayout (const juce::XmlElement& element)
{
    int highlighted = 0;
    // The highlighted palette is remembered by id, because its section may be at another index
    // after loading.
    for (const auto& s : m_sections)
        if (s.m_bHighlighted)
        {
            highlighted = s.m_type;
            break;
        }
    if (element.getIntAttribute ("Version", kLayoutVersion) != kLayoutVersion)
        for (int k = 0; k < kNumPalettes; ++k)
        {
            m_sections[k].SetPalette (*this, gPaletteTable[k].id, false);
            m_sections[k].m_bOpen = k < kOpenAtStart;
        }
    int n = 0;
    bool placed[kNumPalettes] = {};
    for (const auto* child : element.getChildIterator())
    {
        if (n >= kNumPalettes)
            break;
        if (! child->hasTagName ("Palette"))
            continue;
        const int type = ReadType (*child);
        // The id test comes first, so the -1 from ReadType never indexes the array.
        if (! IsPaletteId (type) || placed[type])
            continue;
        placed[type] = true;
        CTBContainer& s = m_sections[n++];
        s.SetPalette (*this, type, false);
        // Without an "open" attribute the section keeps the open state that this place had before.
        s.m_bOpen = child->getBoolAttribute ("open", s.m_bOpen);
    }
    // Palettes the XML did not name follow in table order, closed, so that each palette still has
    // a section.
    for (const auto& row : gPaletteTable)
        if (! placed[row.id] && n < kNumPalettes)
        {
            placed[row.id] = true;
            CTBContainer& s = m_sections[n++];
            s.SetPalette (*this, row.id, false);
            s.m_bOpen = false;
        }
    StackSections();
    int index = FindSection (highlighted);
    if (index < 0)
        index = 0;
    if (CToolBox* box = GetToolBox (m_sections[index].m_type))
        box->Reselect();
}

void CSymbolPanel::DropSection (CTBContainer& section, int y)
{
    // Puts the dragged section back in its old place first, so the drop position is compared with
    // the regular layout. The y passed in was read before this and is not affected.
    StackSections();
    if (y == 0)
        return;
    int i = -1;
    for (int k = 0; k < kNumPalettes; ++k)
        if (&m_sections[k] == &section)
            i = k;
    if (i < 0)
        return;
    // The target is the first section whose bottom lies below y, or the last section if there is
    // none.
    int j = kNumPalettes - 1;
    for (int k = 0; k < kNumPalettes - 1; ++k)
        if (m_sections[k].getBottom() > y)
        {
            j = k;
            break;
        }
    if (i == j)
        return;
    struct TContent
    {
        int type;
        juce::String title;
        bool open, highlighted;
    };
    auto take = [] (const CTBContainer& s) { return TContent { s.m_type, s.m_title, s.m_bOpen, s.m_bHighlighted }; };
    auto put = [] (CTBContainer& s, const TContent& c) {
        s.m_type = c.type;
        s.m_title = c.title;
        s.m_bOpen = c.open;
        s.m_bHighlighted = c.highlighted;
    };
    const TContent moved = take (m_sections[i]);
    // Sections between the two places move by one to close the gap. From 4 to 1, the contents of
    // 3, 2 and 1 go to 4, 3 and 2 in that order, so nothing is overwritten before it has been
    // copied; the moved one then goes into 1.
    if (j < i)
        for (int k = i; k > j; --k)
            put (m_sections[k], take (m_sections[k - 1]));
    else
        for (int k = i; k < j; ++k)
            put (m_sections[k], take (m_sections[k + 1]));
    put (m_sections[j], moved);
    // Just the descriptions have moved so far. All boxes are detached before each section takes
    // the box of its new id.
    for (auto& s : m_sections)
        s.removeAllChildren();
    for (auto& s : m_sections)
        s.SetPalette (*this, s.m_type, false);
    if (moved.type != kMixerPalette)
        HighlightSection (j);
    StackSections();
}

bool CSymbolPanel::IsOpen (int id) const
{
    const int index = FindSection (id);
    return index >= 0 && m_sections[index].m_bOpen;
}

std::vector<int> CSymbolPanel::GetOrder() const
{
    std::vector<int> order;
    for (const auto& s : m_sections)
        order.push_back (s.m_type);
    return order;
}

void CSymbolPanel::mouseDown (const juce::MouseEvent&) { gSymbolScrollStart = gSymbolScroll; }

void CSymbolPanel::mouseDrag (const juce::MouseEvent& e)
{
    // The offset is computed from the one at the press, not from the last drag event, so it
    // follows the mouse exactly: from -40, a drag of 100 down gives 60, which is limited to 0.
    gSymbolScroll = juce::jlimit (kMinScroll, 0, gSymbolScrollStart + e.getDistanceFromDragStartY());
    StackSections();
}

void CSymbolPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Events with a sideways part go through OnWheel in pixels. It calls back with deltaX at 0, so
    // the two methods do not call each other again.
    if (wheel.deltaX != 0.0f)
    {
        OnWheel (e, wheel.deltaX * 225.0f, wheel.deltaY * 225.0f);
        return;
    }
    // Only the direction of the wheel counts; an event moves the sections by one fixed step
    // whatever its size.
    if (wheel.deltaY > 0.0f && gSymbolScroll < 0)
        gSymbolScroll += kWheelStep;
    else if (wheel.deltaY < 0.0f && gSymbolScroll >= kMinScroll + 1)
        gSymbolScroll -= kWheelStep;
    else
        return;
    StackSections();
}

void CSymbolPanel::OnWheel (const juce::MouseEvent& e, float dx, float dy)
{
    const int x = (int) dx, y = (int) dy;
    // The swipe must go left and be more than twice as long as any upward or downward part of
    // negative sign: -30 with -10 closes the panel, -15 with -10 scrolls.
    if (std::abs (x) > std::abs (y) && x < 0 && x < 2 * y)
    {
        if (gMainView != nullptr)
            gMainView->DoWindowCommand (kCmdToolPanel);
        return;
    }
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = dy / 225.0f;
    mouseWheelMove (e, wheel);
}

void CSymbolPanel::PageActivated (bool shown)
{
    if (shown && gToolPanel != nullptr)
        gToolPanel->RefreshToolSet();
}
