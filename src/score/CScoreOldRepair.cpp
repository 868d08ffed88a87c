// Repairs after reading an older document: what older builds stored differently from
// today's records (font maps, ottava segments, braced piano tracks, staff sizes).
#include <algorithm>
#include "drawing/SymbolTables.h"
#include "formats/ReadOldScoreFile.h"
#include "items/CBeam.h"
#include "items/COttava.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTieType.h"
#include "libraries/TFontMap.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

// Turns what an older document holds into today's records, in place on the score. Old font
// characters become glyph entries, chains of ottava segments become one spanning item, and a
// braced upper and bass track become one track with two staves. System offsets change from
// absolute positions to distances from the system above. The data is overwritten with no mark that
// a step ran, so running the size conversion twice would shift the offsets again.
void CScore::ConvertOldFontMap (const TOldFontMap& map)
{
    for (int c = 32; c < 256; ++c)
    {
        const TOldFontChar& e = map.chars[c];
        if (e.used == 0)
            continue;
        TFontMapEntry entry {};
        entry.symbol = (uint16_t) LegacyCharToGlyph (c);
        entry.fontIndex = (uint16_t) e.fontIndex;
        entry.fontSize = e.size;
        entry.fontChar = (uint16_t) e.fontChar;
        entry.xOffset = e.xOffset;
        entry.yOffset = e.yOffset;
        m_fontMap.add (entry);
    }
}

// Walks forward from each ottava, deletes later segments with the same id and stretches the first
// one over their bars. Bars are visited in rising order, so a segment already absorbed is skipped
// as deleted instead of starting a new chain.
void CScore::RepairOldSpanners (const TLayoutContext& lc)
{
    const int numBars = GetNumBars();
    for (int t = 0; t < GetNumTracks(); ++t)
        for (int m = 0; m < numBars; ++m)
        {
            CTrkBar* tb = GetTrkBar (t, m);
            for (CScoreItem* p = nullptr; tb->GetNextItem (p, 0);)
            {
                if (p->IsDeleted())
                    continue;
                if (p->GetStatus() == OTTAVA_OBJ)
                {
                    auto* ottava = static_cast<COttava*> (p);
                    const uint8_t id = ottava->m_reserved; // the segment id of older builds
                    ottava->ResetLineOffsets (ottava->m_vOffset);
                    // The segments must lie in consecutive bars; the first bar without a match
                    // ends the chain. With one id in bars 3, 4 and 5, the item in bar 3 gets end
                    // bar 2, counted from its own bar, and the other two are deleted.
                    for (int k = 1; m + k < numBars; ++k)
                    {
                        CTrkBar* next = GetTrkBar (t, m + k);
                        COttava* found = nullptr;
                        for (CScoreItem* q = nullptr; found == nullptr && next->GetNextItem (q, OTTAVA_OBJ);)
                            if (! q->IsDeleted() && static_cast<COttava*> (q)->m_reserved == id)
                                found = static_cast<COttava*> (q);
                        if (found == nullptr)
                            break;
                        ottava->SetEndBar (k);
                        found->Delete (next);
                    }
                }
                else if (p->GetStatus() == SLUR_OBJ)
                    static_cast<CSlur*> (p)->FixEndOffsets (PlaceOf (ChainOf (*tb), lc), m_version);
            }
        }
}

namespace
{
// Notes take a single staff, beams a start and an end staff, other items all three. A beam moved
// to staff 1 with start 7 and end 0 ends up with start 0 and end 1.
void MoveItemToStaff (CScoreItem* p, int staff)
{
    auto* item = static_cast<CBarItem*> (p);
    if (auto* note = dynamic_cast<CRawNote*> (item))
    {
        note->SetStaff (staff);
        return;
    }
    if (auto* beam = dynamic_cast<CBeam*> (item))
    {
        // a beam without a staff of its own (-1) goes to the first staff
        beam->SetStartStaff (staff == 0 || beam->GetStartStaff() == 7 ? 0 : staff);
        beam->SetEndStaff (staff == 0 || beam->GetEndStaff() == 7 ? 0 : staff);
        return;
    }
    item->SetStaff (staff);
    item->SetStartStaff (staff);
    item->SetEndStaff (staff);
}
} // namespace

void CScore::MergeBracedStaves()
{
    // Pairs are tried from the bottom up, because DeleteTrack shifts the tracks below the merged
    // pair; the pairs still to be visited keep their indexes.
    const int n = GetNumTracks();
    if (n >= 2 && Lines().size() > 0)
        for (int b = n - 2; b >= 0; --b)
        {
            CLine& first = Lines()[0];
            CStaff* staff = first.GetStaff (b);
            CStaff* lower = first.GetStaff (b + 1);
            CTrack& upper = Tracks()[b];
            CTrack& bass = Tracks()[b + 1];
            const int braceSlot = staff == nullptr ? -1 : staff->m_brackets[0].type == 1 ? 0 : staff->m_brackets[1].type == 1 ? 1 : -1;
            if (braceSlot < 0 || lower == nullptr || upper.m_clef != 0 || bass.m_clef != 1)
            {
                for (auto& tb : upper.m_trkBars)
                    for (CScoreItem* p = nullptr; tb.GetNextItem (p, 0);)
                        MoveItemToStaff (p, 0);
                continue;
            }
            const int numBars = std::min (upper.m_trkBars.size(), bass.m_trkBars.size());
            for (int m = 0; m < numBars; ++m)
            {
                CTrkBar& from = bass.m_trkBars[m];
                CTrkBar& to = upper.m_trkBars[m];
                for (CScoreItem* p = nullptr; from.GetNextItem (p, 0);)
                {
                    if (p->IsDeleted())
                        continue;
                    MoveItemToStaff (p, 1);
                    if (to.InsertItem (p, false) == nullptr)
                        ThrowMemError();
                }
            }
            const int bassClef = lower->m_startClef;
            for (auto& line : Lines())
            {
                CStaff* s = line.GetStaff (b);
                CStaff* s1 = line.GetStaff (b + 1);
                if (s == nullptr || s1 == nullptr)
                    continue;
                s->m_flags &= (uint16_t) ~CStaff::kConnected;
                s->m_brackets[braceSlot].type = 0;
                s->m_clefs[0] = s->m_startClef;
                s->m_clefs[1] = bassClef;
                const int scale = s->GetScalePct();
                // The bass staff's offset is expressed in the upper staff's scale: 900 at 75
                // percent gives 1200. A scale of 0 leaves the offset as it is, and a resulting
                // distance of 0 is replaced by 1000.
                int distance = scale != 0 ? s1->m_vOffset * 100 / scale : s1->m_vOffset;
                s->m_distance[0] = distance != 0 ? distance : 1000;
                const bool upperShown = s->IsVisibleFlag(), lowerShown = s1->IsVisibleFlag();
                // The merged staff stays visible if either half was, and a single hidden half is
                // flagged on its own.
                if (! upperShown && lowerShown)
                {
                    s->m_flags |= CStaff::kVisible;
                    s->m_staffHidden[0] = 1;
                }
                else if (upperShown && ! lowerShown)
                    s->m_staffHidden[1] = 1;
            }
            const uint16_t meters = upper.m_staffFlags & CTrack::kDrawMeters;
            upper.SetStaffType (1, 0, 0, true);
            upper.m_staffFlags = (uint16_t) ((upper.m_staffFlags & ~CTrack::kDrawMeters) | meters);
            upper.m_nameHOffset = -100;
            upper.m_nameVOffset = 50;
            upper.SetNumVoices (8);
            m_bLeftEdge = true;
            // Comes last, because the steps above still read the bass track and its staves.
            DeleteTrack (b + 1);
        }
    m_numTracks = GetNumTracks();
}

void CScore::ConvertOldStaffSizes()
{
    for (auto& t : Tracks())
    {
        // The percentage becomes a size with 24 as full size: 75 gives 18, 80 gives 19 after
        // truncation, and 0 counts as 100.
        const int s = t.GetScalePct() != 0 ? t.GetScalePct() : 100;
        t.SetScalePct (0);
        t.SetStaffSize (s * 24 / 100, true);
    }
    for (auto& line : Lines())
        for (int k = 0; k < line.m_numStaves; ++k)
            if (CStaff* s = line.GetStaff (k))
            {
                if (k > 0)
                    s->m_vOffset = (int) ((float) s->m_vOffset - s->ScaleUnits (400.0f));
                s->SetScalePct (0);
            }
    const float d = ((float) (m_printPct - 15) / 100.0f) * 100.0f;
    int previous = 0;
    for (int j = 0; j < Lines().size(); ++j)
    {
        CLine& line = Lines()[j];
        const bool firstOnPage = j > 0 && line.m_pageNumber != Lines()[j - 1].m_pageNumber;
        const int l = (int) ((float) line.m_vOffset - d);
        // Here l is the system's absolute position and f the position it is now measured from.
        // With m_printPct 75, d is 60, so offsets 1260 and 3060 on one page give l = 1200 and
        // 3000, stored as 1000 (from 200) and 1800.
        const int f = j == 0 ? 200 : firstOnPage ? 0 : previous;
        line.m_vOffset = l - f;
        if (j > 0 && l == f && ! firstOnPage)
            line.m_split = 1;
        previous = l;
    }
    // A second pass takes the height of the system above out of the distance. LayoutStaves has
    // already run for line j - 1 by the time its height is read.
    for (int j = 0; j < Lines().size(); ++j)
    {
        CLine& line = Lines()[j];
        line.LayoutStaves();
        if (j > 0 && line.m_pageNumber == Lines()[j - 1].m_pageNumber)
            line.m_vOffset -= Lines()[j - 1].GetStavesHeight();
    }
}
