// FFmpeg probe of one scanned file.
#include "server/media_probe.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/lifecycle.h"
#include "core/log.h"
#include "server/scanner.h"

namespace {

using Clock = std::chrono::steady_clock;

// FFmpeg polls this during blocking work: non-zero ends the probe.
int ProbeInterrupted(void *opaque) {
    const auto *deadline = static_cast<const Clock::time_point *>(opaque);
    return Clock::now() > *deadline || gbToStopDms.load() != 0;
}

// Valid UTF-8 as XML parsers take it (no overlong forms, surrogates or
// code points above U+10FFFF), on top of the scanner's own lead-byte check.
bool IsStrictUtf8(const unsigned char *s, size_t n) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// A tag value as stored: valid UTF-8 without the control characters that
// XML cannot carry; empty (and logged) when it is not UTF-8.
std::string TagText(const char *key, const char *value) {
    size_t n = strlen(value);
    const auto *bytes = reinterpret_cast<const unsigned char *>(value);
    if (!DlnaDmsIsUTF8(bytes, static_cast<uint32_t>(n)) || !IsStrictUtf8(bytes, n)) {
        DLNA_LOGE("%s is not UTF-8:%s", key, value);
        return std::string();
    }
    std::string text;
    text.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] >= 0x20 || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')
            text += value[i];
    return text;
}

void ReadTags(const AVFormatContext *ctx, DlnaDmsProbeResult *out) {
    if (!ctx->metadata) {
        DLNA_LOGI("psFormatCtx->metadata is null");
        return;
    }
    struct Wanted {
        const char *key;
        const char *name;
        std::string DlnaDmsProbeResult::*field;
    };
    static const Wanted kWanted[] = {{"artist", "Artist", &DlnaDmsProbeResult::artist},
                                     {"album", "Album", &DlnaDmsProbeResult::album},
                                     {"genre", "Genre", &DlnaDmsProbeResult::genre}};
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(ctx->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        for (const Wanted &w : kWanted)
            if (strcmp(tag->key, w.key) == 0 && tag->value)
                out->*w.field = TagText(w.name, tag->value);
    }
}

void ReadPictureSize(const AVCodecParameters *par, DlnaDmsProbeResult *out) {
    if (!par)
        return;
    if (par->width > 0)
        out->width = static_cast<uint32_t>(par->width);
    if (par->height > 0)
        out->height = static_cast<uint32_t>(par->height);
}

void ReadStreams(const AVFormatContext *ctx, uint32_t kind, DlnaDmsProbeResult *out) {
    if (kind == DLNA_DMS_PROBE_PHOTO) {
        if (ctx->nb_streams > 0)
            ReadPictureSize(ctx->streams[0]->codecpar, out);
        return;
    }
    if (kind == DLNA_DMS_PROBE_MUSIC) {
        ReadTags(ctx, out);
    } else {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVCodecParameters *par = ctx->streams[i]->codecpar;
            if (par && par->codec_type == AVMEDIA_TYPE_VIDEO) {
                ReadPictureSize(par, out);
                break;
            }
        }
    }
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration >= 0)
        out->duration = DlnaDmsFormatDuration(ctx->duration);
}

// Closes a file descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool ReadAt(int fd, off_t offset, unsigned char *buf, size_t n) {
    return pread(fd, buf, n, offset) == static_cast<ssize_t>(n);
}

// The picture size of a complete JPEG file from its frame header, which is
// what FFmpeg's decoder reports too, without decoding the picture (most of
// a photo's probe). false for anything else (another format under a .jpg
// name, a truncated or odd file): FFmpeg then probes it as before.
bool JpegSize(const char *path, DlnaDmsProbeResult *out) {
    Fd fd(open(path, O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 64)
        return false;
    unsigned char head[3], tail[2];
    if (!ReadAt(fd.get(), 0, head, 3) || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF ||
        !ReadAt(fd.get(), st.st_size - 2, tail, 2) || tail[0] != 0xFF || tail[1] != 0xD9)
        return false;
    off_t at = 2;
    for (int segment = 0; segment < 256 && at + 4 <= st.st_size; ++segment) {
        unsigned char marker[4];
        if (!ReadAt(fd.get(), at, marker, 4) || marker[0] != 0xFF)
            return false;
        unsigned char m = marker[1];
        size_t length = (static_cast<size_t>(marker[2]) << 8) | marker[3];
        // Start of frame, baseline to lossless, Huffman or arithmetic
        // (C4, C8 and CC are tables, not frames).
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            unsigned char frame[5];
            if (length < 8 || !ReadAt(fd.get(), at + 4, frame, 5))
                return false;
            uint32_t height = (static_cast<uint32_t>(frame[1]) << 8) | frame[2];
            uint32_t width = (static_cast<uint32_t>(frame[3]) << 8) | frame[4];
            if (width == 0 || height == 0)
                return false;  // height given later (DNL): leave it to FFmpeg
            out->width = width;
            out->height = height;
            return true;
        }
        if (m == 0xDA || m == 0xD9 || m == 0x01 || (m >= 0xD0 && m <= 0xD8) || m == 0xFF || length < 2)
            return false;  // image data (or an odd marker) before any frame header
        at += 2 + static_cast<off_t>(length);
    }
    return false;
}

}  // namespace

std::string DlnaDmsFormatDuration(int64_t microseconds) {
    int64_t s = microseconds / 1000000;
    int64_t hundredths = (microseconds % 1000000) / 10000;
    char text[64];
    snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(s / 3600),
             static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60),
             static_cast<long long>(hundredths));
    return text;
}

int32_t DlnaDmsGetMetadataExtendForDB(const char *path, uint32_t kind, DlnaDmsProbeResult *out) {
    if (!path || !out || kind > DLNA_DMS_PROBE_VIDEO) {
        DLNA_LOGE("Invalid parameters");
        return 1;
    }
    *out = DlnaDmsProbeResult{};
    if (kind == DLNA_DMS_PROBE_PHOTO && !gbToStopDms.load() && JpegSize(path, out))
        return 0;
    AVFormatContext *ctx = avformat_alloc_context();
    if (!ctx)
        return AVERROR(ENOMEM);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(DLNA_DMS_PROBE_DEADLINE_MS);
    ctx->interrupt_callback.callback = ProbeInterrupted;
    ctx->interrupt_callback.opaque = &deadline;
    ctx->probesize = DLNA_DMS_PROBE_BYTES;
    ctx->max_analyze_duration = DLNA_DMS_PROBE_ANALYZE_US;
    // Only the local file: a playlist-like file must not make the probe
    // fetch anything from the network.
    ctx->protocol_whitelist = av_strdup("file");
    std::string url = std::string("file:") + path;
    int rc = avformat_open_input(&ctx, url.c_str(), nullptr, nullptr);  // frees ctx on failure
    if (rc < 0) {
        DLNA_LOGE("Cannot open file:%s", path);
        return rc;
    }
    int32_t ret = 0;
    if (avformat_find_stream_info(ctx, nullptr) < 0) {
        DLNA_LOGE(" cannot find %s stream info!", path);
        ret = 1;
    } else {
        ReadStreams(ctx, kind, out);
    }
    avformat_close_input(&ctx);
    return ret;
}
