// The old Mac score document: header chunk, record lists, page texts, lyric lines, font and
// device tables, then the fix-ups that put the score into its current form.
#include "formats/ReadMacScoreFile.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "formats/CChunkFile.h"
#include "formats/MacScoreRecords.h"
#include "formats/OldScoreSupport.h"
#include "items/CLyricLine.h"
#include "items/CText.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ConstructItem.h"
#include "score/THeaderItem.h"
#include "score/TLayoutContext.h"
#include "score/TTitleItem.h"
#include "formats/CLyricArray.h"

// Loads an old Mac score by walking its chunks in one fixed order, each stage relying on the sizes
// set by the one before. The header sets file-wide globals that later conversions consult and
// yields the counts that size the arrays; records then fill those arrays. Lyric lines collect in
// this one shared array, which is emptied at the start of each lyric read and handed to the score
// near the end. Late items, layout, spanners, staves and fonts are adjusted only after reading is
// done, and a full recalculation follows them.
CLyricArray& CLyricArray::Get()
{
    static CLyricArray lines;
    return lines;
}

namespace
{

constexpr int32_t Tag (const char (&s)[5]) { return CChunkFile::MakeTag (s); }

// List header of a record list: record size (kept, unused), count, byte size.
struct TMacListHeader
{
    int16_t recordSize = 0;
    int16_t count = 0;
    int32_t byteSize = 0;
};

TMacListHeader ReadListHeader (CChunkFile& file)
{
    // Reads past the chunk's end give 0, which would look like a valid empty list. Comparing the
    // short-read counter before and after tells a cut header from a real count of 0.
    const int shortReads = file.GetShortReads();
    TMacListHeader h;
    h.recordSize = file.GetShort();
    h.count = file.GetShort();
    h.byteSize = file.GetLong();
    if (file.GetShortReads() != shortReads)
        h.count = -1; // a cut header promises nothing
    return h;
}

// A list may not promise more records than the header chunk sized the array for.
bool CountFits (const TMacListHeader& h, int arraySize) { return h.count >= 0 && h.count <= arraySize; }

// Converts 1/72 inch to 1/1200 inch: 18 gives 0.25 * 1200 = 300.
int MacDistance (int d) { return (int) ((float) (d / 72.0) * 1200.0f); }

// The cast to 16 bits restores the sign: bytes 0xFF 0xFE give -2, and 0x01 0x02 give 258.
int16_t BigShort (const uint8_t* p) { return (int16_t) (((unsigned) p[0] << 8) | p[1]); }

// ---- the header chunk
void ReadMacHeader (CScore& score, CChunkFile& file, int counts[4])
{
    score.m_version = file.GetShort();
    gFileVersion = score.m_version;
    // the conversions take the Mac bit order from this, whatever the file read before
    gMacFile = 1;
    gOldFile = score.m_version < 1024 ? 1 : 0;
    score.m_minVersion = file.GetShort();
    // The counts go back unchecked; ReadMacScoreFile tests them against the file size before it
    // allocates anything.
    counts[0] = file.GetShort(); // tracks
    counts[1] = file.GetShort(); // pages
    counts[2] = file.GetShort(); // systems
    counts[3] = file.GetShort(); // measures
    const uint8_t a = FlipBits111122 (file.GetByte());
    score.m_release = file.GetByte();
    score.m_zoomPct = OldZoom (file.GetShort());
    score.m_viewType = file.GetShort();
    const uint8_t b = FlipBits17 (file.GetByte());
    // This byte and the nine shorts after it are dropped, but must be read so that the rectangles
    // start at the right position.
    file.GetByte();
    for (int i = 0; i < 5 + 4; ++i)
        file.GetShort();
    int16_t printable[4], paper[4];
    file.ReadShorts (printable, 4);
    file.ReadShorts (paper, 4);
    TFontInfo fonts[5] {};
    for (auto& f : fonts)
        file.ReadFont (&f);

    score.m_bShowMargins = (a & 2) != 0;
    score.m_bTransposed = (a & 4) != 0;
    score.m_bPlayRepeats = (a & 8) != 0;
    const int style = (a >> 4) & 3;
    // The two bits are a signed number: 0 and 1 stay, 2 becomes -2 and 3 becomes -1. In the
    // unsigned field these are held as 254 and 255.
    score.m_playStyle = (uint8_t) (style >= 2 ? style - 4 : style);
    score.m_bSeparations = style == 1;
    score.m_separationsRight = false; // a PC-only setting
    score.m_bLeftEdge = (b & 0x80) == 0;
    score.m_printPct = 100;
    // All five fonts had to be read to move through the chunk, but only the first three are kept.
    for (int k = 0; k < 3; ++k)
        score.m_fontSets[0].fonts[k] = fonts[k];
    score.m_bShowFrames = false;

    // rectangles: top, left, bottom, right in 1/72 inch
    score.SetLeftMargin (MacDistance (printable[1] - paper[1]), nullptr);
    // Right and bottom subtract printable from paper, the reverse of left and top, so a printable
    // area inside the paper gives positive margins on all sides. Paper 594 and printable 576 leave
    // 18, stored as 300.
    score.SetRightMargin (MacDistance (paper[3] - printable[3]), nullptr);
    score.SetTopMargin (MacDistance (printable[0] - paper[0]), nullptr);
    score.SetBottomMargin (MacDistance (paper[2] - printable[2]), nullptr);
    score.SetPaperWidth (MacDistance (paper[3] - paper[1]), nullptr);
    score.SetPaperHeight (MacDistance (paper[2] - paper[0]), nullptr);
}

// ---- page texts
void ApplyOneTitle (CScore& score, CText& text, int kind, int& used)
{
    // The title item is fetched, changed in one line and stored back, so lines placed by earlier
    // calls survive. `used` is the caller's counter for this kind, and the caller makes sure it is
    // below 4.
    TTitleItem item;
    score.GetTitleItem (kind, &item);
    const int j = used++;
    TTitleItem::SetLines (item, j, text.GetText());
    TFontInfo font = *text.GetTextFont();
    // Page texts shrink to 80 % when they become title lines, with the fraction dropped: 12
    // becomes 9.
    font.size = (int16_t) (font.size * 0.8f);
    item.fonts[j] = font;
    TTitleItem::SortLines (item);
    score.SetTitleItem (kind, item);
}

void MakeHeader (CScore& score, CText& text, bool footer, int index)
{
    // The stored record is loaded first and only text, alignment, starting page and font are
    // replaced. The caller keeps index below 2.
    THeaderItem h;
    if (footer)
        score.GetFooter (index, &h);
    else
        score.GetHeaderFooter (index, &h);
    THeaderItem::SetText (h, text.GetText());
    h.justification = text.m_pageAlign;
    h.startingPage = text.m_pageNumber;
    TFontInfo font = *text.GetTextFont();
    font.size = (int16_t) (font.size * 0.8f);
    h.font = font;
    if (footer)
        score.SetFooter (index, h);
    else
        score.SetHeaderFooter (index, h);
}

// Page texts of the first page become title-page texts, "#D" and "#P" texts headers and footers.
void SortPageTexts (CScore& score)
{
    auto& items = score.PageItems();
    int headers = 0, footers = 0;
    int titles[4] = {};
    const int printable = score.GetPrintableHeight (false);
    for (int i = 0; i < items.GetCount();)
    {
        CScoreItem* it = items.GetItem (i);
        if (it == nullptr || (it->GetStatus() != TEXT_OBJ && it->GetStatus() != PAGETEXT_OBJ))
        {
            ++i;
            continue;
        }
        auto& text = *static_cast<CText*> (it);
        // Only texts with m_noStyles set are candidates; the others stay page items.
        if (! text.m_noStyles)
        {
            ++i;
            continue;
        }
        const juce::String s = text.GetText();
        const int y = text.m_vOffset;
        const int align = text.m_pageAlign;
        bool taken = false;
        const int hash = s.indexOfChar ('#');
        // Only the character after the first '#' counts, in either case. A '#' at the very end
        // yields the terminating 0 and so matches no code.
        const juce::juce_wchar code = hash >= 0 ? juce::CharacterFunctions::toUpperCase (s[hash + 1]) : 0;
        if (code == 'D' || code == 'P')
        {
            // A "#P" text at 1200 or lower on the page is a footer; one above that, and \"#D\" at
            // any height, is a header. Once both places are filled the text stays a page item and
            // is not tried as a title.
            if (code == 'P' && y >= 1200)
            {
                if (footers < 2)
                {
                    MakeHeader (score, text, true, footers++);
                    taken = true;
                }
            }
            else if (headers < 2)
            {
                MakeHeader (score, text, false, headers++);
                taken = true;
            }
        }
        else if (y < 3600)
        {
            // Near the top the alignment picks the title kind: 0 gives kind 1, 2 gives kind 2 and
            // anything else kind 0. Each kind takes four lines.
            const int kind = align == 0 ? 1 : (align == 2 ? 2 : 0);
            if (titles[kind] < 4)
            {
                ApplyOneTitle (score, text, kind, titles[kind]);
                taken = true;
            }
        }
        else if (y > printable - 3600 && align == 1 && titles[3] < 4)
        {
            ApplyOneTitle (score, text, 3, titles[3]);
            taken = true;
        }
        // The index advances only when the item stays, because after a removal the next item is
        // expected at the same index.
        if (taken)
            items.RemoveItem (it);
        else
            ++i;
    }
}

bool ReadPageTexts (CScore& score, CChunkFile& file)
{
    if (file.BeginChunk (Tag ("PGTX")) == 0)
        return false;
    const TMacListHeader h = ReadListHeader (file);
    if (h.count < 0)
        return false;
    // The rest of the chunk is copied to memory, so the records can be walked by their own lengths
    // without moving the file position.
    std::vector<uint8_t> block ((size_t) std::max (0, file.GetWindowLeft()));
    file.ReadBytes (block.data(), (int) block.size());
    file.EndChunk();
    std::vector<uint8_t> scratch (kMacScratchSize);
    size_t pos = 0;
    for (int n = 0; n < h.count; ++n)
    {
        if (pos + 12 > block.size())
            break;
        const uint8_t* rec = block.data() + pos;
        const int len = BigShort (rec + 2);
        // The length includes the 12-byte head, so anything shorter could not advance properly or
        // would give a negative text length. A bad record ends the walk, but the texts already
        // added are kept and the read still succeeds.
        if (len < 12 || (len & 1) != 0 || len > 4096 || pos + (size_t) len > block.size())
            break;
        if (CBarItem* item = ConvertMacItemHead (rec, scratch.data(), true))
        {
            const int status = item->GetStatus();
            if (status == TEXT_OBJ || status == PAGETEXT_OBJ)
                ConvertMacText (*static_cast<CText*> (item), rec + 12, len - 12);
            score.AddPageItem (item);
        }
        // The position advances by the stated length even when the record gave no item, so deleted
        // or unknown records are stepped over.
        pos += (size_t) len;
    }
    SortPageTexts (score);
    return true;
}

// ---- lyric lines
bool ReadLyricLines (CScore& score, CChunkFile& file)
{
    CLyricArray& lines = CLyricArray::Get();
    // The array is static and outlives a read; without this, lines of a previously opened score
    // would be attached to this one.
    lines.Empty();
    if (file.BeginChunk (Tag ("LYRC")) == 0)
        return false;
    const TMacListHeader h = ReadListHeader (file);
    if (h.count < 0)
        return false;
    bool fontTaken = false;
    std::vector<uint8_t> scratch (kMacScratchSize);
    for (int n = 0; n < h.count; ++n)
    {
        if (file.GetWindowLeft() < 4)
            return false;
        const int shortReads = file.GetShortReads();
        // The same scratch serves every line, so it is cleared first to keep bytes of the previous
        // line out of fields this one does not set.
        std::fill (scratch.begin(), scratch.end(), 0);
        auto* line = static_cast<CLyricLine*> (ConstructItem (LYRICLINE_OBJ, scratch.data()));
        file.GetShort();
        const int len = file.GetShort();
        line->SetStatus (file.GetByte());
        line->SetScalePct (file.GetByte());
        line->m_value0 = file.GetChar();
        line->m_value1 = file.GetChar();
        line->m_value2 = file.GetShort();
        line->m_value3 = file.GetByte();
        line->m_flag = file.GetByte();
        file.ReadBytes (line->m_name, 32);
        const int s = file.GetShort();
        const int t = file.GetShort();
        // The sum is 48, so a record of length 100 leaves 52 bytes for ConvertMacLyricLine. It
        // must match the reads above exactly.
        const int head = 2 + 2 + 2 + 6 + 32 + 4; // bytes read so far
        const int rest = len - head;
        // The tests run left to right, so the conversion is called only with a `rest` that is not
        // negative and lies inside the chunk. Unlike with page texts, one bad line fails the whole
        // read.
        if (file.GetShortReads() != shortReads || rest < 0 || rest > file.GetWindowLeft() || ! ConvertMacLyricLine (*line, file, rest, s, t, score, fontTaken))
            return false;
        lines.InsertItem (lines.GetCount(), line);
    }
    file.EndChunk();
    return true;
}

// ---- fix-ups after reading
void MoveLateItems (CScore& score, const TLayoutContext& lc)
{
    const int numBars = score.GetNumBars();
    for (int t = 0; t < score.GetNumTracks(); ++t)
        for (int b = 0; b < numBars; ++b)
        {
            CTrkBar* tb = score.GetTrkBar (t, b);
            if (tb == nullptr)
                continue;
            // Null for the last measure, whose late items therefore stay where they are.
            CTrkBar* next = b + 1 < numBars ? score.GetTrkBar (t, b + 1) : nullptr;
            for (CScoreItem* it = nullptr; tb->GetNextItem (it, 0);)
            {
                auto* item = static_cast<CBarItem*> (it);
                if (item->IsDeleted())
                    continue;
                // a frame sounds with the note or rest at its slot
                if (item->GetStatus() == GUITARFRAME_OBJ)
                    if (CBarItem* note = tb->FindNoteAtSlot (item->GetItemSV(), item->GetSlot(), 40, false))
                        item->SetClock (score.GetBar (b)->GetChartSlot (note->GetSlot()), false);
                // Slots from 1024 on belong to the following measure. The moved item gets slot 0
                // there, so it is not carried further when the loop reaches that measure.
                if (item->GetSlot() < 1024 || next == nullptr)
                    continue;
                // The item's raw bytes are copied and a new object is constructed over the copy,
                // so the changes below leave the original untouched until it is deleted.
                std::vector<uint8_t> copy ((size_t) item->GetLength());
                std::memcpy (copy.data(), item->Bytes(), copy.size());
                auto* moved = static_cast<CBarItem*> (ConstructItem (item->GetStatus(), copy.data()));
                moved->ChangeSlot (nullptr, 0);
                moved->SetClock (0, false);
                moved->SetHOffset (-100);
                // The end is counted in measures from the start, so moving the start one measure
                // on takes one off: an end of 2 becomes 1.
                if (moved->GetEndBar() > 0)
                    moved->SetEndBar (moved->GetEndBar() - 1);
                item->Delete (nullptr); // the moved copy keeps the links
                next->InsertItem (moved, false);
            }
            int track = t, stream = 0;
            // Clocks are redone and items packed after the walk is over, so nothing is rearranged
            // while `it` still points into the measure. Items moved into the next measure are
            // covered when its turn comes.
            tb->RedoClocks (lc, &track, &stream);
            tb->PackItems();
        }
}

} // namespace

int ReadMacScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes)
{
    CChunkFile chunks (file);
    if (chunks.BeginChunk (Tag ("KSDC")) == 0)
        return kErrUnknownFileType;
    int counts[4] = {};
    ReadMacHeader (score, chunks, counts);
    chunks.EndChunk();
    // every track, page, system and measure takes bytes of the file: counts beyond what the
    // file can hold are damage, not a reason to allocate
    const int64_t size = file.getSize();
    // The products are taken in 64 bits so that they cannot overflow. At 300 bytes per track, a
    // 3000-byte file may announce 10 tracks but not 11. At least one track is required; the other
    // counts may be 0.
    if (counts[0] < 1 || counts[1] < 0 || counts[2] < 0 || counts[3] < 0 || (int64_t) counts[0] * kMacTrackBytes > size
        || (int64_t) counts[1] * kMacPageBytes > size || (int64_t) counts[2] * kMacSystemBytes > size
        || (int64_t) counts[3] * kMacMeasureBytes > size || counts[0] > CScore::kMaxTracks)
        return kErrCorrupted;
    if (! score.SetupNewScore (LayoutContextOf (&score, measuring, modes), counts[0], counts[3], false))
        return kErrOutOfMemory;
    ResizeOldPagesAndSystems (score, counts[1], counts[2]);
    // Lives until the function returns, so each exit below clears the score's pointer, and the
    // names are still there for ApplyOldFontTable.
    TOldFontTableScope fontTable (score);

    // tracks and pages
    if (chunks.BeginChunk (Tag ("TRAK")) == 0)
        return kErrCorrupted;
    TMacListHeader h = ReadListHeader (chunks);
    if (! CountFits (h, score.GetNumTracks()))
        return kErrCorrupted;
    // The list may hold fewer records than the array; the remaining tracks keep what SetupNewScore
    // gave them.
    for (int i = 0; i < h.count; ++i)
        ReadMacTrack (score, *score.GetTrack (i), chunks);
    chunks.EndChunk();
    if (chunks.BeginChunk (Tag ("PAGE")) == 0)
        return kErrCorrupted;
    h = ReadListHeader (chunks);
    if (! CountFits (h, score.Pages().size()))
        return kErrCorrupted;
    for (int i = 0; i < h.count; ++i)
        ReadMacPage (score, *score.GetPage (i), chunks);
    chunks.EndChunk();

    // systems: the list chunk holds only the header, each system is a LINE and a STAF chunk
    if (chunks.BeginChunk (Tag ("LINL")) == 0)
        return kErrCorrupted;
    h = ReadListHeader (chunks);
    chunks.EndChunk();
    if (! CountFits (h, score.Lines().size()))
        return kErrCorrupted;
    // A missing system chunk only ends the list, because RepairOldLayout can rebuild the systems
    // later. A missing measure chunk further down fails the read, since music cannot be rebuilt.
    for (int i = 0; i < h.count; ++i)
        if (! ReadMacSystem (score, score.Lines()[i], chunks))
            break;

    // measures: a list chunk of any tag, then each measure's chunks
    int32_t listHead[2] = {};
    if (chunks.NextChunk (listHead) <= 0)
        return kErrCorrupted;
    h = ReadListHeader (chunks);
    chunks.EndChunk();
    if (! CountFits (h, score.GetNumBars()))
        return kErrCorrupted;
    for (int i = 0; i < h.count; ++i)
        if (! ReadMacMeasure (score, i, chunks))
            return kErrCorrupted;

    if (! ReadPageTexts (score, chunks))
        return kErrCorrupted;
    if (! ReadLyricLines (score, chunks))
        return kErrCorrupted;
    // the tables and the two skipped chunks may be missing: a missing one reads as empty
    if (NextTagIs (chunks, Tag ("FNTS")))
        ReadOldMacFontNames (fontTable.table, chunks, Tag ("FNTS"));
    if (NextTagIs (chunks, Tag ("KDEV")))
        score.ReadOldMacDevices (chunks);

    // Runs before the layout is checked and recalculated, so both see the items in their final
    // measures.
    MoveLateItems (score, LayoutContextOf (&score, measuring, modes));
    RepairOldLayout (LayoutContextOf (&score, measuring, modes), score);
    score.Renumber (true);
    score.RepairOldSpanners (LayoutContextOf (&score, measuring, modes));
    score.MergeBracedStaves();
    score.ConvertOldStaffSizes();
    score.AttachOldLyrics (CLyricArray::Get());
    // The sizes grow before the final Recalc, which then works with the larger fonts.
    GrowOldSetFonts (score);
    score.ApplyOldFontTable();
    score.Recalc (LayoutContextOf (&score, measuring, modes));
    for (int t = 0; t < score.GetNumTracks(); ++t)
        score.AssignTrackId (t);
    // A preview gets no audio engine, and its old devices are not resolved.
    if (! score.m_bPreviewOnly)
    {
        score.InitAudioEngine (false);
        score.ResolveOldDevices();
    }
    return kErrNone;
}
