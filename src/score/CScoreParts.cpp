// The linked parts of a main score: the part list, showing a part, and what a part records in
// its main score (breaks and alterations); the list's element "ActiveParts".
#include <set>
#include <algorithm>
#include "app/Helpers.h"
#include "app/TFontInfo.h"
#include "app/XmlHelpers.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CExtractor.h"
#include "score/CItemAltered.h"
#include "score/CLine.h"
#include "score/CLineBreak.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/PartsPanelLink.h"
#include "score/TLayoutContext.h"

// Keeps a main score's list of part records and the one part score it owns, which is built on
// demand from a record. ShowPart discards the previous part score, has gExtractor build the next
// and makes it active; a record's m_pScore points at its score only while that exists. Edits that
// could leave such a pointer dangling destroy the part score first. Changes made in a part go back
// to the main score as hidden line breaks, offsets in the part's record or CItemAltered items.
// Tracks are matched by unique id, since their indexes differ between part and main score.
void (*gResizePartsTable) (bool) = nullptr;

namespace
{
// The count comes from the record, so it is capped at the array size before it is used as a bound.
bool PartHasTrack (const TPartInfo& part, int uniqueId)
{
    for (int i = 0; i < std::min (part.m_numTracks, TPartInfo::kMaxTracks); ++i)
        if (part.m_tracks[i].trackId == uniqueId)
            return true;
    return false;
}

// Removes the entries `drop` answers for; a part left without entries goes.
template <typename Drop>
void RemovePartTracks (std::vector<TPartInfo>& parts, Drop drop)
{
    for (size_t p = 0; p < parts.size();)
    {
        TPartInfo& part = parts[p];
        part.m_numTracks = std::clamp (part.m_numTracks, 0, TPartInfo::kMaxTracks);
        // After a removal i stays put, because the next entry has moved into its slot. Dropping 7
        // from 4, 7, 9 moves 9 to slot 1, clears slot 2 and tests slot 1 again.
        for (int i = 0; i < part.m_numTracks;)
        {
            if (! drop (part.m_tracks[i].trackId))
            {
                ++i;
                continue;
            }
            for (int k = i; k + 1 < part.m_numTracks; ++k)
                part.m_tracks[k] = part.m_tracks[k + 1];
            part.m_tracks[--part.m_numTracks] = TPartTrack();
        }
        if (part.m_numTracks == 0)
            parts.erase (parts.begin() + (std::ptrdiff_t) p);
        else
            ++p;
    }
}
// Fonts a part record leaves unset (size 0) come from the score.
void FillPartFonts (const CScore& s, TPartInfo& part)
{
    const TFontInfo& instrument = s.m_fontSets[std::clamp<int> (s.m_fontType, 0, 2)].fonts[TScoreFontSet::kInstrument];
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 4; ++n)
            if (part.m_titleItems[k].fonts[n].size == 0)
                part.m_titleItems[k].fonts[n] = s.m_titleItems[k].fonts[n];
    // The four header slots cover two headers and then two footers, so slot 3 takes its font from
    // m_footers[1].
    for (int k = 0; k < 4; ++k)
        if (part.m_headerItems[k].font.size == 0)
            part.m_headerItems[k].font = k < 2 ? s.m_headers[k].font : s.m_footers[k - 2].font;
    for (auto& item : part.m_instrumentItems)
        if (item.font.size == 0)
            item.font = instrument;
}
} // namespace

// ---- the part list

int CScore::GetNumParts() const { return m_pParts != nullptr ? (int) m_pParts->size() : 0; }

// Adds up the entries of the parts, so a track used in two parts counts twice.
int CScore::GetNumPartTracks() const
{
    int n = 0;
    if (m_pParts != nullptr)
        for (const auto& p : *m_pParts)
            n += p.m_numTracks;
    return n;
}

// Works from a part score as well, through its main score. The pointer goes into the vector, so
// fetch it again after anything that adds, removes or sorts parts.
TPartInfo* CScore::GetPart (int i)
{
    CScore* main = MainOrSelf();
    if (main->m_pParts == nullptr || i < 0 || i >= (int) main->m_pParts->size())
        return nullptr;
    return &(*main->m_pParts)[(size_t) i];
}

void CScore::CopyPart (int i, TPartInfo* out)
{
    if (const TPartInfo* p = GetPart (i); p != nullptr && out != nullptr)
        *out = *p;
}

// An index outside the list appends: with three parts, -1 and 3 both add at the end, while 1
// inserts before the second part.
void CScore::AddPart (const TPartInfo& record, int index)
{
    if (m_pParts == nullptr)
        return;
    TPartInfo copy = record;
    copy.m_pScore = nullptr; // only the list's own record may point at the part score
    if (index < 0 || index >= (int) m_pParts->size())
        m_pParts->push_back (copy);
    else
        m_pParts->insert (m_pParts->begin() + index, copy);
}

void CScore::DeletePart (int i)
{
    if (m_pParts == nullptr || i < 0 || i >= (int) m_pParts->size())
        return;
    DocumentHost().BeginScoreEdit (*this, "CDeletePartTask", "Delete Parts", 0);
    if ((*m_pParts)[(size_t) i].m_pScore != nullptr)
    {
        // Must be asked before DestroyPartScores, which clears this pointer and deletes the score
        // behind it.
        const bool shown = DocumentHost().IsShown (*(*m_pParts)[(size_t) i].m_pScore);
        DestroyPartScores();
        if (shown)
        {
            m_curPart = -1;
            DocumentHost().SetActiveScore (this);
        }
    }
    // Keeps m_curPart on the same part after the erase: deleting part 1 while 3 is current makes
    // it 2, and deleting the current part leaves none.
    if (m_curPart == i)
        m_curPart = -1;
    else if (m_curPart > i)
        --m_curPart;
    m_pParts->erase (m_pParts->begin() + i);
}

// Rebuilds the list with one part per track and discards the existing records. A score with a
// single track gets no list at all, and a linked part score is left alone.
void CScore::MakeDefaultParts()
{
    if (m_pMainScore != nullptr)
        return;
    if (GetNumTracks() == 1)
    {
        DestroyPartScores();
        m_pParts.reset();
        return;
    }
    if (m_pParts == nullptr)
    {
        m_pParts = std::make_unique<std::vector<TPartInfo>>();
        // a measure-number font that is not installed reads back as its substitute: take it now
        if (m_partBarNumbers.font.index < 0)
            m_partBarNumbers.font.index = (int16_t) FindFontIndex (gFontNames, {}, true);
    }
    DestroyPartScores();
    m_pParts->clear();
    for (int t = 0; t < GetNumTracks(); ++t)
        AddDefaultPart (t);
}

// Starts from a new record and overwrites its engraver and note spacing with the score's own.
// FillPartFonts comes after the other settings and fills only the fonts whose size is still 0.
void CScore::AddDefaultPart (int track)
{
    const CTrack* tr = GetTrack (track);
    if (tr == nullptr || track < 0 || m_pParts == nullptr)
        return;
    TPartInfo p = TPartInfo::MakeNew (m_engraver);
    p.m_numTracks = 1;
    p.m_tracks[0].unisonType[0] = 1;
    p.m_showKeySigs = 1;
    p.m_printer = TPrintSettings();
    p.m_printer.scale = 100;
    p.m_tracks[0].trackId = tr->m_uniqueId;
    StringCopyStr (p.m_name, tr->GetName (false), (int) sizeof (p.m_name));
    GetEngraver (&p.m_engraver);
    GetNoteSpacingTable (&p.m_noteSpacing);
    FillPartFonts (*this, p);
    m_pParts->push_back (p);
}

// Without a list, the default parts already include this track, so adding it again would duplicate
// it. A single-track score still has no list afterwards, which SortParts accepts.
void CScore::AddPartForTrack (int track)
{
    if (m_pParts == nullptr)
        MakeDefaultParts();
    else
        AddDefaultPart (track);
    SortParts();
}

// Orders parts by the main-score position of their first track. A part with no entries, or whose
// first track is not found, has key -1 and goes to the front; parts with equal keys keep their
// order.
void CScore::SortParts()
{
    if (m_pParts == nullptr)
        return;
    CScore* main = MainOrSelf();
    auto key = [main] (const TPartInfo& p) { return p.m_numTracks > 0 ? main->FindMainTrackIndex (p.m_tracks[0].trackId) : -1; };
    std::stable_sort (m_pParts->begin(), m_pParts->end(), [&] (const TPartInfo& a, const TPartInfo& b) { return key (a) < key (b); });
}

void CScore::RemoveMissingPartTracks()
{
    if (m_pMainScore != nullptr || m_pParts == nullptr)
        return;
    std::set<int> ids;
    for (int t = 0; t < GetNumTracks(); ++t)
        ids.insert (GetTrack (t)->m_uniqueId);
    DestroyPartScores();
    RemovePartTracks (*m_pParts, [&ids] (int id) { return ids.count (id) == 0; });
}

// Drops the given id even while the track is still in the score, so it can be called before the
// track is deleted. Entries whose track is already gone are removed in the same pass.
void CScore::RemoveTrackFromParts (int uniqueId)
{
    if (m_pParts == nullptr)
        return;
    std::set<int> ids;
    for (int t = 0; t < GetNumTracks(); ++t)
        ids.insert (GetTrack (t)->m_uniqueId);
    DestroyPartScores();
    RemovePartTracks (*m_pParts, [&] (int id) { return id == uniqueId || ids.count (id) == 0; });
}

// On return the caller's list holds the previous parts, so a second call with it swaps them back.
// Pointers to part scores are cleared in both lists, because the score they referred to no longer
// exists.
void CScore::SwapPartList (std::unique_ptr<std::vector<TPartInfo>>& list)
{
    DestroyPartScores();
    std::swap (m_pParts, list);
    if (m_pParts != nullptr)
        for (auto& p : *m_pParts)
            p.m_pScore = nullptr;
    if (list != nullptr)
        for (auto& p : *list)
            p.m_pScore = nullptr;
}

// Clears the records' pointers first, then moves ownership into a local, so that m_pPartScore is
// already null while the view forgets the score and Release runs. The score is deleted only after
// that.
void CScore::DestroyPartScores()
{
    if (m_pParts != nullptr)
        for (auto& p : *m_pParts)
            p.m_pScore = nullptr;
    if (m_pPartScore == nullptr)
        return;
    std::unique_ptr<CScore> part = std::move (m_pPartScore);
    part->m_bModified = false;
    DocumentHost().ForgetScoreInMainView (part.get());
    part->Release();
    part.reset();
}

// Called on the part score itself. If the main score owns it, the object is deleted before the
// method returns, so callers must not touch it afterwards.
void CScore::DestroyPartScore()
{
    CScore* main = m_pMainScore;
    if (main == nullptr || main == this)
        return;
    if (main->m_pParts != nullptr)
        for (auto& p : *main->m_pParts)
            if (p.m_pScore == this)
                p.m_pScore = nullptr;
    if (main->m_pPartScore.get() != this)
        return; // not built by the main score: only detached
    std::unique_ptr<CScore> self = std::move (main->m_pPartScore);
    DocumentHost().ForgetScoreInMainView (this);
    Release();
    self.reset(); // deletes this
}

// ---- showing a part

void CScore::ShowPart (const TLayoutContext& lc, int part, bool selectTrack)
{
    CScore* main = MainOrSelf();
    const bool onMain = main == this;
    // Part -1 shows the main score and destroys the part score. Part -2 toggles: from a part it
    // returns to the main score without destroying anything, from the main score it goes to the
    // part holding the current track.
    if (part == -1)
    {
        main->DestroyPartScores();
        main->m_curPart = -1;
        DocumentHost().SetActiveScore (main);
        return;
    }
    if (part == -2 && ! onMain)
    {
        main->m_curPart = -1;
        DocumentHost().SetActiveScore (main);
        return;
    }
    const int count = main->GetNumParts();
    int p = -1;
    if (part == -2)
    {
        const CTrack* t = GetTrack (-1);
        p = t != nullptr ? FindPartOfTrack (t->m_number) : -1;
    }
    else if (part >= 0 && count > 0)
        p = std::min (part, count - 1);
    if (p < 0)
        return; // no part to show: the score shown stays

    // `this` may be the part score destroyed below
    const int bar = m_cursor.m_bar;
    // The old part score has to go before the new one is built, since the main score has room for
    // only one.
    main->DestroyPartScores();
    main->m_curPart = p;
    TPartInfo* rec = main->GetPart (p);
    // Read before extraction, because rec is fetched again afterwards and the new score receives
    // this zoom only once it has been built.
    const int zoom = rec->m_viewPct;
    gExtractor.m_bBuildingLinked = true;
    const bool built = gExtractor.ExtractPart (LayoutContextOf (main, lc), p);
    gExtractor.m_bBuildingLinked = false;
    rec = main->GetPart (p);
    // A failed build clears the record's pointer and falls back to the main score, so that no
    // half-built part is shown.
    if (! built || rec == nullptr || rec->m_pScore == nullptr)
    {
        if (rec != nullptr)
            rec->m_pScore = nullptr;
        main->m_curPart = -1;
        DocumentHost().SetActiveScore (main);
        return;
    }
    if (selectTrack && onMain && rec->m_numTracks > 0)
        if (const int t = main->FindMainTrackIndex (rec->m_tracks[0].trackId); t >= 0)
            main->SetCurrent (t, -1, -1, -1);
    CScore* shown = rec->m_pScore;
    shown->SetCurrent (0, -1, -1, -1);
    shown->m_curPart = -1;
    if (zoom > 0)
        shown->m_zoomPct = (int16_t) zoom;
    DocumentHost().SetActiveScore (shown);
    // A bar beyond the part's end is pulled back: bar 40 in a part of 32 bars becomes 31, and a
    // part without bars gives 0.
    shown->SetCurrentBar (std::clamp (bar, 0, std::max (0, shown->GetNumBars() - 1)), -1);
    DocumentHost().ScrollToPosition (0, shown->GetCursor().m_bar, 0, -1);
}

// Rebuilds the part shown by showing it again. With m_curPart at -1 this ends on the main score
// and discards any part score.
void CScore::UpdatePartsPanel (const TLayoutContext& lc)
{
    CScore* main = MainOrSelf();
    if (gResizePartsTable != nullptr)
        gResizePartsTable (false);
    main->ShowPart (lc, main->m_curPart, false);
}

// Takes a track index but compares unique ids, and returns the first part that holds the track. In
// a linked part score it answers -1.
int CScore::FindPartOfTrack (int track)
{
    const CTrack* t = GetTrack (track);
    if (m_pMainScore != nullptr || m_pParts == nullptr || t == nullptr)
        return -1;
    for (int p = 0; p < (int) m_pParts->size(); ++p)
        if (PartHasTrack ((*m_pParts)[(size_t) p], t->m_uniqueId))
            return p;
    return -1;
}

// Finds the record by its pointer to this score, so it returns null once that pointer is cleared.
// outIndex is written only on success.
TPartInfo* CScore::GetOwnPartInfo (int* outIndex)
{
    CScore* main = m_pMainScore;
    if (main == nullptr || main == this || main->m_pParts == nullptr)
        return nullptr;
    for (int p = 0; p < (int) main->m_pParts->size(); ++p)
        if ((*main->m_pParts)[(size_t) p].m_pScore == this)
        {
            if (outIndex != nullptr)
                *outIndex = p;
            return &(*main->m_pParts)[(size_t) p];
        }
    return nullptr;
}

int CScore::FindMainTrackIndex (int uniqueId)
{
    CScore* main = MainOrSelf();
    for (int t = 0; t < main->GetNumTracks(); ++t)
        if (main->GetTrack (t)->m_uniqueId == uniqueId)
            return t;
    return -1;
}

CTrack* CScore::GetMainTrack (int track)
{
    CTrack* own = GetTrack (track);
    if (own == nullptr || m_pMainScore == nullptr || m_pMainScore == this)
        return own;
    return m_pMainScore->FindTrackById (own->m_uniqueId);
}

// ---- what a part records in its main score

void CScore::SetBarBreak (const TLayoutContext& lc, int type, int track, int bar, int count)
{
    // Only type 3 uses the bar count, capped at 255 because m_makeSystem holds one byte.
    const int n = type == 3 ? std::min (count, 255) : 0;
    CBar* b = GetBar (bar);
    if (b == nullptr || bar < 0)
        return;
    // In a multi-bar rest the break belongs on its last bar: bar 4 with an amount of 6 becomes bar
    // 9, or the score's last bar if that comes first.
    if (b->m_multiBarAmount > 0)
    {
        bar = std::min (bar + b->m_multiBarAmount - 1, GetNumBars() - 1);
        b = GetBar (bar);
    }
    // A system of n bars cannot contain other breaks, so those in the following n - 1 bars are
    // cleared: for bar 4 and n = 4, bars 5 to 7.
    if (type == 3)
        for (int k = 1; k < n && bar + k < GetNumBars(); ++k)
        {
            GetBar (bar + k)->m_lineBreak = 0;
            GetBar (bar + k)->m_makeSystem = 0;
        }
    // Read before it is overwritten; removing a break of type 2 is treated differently below.
    const int old = b->m_lineBreak;
    b->m_lineBreak = (uint8_t) type;
    b->m_makeSystem = (uint8_t) n;
    if (type != 0)
        FormatSystems (lc, true, true, 0, nullptr);
    else
    {
        CLine* line = b->GetLine();
        if (line != nullptr && (old == 2 || ! b->IsLastInLine()))
        {
            const CLine* next = GetLine (line->m_number + 1);
            line->m_numBars = next != nullptr ? next->m_numBars : line->m_numBars;
        }
        // Removing a break formats from the bar's own line onward, while setting one formats from
        // the first line.
        FormatSystems (lc, true, true, line != nullptr ? line->m_number : 0, nullptr);
    }

    // In a part the break lives in a hidden record of the main track; the main score's own
    // measure breaks stay as they are.
    const TPartInfo* rec = GetOwnPartInfo (nullptr);
    if (rec == nullptr || track < 0 || track >= std::min (rec->m_numTracks, TPartInfo::kMaxTracks))
        return;
    CScore* main = m_pMainScore;
    const int mainTrack = main->FindMainTrackIndex (rec->m_tracks[track].trackId);
    CTrkBar* tb = main->GetTrkBar (mainTrack, bar);
    if (mainTrack < 0 || tb == nullptr)
        return;
    // Earlier break records are deleted first, so a bar of this track holds one at most, and type
    // 0 simply leaves none.
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, LINEBREAK_OBJ);)
        static_cast<CBarItem*> (it)->Delete (tb);
    if (type != 0)
    {
        CLineBreak lb;
        lb.IBarItem (0, 0, 0);
        lb.m_type = type;
        lb.m_numBars = type == 3 ? n : 0;
        lb.SetHidden (true);
        tb->InsertItem (&lb, false);
    }
    // Clears the same following bars in the main track as were cleared in the part above.
    if (type == 3)
        for (int k = 1; k < n; ++k)
            if (CTrkBar* later = main->GetTrkBar (mainTrack, bar + k))
                for (CScoreItem* it = nullptr; later->GetNextItem (it, LINEBREAK_OBJ);)
                    static_cast<CBarItem*> (it)->Delete (later);
}

// Titles, headers and the instrument name are stored as differences from the main score's offsets:
// 130 in the part against 100 in the main score records 30. Other kinds become an altered item in
// the main score, except the three that return without storing anything. For those items data must
// hold at least count 16-bit values.
void CScore::SetPartAlteration (int kind, int index, int count, const void* data, int64_t location)
{
    TPartInfo* rec = GetOwnPartInfo (nullptr);
    if (rec == nullptr || data == nullptr)
        return;
    CScore* main = m_pMainScore;
    switch (kind)
    {
        case PARTALTER_TITLE:
            if (index >= 0 && index < 4)
            {
                const auto& item = *static_cast<const TTitleItem*> (data);
                rec->m_titleItems[index].x = item.xOffset - main->m_titleItems[index].xOffset;
                rec->m_titleItems[index].y = item.yOffset - main->m_titleItems[index].yOffset;
            }
            return;
        case PARTALTER_HEADER:
            if (index >= 0 && index < 4)
            {
                const auto& item = *static_cast<const THeaderItem*> (data);
                const THeaderItem& own = index < 2 ? main->m_headers[index] : main->m_footers[index - 2];
                rec->m_headerItems[index].x = item.xOffset - own.xOffset;
                rec->m_headerItems[index].y = item.yOffset - own.yOffset;
            }
            return;
        case PARTALTER_INSTNAME:
        {
            const auto& item = *static_cast<const TInstrumentNameItem*> (data);
            rec->m_instrumentItems[0].x = item.xOffset - main->m_instrumentName.xOffset;
            rec->m_instrumentItems[0].y = item.yOffset - main->m_instrumentName.yOffset;
            return;
        }
        case 228:
        case 229:
        case 230:
            return;
        default:
            break;
    }
    if (CItemAltered* alt = main->FindPartAlteration (kind, index, location, true))
        alt->SetValues (std::clamp (count, 0, (int) CItemAltered::kMaxValues), static_cast<const int16_t*> (data));
}

// Runs on the main score and returns null on a linked part. The location unpacks into track, bar,
// voice and id; the track must be valid even for kind 1, which does not use it further.
CItemAltered* CScore::FindPartAlteration (int kind, int index, int64_t location, bool create)
{
    if (m_pMainScore != nullptr && m_pMainScore != this)
        return nullptr;
    const int track = AlterLocationTrack (location);
    const int barIndex = AlterLocationBar (location);
    const int voice = AlterLocationVoice (location);
    const int id = AlterLocationId (location);
    if (track < 0 || track >= GetNumTracks())
        return nullptr;
    // Voice is compared in three bits and the id in four, so voice 9 matches 1 and id 18 matches
    // 2.
    auto matches = [&] (CScoreItem* it)
    {
        auto* a = static_cast<CItemAltered*> (it);
        return a->GetVoice() == (voice & 7) && a->m_type == kind && a->m_index == index && a->GetAlterId() == (id & 15);
    };
    CItemAltered fresh;
    fresh.IBarItem (voice & 7, 0, 0);
    fresh.m_type = (int16_t) kind;
    fresh.m_index = (int16_t) index;
    fresh.SetAlterId (id);
    // Kind 1 is kept in the bar itself, the other kinds in the track's own bar, so the search and
    // the insertion must use the same container.
    if (kind == 1)
    {
        CBar* bar = GetBar (barIndex);
        if (bar == nullptr || barIndex < 0)
            return nullptr;
        for (CScoreItem* it = nullptr; bar->GetNextItem (it, PARTALTER_OBJ);)
            if (matches (it))
                return static_cast<CItemAltered*> (it);
        return create ? static_cast<CItemAltered*> (bar->AddItem (&fresh)) : nullptr;
    }
    CTrkBar* tb = GetTrkBar (track, barIndex);
    if (tb == nullptr || barIndex < 0)
        return nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, PARTALTER_OBJ);)
        if (matches (it))
            return static_cast<CItemAltered*> (it);
    return create ? static_cast<CItemAltered*> (tb->InsertItem (&fresh, false)) : nullptr;
}

// Returns the first item in the main track's bar with the same status and staff that also passes
// IsSameVoiceAndAlter; the voice argument has no effect on the search.
CBarItem* CScore::FindMainItem (int mainTrack, int bar, int voice, const CBarItem* item)
{
    (void) voice;
    CScore* main = m_pMainScore;
    if (main == nullptr || main == this || item == nullptr || mainTrack < 0 || mainTrack >= main->GetNumTracks())
        return nullptr;
    CTrkBar* tb = main->GetTrkBar (mainTrack, bar);
    if (tb == nullptr || bar < 0)
        return nullptr;
    for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
    {
        auto* bi = static_cast<CBarItem*> (it);
        if (bi->GetStatus() == item->GetStatus() && bi->GetStaff() == item->GetStaff() && bi->IsSameVoiceAndAlter (item))
            return bi;
    }
    return nullptr;
}

// ---- the element "ActiveParts"

void CScore::WriteActiveParts (juce::XmlElement& score) const
{
    if (m_pParts == nullptr)
        return;
    // Written even when the list is empty, so reading can tell an empty list from none.
    auto* e = score.createNewChildElement ("ActiveParts");
    auto* bn = e->createNewChildElement ("barNumber");
    const TBarNumberStyle& b = m_partBarNumbers;
    SetFontAttribute (*bn, "font", b.font);
    if (b.always)
        bn->setAttribute ("always", 1);
    if (b.showAtStart)
        bn->setAttribute ("showAtStart", 1);
    if (b.showEnclosure)
        bn->setAttribute ("showEnclosure", 1);
    if (b.type != 0)
        bn->setAttribute ("type", b.type);
    if (b.interval != 0)
        bn->setAttribute ("interval", b.interval);
    if (b.hOffset != 0)
        bn->setAttribute ("hOffset", b.hOffset);
    if (b.vOffset != 0)
        bn->setAttribute ("vOffset", b.vOffset);
    for (const auto& part : *m_pParts)
        TPartInfo::WriteXml (part, *e->createNewChildElement ("part"));
}

void CScore::ReadActiveParts (const juce::XmlElement& score)
{
    if (const auto* e = score.getChildByName ("ActiveParts"))
    {
        if (const auto* bn = e->getChildByName ("barNumber"))
        {
            TBarNumberStyle& b = m_partBarNumbers;
            GetFontAttribute (*bn, "font", b.font);
            // Flags are written only when set, so a missing one reads as false.
            b.always = bn->getBoolAttribute ("always", false);
            b.showAtStart = bn->getBoolAttribute ("showAtStart", false);
            b.showEnclosure = bn->getBoolAttribute ("showEnclosure", false);
            b.type = bn->getIntAttribute ("type", b.type);
            b.interval = bn->getIntAttribute ("interval", b.interval);
            b.hOffset = bn->getIntAttribute ("hOffset", b.hOffset);
            b.vOffset = bn->getIntAttribute ("vOffset", b.vOffset);
        }
        // The score's tracks must be loaded before this, otherwise no id would match and the parts
        // would be dropped.
        std::set<int> ids;
        for (const auto& t : Tracks())
            ids.insert (t.m_uniqueId);
        m_pParts = std::make_unique<std::vector<TPartInfo>>();
        for (const auto* c : e->getChildWithTagNameIterator ("part"))
        {
            TPartInfo part = TPartInfo::MakeNew (m_engraver);
            TPartInfo::ReadXml (part, *c);
            // a part keeps only the tracks the score still has; with none left it is dropped
            int kept = 0;
            // Compacts in place; kept does not pass i, so no unread entry is overwritten. Ids 3,
            // 8, 5 with 8 gone become 3, 5, and the remaining slots are cleared.
            for (int i = 0; i < part.m_numTracks; ++i)
                if (ids.count (part.m_tracks[i].trackId) != 0)
                    part.m_tracks[kept++] = part.m_tracks[i];
            for (int i = kept; i < TPartInfo::kMaxTracks; ++i)
                part.m_tracks[i] = TPartTrack();
            part.m_numTracks = kept;
            if (kept > 0)
                m_pParts->push_back (part);
        }
    }
    if (m_pParts == nullptr)
        return;
    // Runs for a list that existed before the call too, and needs the score's own fonts to be in
    // place already.
    for (auto& part : *m_pParts)
        FillPartFonts (*this, part);
}

