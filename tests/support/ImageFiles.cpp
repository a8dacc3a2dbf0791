/*
 * Encodes single-colour PNG, JPEG and GIF images and returns each finished file as a string,
 * without touching the disk. The PNG and GIF encoders hand their output to callbacks that append
 * to the result, while libjpeg fills a memory buffer that is copied at the end. Each function
 * builds one row of pixels and writes it once for each line of the image, so the working memory
 * grows with the width and not with the height. PNG and GIF failures are thrown as
 * std::runtime_error after the encoder's structures have been released.
 */
#include "support/ImageFiles.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace jc::testing {

namespace {

// libpng calls this for each piece of output; the pointer given to png_set_write_fn is the string
// to extend.
void appendPng(png_structp png, png_bytep data, size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

// The row must hold one packed line in the given format: width * 3 bytes for 8-bit RGB, or one bit
// a pixel, rounded up to whole bytes, for 1-bit grey.
std::string writePng(int width, int height, int colorType, int depth, const std::vector<uint8_t>& row) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero. It
    // has to be set before the first call that writes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test image");
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::string pngFile(int width, int height, Rgb c) {
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {c.r, c.g, c.b});
    return writePng(width, height, PNG_COLOR_TYPE_RGB, 8, row);
}

std::string pngBomb(int width, int height) {
    // Eight pixels share a byte and a partly used byte counts in full: a width of 10 gives (10 +
    // 7) / 8 = 2 bytes. Zero bits are black.
    return writePng(width, height, PNG_COLOR_TYPE_GRAY, 1, std::vector<uint8_t>(size_t(width + 7) / 8, 0));
}

std::string jpegFile(int width, int height, Rgb c) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer with size 0 makes libjpeg allocate the memory itself; it then belongs to the
    // caller and is freed below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // JPEG is lossy even at this quality, so decoded colours can differ slightly from the ones
    // given.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), {c.r, c.g, c.b});
    // jpeg_write_scanlines moves next_scanline on, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress, so the copy is made here.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

namespace {
// giflib compares the returned count with the one it asked for, so returning n reports success.
int appendGif(GifFileType* gif, const GifByteType* data, int n) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(n));
    return n;
}
}  // namespace

std::string gifFile(int width, int height, Rgb c) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGif, &error);
    // GIF colour tables have a power of two entries, so black fills the second place. The pixels
    // all use index 0, the wanted colour.
    GifColorType colours[2] = {{c.r, c.g, c.b}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    // After the first failure the remaining writing steps are skipped, but closing and freeing
    // still happen before the exception is thrown.
    bool ok = EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(width), 0);
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    if (!ok)
        throw std::runtime_error("giflib could not write the test image");
    return out;
}

}  // namespace jc::testing
