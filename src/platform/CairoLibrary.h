#pragma once
#include <cairo-pdf.h>
#include <cairo.h>

// cairo and pango bring some two dozen libraries (GLib, GIO, HarfBuzz, pixman...) that every start
// would load and bind although only printing draws with them: cairo is opened when a print first
// needs it. These are the functions the print job and the print context call.
#define KESTRUNE_CAIRO_FUNCTIONS(X)                                                                      \
    X (cairo_arc) X (cairo_clip) X (cairo_close_path) X (cairo_create) X (cairo_curve_to) X (cairo_destroy) \
    X (cairo_fill) X (cairo_image_surface_create) X (cairo_image_surface_get_data)                      \
    X (cairo_image_surface_get_stride) X (cairo_line_to) X (cairo_move_to) X (cairo_new_path)            \
    X (cairo_pdf_surface_create) X (cairo_pdf_surface_set_metadata) X (cairo_rectangle) X (cairo_restore) \
    X (cairo_rotate) X (cairo_save) X (cairo_scale) X (cairo_set_dash) X (cairo_set_fill_rule)           \
    X (cairo_set_line_cap) X (cairo_set_line_width) X (cairo_set_source_rgba) X (cairo_set_source_surface) \
    X (cairo_show_page) X (cairo_stroke) X (cairo_surface_destroy) X (cairo_surface_finish)              \
    X (cairo_surface_flush) X (cairo_surface_mark_dirty) X (cairo_surface_status) X (cairo_translate)

struct TCairoLibrary
{
#define KESTRUNE_CAIRO_MEMBER(f) decltype (&::f) f = nullptr;
    KESTRUNE_CAIRO_FUNCTIONS (KESTRUNE_CAIRO_MEMBER)
#undef KESTRUNE_CAIRO_MEMBER
};

// The functions once libcairo is open; null when it cannot be (tried again at the next call).
// Any thread; a call while another thread opens it waits for that one.
const TCairoLibrary* OpenCairoLibrary();

// The functions, for a caller that holds a cairo context (so the library is loaded).
inline const TCairoLibrary& Cairo() { return *OpenCairoLibrary(); }
