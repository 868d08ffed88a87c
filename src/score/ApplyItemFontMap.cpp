/*
 * Picks the item's concrete class from its type code and hands the font table to that class's own
 * ApplyFontMap, which does the conversion.
 */
#include "score/ApplyItemFontMap.h"
#include "items/CBarNumber.h"
#include "items/CEnding.h"
#include "items/CExpression.h"
#include "items/CHairpin.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CNote.h"
#include "items/CSymbol.h"
#include "items/CTempo.h"
#include "items/CText.h"
#include "items/CTextJumper.h"
#include "libraries/TFontStorage.h"
#include "score/ScoreTypes.h"

// Dispatched by type code: the item classes keep the conversion, the record layout keeps no
// slot for it.
void ApplyItemFontMap (CScoreItem* it, const CStdArray<TFontStorage>& table, const CScore* score)
{
    // The casts below are unchecked: each code must be paired with the class its records really
    // have, or the call would work on the wrong layout.
    switch (it->GetStatus())
    {
        // Both codes share the CText record, so one conversion serves them.
        case TEXT_OBJ: case PAGETEXT_OBJ: static_cast<CText*> (it)->ApplyFontMap (table); break;
        case TEMPO_OBJ: static_cast<CTempo*> (it)->ApplyFontMap (table); break;
        case EXPRESSION_OBJ: static_cast<CExpression*> (it)->ApplyFontMap (table); break;
        case LYRIC_OBJ: static_cast<CLyric*> (it)->ApplyFontMap (table); break;
        case LYRICLINE_OBJ: static_cast<CLyricLine*> (it)->ApplyFontMap (table); break;
        case SYMBOL_OBJ: static_cast<CSymbol*> (it)->ApplyFontMap (table); break;
        case BARNUMBER_OBJ: static_cast<CBarNumber*> (it)->ApplyFontMap (table); break;
        case HAIRPIN_OBJ: static_cast<CHairpin*> (it)->ApplyFontMap (table); break;
        case TEXTJUMPER_OBJ: static_cast<CTextJumper*> (it)->ApplyFontMap (table); break;
        case ENDING_OBJ: static_cast<CEnding*> (it)->ApplyFontMap (table); break;
        case NOTE_OBJ: static_cast<CNote*> (it)->ApplyFontMap (table, score); break;
        // Codes not listed leave the item untouched without any report, so a further item class
        // that stores fonts needs its own case here.
        default: break;
    }
}
