// The cursor's page saved as a picture where the save chooser says.
#include "DocManagerFixture.h"
#include "commands/CurrentRecords.h"
#include "commands/CScorePageImage.h"

namespace
{
// Each test starts with a score of two tracks and eight measures open, puts its answer to the save
// chooser in m_choice, and calls SavePageImage on the active score. It then judges the result by
// the files on disk and by the list of requests that were raised.
class SavePageImageTest : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        ASSERT_TRUE (gDocManager.OpenScore (MakeScoreFile ("Img.kstx", 2, 8), false));
        // The lambda captures this and reads m_choice only when a chooser opens, so a test may
        // change the file between two saves. Any other request is answered with its button 1 and
        // no file.
        answer = [this] (const TModalRequest& r) {
            return r.kind == TModalRequest::kFileChooser ? TModalAnswer { 1, m_choice } : TModalAnswer { r.Button (1), {} };
        };
    }

    juce::File m_choice;
};

// Loads the whole file, not just its start. A file that can't be read gives an empty block, so the
// caller checks the size before it indexes the bytes.
juce::MemoryBlock Head (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data;
}
} // namespace

TEST_F (SavePageImageTest, WritesByTheExtensionWhateverItsCase)
{
    const int w = gActiveScore->GetScreenPageWidth(), h = gActiveScore->GetScreenPageHeight();
    struct Case { const char* chosen; const char* written; bool jpeg; };
    // A name without an extension gets .png added; a known extension picks the format in any case
    // and stays as typed, so PAGE.JPG becomes a JPEG under that same name.
    for (const Case c : { Case { "page1", "page1.png", false }, Case { "PAGE.JPG", "PAGE.JPG", true },
                          Case { "shot.Png", "shot.Png", false } })
    {
        SCOPED_TRACE (c.chosen);
        m_choice = File (c.chosen);
        SavePageImage (*gActiveScore, { 0, 0, 0, 0 });
        const juce::File out = File (c.written);
        ASSERT_TRUE (out.existsAsFile());
        const auto data = Head (out);
        ASSERT_GT (data.getSize(), 4u);
        const auto* b = static_cast<const unsigned char*> (data.getData());
        // The format is read from the leading bytes, since a PNG written under a .JPG name would
        // still load as an image.
        if (c.jpeg)
            EXPECT_TRUE (b[0] == 0xFF && b[1] == 0xD8);
        else
            EXPECT_TRUE (b[1] == 'P' && b[2] == 'N' && b[3] == 'G');
        const auto image = juce::ImageFileFormat::loadFrom (out);
        EXPECT_EQ (image.getWidth(), w); // a zero-width area is the whole page
        EXPECT_EQ (image.getHeight(), h);
    }
    EXPECT_FALSE (File ("page1").exists());
    EXPECT_TRUE (TakeRequests().size() == 3u); // three choosers, no message
}

TEST_F (SavePageImageTest, KeepsOnlyTheDraggedArea)
{
    m_choice = File ("part.png");
    // The area is left, top, width and height, so the picture must measure 120 by 80, one pixel
    // for each unit.
    SavePageImage (*gActiveScore, { 10, 20, 120, 80 });
    const auto image = juce::ImageFileFormat::loadFrom (m_choice);
    EXPECT_EQ (image.getWidth(), 120);
    EXPECT_EQ (image.getHeight(), 80);
    // The page drew something: the area is not all paper.
    m_choice = File ("whole.png");
    SavePageImage (*gActiveScore, { 0, 0, 0, 0 });
    const auto whole = juce::ImageFileFormat::loadFrom (m_choice);
    int dark = 0;
    // Every second pixel in both directions is sampled, a quarter of the page, and more than 100
    // samples must be darker than half brightness.
    for (int y = 0; y < whole.getHeight(); y += 2)
        for (int x = 0; x < whole.getWidth(); x += 2)
            dark += whole.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (dark, 100);
}

TEST_F (SavePageImageTest, OtherKindsAreRefusedWithAMessageAndNoFile)
{
    for (const char* name : { "page.gif", "page.bmp", "page.tiff" })
    {
        SCOPED_TRACE (name);
        m_choice = File (name);
        SavePageImage (*gActiveScore, { 0, 0, 0, 0 });
        EXPECT_FALSE (m_choice.exists());
        // TakeRequests also empties the list, so the count is two on each pass and doesn't grow
        // with the loop.
        const auto seen = TakeRequests();
        ASSERT_EQ (seen.size(), 2u); // the chooser, then the message
        EXPECT_TRUE (seen[1].contains (name));
    }
}

TEST_F (SavePageImageTest, CancelledChooserWritesNothing)
{
    // Cancelling is expressed by the empty file alone: the chooser is still answered with button
    // 1.
    m_choice = juce::File();
    SavePageImage (*gActiveScore, { 0, 0, 0, 0 });
    EXPECT_EQ (TakeRequests().size(), 1u);
    EXPECT_EQ (m_folder.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 0);
}
