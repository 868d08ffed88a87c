// Small score operations beside the layout: the old device list chunk, shrinking the print
// scale until the pages fit, evening out ending and mark heights, and lyrics snapped back
// onto the notes under them.
#include "score/CScore.h"
#include <algorithm>
#include <cstring>
#include "app/TError.h"
#include "drawing/MeasureGraphics.h"
#include "formats/CChunkFile.h"
#include "items/CEnding.h"
#include "items/CJumper.h"
#include "score/CBar.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "drawing/CArtist.h"
#include "score/ScoreGlobals.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"

namespace
{
constexpr int32_t kDeviceTag = CChunkFile::MakeTag ("KDEV");
constexpr int kMacNameBytes = 32;
constexpr int kLongNameBytes = 128;
// Highest index at which a counted name is terminated, so longer names are cut to 127 bytes.
constexpr int kMaxNameChars = 127;

// Old names are UTF-8 or a single-byte encoding; bytes that are not UTF-8 are taken one by one.
juce::String NameFromBytes (const uint8_t* bytes, int len)
{
    // Stops at the first zero byte, or at len when the field is filled to its end without one.
    const int n = (int) (std::find (bytes, bytes + len, 0) - bytes);
    // A lone byte 0xE9, for instance, is not valid UTF-8 and becomes the character U+00E9 below.
    if (juce::CharPointer_UTF8::isValidString ((const char*) bytes, n))
        return juce::String::fromUTF8 ((const char*) bytes, n);
    juce::String s;
    for (int i = 0; i < n; ++i)
        s += juce::String::charToString ((juce::juce_wchar) bytes[i]);
    return s;
}

// The chunk's entries through a bounded cursor: a short read or a count beyond what the
// body holds makes the whole chunk corrupt.
struct TDeviceChunk
{
    CChunkFile& file;
    // Taken when the reader is made, so that short reads from earlier in the file aren't blamed on
    // this chunk.
    int shortReads = file.GetShortReads();

    // False means there is no chunk or nothing in it, which callers treat as an empty list and not
    // as an error.
    bool Begin()
    {
        const int32_t length = file.BeginChunk (kDeviceTag);
        if (length <= 0)
            return false;
        if (file.GetWindowLeft() < length)
            Fail(); // cut: the file ends inside the chunk
        return true;
    }
    // Rejects a count before any entry is read. The product is made in 64 bits so that a large
    // count can't wrap round to a small size.
    void Check (int count, int minEntry)
    {
        if (count < 0 || (int64_t) count * minEntry > file.GetWindowLeft())
            Fail();
    }
    void CheckReads()
    {
        if (file.GetShortReads() != shortReads)
            Fail();
    }
    // Closes the chunk before raising the error. Callers rely on not coming back from here.
    void Fail()
    {
        file.EndChunk();
        ThrowOnError (kErrCorrupted);
    }
};
} // namespace

// Entries gather in a local list that replaces m_oldDevices only after the whole chunk has been
// read, so a corrupt chunk leaves the member empty and not half filled.
void CScore::ReadDeviceList (CChunkFile& file)
{
    m_oldDevices.clear();
    TDeviceChunk chunk { file };
    if (! chunk.Begin())
        return;
    const int n = file.GetShort();
    // Names come in three layouts: 32 bytes below version 1024, 128 bytes up to 1040 release 1,
    // and a length byte with its characters after that. The least entry is therefore 34, 130 or 3
    // bytes.
    const bool fixed32 = gFileVersion < 1024;
    const bool fixed128 = ! fixed32 && (gFileVersion < 1040 || (gFileVersion == 1040 && gFileRelease < 2));
    chunk.Check (n, 2 + (fixed32 ? kMacNameBytes : fixed128 ? kLongNameBytes : 1));
    std::vector<TOldDevice> list;
    for (int i = 0; i < n; ++i)
    {
        TOldDevice d;
        d.id = file.GetShort();
        // Has 256 bytes, enough for the 255 characters one length byte can announce.
        uint8_t name[kLongNameBytes + 128] = {};
        if (fixed32 || fixed128)
            file.ReadBytes (name, fixed32 ? kMacNameBytes : kLongNameBytes);
        else
        {
            const int len = file.GetByte();
            // The check before the loop allowed only the length byte for each name, so the
            // characters need a test of their own.
            if (len > file.GetWindowLeft())
                chunk.Fail();
            file.ReadBytes (name, len);
            if ((len & 1) != 0)
                file.GetByte(); // characters padded to an even count
            name[std::min (len, kMaxNameChars)] = 0;
        }
        chunk.CheckReads();
        d.name = NameFromBytes (name, fixed32 ? kMacNameBytes : kLongNameBytes);
        list.push_back (d);
    }
    file.EndChunk();
    m_oldDevices = std::move (list);
}

void CScore::ReadOldMacDevices (CChunkFile& file)
{
    m_oldDevices.clear();
    TDeviceChunk chunk { file };
    if (! chunk.Begin())
        return;
    file.GetShort();
    const int n = file.GetShort();
    file.GetLong();
    // A header cut short would make the count meaningless, so this comes before the count is used.
    chunk.CheckReads();
    chunk.Check (n, 6 + kMacNameBytes);
    std::vector<TOldDevice> list;
    for (int i = 0; i < n; ++i)
    {
        TOldDevice d;
        // Only the low byte identifies the device: 0x0103 gives 3.
        d.id = file.GetShort() & 0xff;
        file.GetShort();
        file.GetShort();
        uint8_t name[kMacNameBytes] = {};
        file.ReadBytes (name, kMacNameBytes);
        chunk.CheckReads();
        d.name = NameFromBytes (name, kMacNameBytes);
        list.push_back (d);
    }
    file.EndChunk();
    m_oldDevices = std::move (list);
}

// Lowers the print scale until the last system of each page ends within the printable height, then
// spaces the staves anew if the scale changed.
void CScore::ShrinkToFit (const TLayoutContext& lc)
{
    if (IsEmpty())
        return;
    TMeasuring measuring (lc.artist);
    const int start = m_printPct;
    // Each failure takes 5 off the scale and starts again from the first page, since the new scale
    // applies to all of them. At 25 or below it gives up, whether the pages fit or not.
    for (bool fits = false; ! fits && m_printPct > 25;)
    {
        fits = true;
        for (int p = 0; p < GetPageCount() && fits; ++p)
        {
            const CPage* page = GetPage (p);
            const CLine* last = page->m_numLines > 0 ? GetLine (page->m_topLine + page->m_numLines - 1) : nullptr;
            if (last != nullptr && last->GetBottomExtent (lc) > GetPrintableHeight (false))
            {
                fits = false;
                SetPrintPct (m_printPct - 5, nullptr);
            }
        }
    }
    Renumber (false);
    FormatPages (lc, false, false, nullptr);
    // With the scale unchanged the staff spacing still holds, and resetting it would discard it
    // for nothing.
    if (m_printPct == start)
        return;
    for (int l = 0; l < GetLineCount(); ++l)
    {
        CLine* line = GetLine (l);
        line->ResetStaffSpacing (-1);
        for (int t = 0; t < GetNumTracks(); ++t)
            line->CalcStaffExtents (lc, t, false);
    }
    for (int p = 0; p < GetPageCount(); ++p)
        GetPage (p)->JustifyVertically (lc, false);
    FormatPages (lc, false, false, nullptr);
}

// Looks only at pages holding a single system, and returns whether the scale was changed.
bool CScore::LowerScaleForTallSystems()
{
    if (m_bScrollMode || IsEmpty())
        return false;
    // Squeezed further than to a third of their distances, the staves would stand on each other.
    constexpr float kTightest = 1.0f / 3.0f;
    struct TTall
    {
        const CPage* page;
        int least; // the system's foot with its staff distances at their tightest
    };
    std::vector<TTall> tall;
    for (int p = 0; p < GetPageCount(); ++p)
    {
        const CPage* page = GetPage (p);
        const CLine* line = page->m_isBlank == 0 && page->m_numLines == 1 ? page->GetFirstLine() : nullptr;
        if (line == nullptr)
            continue;
        // measured as the page pass squeezes: to the last staff's bottom line
        const int bottom = line->GetBottomExtent();
        // A scale of 0 stands for a system that isn't squeezed: it matters only if its foot passes
        // the page's content. Others matter when squeezed below a third.
        const float v = line->m_vScale;
        if (v >= kTightest || (v == 0.0f && bottom <= page->GetContentBottom()))
            continue;
        const float distances = (float) page->GetLoneSystemDistances();
        // Undoes the present squeeze, then applies the tightest allowed one. A foot at 1000 with
        // distances of 800 at scale 0.25 would be at 1600 unsqueezed, which makes `least` 1066.
        const float unsqueezed = (float) bottom + (v > 0.0f ? distances * (1.0f - v) : 0.0f);
        tall.push_back ({ page, (int) (unsqueezed - distances * (1.0f - kTightest)) });
    }
    if (tall.empty())
        return false;
    const int start = m_printPct;
    const auto fits = [&tall] {
        return std::all_of (tall.begin(), tall.end(), [] (const TTall& t) { return t.least <= t.page->GetContentBottom(); });
    };
    // a page's room in layout units grows as the scale drops; the systems keep their heights
    while (m_printPct > 25 && ! fits())
        SetPrintPct (std::max (25, m_printPct - 5), nullptr);
    return m_printPct != start;
}

namespace
{
CJumper* FindJumper (CBar* bar, int firstKind, int lastKind)
{
    if (bar == nullptr)
        return nullptr;
    // Endings and other jumpers are searched separately, so a range of kinds must lie wholly on
    // one side of kFirstEnding.
    const bool ending = firstKind >= CJumper::kFirstEnding;
    for (CScoreItem* it = nullptr; bar->GetNextItem (it, 0);)
        if (it->IsJumper() && ! it->IsDeleted() && it->IsEnding() == ending)
        {
            auto* j = static_cast<CJumper*> (it);
            if (j->m_kind >= firstKind && j->m_kind <= lastKind)
                return j;
        }
    return nullptr;
}

int LineIndexOf (CScore& s, int bar)
{
    const CBar* b = s.GetBar (bar);
    const CLine* line = b != nullptr ? b->GetLine() : nullptr;
    return line != nullptr ? line->m_number : -1;
}
} // namespace

// Endings are evened out first, because the second pass sets marks by the ending heights that
// result.
void CScore::AlignJumperHeights()
{
    const int numBars = GetNumBars();
    for (int b = 0; b < numBars; ++b)
    {
        auto* first = static_cast<CEnding*> (FindJumper (GetBar (b), CJumper::kFirstEnding, CJumper::kFirstEnding));
        if (first == nullptr)
            continue;
        // The measure just after the first ending: one starting at 4 with a span of 2 is followed
        // by 6.
        const int next = b + first->GetSpan();
        if (next > numBars - 1)
            continue;
        auto* following = static_cast<CEnding*> (FindJumper (GetBar (next), CJumper::kFirstEnding, CJumper::kFinalEnding));
        if (following == nullptr)
            continue;
        const int lineA = LineIndexOf (*this, b), lineB = LineIndexOf (*this, next);
        if (lineA == lineB)
        {
            const int v = std::max (first->GetVOffset(), following->GetVOffset());
            first->SetVOffset (v);
            following->SetVOffset (v);
        }
        else if (lineB > lineA && lineB - lineA < 16)
        {
            const CLine* line = GetLine (lineB);
            if (line != nullptr && line->m_firstBar != next)
                first->m_lineVOffsets[lineB - lineA] = (int16_t) (following->GetVOffset() - 400);
        }
    }
    for (int b = 0; b + 1 < numBars; ++b)
    {
        CBar* bar = GetBar (b);
        const CLine* line = bar->GetLine();
        if (line != nullptr && b == line->m_firstBar + line->m_numBars - 1)
            continue; // last measure of its system
        CJumper* mark = FindJumper (bar, CJumper::kToCoda, CJumper::kDCFine);
        if (mark == nullptr)
            continue;
        // An ending in the next measure takes precedence over a coda. The larger offset wins, so a
        // mark's own offset is never reduced.
        if (CJumper* ending = FindJumper (GetBar (b + 1), CJumper::kFirstEnding, CJumper::kFirstEnding))
            mark->SetVOffset (std::max (mark->GetVOffset(), ending->GetVOffset() - 200));
        else if (CJumper* coda = FindJumper (GetBar (b + 1), CJumper::kCoda, CJumper::kCoda))
            mark->SetVOffset (std::max (mark->GetVOffset(), coda->GetVOffset()));
    }
}

// Ties each syllable to the slot of a note under it and makes up the difference with its
// horizontal offset, so that it stays close to where it stood.
void CScore::SnapLyricsToNotes (const TLayoutContext& lc)
{
    if (IsEmpty())
        return;
    TMeasuring measuring (lc.artist);
    // the syllables' and notes' boxes are measured in the track bar's chain
    for (int b = 0; b < GetNumBars(); ++b)
    {
        for (int t = 0; t < GetNumTracks(); ++t)
        {
            CTrkBar* tb = GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            const TItemPlace at = PlaceOf (ChainOf (*tb), measuring.artist);
            bool moved = false;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, LYRIC_OBJ);)
            {
                if (! it->IsLive())
                    continue;
                auto* lyric = static_cast<CBarItem*> (it);
                const TRect old = lyric->GetRect (at);
                const int oldSlot = lyric->GetSlot(), oldOffset = lyric->GetHOffset();
                for (CScoreItem* n = nullptr; tb->GetNextItem (n, 0);)
                {
                    if (! n->IsLive() || ! (n->IsNote() || n->IsRawNote()))
                        continue;
                    auto* note = static_cast<CBarItem*> (n);
                    if (note->GetStaff() != lyric->GetStaff() || note->GetVoice() != lyric->GetVoice())
                        continue;
                    const TRect nr = note->GetRect (at);
                    const int centre = nr.x + nr.w / 2;
                    // The note's centre must lie strictly inside the syllable's old box: for x 100
                    // and width 40, a centre of 118 counts and 140 doesn't. The first such note is
                    // taken.
                    if (! (centre > old.x && centre < old.x + old.w))
                        continue;
                    lyric->SetHOffset (0);
                    lyric->SetSlot (note->GetSlot());
                    // Taking the note's slot shifted the syllable. The offset now grows in steps
                    // of 16 back towards the old place until it is reached or passed, or after 256
                    // steps.
                    int step = lyric->GetRect (at).x < old.x ? 16 : -16;
                    for (int k = 1; k <= 256; ++k)
                    {
                        const int x = lyric->GetRect (at).x;
                        if (step > 0 ? x >= old.x : x <= old.x)
                            break;
                        lyric->SetHOffset (step * k);
                    }
                    break;
                }
                moved = moved || lyric->GetSlot() != oldSlot || lyric->GetHOffset() != oldOffset;
            }
            // a measure whose lyrics stayed keeps its stored clocks and order
            if (moved)
                tb->RedoClocks (lc, nullptr, nullptr);
        }
    }
}
