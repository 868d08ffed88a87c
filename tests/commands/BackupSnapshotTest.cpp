#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/CBackupSnapshot.h"
#include "commands/CBackupWriter.h"
#include "formats/KstxFile.h"
#include "items/CEnding.h"

namespace
{
class BackupSnapshotTest : public DocManagerTest
{
protected:
    // The score with every kind of record, opened as the shown score; track 1 of the first
    // measure also holds an ending, a record whose element is not made from its bytes alone.
    CScore* OpenEveryRecord()
    {
        const juce::File text = juce::File (KESTRUNE_FIXTURES_DIR).getChildFile ("score/EveryRecord.xml");
        EXPECT_TRUE (text.existsAsFile());
        EXPECT_TRUE (gDocManager.OpenScore (WriteDocumentText ("Every.kstx", text.loadFileAsString()), false));
        CScore* s = gActiveScore;
        if (s == nullptr)
            return nullptr;
        CEnding ending;
        EXPECT_NE (s->GetTrkBar (1, 0)->InsertItem (&ending, false), nullptr);
        return s;
    }

    // What the score's own writer makes of it, compressed as on disk.
    static juce::MemoryBlock DocumentBytes (CScore& s)
    {
        juce::XmlElement root ("Score");
        s.WriteXml (root);
        return KstxFile::Compress (root);
    }

    static juce::MemoryBlock FileBytes (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes)) << f.getFullPathName();
        return bytes;
    }
};
} // namespace

TEST_F (BackupSnapshotTest, BackupIsTheScoresOwnDocumentByteForByte)
{
    CScore* s = OpenEveryRecord();
    ASSERT_NE (s, nullptr);
    const juce::MemoryBlock expected = DocumentBytes (*s);
    s->m_bAutoSaveDirty = true;
    gDocManager.AutoSave (s);
    gDocManager.WaitForBackups();
    const juce::File backup = gDocManager.GetAutoSaveFile (s);
    ASSERT_TRUE (backup.existsAsFile());
    EXPECT_TRUE (FileBytes (backup) == expected);
}

// The writer is held on an earlier backup while the editor changes every track bar (each
// change moves the bar's items to a new buffer): the later backup is still the score as it
// was when its snapshot was taken.
TEST_F (BackupSnapshotTest, ChangesAfterTheSnapshotStayOutOfTheBackup)
{
    CScore* s = OpenEveryRecord();
    ASSERT_NE (s, nullptr);
    const juce::MemoryBlock before = DocumentBytes (*s);

    CBackupWriter writer;
    juce::WaitableEvent release;
    writer.Write (CBackupSnapshot::Take (*s), File ("first.kstx"), [&release] (int) { release.wait (10000); });
    writer.Write (CBackupSnapshot::Take (*s), File ("second.kstx"), {});
    for (int t = 0; t < s->GetNumTracks(); ++t)
        for (int b = 0; b < s->GetNumBars(); ++b)
            ASSERT_NE (s->GetTrkBar (t, b)->CreateItem (TEXT_OBJ, 0), nullptr);
    s->GetTrkBar (0, 0)->InitItems (s);
    ASSERT_FALSE (DocumentBytes (*s) == before) << "the edit changed nothing";
    release.signal();
    writer.WaitUntilDone();
    EXPECT_TRUE (FileBytes (File ("second.kstx")) == before);
    EXPECT_TRUE (FileBytes (File ("first.kstx")) == before);
}
