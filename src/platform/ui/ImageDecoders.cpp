#include "platform/ui/ImageDecoders.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "platform/core/LazyLibrary.h"

namespace jc::image {

namespace {

bool within(const ImageLimits& limits, uint64_t width, uint64_t height, std::string& why) {
    if (width == 0 || height == 0) {
        why = "the header declares an empty image";
        return false;
    }
    if (width > uint64_t(limits.maxWidth) || height > uint64_t(limits.maxHeight) ||
        width * height * 4 > limits.maxPixelBytes) {
        why = std::to_string(width) + " x " + std::to_string(height) + " pixels is past the limit of " +
              std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight) + " and " +
              std::to_string(limits.maxPixelBytes) + " bytes of pixels";
        return false;
    }
    return true;
}

bool startsWith(std::string_view bytes, std::string_view magic) { return bytes.substr(0, magic.size()) == magic; }

uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// --- PNG

constexpr std::string_view kPngMagic("\x89PNG\r\n\x1a\n", 8);

struct PngState {
    std::string_view bytes;
    size_t at = 0;
    const ImageLimits* limits = nullptr;
    Decoded* out = nullptr;
    std::string* why = nullptr;
    std::vector<png_bytep> rows;
};

void pngRead(png_structp png, png_bytep into, size_t n) {
    auto* s = static_cast<PngState*>(png_get_io_ptr(png));
    if (n > s->bytes.size() - s->at)
        png_error(png, "the file ends early");
    std::memcpy(into, s->bytes.data() + s->at, n);
    s->at += n;
}

void pngError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Every object this touches after setjmp lives in `s`, outside this frame,
// so nothing is left indeterminate by the jump back.
bool pngDecodeInto(png_structp png, png_infop info, PngState& s) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // A backstop for the check of the header made before.
    png_set_user_limits(png, png_uint_32(s.limits->maxWidth), png_uint_32(s.limits->maxHeight));
    png_set_chunk_malloc_max(png, s.limits->maxPixelBytes);
    // Texts, colour profiles and the like are not used here: they are skipped
    // unread, compressed ones included, rather than inflated.
    static const png_byte kIgnored[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0tIME\0pCAL\0sCAL\0hIST\0oFFs\0pHYs\0sBIT\0bKGD";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, int(sizeof kIgnored / 5));
    png_set_read_fn(png, &s, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!within(*s.limits, width, height, *s.why))
        return false;
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        *s.why = "unexpected row size after conversion";
        return false;
    }
    s.out->rgba.resize(size_t(width) * height * 4);
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        s.rows[y] = s.out->rgba.data() + size_t(y) * width * 4;
    png_read_image(png, s.rows.data());
    s.out->width = int(width);
    s.out->height = int(height);
    return true;
}

bool decodePng(std::string_view bytes, const ImageLimits& limits, Decoded& out, std::string& why) {
    // The size stands in the first chunk, IHDR, which must follow the signature.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 33 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        why = "a PNG without its header chunk";
        return false;
    }
    if (!within(limits, bigEndian32(p + 16), bigEndian32(p + 20), why))
        return false;
    // Every chunk must lie whole inside the bytes: libpng takes a chunk's
    // declared length at its word and, for some chunks, allocates it before
    // it has read a byte of it (a 90-byte file asked for 1.7 GB).
    for (size_t at = 8; at < bytes.size();) {
        const size_t left = bytes.size() - at;
        if (left < 12 || bigEndian32(p + at) > left - 12) {
            why = "a PNG chunk runs past the end of the file";
            return false;
        }
        const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(bigEndian32(p + at));
        if (end)
            break;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
    if (!png) {
        why = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    PngState state;
    state.bytes = bytes;
    state.limits = &limits;
    state.out = &out;
    state.why = &why;
    const bool ok = info && pngDecodeInto(png, info, state);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        out = Decoded();
        if (why.empty())
            why = "the PNG does not decode";
    }
    return ok;
}

// --- JPEG, through libjpeg-turbo opened when first needed

#define JC_JPEG_FUNCTIONS(X)                                                                               \
    X(jpeg_std_error) X(jpeg_CreateDecompress) X(jpeg_mem_src) X(jpeg_read_header) X(jpeg_start_decompress) \
    X(jpeg_read_scanlines) X(jpeg_destroy_decompress)

struct JpegApi {
    JC_JPEG_FUNCTIONS(JC_LAZY_MEMBER)
};

const JpegApi* jpegApi() {
    static const lazy::Loaded<JpegApi> loaded([](JpegApi& api, std::string& error) {
        return lazy::open("libjpeg", {JC_JPEG_SONAME, "libjpeg.so.62"},
                          {JC_JPEG_FUNCTIONS(JC_LAZY_SYMBOL)}, error);
    });
    return loaded.api();
}

// A progressive JPEG may hold any number of scans, each a pass over every
// coefficient; real ones have about ten.
constexpr int kMaxJpegScans = 500;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void jpegFail(j_common_ptr cinfo, const char* message) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", message);
    std::longjmp(err->jump, 1);
}

void jpegErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    jpegFail(cinfo, message);
}

void jpegMessage(j_common_ptr cinfo, int level) {
    // Warnings are kept going through (stray bytes between markers are common
    // in the field), except the end of the data: the decoder would make up
    // the rest of the picture, and a file cut short must not show.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        jpegFail(cinfo, "the JPEG ends early");
}

void jpegProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
        jpegFail(cinfo, "the JPEG has too many scans");
}

struct JpegState {
    const JpegApi* api = nullptr;
    jpeg_decompress_struct cinfo{};
    JpegError err;
    jpeg_progress_mgr progress{};
    std::string_view bytes;
    const ImageLimits* limits = nullptr;
    Decoded* out = nullptr;
    std::string* why = nullptr;
    std::vector<uint8_t> line;
    bool created = false;
};

// As with PNG, everything touched after setjmp lives in `s`.
bool jpegDecodeInto(JpegState& s) {
    const JpegApi& api = *s.api;
    s.cinfo.err = api.jpeg_std_error(&s.err.mgr);
    s.err.mgr.error_exit = jpegErrorExit;
    s.err.mgr.emit_message = jpegMessage;
    if (setjmp(s.err.jump)) {
        *s.why = s.err.message;
        return false;
    }
    api.jpeg_CreateDecompress(&s.cinfo, JPEG_LIB_VERSION, sizeof s.cinfo);
    s.created = true;
    s.cinfo.mem->max_memory_to_use = long(s.limits->maxPixelBytes * 4);
    s.progress.progress_monitor = jpegProgress;
    s.cinfo.progress = &s.progress;
    api.jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char*>(s.bytes.data()),
                     static_cast<unsigned long>(s.bytes.size()));
    api.jpeg_read_header(&s.cinfo, TRUE);
    if (!within(*s.limits, s.cinfo.image_width, s.cinfo.image_height, *s.why))
        return false;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    if (!cmyk && s.cinfo.jpeg_color_space != JCS_GRAYSCALE && s.cinfo.jpeg_color_space != JCS_YCbCr &&
        s.cinfo.jpeg_color_space != JCS_RGB) {
        *s.why = "a JPEG of an unknown colour space";
        return false;
    }
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    api.jpeg_start_decompress(&s.cinfo);
    const JDIMENSION width = s.cinfo.output_width, height = s.cinfo.output_height;
    if (width != s.cinfo.image_width || height != s.cinfo.image_height || s.cinfo.output_components != 4) {
        *s.why = "the JPEG decoder gave an unexpected layout";
        return false;
    }
    s.out->rgba.resize(size_t(width) * height * 4);
    while (s.cinfo.output_scanline < height) {
        JSAMPROW row = s.out->rgba.data() + size_t(s.cinfo.output_scanline) * width * 4;
        api.jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    if (cmyk) {
        // Written inverted, as every encoder of CMYK JPEGs in use does.
        for (size_t i = 0; i < s.out->rgba.size(); i += 4) {
            uint8_t* px = s.out->rgba.data() + i;
            const unsigned k = px[3];
            px[0] = uint8_t(px[0] * k / 255);
            px[1] = uint8_t(px[1] * k / 255);
            px[2] = uint8_t(px[2] * k / 255);
            px[3] = 0xff;
        }
    }
    s.out->width = int(width);
    s.out->height = int(height);
    return true;
}

bool decodeJpeg(std::string_view bytes, const ImageLimits& limits, Decoded& out, std::string& why) {
    JpegState state;
    state.api = jpegApi();
    if (!state.api) {
        why = "the JPEG decoder cannot be loaded";
        return false;
    }
    state.bytes = bytes;
    state.limits = &limits;
    state.out = &out;
    state.why = &why;
    const bool ok = jpegDecodeInto(state);
    if (state.created)
        state.api->jpeg_destroy_decompress(&state.cinfo);
    if (!ok)
        out = Decoded();
    return ok;
}

// --- GIF, through giflib opened when first needed

#define JC_GIF_FUNCTIONS(X)                                                                                 \
    X(DGifOpen) X(DGifCloseFile) X(DGifGetRecordType) X(DGifGetImageDesc) X(DGifGetLine) X(DGifGetExtension) \
    X(DGifGetExtensionNext) X(DGifExtensionToGCB) X(GifErrorString)

struct GifApi {
    JC_GIF_FUNCTIONS(JC_LAZY_MEMBER)
};

const GifApi* gifApi() {
    static const lazy::Loaded<GifApi> loaded([](GifApi& api, std::string& error) {
        return lazy::open("giflib", {JC_GIF_SONAME, "libgif.so.7"}, {JC_GIF_FUNCTIONS(JC_LAZY_SYMBOL)}, error);
    });
    return loaded.api();
}

struct GifInput {
    std::string_view bytes;
    size_t at = 0;
};

int gifRead(GifFileType* gif, GifByteType* into, int n) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    const size_t count = std::min(size_t(n < 0 ? 0 : n), in->bytes.size() - in->at);
    std::memcpy(into, in->bytes.data() + in->at, count);
    in->at += count;
    return int(count);
}

std::string gifError(const GifApi& api, int code) {
    const char* text = api.GifErrorString(code);
    return std::string("the GIF does not decode: ") + (text ? text : "unknown error");
}

// The first frame, on a transparent canvas of the logical screen's size.
bool gifFirstFrame(const GifApi& api, GifFileType* gif, const ImageLimits& limits, Decoded& out,
                   std::string& why) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (api.DGifGetRecordType(gif, &type) != GIF_OK) {
            why = gifError(api, gif->Error);
            return false;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            why = "a GIF without an image";
            return false;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (api.DGifGetExtension(gif, &code, &block) != GIF_OK) {
                why = gifError(api, gif->Error);
                return false;
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
                GraphicsControlBlock gcb;
                if (api.DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            while (block) {
                if (api.DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    why = gifError(api, gif->Error);
                    return false;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (api.DGifGetImageDesc(gif) != GIF_OK) {
            why = gifError(api, gif->Error);
            return false;
        }
        break;
    }
    const GifImageDesc& frame = gif->Image;
    // The frame is decoded line by line whatever the screen, so it is held to
    // the limits too.
    if (frame.Width <= 0 || frame.Height <= 0 || !within(limits, unsigned(frame.Width), unsigned(frame.Height), why))
        return false;
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors || colors->ColorCount <= 0) {
        why = "a GIF without a colour table";
        return false;
    }
    // Some encoders write an empty screen; the frame then sets the size.
    const int width = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
    if (!within(limits, unsigned(width), unsigned(height), why))
        return false;

    out.rgba.assign(size_t(width) * height * 4, 0);
    // Each index's four bytes, looked up once: a transparent index, or one
    // past the table, leaves the pixel clear.
    std::array<std::array<uint8_t, 4>, 256> rgbaOf{};
    for (int i = 0; i < std::min(colors->ColorCount, 256); ++i)
        if (i != transparent)
            rgbaOf[size_t(i)] = {colors->Colors[i].Red, colors->Colors[i].Green, colors->Colors[i].Blue, 0xff};
    // The part of each line that falls on the screen.
    const int firstX = std::max(0, -frame.Left), endX = std::min(frame.Width, width - frame.Left);
    std::vector<GifPixelType> line(size_t(frame.Width));
    auto put = [&](int row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= height || firstX >= endX)
            return;
        uint8_t* px = out.rgba.data() + (size_t(y) * width + size_t(frame.Left + firstX)) * 4;
        for (int x = firstX; x < endX; ++x, px += 4)
            std::memcpy(px, rgbaOf[line[size_t(x)]].data(), 4);
    };
    auto readLine = [&](int row) {
        if (api.DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) {
            why = gifError(api, gif->Error);
            return false;
        }
        put(row);
        return true;
    };
    if (frame.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = start[pass]; row < frame.Height; row += step[pass])
                if (!readLine(row))
                    return false;
    } else {
        for (int row = 0; row < frame.Height; ++row)
            if (!readLine(row))
                return false;
    }
    out.width = width;
    out.height = height;
    return true;
}

bool decodeGif(std::string_view bytes, const ImageLimits& limits, Decoded& out, std::string& why) {
    // The logical screen's size follows the six bytes of the signature.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 13) {
        why = "a GIF without its screen descriptor";
        return false;
    }
    const unsigned screenWidth = p[6] | unsigned(p[7]) << 8, screenHeight = p[8] | unsigned(p[9]) << 8;
    if (screenWidth && screenHeight && !within(limits, screenWidth, screenHeight, why))
        return false;
    const GifApi* api = gifApi();
    if (!api) {
        why = "the GIF decoder cannot be loaded";
        return false;
    }
    GifInput input{bytes, 0};
    int error = 0;
    GifFileType* gif = api->DGifOpen(&input, gifRead, &error);
    if (!gif) {
        why = gifError(*api, error);
        return false;
    }
    const bool ok = gifFirstFrame(*api, gif, limits, out, why);
    api->DGifCloseFile(gif, &error);
    if (!ok)
        out = Decoded();
    return ok;
}

}  // namespace

bool decode(std::string_view bytes, const ImageLimits& limits, Decoded& out, std::string& why) {
    out = Decoded();
    why.clear();
    if (startsWith(bytes, kPngMagic))
        return decodePng(bytes, limits, out, why);
    if (startsWith(bytes, "\xff\xd8\xff"))
        return decodeJpeg(bytes, limits, out, why);
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return decodeGif(bytes, limits, out, why);
    why = bytes.empty() ? "no bytes" : "not a PNG, JPEG or GIF";
    return false;
}

}  // namespace jc::image
