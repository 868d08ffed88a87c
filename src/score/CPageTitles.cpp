#include "score/CPage.h"
#include "score/CScore.h"
#include "score/ScoreGlobals.h"
#include "app/Helpers.h"
#include "drawing/CArtist.h"

namespace
{
// A font record at its view size.
void SelectScaled (CPage& page, const TFontInfo& font)
{
    TFontInfo f = font;
    f.size = (int16_t) page.PageToPixels ((float) font.size);
    gArtist->SetFontInfo (f);
}
} // namespace

TRect CPage::DrawHeaderFooterText (const juce::String& rawText, const TFontInfo& font, int justification,
                                   int startingPage, int pageOffset, int xOffset, int yOffset, bool allPages,
                                   int index)
{
    if (rawText.isEmpty() || m_number < startingPage)
        return { 0, 0, 0, 0 };
    const int numPages = m_pScore != nullptr ? m_pScore->GetPageCount() : 1;
    juce::String text = rawText;
    while (text.contains ("#P") || text.contains ("#D") || text.contains ("#T") || text.contains ("#L"))
        text = text.replace ("#P", juce::String (m_number + pageOffset + 1))
                   .replace ("#D", GetDateString (0))
                   .replace ("#T", GetTimeString (true))
                   .replace ("#L", juce::String (numPages));
    const TRect R = GetPrintableRect();
    gArtist->PushFont();
    SelectScaled (*this, font);
    TFontMetrics fm {};
    gArtist->GetFontMetrics (fm);
    const int ascent = (int) (fm.ascent - PageToPixels (2.0f));
    const int descent = (int) fm.descent;
    const int w = gArtist->GetStrWidth (text);
    int baseline = index < 2 ? R.y + ascent : R.y + R.h - descent;
    baseline += PageToPixels16 (yOffset);
    const int m = allPages ? (m_number - startingPage) % 2 : 0;
    int left;
    if (justification == 1)
    {
        const int x = R.x + R.w / 2 + PageToPixels16 (xOffset);
        gArtist->TextCenter (text, (float) x, (float) baseline);
        left = x - (w + 1) / 2;
        if (index >= 2)
            m_footerFontSize = (int16_t) PageToPixels ((float) font.size);
    }
    else
    {
        const bool leftAligned = (justification == 0) != (m == 1);
        const int dx = m == 0 ? PageToPixels16 (xOffset) : -PageToPixels16 (xOffset);
        if (leftAligned)
        {
            const int x = R.x + dx + 1;
            gArtist->TextLeft (text, (float) x, (float) baseline);
            left = x;
        }
        else
        {
            const int x = R.x + R.w + dx - 1;
            gArtist->TextRight (text, (float) x, (float) baseline);
            left = x - w;
        }
    }
    const int top = std::min (baseline - ascent, baseline + descent);
    gArtist->PopFont();
    return { left, top, w, baseline + descent - top };
}

void CPage::DrawCopyrightLine (const juce::String& line, const TFontInfo& font, int cx, int baseline)
{
    const TRect R = GetPrintableRect();
    // Centred on x: the chord-name text places plain text at its left edge.
    auto centred = [&] (const juce::String& t, int x) {
        gArtist->DrawChordName (t, font, 0, false, (float) (x - gArtist->GetStrWidth (t) / 2), (float) baseline);
    };
    juce::StringArray parts;
    parts.addTokens (line, "^", "");
    if (parts.size() == 2 || parts.size() == 3)
    {
        gArtist->DrawChordName (parts[0], font, 0, false, (float) R.x, (float) baseline);
        if (parts.size() == 3)
            centred (parts[1], R.x + R.w / 2);
        const juce::String& last = parts[parts.size() - 1];
        gArtist->DrawChordName (last, font, 0, false, (float) (R.x + R.w - gArtist->GetStrWidth (last)),
                                (float) baseline);
        return;
    }
    centred (line, cx);
}

TRect CPage::DrawInstrumentNameText (const juce::String& text, const TFontInfo& font, int xOffset, int yOffset)
{
    if (text.isEmpty())
        return { 0, 0, 0, 0 };
    gArtist->PushFont();
    SelectScaled (*this, font);
    TFontMetrics fm {};
    gArtist->GetFontMetrics (fm);
    const int ascent = (int) (fm.ascent - PageToPixels (2.0f));
    const int descent = (int) fm.descent;
    const int x = GetScreenLeftEdge() + PageToPixels16 (xOffset);
    int y = GetScreenTopMargin() + PageToPixels16 (yOffset) + (int) PageToPixels ((float) font.size);
    const TRect rect { x, y - ascent, gArtist->GetStrWidth (text), ascent + descent };
    juce::String rest = text;
    while (rest.isNotEmpty())
    {
        const int cut = rest.indexOfChar ('\\');
        const juce::String lineText = cut < 0 ? rest : rest.substring (0, cut);
        gArtist->DrawChordName (lineText, font, 0, false, (float) x, (float) y);
        y += ascent + descent;
        rest = cut < 0 ? juce::String() : rest.substring (cut + 1);
    }
    gArtist->PopFont();
    return rect;
}
