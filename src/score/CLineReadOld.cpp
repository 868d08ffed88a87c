// A system record of an older binary document, with its staves.
#include <cstdlib>
#include "app/TError.h"
#include "formats/CChunkFile.h"
#include "score/CLine.h"
#include "score/CStaff.h"
#include "score/CStaffArray.h"

void CLine::ReadOld (CScore* score, CChunkFile& file)
{
    Init (score, 0, 0, 0);
    // a wrong tag is not refused: the fields then follow the tag directly
    file.BeginChunk (CChunkFile::MakeTag ("LINE"));
    m_pageNumber = file.GetShort();
    m_firstBar = file.GetShort();
    m_numBars = file.GetShort();
    const int staves = file.GetShort();
    file.GetCoord();
    file.GetCoord();
    m_vOffset = file.GetCoord();
    m_hOffset = file.GetCoord();
    m_endHOffset = std::abs ((int) file.GetCoord());
    m_nameOffset = file.GetCoord();
    m_rightEdgeGap = file.GetCoord();
    file.EndChunk();
    // every staff record is a chunk of at least its header
    if (staves < 0 || staves > kMaxStaves || (int64_t) staves * 8 > file.GetFileSize() - file.GetPosition())
        ThrowOnError (kErrCorrupted);
    m_numStaves = staves;
    if (m_pStaves == nullptr)
        m_pStaves = new CStaffArray();
    m_pStaves->Resize (staves);
    for (int i = 0; i < staves; ++i)
    {
        CStaff& staff = (*m_pStaves)[i];
        staff.ReadOld (score, file);
        staff.m_number = (int16_t) i;
    }
    m_repel = 0;
    m_vScale = 0;
    SetLength (kLength);
    // older files stored zeros for sizes and offsets they did not know yet
    RepairStaves();
}
