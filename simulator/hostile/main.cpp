// jestocall-hostile-service: a loopback service that answers every request
// with what a program must survive. Every image (an address that names a
// .gif, .png, .jpg or .jpeg file, or holds thumbs/ or captcha) is a bomb, in turn a
// 35-byte GIF and a small PNG that each declare 8192 x 8192 pixels, and 1 GB
// of zeros sent gzip-compressed. Every other answer is a 1 GB stream, in
// turn plain and gzip-compressed. For measuring the program's memory and
// whether it stays usable against such a service.
//
//     jestocall-hostile-service [--port N] [--port-file FILE]
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kStreamBytes = size_t{1} << 30;
constexpr uint32_t kSide = 8192;

// Deflates `total` zero bytes (gzip or zlib wrapping) without holding them.
std::string deflateZeros(size_t total, bool gzip) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 15 + 16 : 15, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    size_t left = total;
    for (;;) {
        size_t n = std::min(left, zeros.size());
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(n);
        left -= n;
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((v >> shift) & 0xff);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// 8192 x 8192 RGBA: each row a filter byte and 32 KB of zeros.
std::string pngBomb() {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, kSide);
    put32(ihdr, kSide);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", deflateZeros(size_t{kSide} * (1 + kSide * 4), false));
    chunk(png, "IEND", "");
    return png;
}

// 35 bytes: a one-pixel picture in an 8192 x 8192 frame.
std::string gifBomb() {
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0,
                                   0, 0, 0, 0xff, 0xff, 0xff, 0x2c, 0, 0, 0, 0, 0x00, 0x20, 0x00, 0x20,
                                   0, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

bool isImage(std::string target) {
    for (char& c : target)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* mark : {".gif", ".png", ".jpg", ".jpeg", "thumbs/", "captcha"})
        if (target.find(mark) != std::string::npos)
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string portFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--port-file") == 0)
            portFile = argv[i + 1];
    }
    std::fprintf(stderr, "preparing the bombs...\n");
    const std::string gif = gifBomb();
    const std::string png = pngBomb();
    const std::string gzipZeros = deflateZeros(kStreamBytes, true);
    std::atomic<unsigned> imageTurn{0}, textTurn{0};

    httplib::Server server;
    server.set_keep_alive_max_count(1000);
    auto serve = [&](const httplib::Request& req, httplib::Response& res) {
        if (isImage(req.target)) {
            switch (imageTurn++ % 3) {
                case 0:
                    res.set_content(gif, "image/gif");
                    break;
                case 1:
                    res.set_content(png, "image/png");
                    break;
                default:
                    res.set_header("Content-Encoding", "gzip");
                    res.set_content(gzipZeros, "image/png");
            }
            return;
        }
        if (textTurn++ % 2 == 1) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(gzipZeros, "text/xml");
            return;
        }
        res.set_chunked_content_provider("text/xml", [](size_t offset, httplib::DataSink& sink) {
            static const std::string piece = "<r>" + std::string(65530, 'x') + "</r>";
            if (offset >= kStreamBytes) {
                sink.done();
                return true;
            }
            return sink.write(piece.data(), piece.size());
        });
    };
    server.Get(".*", serve);
    server.Post(".*", serve);
    if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        return 1;
    if (!portFile.empty())
        std::ofstream(portFile) << port << "\n";
    std::fprintf(stderr, "listening on 127.0.0.1:%d\n", port);
    server.listen_after_bind();
    return 0;
}
