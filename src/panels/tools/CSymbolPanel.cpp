#include "panels/tools/CSymbolPanel.h"
#include "controls/CTheme.h"
#include "app/Helpers.h"
#include "app/PrefsFile.h"
#include "panels/CToolPanel.h"
#include "panels/PaletteCommands.h"
#include "panels/tools/CDrumTools.h"
#include "panels/tools/CGrafTools.h"
#include "panels/tools/CGroupTools.h"
#include "panels/tools/CGuitarTools.h"
#include "panels/tools/CHeadTools.h"
#include "panels/tools/CJazzTools.h"
#include "panels/tools/CMixerTools.h"
#include "panels/tools/TToolState.h"

namespace
{
constexpr int kLayoutVersion = 1;

// Cells of each palette id 0-11.
constexpr int kPaletteCells[12] = { 36, 17, 36, 16, 45, 27, 8, 13, 21, 13, 9, 14 };

// The box of a palette other than Notes: the palettes with menus or their own drawing have
// their own class.
std::unique_ptr<CToolBox> MakeToolBox (int id)
{
    switch (id)
    {
        case 1: return std::make_unique<CGroupTools>();
        case 4: return std::make_unique<CHeadTools>();
        case 5: return std::make_unique<CGuitarTools>();
        case 6: return std::make_unique<CDrumTools>();
        case 7: return std::make_unique<CJazzTools>();
        case 9: return std::make_unique<CGrafTools>();
        default: return std::make_unique<CToolBox>();
    }
}
} // namespace

// The title bar of one palette: a click opens or closes it.
class CSymbolPanel::CSection : public juce::Component
{
public:
    CSection (CSymbolPanel& owner, int id) : m_owner (owner), m_id (id)
    {
        setName (GetPaletteInfo (id).name);
        setMouseClickGrabsKeyboardFocus (false);
    }
    void paint (juce::Graphics& g) override
    {
        g.setColour (CTheme::Colour (9).withAlpha (0.9f));
        DrawTriangle (g, 4, 6, 8, 6, ! m_owner.IsOpen (m_id));
        g.setColour (juce::Colours::white);
        g.setFont (CTheme::UIFont (12.0f, juce::Font::bold));
        g.drawSingleLineText (TRANS (getName()), 16, 13);
    }
    void mouseDown (const juce::MouseEvent&) override { m_owner.SetOpen (m_id, ! m_owner.IsOpen (m_id)); }

private:
    CSymbolPanel& m_owner;
    int m_id;
};

CSymbolPanel::CSymbolPanel()
{
    setName ("Symbols");
    m_viewport.setViewedComponent (&m_column, false);
    m_viewport.setScrollBarsShown (true, false);
    m_viewport.setScrollBarThickness (8);
    addAndMakeVisible (m_viewport);
    for (const auto& row : gPaletteTable)
    {
        TPalette p;
        p.id = row.id;
        if (row.id == kMixerPalette)
        {
            auto mixer = std::make_unique<CMixerTools>();
            m_mixerTools = mixer.get();
            p.box = std::move (mixer);
        }
        else if (row.id == 0)
        {
            auto notes = std::make_unique<CNoteTools>();
            m_noteTools = notes.get();
            p.box = std::move (notes);
        }
        else
            p.box = MakeToolBox (row.id);
        const int selected = row.id == 0 ? 3 : row.id == 8 ? 5 : 0;
        p.box->Init ({ kMargin, kMargin }, row.id, row.id == kMixerPalette ? 1 : kPaletteCells[row.id], 9, selected);
        p.box->ResizeBox();
        p.title = std::make_unique<CSection> (*this, row.id);
        m_column.addAndMakeVisible (p.title.get());
        m_column.addAndMakeVisible (p.box.get());
        m_palettes.push_back (std::move (p));
    }
    gNoteTools = m_noteTools;
    LayoutPalettes();
}

CSymbolPanel::~CSymbolPanel()
{
    if (gNoteTools == m_noteTools)
        gNoteTools = nullptr;
    m_viewport.setViewedComponent (nullptr, false);
}

CToolBox* CSymbolPanel::GetBox (int toolSet) const
{
    for (const auto& p : m_palettes)
        if (p.id == toolSet && p.id != kMixerPalette)
            return p.box.get();
    return nullptr;
}

bool CSymbolPanel::IsOpen (int toolSet) const
{
    for (const auto& p : m_palettes)
        if (p.id == toolSet)
            return p.open;
    return false;
}

void CSymbolPanel::SetOpen (int toolSet, bool open)
{
    for (auto& p : m_palettes)
        if (p.id == toolSet)
            p.open = open;
    LayoutPalettes();
    WriteLayout (SetToolPanelXml());
}

std::vector<int> CSymbolPanel::GetOrder() const
{
    std::vector<int> order;
    for (const auto& p : m_palettes)
        order.push_back (p.id);
    return order;
}

void CSymbolPanel::WriteLayout (juce::XmlElement& element) const
{
    element.deleteAllChildElementsWithTagName ("Palette");
    element.setAttribute ("Version", kLayoutVersion);
    for (const auto& p : m_palettes)
    {
        auto* child = element.createNewChildElement ("Palette");
        child->setAttribute ("type", p.id);
        child->setAttribute ("open", p.open ? 1 : 0);
    }
}

void CSymbolPanel::ReadLayout (const juce::XmlElement& element)
{
    if (element.getIntAttribute ("Version", 0) != kLayoutVersion)
        return;
    // known ids in the stored order, each once; palettes the layout does not name follow
    std::vector<TPalette> ordered;
    for (auto* child : element.getChildWithTagNameIterator ("Palette"))
    {
        const int id = child->getIntAttribute ("type", -1);
        for (auto it = m_palettes.begin(); it != m_palettes.end(); ++it)
            if (it->id == id)
            {
                it->open = child->getIntAttribute ("open", 1) != 0;
                ordered.push_back (std::move (*it));
                m_palettes.erase (it);
                break;
            }
    }
    for (auto& rest : m_palettes)
        ordered.push_back (std::move (rest));
    m_palettes = std::move (ordered);
    LayoutPalettes();
}

void CSymbolPanel::LayoutPalettes()
{
    const int width = std::max (0, getWidth() - m_viewport.getScrollBarThickness());
    int y = 2;
    for (auto& p : m_palettes)
    {
        p.title->setBounds (0, y, width, kTitleHeight);
        y += kTitleHeight;
        p.box->setVisible (p.open);
        if (p.open)
        {
            const auto r = p.box->ResizeBox();
            p.box->setTopLeftPosition (kMargin, y + 2);
            y += r.getHeight() + 8;
        }
        p.title->repaint();
    }
    m_column.setSize (std::max (width, 1), y + kMargin);
}

void CSymbolPanel::resized()
{
    m_viewport.setBounds (getLocalBounds());
    LayoutPalettes();
}

void CSymbolPanel::PageActivated (bool shown)
{
    if (shown && gToolPanel != nullptr)
        gToolPanel->RefreshToolSet();
}
