#include "drawing/PictureDecoder.h"
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>
#include <jpeglib.h>
#include <jerror.h>

namespace
{
// libjpeg's error manager with the jump it needs: its error_exit must never return.
struct TErrors
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool cut = false;   // a scan ran out of data
    bool ended = false; // the file ended before its end marker
};

[[noreturn]] void OnError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<TErrors*> (info->err)->jump, 1);
}

// libjpeg only warns when the data ends before the picture does, and fills the rest grey: a
// scan that ran out of data, or a file that ends before its last scan, makes the picture
// damaged. A single scan that lacks only its end marker is whole.
void OnMessage (j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<TErrors*> (info->err);
    if (level < 0 && info->err->msg_code == JWRN_HIT_MARKER)
        errors->cut = true;
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        errors->ended = true;
}
void OnOutput (j_common_ptr) {}

// libjpeg's state lives here, outside the frame that calls setjmp, so nothing that a jump
// skips needs destroying.
struct TJpegDecoder
{
    jpeg_decompress_struct info {};
    TErrors errors {};
    bool created = false;
    juce::Image image;
    std::optional<juce::Image::BitmapData> bitmap;
    std::vector<uint8_t> row;

    ~TJpegDecoder()
    {
        if (created)
            jpeg_destroy_decompress (&info);
    }

    // false on any libjpeg error; locals here are plain values only
    bool Decode (const uint8_t* data, size_t size)
    {
        info.err = jpeg_std_error (&errors.mgr);
        errors.mgr.error_exit = OnError;
        errors.mgr.emit_message = OnMessage;
        errors.mgr.output_message = OnOutput;
        if (setjmp (errors.jump) != 0)
            return false;
        jpeg_create_decompress (&info);
        created = true;
        jpeg_mem_src (&info, data, (unsigned long) size);
        if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
            return false;
        if (! IsPictureSizeAllowed (info.image_width, info.image_height))
            return false;
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress (&info);
        if (info.output_components != 3 || ! IsPictureSizeAllowed (info.output_width, info.output_height))
            return false;
        // a row at a time into the picture: no second copy of the pixels
        image = juce::Image (juce::Image::RGB, (int) info.output_width, (int) info.output_height, false);
        bitmap.emplace (image, juce::Image::BitmapData::writeOnly);
        if (bitmap->data == nullptr)
            return false;
        row.resize ((size_t) info.output_width * 3);
        while (info.output_scanline < info.output_height && ! errors.cut)
        {
            const int y = (int) info.output_scanline;
            JSAMPROW in = row.data();
            if (jpeg_read_scanlines (&info, &in, 1) != 1)
                return false;
            const uint8_t* p = row.data();
            for (int x = 0; x < bitmap->width; ++x, p += 3)
                bitmap->setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
        }
        if (errors.cut || (errors.ended && jpeg_has_multiple_scans (&info)))
            return false;
        jpeg_finish_decompress (&info);
        return ! errors.cut;
    }
};
} // namespace

juce::Image DecodeJpeg (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || size > (size_t) UINT32_MAX)
        return {};
    TJpegDecoder d;
    if (! d.Decode (bytes, size))
        return {};
    d.bitmap.reset();
    return d.image;
}
