/*
 * Holds the text, editing and storage side of a sung syllable, whose UTF-8 bytes lie directly
 * behind the fixed part of the record. SetText keeps the bytes, m_dataLength and the record length
 * in step, and GetText relies on that length. Older records go through ConvertOld, and
 * TakeOldSyllable fetches the text of those that refer to a separate lyric line. Drags and nudges
 * change offsets or the slot, with a linked part using m_childOffset so that the main score's
 * offsets stay as they are.
 */
#include "items/CLyric.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "formats/CChunkFile.h"
#include "items/CLyricLine.h"
#include "score/CItemArray.h"
#include "score/CTrkBar.h"
#include "score/CScore.h"
#include "score/TDragInfo.h"
#include "score/TLayoutContext.h"
#include "libraries/TFontStorage.h"

CLyric::CLyric()
{
    // Only the fixed part behind the item header is cleared, since the text area is not part of
    // the object. A data length of 0 makes GetText return an empty string, and font size 0 selects
    // the score's lyric font.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kFixedLength - kBarItemHeaderSize);
    SetHeader (LYRIC_OBJ, kFixedLength);
}

juce::String CLyric::GetText() const
{
    const auto* p = (const char*) GetTextPtr();
    // The length comes from the record, so it is limited to 0-32 and the scan ends there even if
    // no terminator is found.
    const int room = std::clamp<int> (m_dataLength, 0, kMaxText);
    return juce::String::fromUTF8 (p, (int) strnlen (p, (size_t) room));
}

void CLyric::SetText (const juce::String& s)
{
    char buf[kMaxText] = {};
    StringCopyStr (buf, s, kMaxText);
    const int n = (int) std::strlen (buf);
    // Leaves room for at least one terminator and rounds to an even size: 4 or 5 bytes give 6, 31
    // give 32, and an empty text gives 2. The buffer starts zeroed, so the padding is zero too.
    const int len = (n + 2) & ~1;
    std::memcpy (GetTextPtr(), buf, (size_t) len);
    m_dataLength = (int16_t) len;
    SetLength (kFixedLength + len);
}

CLyric* CLyric::TakeOldSyllable (CTrkBar& tb, CItemArray& lines)
{
    // Both fields have another meaning in the older record, so they are read out before m_endBar
    // is reset and m_dataLength is overwritten with the size of the text area.
    const int lineIndex = m_endBar, index = m_dataLength;
    m_endBar = 0;
    CScoreItem* rec = lineIndex >= 0 && lineIndex < lines.GetCount() ? lines.GetItem (lineIndex) : nullptr;
    auto* line = rec != nullptr && rec->GetStatus() == LYRICLINE_OBJ ? static_cast<CLyricLine*> (rec) : nullptr;
    if (line == nullptr || line->GetTextLength() == 0 || index < 0 || index >= line->GetNumSyllables())
    {
        Delete (&tb);
        return this;
    }
    const TLyricSyllable syl = line->GetSyllable (index);
    const juce::String text = line->GetSyllableText (index);
    // a syllable outside its line text counts as missing
    if (text.isEmpty() || text[0] == '_')
    {
        Delete (&tb);
        return this;
    }
    if (Has (kHasUnderline))
    {
        const auto* lineText = line->GetTextPtr();
        // Skips the syllable's letters, then counts the run of underscores behind them: "ah___"
        // from start 0 stops at 2 and counts 3. The result is capped at 255 to fit the byte.
        int at = syl.start;
        while (at < line->GetTextLength() && lineText[at] != '_')
            ++at;
        int n = 0;
        while (at < line->GetTextLength() && lineText[at] == '_')
            ++at, ++n;
        m_numNotes = (uint8_t) std::min (n, 255);
    }
    if (text == "-" && Has (kIsDash))
    {
        Delete (&tb);
        m_dataLength = 0;
        return this;
    }
    // the syllable as UTF-8, cut to a whole character within the text area
    char buf[kMaxText] = {};
    StringCopyStr (buf, text, kMaxText);
    const int bytes = (int) std::strlen (buf);
    const int area = (bytes + 2) & ~1;
    // The record may move when it is resized, so from here on only the returned pointer is used.
    // The size change is the new total minus the present length, and may be negative.
    auto* self = static_cast<CLyric*> (tb.ResizeItem (this, kFixedLength + area - GetLength()));
    if (self == nullptr)
        return this;
    self->Set (kFromOldLine, true);
    // A run number outside the line's table leaves the font as it was.
    if (syl.GetFontRun() < line->GetNumFontRuns())
        self->m_font = line->GetFontRun (syl.GetFontRun()).font;
    self->m_dataLength = (int16_t) area;
    std::memcpy (self->GetTextPtr(), buf, (size_t) area);
    // A lone "-" in the line is a syllable of its own; it becomes a flag on the syllable before
    // it.
    if (index + 1 < line->GetNumSyllables() && line->GetSyllableText (index + 1) == "-")
        self->Set (kIsDash, true);
    return self;
}

void CLyric::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    ShrinkFont (m_font);
    ConvertStoredFont (table, m_font);
}

void CLyric::DragBy (int hitKind, bool horizontal, int dx, int dy, bool linkedPart)
{
    if (linkedPart)
    {
        if (hitKind != 0)
            return;
        if (horizontal)
            m_childOffset[0] = (int16_t) (m_childOffset[0] + dx);
        else
            m_childOffset[1] = (int16_t) (m_childOffset[1] + dy);
        return;
    }
    // Hyphens move only sideways, whichever axis the drag is locked to, so dy is ignored for them.
    if (hitKind == 1)
        m_dashOffset = (int16_t) (m_dashOffset + dx);
    else if (horizontal)
        m_hOffset = (int16_t) (m_hOffset + dx);
    else
        m_vOffset = (int16_t) (m_vOffset + dy);
}

void CLyric::BeginDrag (TDragInfo& drag) { drag.oneAxis = true; }

void CLyric::DragBy (TDragInfo& drag)
{
    // A score that has a main score is a linked part, which selects the child offsets.
    DragBy (drag.hit.kind, drag.hLock, drag.dx, drag.dy, drag.score != nullptr && drag.score->GetMainScore() != nullptr);
}

void CLyric::EndDrag (TDragInfo& drag)
{
    CScore* score = drag.score;
    if (score != nullptr && score->GetMainScore() != nullptr)
    {
        // A linked part returns before the base class's end of drag and before the snapping. The
        // deleted flag is cleared even if the mouse did not move; the linked item is updated only
        // after a real move.
        m_flags &= (uint8_t) ~kDeleted;
        if (drag.moved)
            UpdateLinkedItem (drag.place);
        return;
    }
    // The base class finishes the drag first, so the snapping works on the final position.
    CBarItem::EndDrag (drag);
    if (drag.moved && score != nullptr)
        score->SnapLyricsToNotes (LayoutContextOf (score, drag.place.artist, drag.modes));
}

void CLyric::NudgeBy (const TItemPlace& at, int dx, int dy)
{
    if (dx != 0 && at.bar != nullptr)
        ChangeSlot (at.trkBar, at.bar->NextDistinctSlot (m_slot, dx, at.staff));
    // The vertical step is passed on with its sign reversed; without a staff, an offset of 20 and
    // a dy of 5 give 15.
    if (dy != 0)
        m_vOffset = (int16_t) (at.staff != nullptr ? at.staff->StepOffset (at.page, m_vOffset, -dy) : m_vOffset - dy);
}

void CLyric::CopyLinkedData (const CBarItem* other)
{
    if (other != nullptr && other->IsLyric())
        std::memcpy (m_childOffset, static_cast<const CLyric*> (other)->m_childOffset, sizeof m_childOffset);
    else
        m_childOffset[0] = m_childOffset[1] = 0;
}

void CLyric::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    auto flag = [&e] (const char* name, bool b) { SetFlagAttribute (e, name, b); };
    auto nonZero = [&e] (const char* name, int v) { SetNonZeroAttribute (e, name, v); };
    flag ("isDash", Has (kIsDash));
    flag ("hasUnderline", Has (kHasUnderline));
    flag ("crossesBar", Has (kCrossesBar));
    flag ("tieOut", Has (kTieOut));
    flag ("showVerse", Has (kShowVerse));
    nonZero ("hOffset", m_hOffset);
    nonZero ("vOffset", m_vOffset);
    nonZero ("endBar", m_endBar);
    nonZero ("numNotes", m_numNotes);
    nonZero ("dashOffset", m_dashOffset);
    e.setAttribute ("verse", m_verse);
    // Written for information only: ReadXML does not read it back, because SetText works the
    // length out from the text.
    e.setAttribute ("dataLength", m_dataLength);
    e.setAttribute ("data", GetText());
    SetXmlFont (e, "font", m_font);
    SetXmlShortArray (e, "childOffset", m_childOffset, 2);
}

void CLyric::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    // Limits instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative.
    auto i16 = [] (int v) { return (int16_t) std::clamp (v, -32768, 32767); };
    // Also drops kFromOldLine, which has no attribute of its own.
    m_flags2 = 0;
    Set (kIsDash, e.getBoolAttribute ("isDash", false));
    Set (kHasUnderline, e.getBoolAttribute ("hasUnderline", false));
    Set (kCrossesBar, e.getBoolAttribute ("crossesBar", false));
    Set (kTieOut, e.getBoolAttribute ("tieOut", false));
    Set (kShowVerse, e.getBoolAttribute ("showVerse", false));
    m_hOffset = i16 (e.getIntAttribute ("hOffset", 0));
    m_vOffset = i16 (e.getIntAttribute ("vOffset", 0));
    m_endBar = i16 (e.getIntAttribute ("endBar", 0));
    m_numNotes = (uint8_t) std::clamp (e.getIntAttribute ("numNotes", m_numNotes), 0, 255);
    m_dashOffset = i16 (e.getIntAttribute ("dashOffset", 0));
    // The verse indexes the staff's eight lyric lines.
    m_verse = (int16_t) std::clamp (e.getIntAttribute ("verse", 0), 0, kNumVerses - 1);
    // Needs room for up to 32 bytes behind the fixed part, and sets m_dataLength and the record
    // length as well.
    SetText (e.getStringAttribute ("data"));
    GetXmlFont (e, "font", m_font);
    GetXmlShortArray (e, "childOffset", m_childOffset, 2);
}

void CLyric::ConvertOld()
{
    CBarItem::ConvertOld();
    // The flags must be put in order before kFromOldLine is tested below.
    m_flags2 = FlipBits1111112 (m_flags2);
    Swap16Units (m_hOffset);
    Swap16Units (m_vOffset);
    Swap16 (m_dashOffset);
    Swap16 (m_endBar);
    Swap16 (m_dataLength);
    Swap16 (m_verse);
    Swap16 (m_font.index);
    Swap16 (m_font.size);
    // Has to follow the byte swap: an unswapped verse 1 would read as 256 and be clamped to 7.
    m_verse = (int16_t) std::clamp<int> (m_verse, 0, kNumVerses - 1);
    // The stored syllable is re-read from whatever bytes the record holds, at most 31.
    const int stored = std::clamp (GetLength() - 40, 0, kMaxText - 1);
    // A Latin-1 character can take two bytes in UTF-8, so 31 stored bytes may grow to 62 plus the
    // terminator; hence twice the text size.
    char buf[kMaxText * 2] = {};
    std::memcpy (buf, Bytes() + 40, (size_t) stored);
    // The older text starts at byte 40, where m_childOffset now lies. Four bytes are inserted
    // there to bring the text to 44, after the syllable has been copied out.
    InsertBytes (Bytes() + 40, 4);
    if (Has (kFromOldLine))
    {
        Latin1ToUtf8 (buf, kMaxText);
        SetText (juce::String::fromUTF8 (buf));
    }
    else
        SetLength (kFixedLength + std::clamp<int> (m_dataLength, 0, kMaxText));
}
