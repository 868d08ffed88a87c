// A page record of an older binary document.
#include "formats/CChunkFile.h"
#include "score/CPage.h"

void CPage::ReadOld (CScore* score, CChunkFile& file)
{
    Init (score, 0, 0, 0);
    // a wrong tag is not refused: the fields then follow the tag directly
    file.BeginChunk (CChunkFile::MakeTag ("PAGE"));
    m_topLine = file.GetShort();
    m_numLines = file.GetShort();
    file.GetShort();
    file.GetShort();
    for (int i = 0; i < 3; ++i)
        file.GetCoord(); // kept by older builds only
    m_barsPerLine = file.GetShort();
    m_linesPerPage = file.GetShort();
    TRect unused {};
    file.ReadRect (&unused);
    file.GetLong();
    file.GetLong();
    file.EndChunk();
    m_isBlank = 0;
    SetLength (kLength);
}
