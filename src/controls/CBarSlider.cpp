/*
 * Collects the marks of each measure of gActiveScore (repeats, endings, meters, keys, text), turns
 * them into a jump menu, and lets a slider move the score's cursor. GetBarMarks feeds
 * GetBarMenuItems, and ShowBarMenu passes the chosen id on to ApplyBarMenuResult. A press or drag
 * takes another path, through FollowValue, to the same two cursor calls. gBarMenuShown links the
 * mouse handlers: a press that opened the menu must not also drag. Measures are 0-based inside and
 * 1-based in labels and menu ids.
 */
#include "controls/CBarSlider.h"
#include "commands/CurrentRecords.h"
#include "controls/CColorListenerList.h"
#include "controls/ComboFillers.h"
#include "app/AppGlobals.h"
#include "app/TPreferences.h"
#include "items/CBarNumber.h"
#include "items/CKeySig.h"
#include "items/CText.h"
#include "items/CPitchUtil.h"
#include "platform/CModalSeam.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

// Indexed by a jumper's subtype, so the order is fixed: GetBarMarks tests 8, 9 and 10 as Repeat,
// First Ending and Final Ending.
const char* const gJumperNames[11] = { "Segno",   "Coda", "To Coda", "DS Coda",      "DS Fine",     "DC Coda",
                                       "DC Fine", "Fine", "Repeat",  "First Ending", "Final Ending" };
// Set to 1 by a press that opens the menu and back to 0 by the next ordinary one; drags and
// releases in between are ignored.
uint8_t gBarMenuShown = 0;

namespace
{
juce::String Tr (const char* s) { return juce::translate (s); }

juce::String BarLabel (CScore* score, int bar)
{
    if (score->IsScrollMode())
        return Tr ("Bar %d").replace ("%d", juce::String (bar + 1));
    CBar* b = score->GetBar (bar);
    const int page = b != nullptr ? b->GetPageNumber() : 0;
    // The page fills the first %d and the measure the second, so a translation must keep that
    // order: page index 1 and bar 4 give "Page 2 Bar 5".
    return Tr ("Page %d Bar %d").replaceFirstOccurrenceOf ("%d", juce::String (page + 1))
        .replaceFirstOccurrenceOf ("%d", juce::String (bar + 1));
}

juce::String JumperName (int subType)
{
    return juce::isPositiveAndBelow (subType, 11) ? Tr (gJumperNames[subType]) : juce::String();
}

void AddMark (std::vector<TBarMark>& list, const juce::String& text, int kind, int bar, int clock)
{
    TBarMark m;
    m.text = text;
    m.kind = kind;
    m.bar = bar;
    m.clock = clock;
    list.push_back (m);
}

// The kind a mark without its own takes: that of the entry before it.
int PreviousKind (const std::vector<TBarMark>& list) { return list.empty() ? 0 : list.back().kind; }
} // namespace

// The order of appending matters, as PreviousKind copies the kind of the last entry, which may
// come from an earlier call on the same list. Without a score or measure the list stays as it was.
void GetBarMarks (std::vector<TBarMark>& list, int bar, bool bLabel)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    CBar* b = score->GetBar (bar);
    if (b == nullptr)
        return;
    if (bLabel)
        AddMark (list, BarLabel (score, bar), 0, bar, 0);
    // The first measure lists its meter in any case; later ones do so only with kShowMeter set.
    if (bar == 0 || (b->m_flags & CBar::kShowMeter) != 0)
        AddMark (list, juce::String (b->m_meter.topNum) + "/" + juce::String (b->m_meter.botNum), 6, bar, 0);
    switch (b->GetLeftType())
    {
        case 1: AddMark (list, Tr ("Left Thin Double Bar"), PreviousKind (list), bar, 0); break;
        case 7: AddMark (list, Tr ("Left Double Bar"), PreviousKind (list), bar, 0); break;
        case 2: AddMark (list, Tr ("Begin Repeat"), 3, bar, 0); break;
        default: break;
    }
    for (int i = 0; i < 2; ++i)
    {
        CScoreItem* j = b->GetJumper (i);
        if (j == nullptr)
            break;
        const int sub = j->GetSubType();
        // A Repeat jumper in the first place is dropped when the right bar line is an end repeat,
        // since the End Repeat mark below already stands for it.
        if (i == 0 && sub == 8 && b->GetRightType() == 3)
            continue;
        const int kind = sub == 9 ? 1 : sub == 10 ? 2 : PreviousKind (list);
        AddMark (list, JumperName (sub), kind, bar, j->GetClock());
    }
    for (CScoreItem* it = nullptr; b->GetNextItem (it, 0);)
        if (it->IsText() && (it->IsSystemText() || it->IsRehearsal()))
        {
            const juce::String text = static_cast<CText*> (it)->GetText();
            AddMark (list, it->IsRehearsal() ? Tr ("Rehearsal Mark") + " " + text : text, 0, bar, it->GetClock());
        }
    // Key signatures are read from track 0 alone and stand for the whole measure.
    if (CTrkBar* tb = score->GetTrkBar (0, bar))
    {
        CScoreItem* it = nullptr;
        while (tb->GetNextItem (it, KEYSIG_OBJ))
        {
            auto* k = static_cast<CKeySig*> (it);
            int major = 0, minor = 0;
            gPitchUtil.GetKeyTonic (k->m_key, &major, &minor);
            char name[8] {};
            gPitchUtil.GetPitchName (k->IsMinor() ? minor : major, k->m_key, gPrefs.m_noteNameType, name);
            AddMark (list, juce::String (name) + " " + Tr (k->IsMinor() ? "minor" : "major"), 5, bar, k->GetClock());
        }
    }
    if (b->GetRightType() == 3)
        AddMark (list, Tr ("End Repeat"), 4, bar, 0x7FFF);
    else if (b->GetRightType() == 4)
        AddMark (list, Tr ("Right Double Bar"), PreviousKind (list), bar, 0x7FFF);
}

std::vector<std::pair<int, juce::String>> GetBarMenuItems()
{
    std::vector<std::pair<int, juce::String>> items;
    CScore* score = gActiveScore;
    if (score == nullptr)
        return items;
    for (int i = 0; i < score->GetNumBars(); ++i)
    {
        std::vector<TBarMark> marks;
        GetBarMarks (marks, i, false);
        if (marks.empty())
            continue;
        CBar* b = score->GetBar (i);
        // The number is 0-based until the label adds 1: actualNumber 11 with an offset of 2 reads
        // "Bar 14".
        int n = b->m_measureNumber.actualNumber;
        if (const CBarNumber* item = CBarNumber::GetRulingItem (b, false))
            n += item->m_numberOffset;
        const juce::String label = Tr ("Bar %d ").replace ("%d", juce::String (n + 1));
        const juce::String dots = n <= 9 ? ".........." : n <= 99 ? "............" : "";
        // The marks of one measure share the id i + 1, so choosing any of them leads to the same
        // place; ids start at 1 because a popup menu returns 0 when dismissed.
        for (size_t k = 0; k < marks.size(); ++k)
            items.emplace_back (i + 1, (k == 0 ? label : dots) + marks[k].text);
    }
    return items;
}

void ApplyBarMenuResult (int r)
{
    CScore* score = gActiveScore;
    if (r <= 0 || score == nullptr)
        return;
    score->SetCurrentBar (r - 1, -1);
    score->SetCurrentSlot (0);
}

void ShowBarMenu()
{
    const auto items = GetBarMenuItems();
    if (items.empty())
        return;
    juce::PopupMenu menu;
    InitPopupMenu (&menu);
    for (const auto& [id, text] : items)
        menu.addItem (id, text);
    ApplyBarMenuResult (CModalSeam::PopupMenu (menu));
}

CBarSlider::CBarSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    CColorListenerList::Get().AddColorListener (this);
}

// Leaves the listener list before the object goes, so no colour change reaches a dead slider.
CBarSlider::~CBarSlider() { CColorListenerList::Get().RemoveColorListener (this); }

void CBarSlider::FollowValue()
{
    if (gActiveScore == nullptr)
        return;
    gActiveScore->SetCurrentBar ((int) getValue(), -1);
    gActiveScore->SetCurrentSlot (0);
}

void CBarSlider::mouseDown (const juce::MouseEvent& e)
{
    if (gFlags[kFlagSeqRunning] != 0)
        return;
    if (e.mods.isPopupMenu())
    {
        // Set before the menu runs, so that the drag and release of this press stay away from the
        // base slider, which never saw it go down.
        gBarMenuShown = 1;
        ShowBarMenu();
        return;
    }
    gBarMenuShown = 0;
    // The base class turns the press into a new value first; FollowValue then reads it.
    juce::Slider::mouseDown (e);
    FollowValue();
}

void CBarSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (gFlags[kFlagSeqRunning] != 0 || gBarMenuShown != 0)
        return;
    juce::Slider::mouseDrag (e);
    FollowValue();
    repaint();
}

void CBarSlider::mouseUp (const juce::MouseEvent& e)
{
    if (gFlags[kFlagSeqRunning] != 0 || gBarMenuShown != 0)
        return;
    juce::Slider::mouseUp (e);
    if (e.getDistanceFromDragStartX() == 0)
        FollowValue();
}

juce::String CBarSlider::getTextFromValue (double value)
{
    CScore* score = gActiveScore;
    if (score == nullptr)
        return {};
    const int m = (int) value;
    juce::String s = BarLabel (score, m);
    CBar* b = score->GetBar (m);
    if (b == nullptr)
        return s;
    auto line = [&s] (const juce::String& t) { s << "\n " << t; };
    if (b->GetLeftType() == 2)
        line (Tr ("Repeat"));
    if (b->GetLeftType() == 7)
        line (Tr ("Left Double Bar"));
    if (b->GetRightType() == 4)
        line (Tr ("Right Double Bar"));
    if (CScoreItem* j0 = b->GetJumper (0))
    {
        line (JumperName (j0->GetSubType()));
        if (CScoreItem* j1 = b->GetJumper (1))
            line (JumperName (j1->GetSubType()));
    }
    return s;
}

// Gives the multiples of the step that lie below n, with a wider step for longer scores: n = 100
// takes step 8 and gives 8, 16 and so on to 96, while n = 64 takes 4 and stops at 60.
std::vector<int> CBarSlider::GetNumberedBars (int n)
{
    const int step = n <= 64 ? 4 : n <= 256 ? 8 : n <= 512 ? 16 : 32;
    std::vector<int> out;
    for (int b = step; b < n; b += step)
        out.push_back (b);
    return out;
}

float CBarSlider::GetNumberFontHeight (int n) { return n < 100 ? 12.0f : n < 200 ? 11.0f : 10.0f; }

void CBarSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    CScore* score = gActiveScore;
    if (score == nullptr)
        return;
    const int n = score->GetNumBars();
    g.setFont (GetNumberFontHeight (n));
    g.setColour (juce::Colours::silver);
    const int baseline = getHeight() - (n < 100 ? 5 : 6);
    for (int b : GetNumberedBars (n))
    {
        // b is the printed number, so number 8 sits at slider value 7; x is the centre of its
        // text.
        const float x = getPositionOfValue ((double) (b - 1));
        const juce::String text (b);
        const float w = g.getCurrentFont().getStringWidthFloat (text);
        g.drawSingleLineText (text, juce::roundToInt (x - w / 2.0f), baseline);
    }
}

void CBarSlider::ColorsChanged()
{
    setColour (juce::Slider::trackColourId, gPrefs.m_theme[65]);
    setColour (juce::Slider::thumbColourId, gPrefs.m_theme[66]);
}
