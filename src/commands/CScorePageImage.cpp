// Saving the cursor's page as a picture.
#include "commands/CScorePageImage.h"
#include "commands/CurrentRecords.h"
#include "commands/ProgramDrawState.h"
#include "app/AppGlobals.h"
#include "drawing/CArtist.h"
#include "platform/CModalSeam.h"
#include "score/CScore.h"
#include "score/PageDrawState.h"
#include "score/ScoreGlobals.h"

// Asks for a file name, draws the current page off screen and writes it as PNG or JPEG. The name
// and format are settled before anything is drawn, so an empty choice or a refused extension
// returns with the artist and the disk untouched. The page is drawn through the shared gArtist,
// which is pointed at the image for that time and then given its former graphics back. Cropping to
// area comes last, and a failed write ends in a message.
void SavePageImage (CScore& score, const TRect& area)
{
    const juce::String title = TRANS ("Save Current Page As");
    juce::File file = CModalSeam::ChooseFile (title, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                              "*.jpg;*.png;*.gif", true);
    if (file == juce::File())
        return;
    if (file.getFileExtension().isEmpty())
        file = file.withFileExtension ("png");
    // JUCE writes no GIF data, so a ".gif" would be an empty file: refused like any other kind.
    const juce::String ext = file.getFileExtension().toLowerCase();
    std::unique_ptr<juce::ImageFileFormat> format;
    if (ext == ".jpg" || ext == ".jpeg")
        format = std::make_unique<juce::JPEGImageFormat>();
    else if (ext == ".png")
        format = std::make_unique<juce::PNGImageFormat>();
    else
    {
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, title,
                                TRANS ("A page can be saved as a PNG or JPEG picture only:") + "\n" + file.getFileName());
        return;
    }

    const int pageIndex = score.ValidateCurrent()->m_page;
    CPage* page = score.GetPage (pageIndex);
    const int w = score.GetScreenPageWidth(), h = score.GetScreenPageHeight();
    if (page == nullptr || w <= 0 || h <= 0)
        return;
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        juce::Graphics* savedGraphics = gArtist->GetGraphics();
        const uint8_t savedGroove = gArtist->m_bGroove;
        gArtist->SetGraphics (&g);
        gArtist->SetPaper (score.m_background);
        gFlags[kFlagPageImage] = 1;
        gArtist->m_bGroove = score.m_fontType == 1 ? 1 : 0;
        const int rect[4] = { 0, 0, w, h };
        gArtist->ErasePageRect (rect);
        page->Draw (WithProgramState (MakeDrawContext (*gArtist, score, { 0, 0, w, h }, TDrawMode::kPageImage)));
        gFlags[kFlagPageImage] = 0;
        gArtist->m_bGroove = savedGroove;
        // Must happen before the scope ends: g is destroyed there, and gArtist would keep a
        // dangling pointer.
        gArtist->SetGraphics (savedGraphics);
    }
    if (area.w > 0 && area.h > 0)
    {
        // With a page 1000 wide, x 900 and w 300 keep 100 pixels; an area wholly off the page
        // keeps the full picture. The copy gives the part its own pixels, as a clipped image
        // shares the page's.
        const auto part = juce::Rectangle<int> (area.x, area.y, area.w, area.h).getIntersection (image.getBounds());
        if (! part.isEmpty())
            image = image.getClippedImage (part).createCopy();
    }

    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    bool written = false;
    {
        // This scope closes the stream before a partly written file is deleted below.
        juce::FileOutputStream out (file, 16384);
        written = out.openedOk() && format->writeImageToStream (image, out);
    }
    if (! written)
    {
        file.deleteFile();
        CModalSeam::MessageBox (juce::MessageBoxIconType::WarningIcon, title,
                                TRANS ("The picture could not be written:") + "\n" + file.getFullPathName());
    }
}
