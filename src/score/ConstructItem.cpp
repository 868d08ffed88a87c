/*
 * Turns a raw record into a live object by running a constructor in the record's own memory.
 * ConstructItem first translates the codes of older records, then picks the class by the resulting
 * code, and last writes code and length back into the record. IsBarItemStatus tells beforehand
 * whether a code may stand in an item buffer; it combines its own list with that of
 * IsNotationItemClass. The switch and these two lists describe the same codes, so a new bar item
 * class has to be entered in the switch and in one of the lists.
 */
#include "score/ConstructItem.h"
#include "score/CBarItem.h"
#include "score/CBeatChart.h"
#include "score/CData.h"
#include "score/CItemAltered.h"
#include "score/CLineBreak.h"
#include "items/CBeam.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CBarNumber.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CDynamic.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CGrCurve.h"
#include "items/CGrLine.h"
#include "items/CGrOval.h"
#include "items/CGrRect.h"
#include "items/CGrRndRect.h"
#include "items/CGrWedge.h"
#include "items/CGraphicImage.h"
#include "items/CHairpin.h"
#include "items/CGlissando.h"
#include "items/CGroup.h"
#include "items/CGuitarFrame.h"
#include "items/CHarpPed.h"
#include "items/CHitPoint.h"
#include "items/CKeySig.h"
#include "items/CMultiRest.h"
#include "items/CNote.h"
#include "items/COttava.h"
#include "items/CPedal.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CSuffix.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "score/CTrkBar.h"
#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Codes of the notation items kept in measures and track bars. An old file's lyric line is
// none: it lives in the file's line table, and an item list takes only measure-item records.
bool IsNotationItemClass (int status)
{
    // A code listed here also needs its case in ConstructItem; without one, a record would pass as
    // a bar item and then be built as the deleted-looking default.
    switch (status)
    {
        case BARNUMBER_OBJ: case PAGETEXT_OBJ:
        case BEAM_OBJ: case CHORD_OBJ: case CLEF_OBJ: case HAIRPIN_OBJ: case DYNAMIC_OBJ:
        case GLISSANDO_OBJ: case SYMBOL_OBJ: case KEYSIG_OBJ: case LYRIC_OBJ: case OTTAVA_OBJ:
        case SLUR_OBJ: case TEMPO_OBJ: case TEXT_OBJ: case TIE_OBJ: case TUPLET_OBJ:
        case BEND_OBJ: case BARRE_OBJ: case PEDAL_OBJ: case GROUP_OBJ: case EXPRESSION_OBJ:
        case HARPPED_OBJ: case MULTIREST_OBJ: case GUITARFRAME_OBJ: case JUMPER_OBJ:
        case TEXTJUMPER_OBJ: case ENDING_OBJ: case HITPOINT_OBJ: case GRAPHIC_OBJ:
        case GRRECT_OBJ: case GRRNDRECT_OBJ: case GROVAL_OBJ: case GRLINE_OBJ: case GRCURVE_OBJ:
        case GRWEDGE_OBJ: case GRAPHICIMAGE_OBJ: case RAWNOTE_OBJ: case REST_OBJ: case NOTE_OBJ:
            return true;
        default:
            return false;
    }
}
} // namespace

// The object lives in the caller's memory, so it must not be released with delete. The record has
// to be large enough for the class its code selects, and its bytes at 8, 13, 18 and 20 must
// already be filled in where the code leads to them.
CScoreItem* ConstructItem (int status, void* pMem)
{
    auto* bytes = (uint8_t*) pMem;
    int16_t length;
    // Taken before a constructor runs and written back at the end, so the record's size does not
    // depend on what the constructors do with this field. The memcpy reads it without treating the
    // raw bytes as an int16_t object.
    std::memcpy (&length, bytes + 8, sizeof length);
    int code = status;
    CScoreItem* item = nullptr;

    // Older records: the subtype at byte 18 picks today's class and code.
    if (status == OLDJUMPER_OBJ)
    {
        const int sub = bytes[18];
        // Subtypes 9 and 10 become endings and 8 a jumper; any other value, such as 0 or 11,
        // becomes a text jumper, so no subtype is left without a class.
        code = (sub == 9 || sub == 10) ? ENDING_OBJ : sub == 8 ? JUMPER_OBJ : TEXTJUMPER_OBJ;
    }
    else if (status == OLDGRAPHIC_OBJ)
    {
        const int sub = bytes[18];
        // Subtype 2 gives GRRECT_OBJ + 2, which the shape switch below builds as an oval. From 5
        // up the record gets the generic code, and byte 20 chooses the shape instead.
        code = sub <= 4 ? GRRECT_OBJ + sub : GRAPHIC_OBJ;
    }

    // Each branch assigns item, the default included, so the calls after the switch need no null
    // check.
    switch (code)
    {
        case TRKBAR_OBJ: item = new (pMem) CTrkBar (kNoInit); break;
        case BEATCHART_OBJ: item = new (pMem) CBeatChart (kNoInit); break;
        // Code 175 is written as a number in IsBarItemStatus as well; the two places must stay in
        // step.
        case AFTERTOUCH_OBJ: case CONTROLLER_OBJ: case PATCHCHANGE_OBJ:
        case CHANPRESSURE_OBJ: case PITCHBEND_OBJ: case 175:
            item = new (pMem) CData (kNoInit);
            break;
        case PARTALTER_OBJ: item = new (pMem) CItemAltered (kNoInit); break;
        case LINEBREAK_OBJ: item = new (pMem) CLineBreak (kNoInit); break;
        case EOB_OBJ: item = new (pMem) CBarItem (kNoInit); break;
        case RAWNOTE_OBJ: item = new (pMem) CRawNote (kNoInit); break;
        case NOTE_OBJ: item = new (pMem) CNote (kNoInit); break;
        case REST_OBJ: item = new (pMem) CRest (kNoInit); break;
        case MULTIREST_OBJ: item = new (pMem) CMultiRest (kNoInit); break;
        case CLEF_OBJ: item = new (pMem) CClef (kNoInit); break;
        case KEYSIG_OBJ: item = new (pMem) CKeySig (kNoInit); break;
        case BEAM_OBJ: item = new (pMem) CBeam (kNoInit); break;
        case TIE_OBJ: item = new (pMem) CTie (kNoInit); break;
        case SLUR_OBJ: item = new (pMem) CSlur (kNoInit); break;
        case TUPLET_OBJ: item = new (pMem) CTuplet (kNoInit); break;
        case TEXT_OBJ: item = new (pMem) CText (kNoInit); break;
        case PAGETEXT_OBJ: item = new (pMem) CPageText (kNoInit); break;
        case TEMPO_OBJ: item = new (pMem) CTempo (kNoInit); break;
        case EXPRESSION_OBJ: item = new (pMem) CExpression (kNoInit); break;
        case LYRIC_OBJ: item = new (pMem) CLyric (kNoInit); break;
        case LYRICLINE_OBJ: item = new (pMem) CLyricLine (kNoInit); break;
        // a suffix definition is no bar item: IsBarItemStatus keeps it out of item buffers
        case SUFFIX_OBJ: item = new (pMem) CSuffix (kNoInit); break;
        case SYMBOL_OBJ: item = new (pMem) CSymbol (kNoInit); break;
        case BARNUMBER_OBJ: item = new (pMem) CBarNumber (kNoInit); break;
        case HITPOINT_OBJ: item = new (pMem) CHitPoint (kNoInit); break;
        case DYNAMIC_OBJ: item = new (pMem) CDynamic (kNoInit); break;
        case HAIRPIN_OBJ: item = new (pMem) CHairpin (kNoInit); break;
        case OTTAVA_OBJ: item = new (pMem) COttava (kNoInit); break;
        case JUMPER_OBJ: item = new (pMem) CJumper (kNoInit); break;
        case TEXTJUMPER_OBJ: item = new (pMem) CTextJumper (kNoInit); break;
        case ENDING_OBJ: item = new (pMem) CEnding (kNoInit); break;
        case GUITARFRAME_OBJ: item = new (pMem) CGuitarFrame (kNoInit); break;
        case GLISSANDO_OBJ: item = new (pMem) CGlissando (kNoInit); break;
        case BEND_OBJ: item = new (pMem) CBend (kNoInit); break;
        case BARRE_OBJ: item = new (pMem) CBarre (kNoInit); break;
        case PEDAL_OBJ: item = new (pMem) CPedal (kNoInit); break;
        case GROUP_OBJ: item = new (pMem) CGroup (kNoInit); break;
        case CHORD_OBJ: item = new (pMem) CChord (kNoInit); break;
        case HARPPED_OBJ: item = new (pMem) CHarpPed (kNoInit); break;
        case GRAPHICIMAGE_OBJ: item = new (pMem) CGraphicImage (kNoInit); break;
        case GRAPHIC_OBJ:
        case GRRECT_OBJ: case GRRNDRECT_OBJ: case GROVAL_OBJ: case GRLINE_OBJ: case GRCURVE_OBJ: case GRWEDGE_OBJ:
        {
            // a generic shape record behaves as the class of its shape type (byte 20)
            const int type = code == GRAPHIC_OBJ ? std::min<int> (bytes[20], 5) : code - GRRECT_OBJ;
            // Byte 20 is capped, so a value of 9 counts as 5 and gives a wedge. The named shapes
            // use their distance from GRRECT_OBJ instead, which needs the six codes to be
            // consecutive and in the order of these cases. Type 0, the rectangle, is what reaches
            // the default.
            switch (type)
            {
                case 1: item = new (pMem) CGrRndRect (kNoInit); break;
                case 2: item = new (pMem) CGrOval (kNoInit); break;
                case 3: item = new (pMem) CGrLine (kNoInit); break;
                case 4: item = new (pMem) CGrCurve (kNoInit); break;
                case 5: item = new (pMem) CGrWedge (kNoInit); break;
                default: item = new (pMem) CGrRect (kNoInit); break;
            }
            break;
        }
        default:
        {
            // No class: every operation answers the record defaults, and code that reads
            // byte 13 directly sees a deleted item.
            item = new (pMem) CScoreItem (kNoInit);
            // Sets just this bit after construction: a byte 13 holding 4 becomes 6.
            bytes[13] |= 2;
            break;
        }
    }

    // Stores the translated code, so an older record is converted once: built again from its
    // stored status, it takes the current code's path and byte 18 is not consulted. A generic
    // graphic keeps GRAPHIC_OBJ although its class is that of a shape, so byte 20 goes on
    // deciding. A code without a class is stored as it was passed.
    item->SetStatus (code);
    item->SetLength (length);
    return item;
}

// Expects the code as stored, before translation. The two old codes count because each of their
// subtypes resolves to a code that IsNotationItemClass accepts. Track bars, suffixes and lyric
// lines answer false although ConstructItem builds them, and so do unknown codes.
bool IsBarItemStatus (int status)
{
    switch (status)
    {
        case OLDJUMPER_OBJ: case OLDGRAPHIC_OBJ: case BEATCHART_OBJ: case AFTERTOUCH_OBJ:
        case CONTROLLER_OBJ: case PATCHCHANGE_OBJ: case CHANPRESSURE_OBJ: case PITCHBEND_OBJ:
        case 175: case PARTALTER_OBJ: case LINEBREAK_OBJ: case EOB_OBJ:
            return true;
        default:
            return IsNotationItemClass (status);
    }
}
