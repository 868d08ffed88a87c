/*
 * Starts an insertion record from a cursor's position, leaving pitch, value and the rest at their
 * defaults.
 */
#include "score/TInsertRecord.h"
#include "score/TScoreCursor.h"

TInsertRecord InsertRecordAt (const TScoreCursor& c)
{
    TInsertRecord rec;
    rec.voice = c.m_voice;
    rec.clock = c.m_clock;
    rec.slot = c.m_slot;
    rec.staff = c.m_staffRow;
    rec.sPos = c.m_sPos;
    return rec;
}
