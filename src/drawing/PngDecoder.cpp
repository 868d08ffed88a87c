#include "drawing/PictureDecoder.h"
#include <csetjmp>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>
#include <png.h>

namespace
{
struct TSource
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory (png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<TSource*> (png_get_io_ptr (png));
    if (n > src->size - src->pos)
        png_error (png, "truncated");
    std::memcpy (out, src->data + src->pos, n);
    src->pos += n;
}

[[noreturn]] void OnError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void OnWarning (png_structp, png_const_charp) {}

// A compressed ancillary chunk may inflate to this much (libpng's own default), and a picture
// keep this many of them.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8000000;
constexpr png_uint_32 kMaxPngChunks = 1000;

// libpng allocates an ancillary chunk at the length its header gives before it reads a byte of
// it (1.2 GB from a 41-byte file). Nothing it allocates needs more than the file holds or a chunk
// inflates to: larger requests fail, which libpng takes as a damaged chunk.
png_voidp Allocate (png_structp png, png_alloc_size_t size)
{
    const auto* limit = static_cast<const png_alloc_size_t*> (png_get_mem_ptr (png));
    return size <= *limit ? std::malloc (size) : nullptr;
}

void Free (png_structp, png_voidp p) { std::free (p); }

// libpng's state lives here, outside the frame that calls setjmp, so nothing that a jump
// skips needs destroying.
struct TPngDecoder
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_alloc_size_t allocationLimit = 0;
    juce::Image image;
    std::optional<juce::Image::BitmapData> bitmap;
    std::vector<png_bytep> rows;

    ~TPngDecoder() { png_destroy_read_struct (&png, &info, nullptr); }

    // false on any libpng error; locals here are plain values only
    bool Decode (TSource& src)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_set_read_fn (png, &src, ReadFromMemory);
        png_set_user_limits (png, kMaxPictureSide, kMaxPictureSide);
        png_set_chunk_malloc_max (png, kMaxPngChunkBytes);
        png_set_chunk_cache_max (png, kMaxPngChunks);
        png_read_info (png, info);
        const png_uint_32 width = png_get_image_width (png, info), height = png_get_image_height (png, info);
        if (! IsPictureSizeAllowed (width, height))
            return false;
        // everything becomes 8-bit BGRA, the framework's pixel order
        png_set_expand (png);
        png_set_strip_16 (png);
        png_set_gray_to_rgb (png);
        png_set_add_alpha (png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr (png);
        png_set_interlace_handling (png);
        png_read_update_info (png, info);
        if (png_get_rowbytes (png, info) != (size_t) width * 4)
            return false;
        // straight into the picture: no second copy of the pixels
        image = juce::Image (juce::Image::ARGB, (int) width, (int) height, false);
        bitmap.emplace (image, juce::Image::BitmapData::writeOnly);
        if (bitmap->data == nullptr || bitmap->pixelStride != 4)
            return false;
        rows.resize (height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = bitmap->getLinePointer ((int) y);
        png_read_image (png, rows.data());
        png_read_end (png, nullptr);
        return true;
    }
};
} // namespace

juce::Image DecodePng (const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};
    TPngDecoder d;
    d.allocationLimit = size + kMaxPngChunkBytes;
    d.png = png_create_read_struct_2 (PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, &d.allocationLimit, Allocate, Free);
    if (d.png == nullptr)
        return {};
    d.info = png_create_info_struct (d.png);
    if (d.info == nullptr)
        return {};
    TSource src { static_cast<const uint8_t*> (data), size, 0 };
    if (! d.Decode (src))
        return {};
    // the file holds straight alpha, the framework premultiplied
    for (int y = 0; y < d.bitmap->height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (d.bitmap->getLinePointer (y));
        for (int x = 0; x < d.bitmap->width; ++x)
            pixel[x].premultiply();
    }
    d.bitmap.reset();
    return d.image;
}
