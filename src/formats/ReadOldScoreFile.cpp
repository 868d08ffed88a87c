// The binary score document ("KSSC"): header, record lists, items and tagged chunks, then the
// repairs of older versions and the score-wide conversions.
#include "formats/ReadOldScoreFile.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Flags.h"
#include "app/Helpers.h"
#include "app/TEngraverSettings.h"
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "formats/OldScoreSupport.h"
#include "app/XmlHelpers.h"
#include "items/CBarNumber.h"
#include "items/CRawHead.h"
#include "items/CText.h"
#include "libraries/CSoundMaps.h"
#include "libraries/TFontStorage.h"
#include "libraries/TNoteSpacing.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageItemArray.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/RelinkTies.h"
#include "score/ScoreGlobals.h"
#include "score/TItemPlace.h"
#include "score/TLayoutContext.h"
#include "score/TRecordChain.h"
#include "score/TScoreFontSet.h"
#include "score/TTitleItem.h"
#include "score/THeaderItem.h"

namespace
{
constexpr int32_t OldTag (const char (&s)[5]) { return CChunkFile::MakeTag (s); }

// Older values are first multiplied by printPct * 20 / 400: at 100 percent 288 becomes 1440, at 50
// percent 720. The common step then takes 1440 to 1200, an inch in page units. The 64-bit product
// keeps a large value from overflowing before the division.
int32_t OldPageUnits (int32_t v, int printPct, bool older)
{
    // 1/1440 inch to 1/1200; the oldest files stored them scaled by the print size
    if (older)
        v = MulDiv (v, printPct * 20, 400);
    return (int32_t) ((int64_t) v * 100 / 120);
}

// The font table and lyric lines live only while one document is read; the score points at
// the table meanwhile and must not keep the pointer.
struct TOldReadState
{
    explicit TOldReadState (CScore& s) : score (s) { score.m_pFontStorage = &fonts; }
    // Runs on a normal return and also while a thrown error unwinds the stack, so a read that
    // fails halfway leaves the score without a pointer into the destroyed table.
    ~TOldReadState() { score.m_pFontStorage = nullptr; }
    CScore& score;
    CStdArray<TFontStorage> fonts { kFontTableRoom };
    CItemArray lyricLines;
    TOldFontMap fontMap;
};

// The next chunk must be there whole with the tag: a track bar chunk that is missing or runs
// past the end means the file was cut.
void RequireChunk (CChunkFile& file, int32_t tag)
{
    // The tag and length are read and the position is put back, because the reader called next
    // starts from the chunk's own header. The first test makes sure the eight header bytes exist
    // before they are read.
    const int64_t at = file.GetPosition();
    if (at + 8 > file.GetFileSize())
        ThrowOnError (kErrCorrupted);
    const int32_t found = file.GetTag();
    const int32_t length = file.GetLong();
    file.Seek ((int) at, 0);
    if (found != tag || length < 0 || at + 8 + (int64_t) length > file.GetFileSize())
        ThrowOnError (kErrCorrupted);
}

// Header texts: "#D" (date) in a page text moves it into the headers, "#P" (page) into the
// first footer.
void MovePageTextCodes (CScore& score)
{
    CPageItemArray& items = score.PageItems();
    // The index moves on only past an item that stays; after a removal the same index is looked at
    // again, so the neighbour that moves down is not passed over.
    for (int i = 0; i < items.GetCount();)
    {
        CScoreItem* item = items.GetItem (i);
        if (item == nullptr)
            break;
        if (item->GetStatus() != TEXT_OBJ && item->GetStatus() != PAGETEXT_OBJ)
        {
            ++i;
            continue;
        }
        const juce::String text = static_cast<CText*> (item)->GetText();
        // Only the first '#' of a text decides: "Op. #2, page #P" gives code '2' and stays on its
        // page. A text without '#', or ending in one, gives code 0 and stays too.
        const int hash = text.indexOfChar ('#');
        const juce::juce_wchar code = hash >= 0 ? text[hash + 1] : 0;
        if (code == 'D' || code == 'd')
        {
            // Once header 0 has a text, from a title chunk or an earlier page text, further date
            // texts replace header 1. A page text goes to footer 0 whatever that held.
            THeaderItem& h = score.m_headers[THeaderItem::GetText (score.m_headers[0]).isEmpty() ? 0 : 1];
            THeaderItem::SetText (h, text);
        }
        else if (code == 'P' || code == 'p')
            THeaderItem::SetText (score.m_footers[0], text);
        else
        {
            ++i;
            continue;
        }
        items.RemoveItem (item);
    }
}

// Eight consecutive "TITL" chunks: the four title texts, then headers 0-1 and footers 0-1.
void ReadOldTitles (CScore& score, CChunkFile& file)
{
    for (auto& t : score.m_titleItems)
        TTitleItem::ReadOld (t, file);
    THeaderItem* headers[4] = { &score.m_headers[0], &score.m_headers[1], &score.m_footers[0], &score.m_footers[1] };
    for (THeaderItem* h : headers)
        THeaderItem::ReadOld (*h, file);
}

// The tagged chunks up to the end mark (or the end of the file).
void ReadTaggedChunks (CScore& score, CChunkFile& file, TOldReadState& state)
{
    const int64_t size = file.GetFileSize();
    for (;;)
    {
        const int64_t start = file.GetPosition();
        // Four bytes are enough for the end mark, tag -1, which has no length; a real chunk needs
        // eight. A file that stops before either is complete ends the loop without an error,
        // whereas a length that is negative or runs past the file is damage.
        if (start + 4 > size)
            break;
        const int32_t tag = file.GetTag();
        if (tag == -1)
            break;
        if (start + 8 > size)
            break;
        const int32_t length = file.GetLong();
        if (length < 0 || start + 8 + (int64_t) length > size)
            ThrowOnError (kErrCorrupted);
        // ReadOldFontMap, for one, opens its chunk by tag, so the position goes back to the tag
        // before a branch runs. A tag matched by no branch is passed over by the seek to end
        // below.
        file.Seek ((int) start, 0);
        const int64_t end = start + 8 + length;
        bool seekToEnd = true;
        if (tag == OldTag ("LYRC"))
            state.lyricLines.ReadOld (&score, file, tag);
        else if (tag == OldTag ("PGTX"))
            score.PageItems().ReadOld (&score, file, tag);
        else if (tag == OldTag ("KDEV"))
            score.ReadDeviceList (file);
        else if (tag == OldTag ("VSTD"))
            score.ReadOldPlugins (file);
        else if (tag == OldTag ("TITL"))
        {
            // This one tag stands for eight chunks in a row, and end marks the end of the first
            // alone. Seeking there would bring the loop back to the second title chunk and start
            // another run of eight from it.
            ReadOldTitles (score, file);
            file.EndChunk();
            seekToEnd = false;
        }
        else if (tag == OldTag ("FMAP"))
            ReadOldFontMap (state.fontMap, file);
        else if (tag == OldTag ("ENGR"))
            TEngraverSettings::ReadOld (score.m_engraver, file, tag);
        else if (tag == OldTag ("FNTS"))
            ReadFontTableChunk (state.fonts, file, tag);
        else if (tag == OldTag ("ALOT"))
            ReadOldNoteSpacing (score.m_noteSpacing, file, tag);
        file.EndChunk();
        // every reader leaves the file at its chunk's end, whatever it read of the body
        if (seekToEnd)
            file.Seek ((int) end, 0);
        // Matters for the title branch, the one without the seek: a position left at or before the
        // tag would make the loop read the same chunk forever.
        if (file.GetPosition() <= start)
            ThrowOnError (kErrCorrupted);
    }
    file.EndChunk();
}
} // namespace

void ReadOldFontMap (TOldFontMap& map, CChunkFile& file)
{
    map = TOldFontMap();
    if (file.BeginChunk (OldTag ("FMAP")) <= 0)
        return;
    for (int i = 0; i < 3; ++i)
        file.GetShort();
    for (auto& c : map.chars)
    {
        // An entry is ten bytes: used, size and four 16-bit values. Stopping at a partial one
        // leaves it and its successors as the reset above made them.
        if (file.GetWindowLeft() < 10)
            break;
        c.used = file.GetByte();
        c.size = file.GetByte();
        c.fontChar = file.GetShort();
        c.fontIndex = file.GetShort();
        c.xOffset = file.GetCoord();
        c.yOffset = file.GetCoord();
    }
    file.EndChunk();
}

int ReadOldScoreHeader (CScore& score, CChunkFile& file)
{
    if (file.BeginChunk (OldTag ("KSSC")) == 0)
        ThrowOnError (kErrUnknownFileType);
    score.m_version = file.GetShort();
    score.m_minVersion = file.GetShort();
    if (score.m_minVersion > gProgramVersion)
    {
        file.EndChunk();
        ThrowOnError (kErrNewerVersion);
    }
    score.m_release = file.GetByte();
    score.m_fileType = file.GetByte();
    gMacFile = (score.m_fileType & 0x10) != 0 ? 1 : 0;
    gOldFile = score.m_version < 1024 ? 1 : 0;
    // Version 1280 is treated as 1056 by the tests on gFileVersion, while m_version keeps the
    // number from the file. The globals must be set this early because the header itself branches
    // on them, for the page units and for the fields that came with 1024 and 1040.
    gFileVersion = score.m_version == 1280 ? 1056 : score.m_version;
    gFileRelease = score.m_release;
    gReadVersion = (int16_t) gFileVersion;
    gReadRelease = (int16_t) gFileRelease;

    file.GetBool();
    score.m_bShowMargins = file.GetBool();
    score.m_bLeftEdge = ! file.GetBool();
    score.m_bTransposed = file.GetBool();
    score.m_bPlayRepeats = file.GetBool();
    score.m_playStyle = file.GetByte();
    score.m_bSeparations = file.GetBool();
    score.m_bFilledRests = file.GetBool();
    score.m_bShowRulers = file.GetBool();
    score.m_bShowVoiceColors = file.GetBool();
    score.m_bDoubleBarAtEnd = ! file.GetBool();
    score.m_multiRestPct = file.GetByte();
    score.m_capoPos = file.GetByte();
    score.m_capoTextPos = file.GetByte();
    score.m_bRightJustifyTrackNames = file.GetBool();
    file.GetBool();
    score.m_zoomPct = OldZoom (file.GetShort());
    const int view = file.GetShort();
    score.m_viewType = (int16_t) (view == 2 ? 1 : view == 1 ? 0 : view);
    score.m_printPct = file.GetShort();
    score.m_scrollZoomPct = score.m_zoomPct;

    for (int i = 0; i < 5; ++i)
        file.GetShort();
    score.m_numTracks = file.GetShort();
    score.m_numPages = file.GetShort();
    score.m_numLines = file.GetShort();
    score.m_numBars = file.GetShort();

    // margins, then the paper: bounded as the document reader bounds them
    int32_t page[6];
    // The print size must already be read here, as it scales the oldest values. Margins may be 0,
    // but the paper is at least 1200 units, one inch, in each direction.
    for (int i = 0; i < 6; ++i)
        page[i] = std::clamp (OldPageUnits (file.GetLong(), score.m_printPct, gFileVersion < 1024), i < 4 ? 0 : 1200, kMaxPageUnits);
    const int32_t left = page[0], top = page[1], right = page[2], bottom = page[3], width = page[4], height = page[5];
    score.SetPaperWidth (width, nullptr);
    score.SetPaperHeight (height, nullptr);
    score.SetTopMargin (top, nullptr);
    score.SetLeftMargin (left, nullptr);
    score.SetBottomMargin (bottom, nullptr);
    score.SetRightMargin (right, nullptr);
    score.m_bLandscape = width > height;
    // A page wider than high is kept as its upright size plus the landscape flag: 13200 by 10200
    // ends as width 10200, height 13200.
    if (score.m_bLandscape)
    {
        score.SetPaperWidth (height, nullptr);
        score.SetPaperHeight (width, nullptr);
    }

    TFontInfo* fonts = score.m_fontSets[0].fonts;
    for (int k : { TScoreFontSet::kBarNum, TScoreFontSet::kTrackName, TScoreFontSet::kTrackAbbr, TScoreFontSet::kGuitar })
        file.ReadFont (&fonts[k]);
    const TScoreFontSet defaults = TScoreFontSet::MakeStandard (score.m_defaults);
    // With a percentage of 0 no multi-rest font follows in the file. Reading one anyway would
    // shift the fields after it, so the standard font and 90 are used instead.
    if (score.m_multiRestPct != 0)
        file.ReadFont (&fonts[TScoreFontSet::kMultiRest]);
    else
    {
        score.m_multiRestPct = 90;
        fonts[TScoreFontSet::kMultiRest] = defaults.fonts[TScoreFontSet::kMultiRest];
    }
    if (gFileVersion >= 1024)
    {
        // stored as the record lay in memory, without swapping
        uint8_t block[16] = {};
        file.ReadBytes (block, 16);
        score.m_timeCodePos = block[0];
        score.m_bTimeCodeAtEnd = block[1] != 0;
        score.m_timeCodeType = (uint8_t) (block[2] + 1);
        score.m_bTimeCodeHideFirst = block[3] != 0;
        score.m_bTimeCodeDrawGrid = block[5] != 0;
        score.m_bTimeCodeDrawTempo = block[6] != 0;
        std::memcpy (&score.m_videoAtTime, block + 8, 4);
        std::memcpy (&score.m_videoFromTime, block + 12, 4);
        score.m_timeCodeFrames = (int16_t) (file.GetShort() + 1);
        score.m_timeCodeStart = file.GetLong();
        file.ReadFont (&fonts[TScoreFontSet::kTimeCode]);
    }
    score.m_bTimeCodeCenterText = true;
    score.m_bShowFrames = false;
    if (gFileVersion >= 1040)
    {
        file.ReadFont (&fonts[TScoreFontSet::kAltMeter]);
        score.m_hollywoodLineWidth = file.GetShort();
        score.m_hollywoodLineXOffset = file.GetShort();
        score.m_hollywoodLineYOffset = file.GetShort();
        score.m_hollywoodTopGap = file.GetShort();
        score.m_hollywoodBottomGap = file.GetShort();
    }
    else
        fonts[TScoreFontSet::kAltMeter] = defaults.fonts[TScoreFontSet::kAltMeter];
    file.EndChunk();
    return 0;
}

// The order of the file fixes the first half: four lists, the measures' items, the track bars
// track by track, then the tagged chunks. The conversions come after that because the font map,
// font table and lyric lines they use arrive in the tagged chunks. state holds those three and
// must outlive the last step that uses them, AttachOldLyrics.
void ReadOldScoreBody (CScore& score, CChunkFile& file, CArtist* measuring, TLayoutModes modes)
{
    TOldReadState state (score);
    const bool preview = score.m_bPreviewOnly;

    score.Tracks().ReadOld (&score, file, OldTag ("TRKL"));
    score.Pages().ReadOld (&score, file, OldTag ("PAGL"));
    score.Lines().ReadOld (&score, file, OldTag ("LINL"));
    score.Bars().ReadOld (&score, file, OldTag ("BARL"));
    const int numTracks = score.GetNumTracks();
    const int numBars = score.GetNumBars();
    // The header's counts size the track bars and the scroll system: a file whose lists
    // disagree with them cannot be laid out.
    if (score.m_numTracks != numTracks || score.m_numBars != numBars)
        ThrowOnError (kErrCorrupted);

    for (auto& bar : score.Bars())
        bar.ReadOldItems (file);

    // every track bar is a chunk of at least its header and count
    if ((int64_t) numTracks * numBars * 10 > file.GetFileSize() - file.GetPosition())
        ThrowOnError (kErrCorrupted);
    for (int t = 0; t < numTracks; ++t)
    {
        CTrack& track = score.Tracks()[t];
        // The track bars are sized here, after the byte test above: 4 tracks of 100 measures must
        // leave 4000 bytes in the file, so a short file with huge counts stops before this point.
        track.SetNumBars (numBars);
        for (int b = 0; b < numBars; ++b)
        {
            CTrkBar* tb = score.GetTrkBar (t, b);
            tb->Init (&score, t, b);
            RequireChunk (file, OldTag ("BDAT"));
            tb->ReadItems (&score, file);
        }
    }

    score.Renumber (false);
    score.m_scrollLine.FreeData();
    score.m_scrollLine.Init (&score, 0, 0, numTracks);
    score.m_scrollPage.Init (&score, 0, 0, 1);
    if (! preview)
        score.InitAudioEngine (false);

    ReadTaggedChunks (score, file, state);
    MovePageTextCodes (score);

    score.ConvertOldFontMap (state.fontMap);
    score.ApplyOldFontTable();
    score.RepairOldSpanners (LayoutContextOf (&score, measuring, modes));
    score.MergeBracedStaves();
    score.ConvertOldStaffSizes();
    for (int t = 0; t < score.GetNumTracks(); ++t)
        score.AssignTrackId (t);

    // The conversions above run with the flags of the file's origin still set; from here on they
    // are clear. The loops below ask for the track count anew, as numTracks dates from before
    // MergeBracedStaves.
    gMacFile = 0;
    gOldFile = 0;
    score.Renumber (false);

    for (int t = 0; t < score.GetNumTracks(); ++t)
        for (int b = 0; b < score.GetNumBars(); ++b)
        {
            CTrkBar* tb = score.GetTrkBar (t, b);
            const int trackType = TrackTypeOf (ChainOf (*tb));
            for (CScoreItem* p = nullptr; tb->GetNextNoteRestAll (p);)
                static_cast<CRawHead*> (p)->ConvertOldGuitarMarks (trackType);
        }

    RelinkTies (score);
    score.Recalc (LayoutContextOf (&score, measuring, modes));
    score.ConvertOldScore();
    score.AttachOldLyrics (state.lyricLines);

    for (int t = 0; t < score.GetNumTracks(); ++t)
    {
        CTrack& track = *score.GetTrack (t);
        // The name goes through RenameAriaProgram first and is stored as that call leaves it. The
        // device is that of the track's first voice for all eight voices; voices without a name
        // are passed over.
        for (int v = 0; v < 8; ++v)
            if (juce::String name = track.GetVoiceName (v); name.isNotEmpty())
            {
                gSoundMaps.RenameAriaProgram (track.m_voices[0].deviceId, track.GetLibraryIndex (v), name);
                track.SetVoiceName (v, name);
            }
    }

    const TLayoutContext lc = LayoutContextOf (&score, measuring, modes);
    for (auto& bar : score.Bars())
    {
        bar.BuildBeatChart (lc, true);
        // A measure that carries a number item switches on number drawing for the track the item
        // names; if there is no such track, nothing changes.
        if (auto* number = static_cast<CBarNumber*> (bar.m_pBarNumber))
            if (CTrack* t = score.GetTrack (number->m_track))
                t->m_staffFlags |= CTrack::kDrawBarNumbers;
    }
}

// The header must come first, since it sets the version globals and the counts that the body
// checks its lists against.
int ReadOldScoreFile (CScore& score, const juce::File& file, CArtist* measuring, TLayoutModes modes)
{
    CChunkFile chunks (file);
    gLastError = 0;
    ReadOldScoreHeader (score, chunks);
    ReadOldScoreBody (score, chunks, measuring, modes);
    return 0;
}
