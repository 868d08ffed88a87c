// Laid-out one-track scores for dynamics, hairpins, ottavas and the other marks: quarter notes
// in every bar, two bars a system unless asked, and helpers to place the items.
#pragma once
#include <memory>
#include <vector>
#include "SpannerFixture.h"
#include "drawing/CRecordingArtist.h"
#include "score/CTrkBar.h"

class MarkItemsFixture : public SpannerFixture
{
protected:
    std::unique_ptr<CScore> other;

    // A second laid-out score at zoom (the marks' score's when -1), activated as a window brought
    // to the front activates its score: the marks measure and draw in their own score whatever
    // other score is laid out and shown beside it.
    void MakeOtherScore (int zoom = -1)
    {
        other = std::make_unique<CScore>();
        other->SetupNewScore (LayoutContextOf (other.get(), &gScreenArtist, {}), 1, 4, true);
        other->m_zoomPct = (int16_t) (zoom < 0 ? score->m_zoomPct : zoom);
        other->Activate (&gScreenArtist);
    }
    void TearDown() override
    {
        other.reset();
        SpannerFixture::TearDown();
    }

    void BuildBars (int bars, int perSystem = 2)
    {
        std::vector<std::vector<TSpanNote>> notes ((size_t) bars);
        for (auto& b : notes)
            for (int i = 0; i < 4; ++i)
                b.push_back ({ i * 480, 3, i - 2, 1 });
        Build (notes, perSystem);
    }

    // A copy of `item` inserted into bar b; the inserted record.
    template <typename T>
    T* Insert (int b, const T& item)
    {
        return static_cast<T*> (Bar (b)->InsertItem (&item, false));
    }

    // The recorded texts (glyphs come as "<E52D>") with their x and y.
    struct TGlyph
    {
        juce::String text;
        double x, y;
    };
    static std::vector<TGlyph> Glyphs (const CRecordingArtist& a)
    {
        std::vector<TGlyph> v;
        for (const auto& c : a.Calls ("TextLeft"))
            v.push_back ({ c.text, c.args[0], c.args[1] });
        return v;
    }
};
