#include "drawing/PictureDecoder.h"
#include <csetjmp>
#include <cstdio>
#include <vector>
#include <jpeglib.h>

namespace
{
// libjpeg's error manager with the jump it needs: its error_exit must never return.
struct TErrors
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void OnError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<TErrors*> (info->err)->jump, 1);
}

void OnMessage (j_common_ptr, int) {}
void OnOutput (j_common_ptr) {}

// libjpeg's state lives here, outside the frame that calls setjmp, so nothing that a jump
// skips needs destroying.
struct TJpegDecoder
{
    jpeg_decompress_struct info {};
    TErrors errors {};
    bool created = false;
    std::vector<uint8_t> pixels;
    JDIMENSION width = 0, height = 0;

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
        if (info.image_width == 0 || info.image_height == 0 || info.image_width > (JDIMENSION) kMaxPictureSide
            || info.image_height > (JDIMENSION) kMaxPictureSide)
            return false;
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress (&info);
        if (info.output_components != 3)
            return false;
        width = info.output_width;
        height = info.output_height;
        pixels.resize ((size_t) width * height * 3);
        while (info.output_scanline < height)
        {
            JSAMPROW row = pixels.data() + (size_t) info.output_scanline * width * 3;
            if (jpeg_read_scanlines (&info, &row, 1) != 1)
                return false;
        }
        jpeg_finish_decompress (&info);
        return true;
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
    juce::Image image (juce::Image::RGB, (int) d.width, (int) d.height, false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < (int) d.height; ++y)
    {
        const uint8_t* in = d.pixels.data() + (size_t) y * d.width * 3;
        for (int x = 0; x < (int) d.width; ++x, in += 3)
            bitmap.setPixelColour (x, y, juce::Colour (in[0], in[1], in[2]));
    }
    return image;
}
