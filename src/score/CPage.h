#pragma once
#include <cstdint>
#include "score/CArrayItem.h"
#include "app/Helpers.h"
#include "app/TFontInfo.h"

struct THeaderItem;
struct TTitleItem;
class CLine;

#pragma pack(push, 2)

// One page of the engraved score: names a run of consecutive systems. The record and its
// conversions are here, layout in CPageLayout.cpp, drawing in CPageDraw.cpp and CPageTitles.cpp.
class CPage : public CArrayItem
{
public:
    static constexpr int kLength = 200;

    CPage();
    explicit CPage (TNoInit t) : CArrayItem (t) {}
    CPage (const CPage& other);
    CPage& operator= (const CPage& other);

    // Clears the page and stores its score (InitEmpty in the page's own terms).
    void Reset (CScore* score);
    void Init (CScore* score, int number, int topLine, int numLines);
    // One record of an older binary document's page list (CPageReadOld.cpp).
    void ReadOld (CScore* score, CChunkFile& file) override;

    // View x and y of a page coordinate on this page.
    int PageXToScreen (int x) const;
    int PageYToScreen (int y) const;
    // Page y of a view y on this page (inverse of PageYToScreen).
    int ScreenYToPage (int y) const;
    int GetScreenLeftEdge() const;
    int GetScreenTopMargin() const;
    // {0, 0, page width, page height} in view pixels; in scroll mode the width is the embedded
    // system's.
    TRect GetRect();
    TRect GetRect (const TItemPlace&) override { return GetRect(); }

    // ---- hit tests on the rectangles of the last draw on screen; false in scroll mode and
    // before the page was drawn. A rectangle holds x <= px < x + w, y <= py < y + h.
    // Title kind 0-3 (Title, Instructions, Composer, Copyright) under p.
    bool HitTitleItem (TPoint p, int* pKind) const;
    // Header 0-1 or footer 2-3 under p.
    bool HitHeaderFooter (TPoint p, int* pIndex) const;
    // The instrument-name block (index 0) under p.
    bool HitInstrumentNames (TPoint p, int* pIndex) const;

    // ---- page layout (CPageLayout.cpp); page units
    // Places the page's systems; returns the bottom of the last one. Without bJustify (outside
    // scroll mode) the systems are placed one below the other but their measures are not spaced:
    // for a pass that measures each system again (CLine::UpdateGeometry) before anything reads
    // where its measures stand.
    int LayoutLines (const struct TLayoutContext& lc, bool bJustify = true);
    // Measures the items of every system again, sets the repel distances and squeezes a
    // lone system that then overflows the page; bKeep keeps room measured before.
    void AutoSpace (const struct TLayoutContext& lc, bool bKeep);
    // Squeezes the staff distances of a page's only system by overflow; other pages: nothing.
    void SetVerticalScale (const struct TLayoutContext& lc, int overflow);
    void SqueezeLines (const struct TLayoutContext& lc, int excess) { SetVerticalScale (lc, excess); }
    // The staff distances the squeeze scales: those of the page's only system, below its first
    // shown staff; 0 on a page of another number of systems.
    int GetLoneSystemDistances() const;
    void ResetStaffSpacing (const struct TLayoutContext& lc);
    void JustifyVertically (const struct TLayoutContext& lc, bool bOnlyIfOverflow);
    // A full page (a system as tall as its tallest would not fit under its last one) whatever
    // its number of staves: its free height goes between its systems, and between the staves
    // of its systems of several staves, so that its last system ends 400 above its foot. A page
    // with room for another system keeps its spacing. Used for imported scores.
    void FillToFoot (const struct TLayoutContext& lc);
    // Room the footers and the Copyright text take at the bottom of this page (page units).
    int GetFooterHeight() const;
    int GetCopyrightHeight() const;
    int GetFootTextsHeight() const;
    int GetSystemsHeight() const;
    // The lowest y a system may reach.
    int GetContentBottom() const { return GetSystemsHeight(); }
    int GetPrintableWidth() const;
    int GetPrintableHeight() const;
    CLine* GetFirstLine() const;
    // The "Page" child of parent, and its reading (CPageXml.cpp).
    void WriteXML (juce::XmlElement& parent) const override;
    void ReadXML (const juce::XmlElement& e) override;

    // ---- drawing (CPageDraw.cpp, CPageTitles.cpp); view pixels through dc.artist
    // Paints the page: margin frame, systems and their measures, put-aside texts, page items.
    // dc.clip holds the repaint rectangle.
    void Draw (const TDrawContext& dc) override;
    void DrawMarginFrame (const TDrawContext& dc);
    // The system-divider marks between two systems, left and/or right as the score asks.
    void DrawSeparators (const TDrawContext& dc, CLine& previous, CLine& line);
    void DrawPageItems (const TDrawContext& dc);
    // The printable area in view pixels.
    TRect GetPrintableRect() const;
    // The chord-frame legend under the Title text (view pixels; the Title's rectangle of the
    // last draw): two rows of an odd number of 600-unit columns, centred on the printable
    // width. *rowHeight gets one row's height in page units.
    TRect GetLegendArea (int* rowHeight = nullptr) const;
    // A header (index 0-1) or footer (2-3) line; returns its rectangle (empty when not drawn).
    TRect DrawHeaderFooterText (const TDrawContext& dc, const juce::String& text, const TFontInfo& font, int justification, int startingPage,
                                int pageOffset, int xOffset, int yOffset, bool allPages, int index);
    // The instrument-name block: lines split at backslashes; returns its rectangle.
    TRect DrawInstrumentNameText (const TDrawContext& dc, const juce::String& text, const TFontInfo& font, int xOffset, int yOffset);
    // The score's headers, footers and title texts on this page; each records its rectangle.
    void DrawTitlePage (const TDrawContext& dc);
    // The title texts' rectangles as the screen draws them, measured with lc's artist, before the
    // page has been drawn (a new score's page is spaced under its titles).
    void MeasureTitles (const struct TLayoutContext& lc);
    void DrawHeaderFooter (const TDrawContext& dc, THeaderItem* h, int index);
    void DrawTitleItem (const TDrawContext& dc, TTitleItem* t, int kind);
    // Whether a page text of this page meets r (view pixels).
    bool PageTextCovers (const TDrawContext& dc, const TRect& r);
    void DrawInstrumentNames (const TDrawContext& dc);

    int16_t m_topLine;
    int16_t m_numLines;
    int16_t m_work;
    int16_t m_barsPerLine;
    int16_t m_linesPerPage;
    uint8_t m_isBlank;
    int16_t m_footerFontSize;
    int32_t m_instrumentNameRect[4];
    int32_t m_titleRects[4][4];
    int32_t m_headerFooterRects[4][4];
    CScore* m_pScore;
    CScoreItem* m_pOverlayItem;
    uint8_t m_reserved[10];
};

#pragma pack(pop)

static_assert (sizeof (CPage) == CPage::kLength);
KS_PIN_OFFSET (CPage, m_topLine, 16)
KS_PIN_OFFSET (CPage, m_isBlank, 26)
KS_PIN_OFFSET (CPage, m_pScore, 174)
