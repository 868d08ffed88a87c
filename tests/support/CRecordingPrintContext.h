// A print context on a cairo recording surface that logs every stroke, fill and text run
// with the state cairo holds at that moment, then lets it through.
#pragma once
#include <cairo.h>
#include <vector>
#include "platform/CPrintContext.h"

class CRecordingPrintContext : public CPrintContext
{
public:
    struct TMark
    {
        char kind = 0;                 // 'S' stroke, 'F' fill, 'T' text
        std::vector<double> points;    // the path's points, x y pairs, in device units
        double width = 0.0;            // line width
        std::vector<double> dashes;
        cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
        double rgba[4] = { 0, 0, 0, 0 };
        double extents[4] = { 0, 0, 0, 0 }; // x1 y1 x2 y2 of the path
        juce::String text;
        double x = 0.0, y = 0.0;       // text origin
    };

    CRecordingPrintContext()
    {
        m_surface = cairo_recording_surface_create (CAIRO_CONTENT_COLOR_ALPHA, nullptr);
        m_cr = cairo_create (m_surface);
        SetContext (m_cr);
    }

    ~CRecordingPrintContext() override
    {
        SetContext (nullptr);
        cairo_destroy (m_cr);
        cairo_surface_destroy (m_surface);
    }

    std::vector<TMark> Marks (char kind) const
    {
        std::vector<TMark> out;
        for (const auto& m : m_marks)
            if (m.kind == kind)
                out.push_back (m);
        return out;
    }

    std::vector<TMark> m_marks;

protected:
    void Stroke() override
    {
        m_marks.push_back (Capture ('S'));
        CPrintContext::Stroke();
    }
    void Fill() override
    {
        m_marks.push_back (Capture ('F'));
        CPrintContext::Fill();
    }
    void ShowText (const juce::String& s, float x, float y) override
    {
        TMark m = Capture ('T');
        m.text = s;
        m.x = x;
        m.y = y;
        m_marks.push_back (m);
        CPrintContext::ShowText (s, x, y);
    }

private:
    TMark Capture (char kind) const
    {
        TMark m;
        m.kind = kind;
        cairo_t* cr = GetContext();
        m.width = cairo_get_line_width (cr);
        m.dashes.resize ((size_t) cairo_get_dash_count (cr));
        if (! m.dashes.empty())
            cairo_get_dash (cr, m.dashes.data(), nullptr);
        m.cap = cairo_get_line_cap (cr);
        cairo_pattern_get_rgba (cairo_get_source (cr), &m.rgba[0], &m.rgba[1], &m.rgba[2], &m.rgba[3]);
        cairo_path_extents (cr, &m.extents[0], &m.extents[1], &m.extents[2], &m.extents[3]);
        cairo_path_t* path = cairo_copy_path (cr);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            for (int k = 1; k < path->data[i].header.length; ++k)
            {
                m.points.push_back (path->data[i + k].point.x);
                m.points.push_back (path->data[i + k].point.y);
            }
        cairo_path_destroy (path);
        return m;
    }

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};
