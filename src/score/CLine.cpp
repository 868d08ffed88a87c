/*
 * Holds one system of a score: it owns an array of staves, adds, removes, moves and hides them,
 * and works out their vertical positions. Gaps and visibility flags are only stored values until
 * LayoutStaves turns them into positions; many methods end with that call, while small setters
 * such as SetStaffPointSize leave it to the caller. RenumberStaves keeps the staff count, the
 * staff numbers and the bracket spans in step with the array after a change. Tracks, bars, the
 * page and the engraving settings are reached through the score pointer, which may be null.
 */
#include "score/CLine.h"
#include "score/TPartInfo.h"
#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>
#include "app/XmlHelpers.h"
#include "app/TEngraverSettings.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaffArray.h"
#include "score/CTrack.h"
#include "score/CTrackArray.h"
#include "score/ScoreGlobals.h"
#include "score/CTrkBar.h"
#include "score/ScoreTypes.h"

CLine::CLine()
{
    std::memset (Bytes() + 12, 0, kLength - 12);
    SetHeader (LINE_OBJ, kLength);
}

CLine::CLine (const CLine& other) : CArrayItem (kNoInit)
{
    // Copies the object's bytes from offset 8 on. The staff array then needs a copy of its own,
    // since a shared pointer would be deleted by both destructors.
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    m_pStaves = other.m_pStaves != nullptr ? new CStaffArray (*other.m_pStaves) : nullptr;
}

CLine::~CLine() { FreeData(); }

void CLine::FreeData()
{
    delete m_pStaves;
    // Lets FreeData run again, as the destructor does, without deleting the array twice.
    m_pStaves = nullptr;
}

void CLine::Reset (CScore* score, int numStaves)
{
    FreeData();
    Clear();
    // Set before Engraver() is first asked, as the settings come from this score, or from the
    // defaults when it is null.
    m_pScore = score;
    m_indent = 600;
    m_vOffset = Engraver().systemSpace;
    m_pStaves = new CStaffArray();
    numStaves = std::clamp (numStaves, 0, kMaxStaves);
    // the staves appended as InsertStaff appends one, numbered and laid out once: staff by
    // staff, every system of a wide score was laid out once per track
    auto& st = *m_pStaves;
    for (int i = 0; i < numStaves; ++i)
    {
        CTrack* t = score != nullptr ? score->GetTrack (i) : nullptr;
        CStaff fresh;
        fresh.Init (0, t != nullptr ? t->m_trackType : 0, Engraver());
        fresh.SetClef (t != nullptr ? t->GetClef() : 0, 0);
        st.Add (fresh);
        if (i == 0)
            st[0].SetVOffset (0);
        else
        {
            st[i].SetVOffset (Engraver().staffSpace + 200);
            // Each staff takes the size of the one above, so the first staff's size runs down the
            // whole system.
            st[i].SetPointSize (st[i - 1].GetPointSize());
        }
    }
    RenumberStaves();
    LayoutStaves();
    m_numStaves = numStaves;
}

void CLine::Init (CScore* score, int number, int pageNumber, int numStaves)
{
    Reset (score, numStaves);
    m_number = (int16_t) number;
    m_pageNumber = pageNumber;
}

void CLine::Assign (const CLine& other)
{
    // Without this test FreeData would delete the very staves that are to be copied.
    if (this == &other)
        return;
    FreeData();
    std::memcpy (Bytes() + 8, other.Bytes() + 8, kLength - 8);
    m_pStaves = other.m_pStaves != nullptr ? new CStaffArray (*other.m_pStaves) : nullptr;
}

// ---- staves

bool CLine::InsertStaff (int index, int staffType, int clef)
{
    if (m_pStaves == nullptr)
        m_pStaves = new CStaffArray();
    // An index past the end appends, and a negative one inserts at the top.
    index = std::clamp (index, 0, m_pStaves->size());
    CStaff fresh;
    fresh.Init (0, staffType, Engraver());
    fresh.SetClef (clef, 0);
    m_pStaves->InsertAt (index, fresh);
    m_numStaves = m_pStaves->size();
    RenumberStaves();
    auto& st = *m_pStaves;
    const int n = st.size();
    const int staffSpace = Engraver().staffSpace;
    if (index == 0)
    {
        // The new top staff needs no gap. The old top staff had none either, so it is given one
        // now that a staff lies above it.
        st[0].SetVOffset (0);
        if (n > 1)
        {
            st[0].SetPointSize (st[1].GetPointSize());
            st[1].SetVOffset (staffSpace + 200);
        }
    }
    else if (index < n - 1)
    {
        // In the middle the new staff takes the gap and size of the staff it pushes down, which
        // keeps its own as well.
        st[index].SetVOffset (st[index + 1].GetVOffset());
        st[index].SetPointSize (st[index + 1].GetPointSize());
    }
    else
    {
        st[index].SetVOffset (staffSpace + 200);
        st[index].SetPointSize (st[index - 1].GetPointSize());
    }
    LayoutStaves();
    return true;
}

void CLine::RemoveStaff (int staff)
{
    if (m_pStaves == nullptr || staff < 0 || staff >= m_pStaves->size())
        return;
    m_pStaves->RemoveAt (staff);
    RenumberStaves();
    // RenumberStaves has just refreshed the count; with no staff left, index 0 below would lie
    // outside the array.
    if (m_numStaves == 0)
        return;
    // the top staff has no staff above it to keep a distance from
    (*m_pStaves)[0].SetVOffset (0);
    LayoutStaves();
}

void CLine::MoveStaff (int from, int to)
{
    if (m_pStaves == nullptr || m_pStaves->isEmpty())
        return;
    auto& st = *m_pStaves;
    const int n = st.size();
    if (from < 0 || from >= n)
        return;
    to = std::clamp (to, 0, n - 1);
    // the gaps stay with their places, those of the staves passed over too: the top staff's
    // gap (none) taken down with it would lay the staff it passes over onto the one above
    std::vector<int> offsets ((size_t) n);
    for (int i = 0; i < n; ++i)
        offsets[(size_t) i] = st[i].GetVOffset();
    // Done before the move, while `from` still names this staff. JoinBrackets comes last, when the
    // staves have their new numbers.
    RemoveStaffBrackets (from);
    if (from != to)
        st.Move (from, to);
    RenumberStaves();
    // With gaps 0, 800 and 1200, moving staff 0 to place 2 still leaves 0, 800 and 1200 from top
    // to bottom.
    for (int i = 0; i < n; ++i)
        st[i].SetVOffset (offsets[(size_t) i]);
    JoinBrackets (to, to < from);
}

void CLine::RenumberStaves()
{
    if (m_pStaves == nullptr)
        return;
    auto& st = *m_pStaves;
    m_numStaves = st.size();
    // every renumbering of the score comes here for each system: staves already numbered are
    // only read
    CStaff* const staves = st.GetData();
    for (int i = 0; i < m_numStaves; ++i)
    {
        CStaff& s = staves[i];
        if (s.m_number != (int16_t) i)
            s.m_number = (int16_t) i;
        if (s.IsLast() != (i == m_numStaves - 1))
            s.SetLast (i == m_numStaves - 1);
        // A span counts the staves below its own. With 4 staves, a bracket on staff 2 with span 3
        // is cut to 1 and so ends on staff 3; on the last staff the span drops to 0.
        for (auto& b : s.m_brackets)
            while (b.staffSpan > 0 && i + b.staffSpan >= m_numStaves)
                --b.staffSpan;
    }
}

// The two special values are tested first, or the clamping would take them for ordinary indexes.
// Other indexes go to the nearest staff: in a system of 5, -3 gives staff 0 and 99 gives staff 4,
// so the setters that come through here change that staff.
CStaff* CLine::GetStaff (int i) const
{
    if (m_pStaves == nullptr)
        return nullptr;
    if (i == 0x7fff)
        i = GetLastVisibleStaff();
    else if (i == -0x7fff)
        i = GetFirstVisibleStaff();
    else if (i < 0)
        i = 0;
    else if (i >= m_numStaves)
        i = m_numStaves - 1;
    return m_pStaves->Get (i);
}

bool CLine::IsStaffVisible (int i) const
{
    if (m_pStaves == nullptr || i < 0 || i >= m_pStaves->size())
        return false;
    if (! (*m_pStaves)[i].IsVisibleFlag())
        return false;
    // A staff shows only if its own flag is set and its track is not hidden. Without a track, as
    // when there is no score, the flag alone decides.
    const CTrack* t = GetTrack (i);
    return t == nullptr || ! t->IsHiddenInScore();
}

int CLine::GetFirstVisibleStaff() const
{
    const int n = m_pStaves != nullptr ? m_pStaves->size() : 0;
    for (int i = 0; i < n; ++i)
        if (IsStaffVisible (i))
            return i;
    // Also the answer when no staff is visible, so 0 does not prove that staff 0 shows.
    return 0;
}

int CLine::GetLastVisibleStaff() const
{
    const int n = m_pStaves != nullptr ? m_pStaves->size() : 0;
    for (int i = n - 1; i >= 0; --i)
        if (IsStaffVisible (i))
            return i;
    return 0;
}

int CLine::CountVisibleStaves() const
{
    int count = 0;
    const int n = m_pStaves != nullptr ? m_pStaves->size() : 0;
    for (int i = 0; i < n; ++i)
        count += IsStaffVisible (i) ? 1 : 0;
    return count;
}

void CLine::ShowAllStaves()
{
    if (m_pStaves == nullptr)
        return;
    // Sets the staves' own flags only: a staff whose track is hidden in the score stays out of
    // sight.
    for (auto& s : *m_pStaves)
        s.m_flags |= CStaff::kVisible;
    LayoutStaves();
}

namespace
{
// A bar of MIDI data and keys only draws no more than an empty bar.
bool HoldsOnlyData (CTrkBar* tb)
{
    if (tb == nullptr)
        return true;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        const int status = it->GetStatus();
        // Relies on the numeric order of the status codes: whatever lies between these two counts
        // as MIDI data.
        const bool midiData = status >= AFTERTOUCH_OBJ && status <= PITCHBEND_OBJ;
        if (! midiData && status != KEYSIG_OBJ)
            return false;
    }
    return true;
}
} // namespace

// Clears flags but does not set them again for staves that have gained content, so call
// ShowAllStaves first to judge every staff afresh.
void CLine::HideEmptyStaves()
{
    if (m_pScore == nullptr || m_pStaves == nullptr)
        return;
    const int tracks = std::min (m_pScore->GetNumTracks(), m_pStaves->size());
    for (int t = 0; t < tracks; ++t)
    {
        // In a system without bars this stays true, so each staff that has a track is hidden here,
        // and the check after the loop may have to bring the first one back.
        bool empty = true;
        for (int b = m_firstBar; b < m_firstBar + m_numBars && empty; ++b)
            empty = HoldsOnlyData (m_pScore->GetTrkBar (t, b));
        if (empty)
            (*m_pStaves)[t].m_flags &= (uint16_t) ~CStaff::kVisible;
    }
    // a system keeps at least one staff
    if (CountVisibleStaves() == 0 && m_pStaves->size() > 0)
        (*m_pStaves)[0].m_flags |= CStaff::kVisible;
    LayoutStaves();
}

void CLine::GetStaffClefAndKey (int staff, int sub, int* pClef, int* pKey) const
{
    const CStaff* s = GetStaff (staff);
    // The outputs are left untouched here, so the caller should set them beforehand.
    if (s == nullptr)
        return;
    if (pClef != nullptr)
        *pClef = s->GetClef (sub);
    if (pKey != nullptr)
        *pKey = s->GetKey();
}

void CLine::SetStaffPointSize (int staff, int size)
{
    if (CStaff* s = GetStaff (staff))
        s->SetPointSize (size);
}

void CLine::SetStaffType (int staff, int type)
{
    if (CStaff* s = GetStaff (staff))
        s->m_staffType = type;
}

void CLine::SetStaffLineMap (int staff, int lineMap)
{
    if (CStaff* s = GetStaff (staff))
        s->m_lineMap = (uint16_t) lineMap;
}

void CLine::SetStaffClef (int staff, int clef)
{
    if (CStaff* s = GetStaff (staff))
    {
        s->SetClef (clef, 0);
        if (s->GetNumStaves() > 1)
        {
            // The clef asked for reaches sub-staff 0 only; sub-staves 1 and 2 get clef 1 whatever
            // it was.
            s->SetClef (1, 1);
            s->SetClef (1, 2);
        }
    }
}

void CLine::RepairStaves()
{
    if (m_pStaves != nullptr)
        for (auto& s : *m_pStaves)
            s.RepairDefaults();
}

// ---- vertical layout

void CLine::ResetStaffSpacing (int index, bool bLayout)
{
    if (m_pStaves == nullptr)
        return;
    auto& st = *m_pStaves;
    const int n = st.size();
    if (n > 0)
        st[0].SetVOffset (0);
    // All staves, or only staff index + 1: an import resets each staff of each system in turn,
    // and a walk over all of them for each made that quadratic in the tracks.
    int from = 1, to = n;
    const CStaff* prev = n > 0 && st[0].IsVisibleFlag() ? &st[0] : nullptr;
    if (index != -1)
    {
        // With index 2 of 6 staves, from is 3 and to is 4, so staff 3 alone is reset. Its gap is
        // scaled by the nearest visible staff above, which the walk back finds; the min with n
        // keeps that walk inside the array when index is too large.
        from = std::max (1, index + 1);
        to = std::min (n, index + 2);
        prev = nullptr;
        for (int j = std::min (from, n) - 1; j >= 0 && prev == nullptr; --j)
            if (st[j].IsVisibleFlag())
                prev = &st[j];
    }
    const TEngraverSettings& e = Engraver();
    int groupEnd = -1;
    for (int i = from; i < to; ++i)
    {
        CStaff& s = st[i];
        // A locked staff keeps its gap and distances, but still serves as the staff above for the
        // next one.
        if (! s.IsLocked())
        {
            for (int k = 0; k < s.GetNumStaves(); ++k)
            {
                s.m_repel[k] = 0;
                s.m_distance[k] = 1000;
            }
            int last = -1;
            const bool startsGroup = s.GetBracketEnd (&last);
            if (startsGroup)
                groupEnd = last;
            // The group space goes before a group's first staff and before the staff after its
            // last. In a walk over all staves, all visible, with a group from 1 to 3, staves 1 and
            // 4 get it while 2 and 3 get the plain staff space. The test reads m_number, so the
            // staves must be numbered by then.
            const bool group = prev != nullptr && (startsGroup || prev->m_number == groupEnd);
            float gap = group ? e.groupSpace : e.staffSpace;
            if (prev != nullptr)
                gap = (float) (int) prev->ScaleUnits (gap);
            s.SetVOffset ((int) gap);
        }
        if (s.IsVisibleFlag())
            prev = &s;
    }
    const CStaff* first = GetStaff (-0x7fff);
    // The system's own offset is only ever raised here, to at least the system space; a larger one
    // stays.
    if (! m_bFirstOnPage && first != nullptr && ! first->IsLocked())
        m_vOffset = std::max ((int) e.systemSpace, m_vOffset);
    if (bLayout)
        LayoutStaves();
}

// Runs down the staves with y as the bottom edge of the last visible one. Each visible staff goes
// below it by its gap times m_vScale, plus two of its own staff spaces, which are not scaled. With
// y at 1600, a gap of 800, a scale of 1.5 and a staff space of 100, the next staff lands at 1600 +
// 1200 + 200 = 3000, before its repel shift.
void CLine::LayoutStaves()
{
    if (m_pStaves == nullptr || m_pStaves->isEmpty())
        return;
    auto& st = *m_pStaves;
    m_maxSpacing = 0;
    float y = (float) m_baseY;
    bool first = true;
    const int n = st.size();
    const int staffWidth = GetStaffWidth();
    const int staffSpace = Engraver().staffSpace;
    // what IsStaffVisible asks, with the tracks looked up once: every layout of a system of a
    // wide score walks all its staves
    const int numTracks = m_pScore != nullptr ? m_pScore->GetNumTracks() : 0;
    const CTrack* tracks = numTracks > 0 ? m_pScore->Tracks().GetData() : nullptr;
    CStaff* const staves = st.GetData();
    for (int i = 0; i < n; ++i)
    {
        CStaff& s = staves[i];
        s.m_number = (int16_t) i;
        s.SetLast (i == n - 1);
        s.SetXAndWidth (m_xPos, staffWidth);
        if (! s.IsVisibleFlag() || (i < numTracks && tracks[i].IsHiddenInScore()))
        {
            // A hidden staff takes the current y and adds no height, so the staves below close up.
            s.m_yPos = (int) y;
            continue;
        }
        float d = 0.0f;
        // The first visible staff ignores its gap, even if it is not staff 0. For a later one, a
        // gap of zero or less falls back to the staff space.
        if (! first)
        {
            d = (float) s.GetVOffset();
            if (d <= 0.0f)
                d = s.ScaleUnits ((float) staffSpace);
        }
        first = false;
        // A scale of 0 means unscaled; multiplying by it would close all the gaps.
        if (m_vScale != 0.0f)
            d *= m_vScale;
        y += d;
        y += 2.0f * s.GetSpaceUnits();
        s.m_yPos = (int) (y + (float) (int) s.ScaleUnits ((float) s.m_repel[0]));
        y = (float) s.GetBottomUnits();
        if (s.GetSpacing() > (float) m_maxSpacing && s.GetClef (0) != 13)
        {
            m_maxSpacing = (int) s.GetSpacing();
            m_maxFontSize = s.GetFontSize();
        }
    }
    // Reached when no visible staff counted, for example when all of them have clef 13. Only the
    // spacing is replaced; m_maxFontSize keeps its earlier value.
    if (m_maxSpacing == 0)
        m_maxSpacing = (int) st[0].GetSpacing();
}

int CLine::GetTopY() const
{
    const CStaff* s = GetStaff (-0x7fff);
    return s != nullptr ? s->GetTopLineY (GetPage(), -1) : 0;
}

int CLine::GetBottomY() const
{
    const CStaff* s = GetStaff (0x7fff);
    return s != nullptr ? s->GetBottomLineY (GetPage(), -1) : 0;
}

int CLine::GetStavesHeight() const
{
    const CStaff* top = GetStaff (-0x7fff);
    const CStaff* bottom = GetStaff (0x7fff);
    if (top == nullptr || bottom == nullptr)
        return 0;
    return (int) ((float) bottom->GetBottomUnits() - top->GetTopUnits());
}

// ---- links

CTrack* CLine::GetTrack (int i) const { return m_pScore != nullptr ? m_pScore->GetTrack (i) : nullptr; }
CPage* CLine::GetPage() const { return m_pScore != nullptr ? m_pScore->GetPage (m_pageNumber) : nullptr; }
CBar* CLine::GetFirstBar() const { return m_pScore != nullptr ? m_pScore->GetBar (m_firstBar) : nullptr; }

int CLine::GetNumBars (bool bAll) const
{
    // The stored count, hidden bars included; the walk below counts only the bars that show.
    if (bAll)
        return m_numBars;
    int count = 0;
    if (m_pScore == nullptr)
        return 0;
    for (int i = m_firstBar; i < m_firstBar + m_numBars; ++i)
    {
        const CBar* bar = m_pScore->GetBar (i);
        if (bar == nullptr)
            break;
        if (! bar->IsHidden())
            ++count;
        // Tested after the count, so that a visible last bar is still included.
        if (bar->IsLast())
            break;
    }
    return count;
}

void CLine::StoreOffsetsInPart (const CTrack& track)
{
    CScore* part = m_pScore;
    const CBar* first = GetFirstBar();
    if (part == nullptr || part->m_pMainScore == nullptr || first == nullptr)
        return;
    // The main score may hold its tracks in another order, so the track is found by its id. A
    // track it does not have stores nothing.
    const int mainTrack = part->FindMainTrackIndex (track.m_uniqueId);
    if (mainTrack < 0)
        return;
    // SetOffsets reads these four back by position, so the order must change in both places
    // together. Each value is narrowed to 16 bits.
    const int16_t values[4] = { (int16_t) GetHOffset(), (int16_t) GetVOffset(), (int16_t) GetEndHOffset(), (int16_t) m_repel };
    part->SetPartAlteration (1, m_number, 4, values, MakeAlterLocation (mainTrack, first->m_number, 0, 1));
}

void CLine::SetOffsets (const CItemAltered* alt)
{
    // Without a record the offsets stay as they are.
    if (alt == nullptr)
        return;
    m_hOffset = alt->GetValue (0);
    m_vOffset = alt->GetValue (1);
    m_endHOffset = alt->GetValue (2);
    m_repel = alt->GetValue (3);
}

const TEngraverSettings& CLine::Engraver() const
{
    // Built once, on the first call, and shared by each system that has no score; being static, it
    // can be returned by reference.
    static const TEngraverSettings defaults = [] {
        TEngraverSettings e;
        e.SetDefaults();
        return e;
    }();
    return m_pScore != nullptr ? m_pScore->m_engraver : defaults;
}

// ---- XML

void CLine::WriteXML (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("System");
    CArrayItem::WriteXML (*e);
    e->setAttribute ("firstBar", m_firstBar);
    e->setAttribute ("numBars", m_numBars);
    e->setAttribute ("numPhysicalBars", m_numPhysicalBars);
    e->setAttribute ("pageNumber", m_pageNumber);
    e->setAttribute ("numStaves", m_numStaves);
    e->setAttribute ("maxSpacing", m_maxSpacing);
    e->setAttribute ("maxFontSize", m_maxFontSize);
    e->setAttribute ("rightEdgeGap", m_rightEdgeGap);
    e->setAttribute ("xPos", m_xPos);
    e->setAttribute ("width", m_width);
    e->setAttribute ("baseY", m_baseY);
    e->setAttribute ("vScale", (double) m_vScale);
    e->setAttribute ("hOffset", m_hOffset);
    e->setAttribute ("vOffset", m_vOffset);
    e->setAttribute ("endHOffset", m_endHOffset);
    e->setAttribute ("nameOffset", m_nameOffset);
    e->setAttribute ("repel", m_repel);
    e->setAttribute ("split", m_split ? 1 : 0);
    // Written even when there are no staves. The order of the children matters, since ReadXML
    // takes a child's place as its staff index.
    auto* staves = e->createNewChildElement ("Staves");
    if (m_pStaves != nullptr)
        for (const auto& s : *m_pStaves)
            s.WriteXML (*staves);
}

// Fills staves that already exist and creates none, so the array must be set up first. A missing
// attribute keeps the current value.
void CLine::ReadXML (const juce::XmlElement& e)
{
    CArrayItem::ReadXML (e);
    m_firstBar = e.getIntAttribute ("firstBar", m_firstBar);
    m_numBars = e.getIntAttribute ("numBars", m_numBars);
    m_numPhysicalBars = e.getIntAttribute ("numPhysicalBars", m_numPhysicalBars);
    m_pageNumber = e.getIntAttribute ("pageNumber", m_pageNumber);
    m_numStaves = std::clamp (e.getIntAttribute ("numStaves", m_numStaves), 0, kMaxStaves);
    // positions and sizes stay on a page (a damaged one would send drawing far off it);
    // the spacing is a percentage
    constexpr int kPage = kMaxPageUnits;
    m_maxSpacing = GetXmlIntInRange (e, "maxSpacing", m_maxSpacing, 0, 10000);
    m_maxFontSize = e.getIntAttribute ("maxFontSize", m_maxFontSize);
    m_rightEdgeGap = GetXmlIntInRange (e, "rightEdgeGap", m_rightEdgeGap, -kPage, kPage);
    m_xPos = GetXmlIntInRange (e, "xPos", m_xPos, -kPage, kPage);
    m_width = GetXmlIntInRange (e, "width", m_width, -kPage, kPage);
    m_baseY = GetXmlIntInRange (e, "baseY", m_baseY, -kPage, kPage);
    const double vScale = e.getDoubleAttribute ("vScale", m_vScale);
    // Infinity and NaN become 1. The test is needed because a clamp would let NaN through.
    m_vScale = std::isfinite (vScale) ? (float) std::clamp (vScale, -100.0, 100.0) : 1.0f;
    m_hOffset = GetXmlIntInRange (e, "hOffset", m_hOffset, -kPage, kPage);
    m_vOffset = GetXmlIntInRange (e, "vOffset", m_vOffset, -kPage, kPage);
    m_endHOffset = GetXmlIntInRange (e, "endHOffset", m_endHOffset, -kPage, kPage);
    m_nameOffset = GetXmlIntInRange (e, "nameOffset", m_nameOffset, -kPage, kPage);
    m_repel = e.getIntAttribute ("repel", m_repel);
    m_split = e.getBoolAttribute ("split", m_split != 0) ? 1 : 0;
    // The staves really held bound every staff index that follows.
    const int held = m_pStaves != nullptr ? m_pStaves->size() : 0;
    // If the file says 8 and the system holds 5, the first five children are read and the others
    // ignored.
    m_numStaves = std::min (m_numStaves, held);
    if (const auto* staves = e.getChildByName ("Staves"))
    {
        int i = 0;
        for (const auto* child : staves->getChildIterator())
        {
            if (i >= m_numStaves)
                break;
            (*m_pStaves)[i].ReadXML (*child);
            (*m_pStaves)[i].m_number = (int16_t) i;
            ++i;
        }
    }
    // Without a score there is nothing to check against, and the bar and page numbers stay as read
    // until RepairRanges is called.
    if (m_pScore != nullptr)
        RepairRanges (m_pScore->GetNumBars(), m_pScore->GetPageCount());
    SetLength (kLength);
}

void CLine::RepairRanges (int numBars, int numPages)
{
    // The first bar is settled first, since it limits the count, which in turn limits the physical
    // count. With 10 bars, a first bar of 12 and a count of 4 become 9 and 1; with no bars they
    // all become 0.
    m_firstBar = std::clamp (m_firstBar, 0, std::max (0, numBars - 1));
    m_numBars = std::clamp (m_numBars, 0, std::max (0, numBars - m_firstBar));
    m_numPhysicalBars = std::clamp (m_numPhysicalBars, 0, m_numBars);
    m_pageNumber = std::clamp (m_pageNumber, 0, std::max (0, numPages - 1));
}
