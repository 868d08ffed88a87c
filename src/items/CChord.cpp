/*
 * Places, drags and transposes chord symbols held as root and bass letters with accidental codes,
 * and turns them into guitar frames. Drawing and GetRect share two position helpers, which add the
 * sideways shift of the one chord being dragged. Transposing unpacks letter and code, works on
 * them through gPitchUtil and packs them again. Where both conversions apply, ConvertOld comes
 * first, because ConvertOld2 compares m_kind and MakeFrame reads the accidental codes, which need
 * the current byte and bit order.
 */
#include "items/CChord.h"
#include <algorithm>
#include <cstring>
#include "app/AppGlobals.h"
#include "app/Helpers.h"
#include "app/TError.h"
#include "drawing/CArtist.h"
#include "drawing/TDrawContext.h"
#include "items/CGuitarFrame.h"
#include "items/CPitchUtil.h"
#include "items/TextItemDraw.h"
#include "libraries/CGuitarLib.h"
#include "libraries/ChordNames.h"
#include "score/CBar.h"
#include "score/CDocumentHost.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ConstructItem.h"
#include "score/ScoreGlobals.h"

using namespace TextItemDraw;

namespace
{
// Semitones above C for the letters 0 to 6, C to B.
constexpr int kNatural[7] = { 0, 2, 4, 5, 7, 9, 11 };
// One chord at a time has a running sideways shift. It is matched by address and is kept apart
// from the chord's own m_hOffset.
const CChord* sDraggedChord = nullptr;
int sChordDragDX = 0;

// The remainder of a negative number is negative in C++; adding m brings it into 0 to m - 1, so
// Mod (-1, 12) is 11.
int Mod (int v, int m) { return ((v % m) + m) % m; }
// Semitones of an accidental code: 1 sharp, 2 flat, 4 double sharp, 5 double flat. A natural, 3,
// counts as 0 like no accidental.
int Alter (int code) { return code == 1 ? 1 : code == 2 ? -1 : code == 4 ? 2 : code == 5 ? -2 : 0; }
int KeyOf (const CStaff* staff) { return staff != nullptr ? std::clamp (staff->GetKey(), 0, 15) : 0; }

// A double flat or sharp becomes the neighbouring letter; a natural no accidental.
void CleanUp (int& letter, int& code)
{
    letter = Mod (letter, 7);
    if (code == 5)
    {
        letter = Mod (letter - 1, 7);
        // Between E and F and between B and C there is one semitone, not two, so a flat remains: D
        // double flat becomes C, but F double flat becomes E flat.
        code = (letter == 2 || letter == 6) ? 2 : 0;
    }
    else if (code == 4)
    {
        letter = Mod (letter + 1, 7);
        // The same for sharps: C double sharp becomes D, but E double sharp becomes F sharp.
        code = (letter == 3 || letter == 0) ? 1 : 0;
    }
    else if (code == 3)
        code = 0;
}

// Letter and code of pitch class c spelled in the key, by the letter the key gives it.
void SpellInKey (int c, int key, int& letter, int& code)
{
    letter = gPitchUtil.GetPitchStep (c, key);
    const int n = kNatural[letter];
    code = 0;
    // The distance is taken round the octave, so it also works across C: letter B is 11, and for c
    // = 10 the difference of 1 gives a flat. For c = 0 with letter B, Mod (0 - 11, 12) is 1 and
    // gives a sharp.
    if (Mod (n - c, 12) == 1)
        code = 2;
    else if (Mod (n - c, 12) == 2)
        code = 5;
    else if (Mod (c - n, 12) == 1)
        code = 1;
    else if (Mod (c - n, 12) == 2)
        code = 4;
}

int ChordRowY (const CPage* page, const CStaff* staff, const CChord& c)
{
    return staff != nullptr ? staff->OffsetToY (page, staff->m_chordVOffsets[0] + c.m_vOffset, c.GetStaff()) : 0;
}

int ChordX (CBar* bar, const CStaff* staff, const CChord& c)
{
    return bar != nullptr ? bar->SlotToXOffset (staff, c.m_slot, c.m_hOffset + (sDraggedChord == &c ? sChordDragDX : 0)) : 0;
}
} // namespace

CChord::CChord()
{
    std::memset (Bytes() + kBarItemHeaderSize, 0, kLength - kBarItemHeaderSize);
    SetHeader (CHORD_OBJ, kLength);
    // The zero fill would otherwise leave a bass letter of C.
    m_bass = 255;
}

void CChord::Draw (const TDrawContext& dc)
{
    dc.artist->PushFont();
    SelectFont (*dc.artist, dc.score, dc.chordFont);
    SetItemColor (dc, *this);
    // The remainder keeps the index inside the seven letters whatever the record holds.
    const juce::String text = juce::String::charToString ("CDEFGAB"[m_root % 7]) + "?";
    dc.artist->TextLeft (text, (float) ChordX (dc.bar, dc.staff, *this), (float) ChordRowY (dc.page, dc.staff, *this));
    ResetColor (*dc.artist);
    dc.artist->PopFont();
}

TRect CChord::GetRect (const TItemPlace& at)
{
    at.artist->PushFont();
    SelectFont (*at.artist, at.score, at.score != nullptr ? at.score->ChordFont (false) : gDefaultChordFont);
    const int size = at.artist->GetFont().size;
    // Two widths of "A" stand for the letter and the question mark. The box rises one font size
    // from the text's y.
    const int w = 2 * at.artist->GetStrWidth ("A");
    at.artist->PopFont();
    const int x = ChordX (at.bar, at.staff, *this), y = ChordRowY (at.page, at.staff, *this);
    return { x, y - size, w, size };
}

void CChord::RespellInKey (const TRecordChain&)
{
    int letter = m_root % 7, code = GetRootCode();
    gPitchUtil.RespellEnharmonic (&letter, &code);
    m_root = (uint8_t) Mod (letter, 7);
    SetRootCode (code);
    // The bass needs both the flag and a letter; the 255 of a chord without bass must not go
    // through the remainder, which would make it a letter.
    if ((m_chordFlags & kHasBass) != 0 && m_bass != 255)
    {
        letter = m_bass % 7, code = GetBassCode();
        gPitchUtil.RespellEnharmonic (&letter, &code);
        m_bass = (uint8_t) Mod (letter, 7);
        SetBassCode (code);
    }
}

void CChord::DragBy (int dx, int dy)
{
    if (sDraggedChord != this)
        sDraggedChord = this, sChordDragDX = 0;
    // The two directions are kept differently: sideways steps add up outside the record, vertical
    // ones go straight into m_vOffset.
    sChordDragDX += dx;
    m_vOffset = (int16_t) (m_vOffset + dy);
}

void CChord::TransposeSteps (int fromKey, int toKey, int, bool bApply)
{
    if (! bApply)
        return;
    int letter = m_root % 7, code = GetRootCode();
    gPitchUtil.TransposeRootToKey (&letter, &code, fromKey, toKey);
    m_root = (uint8_t) Mod (letter, 7);
    SetRootCode (code);
    if ((m_chordFlags & kHasBass) != 0 && m_bass != 255)
    {
        letter = m_bass % 7, code = GetBassCode();
        gPitchUtil.TransposeRootToKey (&letter, &code, fromKey, toKey);
        m_bass = (uint8_t) Mod (letter, 7);
        SetBassCode (code);
    }
}

void CChord::TransposeBy (const CStaff* staff, int amount, int type)
{
    const int key = KeyOf (staff);
    const bool hasBassLetter = m_bass != 255;
    int root = m_root % 7, rootCode = GetRootCode();
    // Without a bass letter the root stands in, so the steps below need no special case; the
    // result is then not written back.
    int bass = hasBassLetter ? m_bass % 7 : root, bassCode = hasBassLetter ? GetBassCode() : rootCode;
    if (type == 0)
    {
        gPitchUtil.TransposeByInterval (&root, &rootCode, amount);
        CleanUp (root, rootCode);
        gPitchUtil.TransposeByInterval (&bass, &bassCode, amount);
        CleanUp (bass, bassCode);
    }
    else
    {
        int c = 0, b = 0;
        if (type == 2)
        {
            // Semitones are added to the sounding pitch class, which is then spelled anew: D
            // sharp, 2 + 1, moved by 3 gives 6.
            c = Mod (amount + kNatural[root] + Alter (rootCode) + 12, 12);
            SpellInKey (c, key, root, rootCode);
            b = Mod (kNatural[bass] + Alter (bassCode) + amount + 12, 12);
            SpellInKey (b, key, bass, bassCode);
        }
        else
        {
            // Seven letter steps are an octave, which leaves letters and accidentals as they are.
            if (Mod (amount, 7) == 0)
                return;
            auto simple = [] (int code) { return code == 1 ? 1 : code == 2 ? -1 : 0; };
            const int g = Mod (kNatural[root] + simple (rootCode), 12);
            root = Mod (amount + root + 7, 7);
            c = kNatural[root];
            const int ra = gPitchUtil.GetKeyAccidental (c, key);
            rootCode = (ra == 1 || ra == 2) ? ra : 0;
            if (bassCode == 3)
                bassCode = 0;
            // The bass moves by as many semitones as lie between the old root and the new letter's
            // natural. For C over E one step up, c is 2 and g is 0, so b is 2 + 4 + 60 = 66, pitch
            // class 6. The 60 does not change the pitch class.
            b = Mod (c - g + 12, 12) + Mod (kNatural[bass] + simple (bassCode), 12) + 60;
            bass = gPitchUtil.GetPitchStep (b, key);
            const int ba = gPitchUtil.GetKeyAccidental (b, key);
            bassCode = (ba == 1 || ba == 2) ? ba : 0;
            // Now with the key's accidental, so that b - c below is the interval between the
            // sounding notes.
            c = Mod (kNatural[root] + Alter (rootCode), 12);
            b = Mod (b, 12);
        }
        // the bass keeps the letter distance the interval has when spelled from C
        const int e = gPitchUtil.GetPitchStep (Mod (b - c, 12), 0);
        // Only a bass with an accidental is respelled; a plain letter stays even where the
        // distance differs.
        if (Mod (bass - root, 7) != e && bassCode != 0)
            gPitchUtil.RespellEnharmonic (&bass, &bassCode);
        bass = Mod (bass, 7);
    }
    m_root = (uint8_t) root;
    SetRootCode (rootCode);
    if (hasBassLetter)
    {
        m_bass = (uint8_t) bass;
        SetBassCode (bassCode);
    }
}

void CChord::ConvertOld()
{
    CBarItem::ConvertOld();
    const uint8_t old = m_chordFlags;
    uint8_t now = 0;
    // The old order had the bass code in bits 0-2, the root code in 3-5, bass below in 6 and the
    // bass flag in 7. For example 0x91, root code 2, bass code 1 and a bass, becomes 8 + 32 + 1 =
    // 0x29.
    now |= (uint8_t) (((old >> 3) & 7) << 2);
    now |= (uint8_t) ((old & 7) << 5);
    now |= (uint8_t) (((old >> 6) & 1) << 1);
    now |= (uint8_t) ((old >> 7) & 1);
    m_chordFlags = now;
    Swap16Units (m_vOffset);
    Swap16Units (m_hOffset);
    Swap16 (m_kind);
    Swap16 (m_duration);
}

void CChord::ConvertOld2 (int version, CScore* score)
{
    CBarItem::ConvertOld2 (version, score);
    if (version <= 1023)
    {
        if (GetLength() < kOldLength)
            ThrowOnError (kErrCorrupted);
        SetLength (kOldLength);
        InsertBytes (Bytes() + kOldLength, kLength - kOldLength);
        m_parentheses = 0;
    }
    // Must come before MakeFrame, which looks the frame up by kind.
    if (m_kind == 265 || m_kind == 545 || m_kind == 1061)
        m_kind = 145;
    else if (m_kind == 529)
        m_kind = 657;
    else if (m_kind == 553)
        m_kind = 1169;
    SetLength (kLength);
    // A current score holds no chord records: chord symbols live as guitar frames.
    // The symbols' display is a score setting: converted scores show names, not diagrams.
    if (score != nullptr)
        score->m_bShowFrames = false;
    // Built aside first, since MakeFrame still reads this chord while the copy below overwrites
    // it. From the copy on, the record is a guitar frame and no chord field may be used.
    CGuitarFrame frame;
    MakeFrame (frame, score);
    void* place = this;
    std::memcpy (place, (const void*) &frame, CGuitarFrame::kLength);
    ConstructItem (GUITARFRAME_OBJ, place);
}

void CChord::MakeFrame (CGuitarFrame& out, const CScore* score) const
{
    const int rootCode = GetRootCode();
    // The frame holds pitch classes, not letters: C flat is 0 - 1, which wraps to 11. Only a flat
    // root sets enharmonic; a bass left at 255 becomes the root.
    int root = kNatural[m_root % 7];
    int enharmonic = 0;
    if (rootCode == 2)
        root -= 1, enharmonic = 1;
    else if (rootCode == 1)
        root += 1;
    root = Mod (root, 12);
    int bass = root;
    if (m_bass != 255)
    {
        const int bassCode = GetBassCode();
        bass = Mod (kNatural[m_bass % 7] + (bassCode == 2 ? -1 : bassCode == 1 ? 1 : 0), 12);
    }
    CGuitarFrame frame;
    gGuitarLib.FindFrameForChord (frame, 0, root, bass, m_kind);
    frame.alwaysShow = 0;
    frame.frameOnly = 0;
    frame.SetHeader (GUITARFRAME_OBJ, CGuitarFrame::kLength);
    std::memcpy (frame.Bytes() + 12, Bytes() + 12, 8); // staff byte, flags, clock, slot, colour
    frame.SetMute (true);
    frame.pageNumber = -1;
    frame.enharmonic = (uint8_t) enharmonic;
    frame.flags = (uint8_t) (m_parentheses != 0 ? frame.flags | CGuitarFrame::kShowParen : frame.flags & ~CGuitarFrame::kShowParen);
    frame.bassBelow = (m_chordFlags & kBassBelow) != 0 ? 1 : 0;
    frame.root = (uint8_t) root;
    frame.bass = (uint8_t) bass;
    frame.hOffset = m_hOffset;
    frame.vOffset = m_vOffset;
    // Comes last, when root, bass and enharmonic are already set in the frame that is asked for
    // its name.
    if (! frame.UsesInternalText())
        frame.SetText (frame.GetChordName (score));
    out = frame;
}
