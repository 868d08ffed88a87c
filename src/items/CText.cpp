/*
 * Keeps a text item as one flat record: fixed fields, then the text bytes, then a font or a style
 * block. Both blocks are found through m_dataLength, so the text goes in first, the block second
 * and the record length last. The XML reader and the reader for older binary files check sizes and
 * counts before they build that layout. Font mapping and font replacement then patch the stored
 * bytes in place. For linked parts the main offsets are kept beside the current ones, so that the
 * difference can be recorded.
 */
#include "items/CText.h"
#include "app/FontSizes.h"
#include <algorithm>
#include <cstring>
#include "app/Helpers.h"
#include "app/TError.h"
#include "app/XmlHelpers.h"
#include "items/ItemXml.h"
#include "formats/CChunkFile.h"
#include "items/CBarNumber.h"
#include "items/ItemCommands.h"
#include "libraries/TFontStorage.h"
#include "score/CBar.h"
#include "score/CItemAltered.h"
#include "score/CScore.h"

namespace
{
// Copies the value out instead of casting the pointer, because the style block is raw record bytes
// and holds no real T objects. T must be trivially copyable.
template <typename T>
T ReadAt (const uint8_t* p)
{
    T v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// Counterpart of ReadAt. GetStyle and GetBreak return copies, so a changed run or line reaches the
// record only when it is written back through here.
template <typename T>
void WriteAt (uint8_t* p, const T& v)
{
    std::memcpy (p, &v, sizeof v);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the text to the other side.
int16_t Short (int v) { return (int16_t) std::clamp (v, -32768, 32767); }
} // namespace

CText::CText()
{
    // Starts behind the header so that what the base constructor set survives. With m_dataLength
    // at 0 the variable part begins right at byte 80.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kFixedLength - kBarItemHeaderSize);
    SetHeader (TEXT_OBJ, kFixedLength);
}

// ---- storage
juce::String CText::GetText() const
{
    const auto* p = (const char*) GetTextPtr();
    // The scan stops at the terminator or at m_dataLength, whichever comes first, so padding is
    // left out and an unterminated area is not overrun. A negative length counts as 0.
    return juce::String::fromUTF8 (p, (int) strnlen (p, (size_t) std::max<int> (0, m_dataLength)));
}

int CText::GetNumStyles() const
{
    // In a single-font text these bytes are a font record, so no count may be read from them. The
    // clamp bounds the loops that run over the result.
    return m_noStyles ? 0 : std::clamp<int> (ReadAt<int16_t> (GetStyles()), 0, kMaxRuns);
}

int CText::GetNumBreaks() const
{
    if (m_noStyles)
        return 0;
    // The break count lies behind the runs, so its place depends on their number: with 3 runs it
    // is at 2 + 24 = byte 26 of the block.
    return std::clamp<int> (ReadAt<int16_t> (GetStyles() + 2 + 8 * GetNumStyles()), 0, kMaxRuns);
}

// The index is not checked: the text must be styled and i must be below GetNumStyles().
TTextStyle CText::GetStyle (int i) const { return ReadAt<TTextStyle> (GetStyles() + 2 + 8 * i); }
// The 4 covers both counts. With 2 runs, break 1 starts at 4 + 16 + 8 = byte 28 of the block.
TTextBreak CText::GetBreak (int i) const { return ReadAt<TTextBreak> (GetStyles() + 4 + 8 * GetNumStyles() + 8 * i); }

// The area has room for at least one zero after the text: 4 bytes give a length of 6, and so do 5.
// Changing m_dataLength moves the place where the font or style block is looked for, so that block
// must be written after this call.
void CText::SetTextData (const char* utf8)
{
    const int n = (int) std::strlen (utf8);
    const int len = DataLengthFor (n);
    std::memcpy (GetTextPtr(), utf8, (size_t) n);
    std::memset (GetTextPtr() + n, 0, (size_t) (len - n));
    m_dataLength = (int16_t) len;
}

void CText::SetText (const juce::String& s)
{
    SetTextData (s.toRawUTF8());
    // The length is added to, not recomputed, so a second call on the same record would count a
    // text area twice.
    AddLength (m_dataLength);
}

void CText::AddFont (const TFontInfo& font)
{
    // Must be set before SetTextFont, which does nothing for a styled text.
    m_noStyles = 1;
    AddLength ((int) sizeof (TFontInfo));
    SetTextFont (&font);
}

// A null font or a styled text is ignored. In a styled text the same address holds the run count
// and the first runs, which a font record would overwrite.
void CText::SetTextFont (const TFontInfo* font)
{
    if (m_noStyles && font != nullptr)
        std::memcpy (GetTextFont(), font, sizeof (TFontInfo));
}

// Writes the runs before the breaks, as the place of the breaks follows from ns. Surplus entries
// beyond kMaxRuns are dropped from the end. Two runs and one break take 4 + 16 + 8 = 28 bytes.
void CText::AddStyles (const std::vector<TTextStyle>& styles, const std::vector<TTextBreak>& breaks)
{
    m_noStyles = 0;
    const int ns = std::min ((int) styles.size(), (int) kMaxRuns);
    const int nb = std::min ((int) breaks.size(), (int) kMaxRuns);
    uint8_t* p = GetStyles();
    WriteAt (p, (int16_t) ns);
    if (ns > 0)
        std::memcpy (p + 2, styles.data(), (size_t) ns * 8);
    WriteAt (p + 2 + 8 * ns, (int16_t) nb);
    if (nb > 0)
        std::memcpy (p + 4 + 8 * ns, breaks.data(), (size_t) nb * 8);
    // Comes last because CalcLength reads m_noStyles and both counts back from the record.
    SetLength (CalcLength());
}

void CText::ReplaceFont (TFontInfo font, bool bKeepSize)
{
    if (m_noStyles)
    {
        // font is a by-value parameter, so taking over the old size here does not touch the
        // caller's font.
        if (bKeepSize)
            font.size = GetTextFontC()->size;
        SetTextFont (&font);
        return;
    }
    // Runs keep their start and their size whatever bKeepSize says, so mixed sizes within one text
    // survive a change of face.
    for (int i = 0; i < GetNumStyles(); ++i)
    {
        TTextStyle st = GetStyle (i);
        st.font.index = font.index;
        st.font.style = font.style;
        WriteAt (GetStyles() + 2 + 8 * i, st);
    }
}

// Worked out from the stored counts, so the block must already be in place. With m_dataLength 6, a
// single-font text gives 80 + 6 + 6 = 92; one with 2 runs and 1 break gives 80 + 6 + 4 + 16 + 8 =
// 114.
int CText::CalcLength() const
{
    if (m_noStyles)
        return kFixedLength + m_dataLength + (int) sizeof (TFontInfo);
    return kFixedLength + m_dataLength + 4 + 8 * GetNumStyles() + 8 * GetNumBreaks();
}

void CText::IBarItem (int voice, int clock, int slot)
{
    // Read before the base call and put back after it, so the text and its block stay part of the
    // record whatever length the base sets.
    const int length = GetLength();
    CBarItem::IBarItem (voice, clock, slot);
    SetLength (std::max (length, (int) kFixedLength));
}

void CText::Edit (const THitInfo&) { EditTextItem (this); }

bool CText::IsOnTrackStaff() const
{
    // For these two types m_inConductor decides whether the text belongs to the measure's own
    // list. DragTo uses the answer to choose between the default drop and its own.
    if (m_type == kSystemText || m_type == kRehearsalText)
        return m_inConductor == 0;
    return true;
}

// Adds to earlier shifts and keeps the sum apart from m_hOffset and m_vOffset, so ClearRepel can
// take it back without losing the user's placement.
void CText::Repel (int dx, int dy)
{
    m_repelHOffset = Short (m_repelHOffset + dx);
    m_repelVOffset = Short (m_repelVOffset + dy);
}

// Either pointer may be null. The running drag delta and the system placement are not included;
// GetOrigin adds those itself.
void CText::GetOffsets (int* h, int* v) const
{
    if (h != nullptr)
        *h = m_hOffset + m_repelHOffset;
    if (v != nullptr)
        *v = m_vOffset + m_repelVOffset;
}

void CText::ApplyPartAlter (const CItemAltered* alt)
{
    // Saved before the alteration is added, since UpdateLinkedItem later subtracts them. With main
    // offset 100 and alteration 20 the text stands at 120; dragged on by 5, it records 125 - 100 =
    // 25. Without an alteration both pairs are equal.
    m_mainHOffset = m_hOffset;
    m_mainVOffset = m_vOffset;
    if (alt == nullptr)
        return;
    m_hOffset = Short (m_hOffset + alt->GetValue (0));
    m_vOffset = Short (m_vOffset + alt->GetValue (1));
}

void CText::ApplyFontMap (const CStdArray<TFontStorage>& table)
{
    // Depends on the global version of the file being read. Each call converts what is stored now,
    // so a second call on the same text would map and shrink it again.
    const bool older = gFileVersion < 1280;
    if (m_noStyles)
    {
        TFontInfo f = *GetTextFontC();
        ConvertStoredFont (table, f);
        if (older)
            ShrinkFont (f);
        SetTextFont (&f);
        return;
    }
    for (int i = 0; i < GetNumStyles(); ++i)
    {
        TTextStyle st = GetStyle (i);
        ConvertStoredFont (table, st.font);
        if (older)
            ShrinkFont (st.font);
        WriteAt (GetStyles() + 2 + 8 * i, st);
    }
    if (older)
        for (int i = 0; i < GetNumBreaks(); ++i)
        {
            TTextBreak br = GetBreak (i);
            // Stored line sizes shrink along with the fonts, and fractions are cut off: an ascent
            // of 55 becomes 49, a height of 200 becomes 160.
            br.ascent = (int16_t) (int) (br.ascent * 0.9);
            br.height = (int16_t) (int) (br.height * 0.8);
            WriteAt (GetStyles() + 4 + 8 * GetNumStyles() + 8 * i, br);
        }
}

// ---- rehearsal labels and measure numbers
juce::String CText::SequenceLabel (int type, int index)
{
    const int n = std::max (0, index);
    if (type >= 4)
        return juce::String (n + 1);
    // Types 0 and 1 use capitals, 2 and 3 small letters. The letter starts again after 26 values,
    // so index 27 gives B or b.
    const juce::juce_wchar letter = (juce::juce_wchar) ((type <= 1 ? 'A' : 'a') + n % 26);
    // Types 0 and 2 repeat the letter once more per full round: index 27 gives 27 / 26 + 1 = 2
    // letters, "BB" or "bb".
    if (type == 0 || type == 2)
        return juce::String::repeatedString (juce::String::charToString (letter), n / 26 + 1);
    juce::String s = juce::String::charToString (letter);
    // Types 1 and 3 add a number from the second round on: index 25 is "Z", 26 is "A1" and 27 is
    // "B2" for type 1.
    if (n >= 26)
        s << (n - 25);
    return s;
}

juce::String CText::GetDisplayText (CScore* score, int bar) const
{
    juce::String text = GetText();
    // The sequence label replaces the stored text in the display only; the record keeps its own
    // text.
    if (IsRehearsal() && m_sequenceStart != -1)
        text = SequenceLabel (m_sequenceType, m_sequenceIndex);
    if (m_appendBarNumber)
    {
        // With type 4 the measure number takes the place of the sequence number, so the label set
        // above is dropped and the number follows the stored text.
        if (m_sequenceType == 4)
            text = GetText();
        // the number the page prints there (a pickup counts none)
        text << (score != nullptr && score->GetBar (bar) != nullptr ? CBarNumber::GetPrintedNumber (score->GetBar (bar)) : bar + 1);
    }
    return text;
}

// ---- XML
void CText::WriteXML (juce::XmlElement& e) const
{
    CBarItem::WriteXML (e);
    auto flag = [&e] (const char* name, bool b) { SetFlagAttribute (e, name, b); };
    // ReadXML falls back to 0 for the attributes written through this helper. A field with another
    // default must be written with setAttribute.
    auto nonZero = [&e] (const char* name, int v) { SetNonZeroAttribute (e, name, v); };
    e.setAttribute ("type", m_type);
    e.setAttribute ("align", m_align);
    flag ("showEnclosure", m_showEnclosure);
    flag ("opaque", m_opaque);
    flag ("noStyles", m_noStyles);
    flag ("inConductor", m_inConductor);
    flag ("appendBarNumber", m_appendBarNumber);
    e.setAttribute ("location", m_location);
    e.setAttribute ("pageAlign", m_pageAlign);
    nonZero ("hOffset", m_hOffset);
    nonZero ("vOffset", m_vOffset);
    nonZero ("baseLine", m_baseLine);
    e.setAttribute ("lineSpacing", m_lineSpacing);
    nonZero ("repelHOffset", m_repelHOffset);
    nonZero ("repelVOffset", m_repelVOffset);
    e.setAttribute ("boxWidth", m_boxWidth);
    e.setAttribute ("boxHeight", m_boxHeight);
    m_enclosure.WriteXML (e);
    e.setAttribute ("pageNumber", m_pageNumber);
    e.setAttribute ("dataLength", m_dataLength);
    e.setAttribute ("sequenceStart", m_sequenceStart);
    e.setAttribute ("sequenceType", m_sequenceType);
    if (m_noStyles)
        SetFontAttribute (e, "font", *GetTextFontC());
    else
    {
        auto* styles = e.createNewChildElement ("Styles");
        const int ns = GetNumStyles(), nb = GetNumBreaks();
        styles->setAttribute ("numStyles", ns);
        for (int i = 0; i < ns; ++i)
        {
            const TTextStyle st = GetStyle (i);
            // Names count from 0, as in "style0-font". ReadXML builds the same names, so both
            // sides must change together.
            const juce::String pre = "style" + juce::String (i) + "-";
            styles->setAttribute (pre + "startPosition", st.startPosition);
            SetFontAttribute (*styles, (pre + "font").toRawUTF8(), st.font);
        }
        styles->setAttribute ("numBreaks", nb);
        for (int i = 0; i < nb; ++i)
        {
            const TTextBreak br = GetBreak (i);
            const juce::String pre = "break" + juce::String (i) + "-";
            styles->setAttribute (pre + "position", br.position);
            styles->setAttribute (pre + "width", br.width);
            styles->setAttribute (pre + "height", br.height);
            styles->setAttribute (pre + "ascent", br.ascent);
        }
    }
    e.setAttribute ("text", GetText());
}

// Takes the fixed fields first because m_noStyles decides which block follows the text. Several
// missing attributes keep the record's current value, so the fields must be initialised before the
// call.
void CText::ReadXML (const juce::XmlElement& e)
{
    CBarItem::ReadXML (e);
    m_showEnclosure = e.getBoolAttribute ("showEnclosure", false) ? 1 : 0;
    m_opaque = e.getBoolAttribute ("opaque", false) ? 1 : 0;
    m_noStyles = e.getBoolAttribute ("noStyles", false) ? 1 : 0;
    m_inConductor = e.getBoolAttribute ("inConductor", false) ? 1 : 0;
    m_appendBarNumber = e.getBoolAttribute ("appendBarNumber", false) ? 1 : 0;
    // WriteXML does not store this flag, so it is reset here.
    m_chordStyle = 0;
    m_type = Short (e.getIntAttribute ("type", m_type));
    m_align = Short (e.getIntAttribute ("align", m_align));
    m_location = Short (e.getIntAttribute ("location", m_location));
    m_pageAlign = Short (e.getIntAttribute ("pageAlign", m_pageAlign));
    m_hOffset = Short (e.getIntAttribute ("hOffset", 0));
    m_vOffset = Short (e.getIntAttribute ("vOffset", 0));
    m_baseLine = e.getIntAttribute ("baseLine", 0);
    m_lineSpacing = e.getIntAttribute ("lineSpacing", 100);
    m_repelHOffset = Short (e.getIntAttribute ("repelHOffset", 0));
    m_repelVOffset = Short (e.getIntAttribute ("repelVOffset", 0));
    m_boxWidth = Short (e.getIntAttribute ("boxWidth", m_boxWidth));
    m_boxHeight = Short (e.getIntAttribute ("boxHeight", m_boxHeight));
    m_enclosure.ReadXML (e);
    m_pageNumber = Short (e.getIntAttribute ("pageNumber", m_pageNumber));
    m_sequenceStart = Short (e.getIntAttribute ("sequenceStart", -1));
    m_sequenceType = (int8_t) std::clamp (e.getIntAttribute ("sequenceType", m_sequenceType), -128, 127);

    // The variable part is placed by the text actually read, never by the stored
    // "dataLength"; the record then gets exactly the length its parts need.
    const juce::String text = e.getStringAttribute ("text");
    const char* utf8 = text.toRawUTF8();
    const int textBytes = (int) std::strlen (utf8);
    const int dataLength = DataLengthFor (textBytes);
    // A styled text without a Styles child gets both counts 0 and an empty block of 4 bytes.
    const auto* styles = m_noStyles ? nullptr : e.getChildByName ("Styles");
    const int ns = styles != nullptr ? styles->getIntAttribute ("numStyles", 0) : 0;
    const int nb = styles != nullptr ? styles->getIntAttribute ("numBreaks", 0) : 0;
    if (ns < 0 || nb < 0 || ns > kMaxRuns || nb > kMaxRuns)
    {
        // Leaves a small but consistent record: no text and a zeroed font at byte 80, which makes
        // CalcLength return 86.
        Delete (nullptr);
        m_dataLength = 0;
        m_noStyles = 1;
        std::memset (GetTextPtr(), 0, sizeof (TFontInfo));
        SetLength (CalcLength());
        return;
    }
    // Computed from the local counts, since the block that CalcLength would read is not written
    // yet. The size check must come before SetTextData, the first write behind the fixed part.
    const int length = m_noStyles ? kFixedLength + dataLength + (int) sizeof (TFontInfo)
                                  : kFixedLength + dataLength + 4 + 8 * (ns + nb);
    // The record is built in the reader's scratch space of kMaxXmlRecordSize bytes.
    if (length > kMaxXmlRecordSize)
        ThrowOnError (kErrCorrupted);
    SetTextData (utf8);
    if (m_noStyles)
    {
        TFontInfo font {};
        GetFontAttribute (e, "font", font);
        std::memcpy (GetTextFont(), &font, sizeof font);
    }
    else
    {
        uint8_t* p = GetStyles();
        WriteAt (p, (int16_t) ns);
        for (int i = 0; i < ns; ++i)
        {
            const juce::String pre = "style" + juce::String (i) + "-";
            TTextStyle st {};
            st.startPosition = Short (styles->getIntAttribute (pre + "startPosition", 0));
            GetFontAttribute (*styles, (pre + "font").toRawUTF8(), st.font);
            WriteAt (p + 2 + 8 * i, st);
        }
        WriteAt (p + 2 + 8 * ns, (int16_t) nb);
        for (int i = 0; i < nb; ++i)
        {
            const juce::String pre = "break" + juce::String (i) + "-";
            TTextBreak br {};
            br.position = Short (styles->getIntAttribute (pre + "position", 0));
            br.width = Short (styles->getIntAttribute (pre + "width", 0));
            br.height = Short (styles->getIntAttribute (pre + "height", 0));
            br.ascent = Short (styles->getIntAttribute (pre + "ascent", 0));
            WriteAt (p + 4 + 8 * ns + 8 * i, br);
        }
    }
    SetLength (length);
    // An empty rehearsal mark is kept because its visible label can come from the sequence
    // numbering.
    if (textBytes == 0 && ! IsRehearsal())
        Delete (nullptr);
}

// ---- page texts
CPageText::CPageText() : CText()
{
    // The base constructor has already written TEXT_OBJ, so the header is set again for the page
    // variant.
    SetHeader (PAGETEXT_OBJ, kFixedLength);
    m_type = kPageText;
}

bool CPageText::IsOnPage (int i) const
{
    // Negative values are compared directly, before the location rules, because the remainder
    // tests below are meant for real page indexes.
    if (i < 0)
        return m_pageNumber == i;
    // Location 4 with m_pageNumber 3 gives indexes 3, 4 and so on. A location outside 0 to 4 shows
    // the text on no page.
    switch (m_location)
    {
        case 0: return i == m_pageNumber;
        case 1: return true;
        case 2: return i % 2 == 1;
        case 3: return i % 2 == 0;
        case 4: return i >= m_pageNumber;
        default: return false;
    }
}

// ---- older binary files
void CText::ReadOldBody (CChunkFile& file)
{
    // On entry the length is still the stored one and tells how much to read. The body is read
    // whole before it is judged, so a rejected body has still been consumed from the file.
    const int length = GetLength();
    // a body this long cannot be a text of the older format
    if (length >= 4131 || length < kBarItemHeaderSize)
    {
        SetLength (0);
        return;
    }
    const int bodyLength = length - kBarItemHeaderSize;
    uint8_t b[4136] = {};
    if (bodyLength > 0)
        file.ReadBytes (b, bodyLength);
    SetStaff (0);
    auto s16 = [&b] (int at) {
        int16_t v;
        std::memcpy (&v, b + at, 2);
        Swap16 (v);
        return v;
    };
    auto s32 = [&b] (int at) {
        int32_t v;
        std::memcpy (&v, b + at, 4);
        Swap32Units (v);
        return v;
    };
    auto reject = [this] {
        SetLength (0);
        m_flags |= kDeleted;
    };
    // The text starts at byte 34, behind the flags, offsets, enclosure, page number and text
    // length.
    if (bodyLength < 34)
    {
        reject();
        return;
    }
    const int w = FlipBits11123 (b[0]) + 256 * FlipBits1232 (b[1]);
    // offsets and width end up in 16 bits: bounded to them before they are adjusted
    const int h = Short (s32 (2)), v = Short (s32 (6)), x = Short (s32 (10));
    TEnclosure encl {};
    encl.enclType = (int8_t) b[18];
    encl.pad = b[19];
    int16_t bounds[4];
    for (int i = 0; i < 4; ++i)
    {
        bounds[i] = s16 (20 + 2 * i);
        bounds[i] = ScaleOldCoord16 (bounds[i]);
    }
    encl.hMargin = bounds[0];
    encl.vMargin = bounds[1];
    encl.enclThickness = (int16_t) (16 * s16 (28) / 144);
    const int pageNumber = s16 (30);
    const int n = s16 (32);
    // n becomes m_dataLength, which has to be even, and its last byte is overwritten with a
    // terminator below, so it must be at least 1.
    if (n < 1 || n > 4096 || n % 2 != 0 || 34 + n > bodyLength)
    {
        reject();
        return;
    }
    // the font data after the text, every count checked against the body
    const bool single = (w & 4) != 0;
    int at = 34 + n;
    std::vector<uint8_t> fontData;
    if (single)
    {
        if (at + 6 > bodyLength)
        {
            reject();
            return;
        }
        TFontInfo f {};
        f.index = s16 (at);
        f.size = ClampFontSize (s16 (at + 2));
        f.style = b[at + 4];
        fontData.resize (6);
        std::memcpy (fontData.data(), &f, 6);
    }
    else
    {
        if (at + 2 > bodyLength)
        {
            reject();
            return;
        }
        const int runs = s16 (at);
        // Each count is checked before the next position is derived from it. With at = 50 and 2
        // runs, the break count is read at 50 + 2 + 16 = 68.
        if (runs < 0 || runs > kMaxRuns || at + 2 + 8 * runs + 2 > bodyLength)
        {
            reject();
            return;
        }
        const int breaksAt = at + 2 + 8 * runs;
        const int breaks = s16 (breaksAt);
        if (breaks < 0 || breaks > kMaxRuns || breaksAt + 2 + 8 * breaks > bodyLength)
        {
            reject();
            return;
        }
        // resize fills with zeros, so the last byte of each run, which is not copied below, ends
        // up 0.
        fontData.resize ((size_t) (4 + 8 * (runs + breaks)));
        auto put16 = [&fontData] (int pos, int16_t value) { std::memcpy (fontData.data() + pos, &value, 2); };
        put16 (0, (int16_t) runs);
        for (int i = 0; i < runs; ++i)
        {
            const int src = at + 2 + 8 * i, dst = 2 + 8 * i;
            put16 (dst, s16 (src));
            put16 (dst + 2, s16 (src + 2));
            put16 (dst + 4, ClampFontSize (s16 (src + 4)));
            fontData[(size_t) dst + 6] = b[src + 6];
        }
        put16 (2 + 8 * runs, (int16_t) breaks);
        for (int i = 0; i < breaks; ++i)
            for (int k = 0; k < 4; ++k)
                put16 (4 + 8 * runs + 8 * i + 2 * k, s16 (breaksAt + 2 + 8 * i + 2 * k));
    }
    // Up to here the body's values sit in locals, so the rejections above leave the fixed fields
    // alone. Fields not set below, such as the repel and main offsets, become 0.
    std::memset (Bytes() + kBarItemHeaderSize, 0, kFixedLength - kBarItemHeaderSize);
    m_showEnclosure = (w & 1) ? 1 : 0;
    m_opaque = (w & 2) ? 1 : 0;
    m_noStyles = single ? 1 : 0;
    m_inConductor = (w & 0x100) ? 1 : 0;
    m_chordStyle = (w & 0x200) ? 1 : 0;
    // For example w = 0x54 has bit 2 set for a single font, 2 in bits 3-4 for right alignment and
    // 2 in bits 5-7 for a rehearsal text.
    m_align = (int16_t) ((w >> 3) & 3);
    m_type = (int16_t) ((w >> 5) & 7);
    m_location = (int16_t) ((w >> 11) & 7);
    m_pageAlign = (int16_t) ((w >> 14) & 3);
    m_hOffset = Short (h);
    // Clamped again because the added 50 can leave the 16-bit range: 32767 stays 32767.
    m_vOffset = Short (v + 50);
    m_boxWidth = Short (x - 50);
    m_boxHeight = 0;
    m_enclosure = encl;
    m_pageNumber = (int16_t) pageNumber;
    m_dataLength = (int16_t) n;
    m_baseLine = 0;
    m_lineSpacing = 100;
    // Needed after the clearing, since 0 would mean a continued sequence and give a rehearsal text
    // a label in place of its own words.
    m_sequenceStart = -1;
    std::memcpy (GetTextPtr(), b + 34, (size_t) n);
    GetTextPtr()[n - 1] = 0;
    // The block's address depends on m_dataLength, set above. The same spot takes the font record
    // of a single-font text.
    std::memcpy (GetStyles(), fontData.data(), fontData.size());
    SetLength (CalcLength());
}

void CText::UpdateLinkedItem (const TItemPlace& at)
{
    // Stores differences from the main offsets, not positions, so ApplyPartAlter can add them to
    // the main values again.
    const int16_t values[2] = { Short (m_hOffset - m_mainHOffset), Short (m_vOffset - m_mainVOffset) };
    RecordPartAlteration (at, TEXT_OBJ, m_inConductor != 0 ? 1 : 0, 2, values);
}
