// Raw texts into XML 1.0 character data: escaped once, with what XML
// cannot carry left out. Titles come from file names, tags and the
// application; one stray byte must not break the document for every peer.
#include <cstdio>
#include <cstring>
#include <string>

#include "server/didl_writer.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

enum class Seq { Valid, Invalid, CutOff };

// The UTF-8 sequence that starts at p (a byte of 0x80 or more): its
// length in *n when valid.
Seq Utf8Sequence(const unsigned char *p, const unsigned char *end, size_t *n) {
    unsigned char c = p[0];
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    size_t length;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) lo = 0xA0;        // no overlong forms
        else if (c == 0xED) hi = 0x9F;   // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) lo = 0x90;
        else if (c == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        return Seq::Invalid;
    }
    for (size_t i = 1; i < length; ++i) {
        if (p + i >= end) return Seq::CutOff;
        unsigned char b = p[i];
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return Seq::Invalid;
    }
    *n = length;
    return Seq::Valid;
}

const char *EntityOf(unsigned char c, size_t *n) {
    switch (c) {
    case '&': *n = 5; return "&amp;";
    case '<': *n = 4; return "&lt;";
    case '>': *n = 4; return "&gt;";
    case '"': *n = 6; return "&quot;";
    case '\'': *n = 6; return "&apos;";
    // As references, so that attribute values keep them too.
    case '\t': *n = 5; return "&#x9;";
    case '\n': *n = 5; return "&#xA;";
    case '\r': *n = 5; return "&#xD;";
    default: return nullptr;
    }
}

}  // namespace

void DlnaDidlAppendEscaped(DlnaStrBuff *buf, const char *text, size_t n) {
    if (!text || n == 0) return;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + n;
    const unsigned char *run = p;  // bytes since run go out unchanged
    auto flush = [&](const unsigned char *upTo) {
        if (upTo > run) DlnaStrBuffAppendBytes(buf, reinterpret_cast<const char *>(run), upTo - run);
    };
    while (p < end) {
        unsigned char c = *p;
        if (c >= 0x20 && c < 0x80) {
            size_t length = 0;
            if (const char *entity = EntityOf(c, &length)) {
                flush(p);
                DlnaStrBuffAppendBytes(buf, entity, length);
                run = ++p;
            } else {
                ++p;
            }
            continue;
        }
        if (c < 0x20) {
            size_t length = 0;
            const char *entity = EntityOf(c, &length);  // tab, LF, CR; other controls are dropped
            flush(p);
            if (entity) DlnaStrBuffAppendBytes(buf, entity, length);
            run = ++p;
            continue;
        }
        size_t length = 0;
        Seq seq = Utf8Sequence(p, end, &length);
        if (seq == Seq::Valid) {
            // U+FFFE and U+FFFF are no XML characters.
            bool nonCharacter = length == 3 && c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE;
            if (nonCharacter) {
                flush(p);
                run = p + length;
            }
            p += length;
            continue;
        }
        flush(p);
        if (seq == Seq::CutOff) {
            // A text cut to a buffer inside its last character.
            run = p = end;
            break;
        }
        DlnaStrBuffAppendBytes(buf, kReplacement, sizeof kReplacement - 1);
        run = ++p;
    }
    flush(end);
}

size_t DlnaUtf8CutLength(const char *text, size_t length, size_t maxBytes) {
    if (!text) return 0;
    if (length <= maxBytes) return length;
    size_t cut = maxBytes;
    // Back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

namespace {

// Digits at *p (at most maxDigits, at least one) as a number; *p moves on.
bool ReadNumber(const char **p, const char *end, int maxDigits, int *value) {
    int digits = 0;
    *value = 0;
    while (*p < end && digits < maxDigits && **p >= '0' && **p <= '9') {
        *value = *value * 10 + (**p - '0');
        ++*p;
        ++digits;
    }
    return digits > 0;
}

bool ReadSeparator(const char **p, const char *end, char c) {
    if (*p >= end || **p != c) return false;
    ++*p;
    return true;
}

}  // namespace

std::string DlnaDidlIsoDate(const char *text, size_t n) {
    if (!text) return std::string();
    std::string asIs(text, n);
    const char *p = text, *end = text + n;
    int year = 0, month = 0, day = 0;
    if (!ReadNumber(&p, end, 4, &year) || p - text != 4 || !ReadSeparator(&p, end, '-') ||
        !ReadNumber(&p, end, 2, &month) || !ReadSeparator(&p, end, '-') || !ReadNumber(&p, end, 2, &day))
        return asIs;
    char out[32];
    if (p == end) {
        snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
        return out;
    }
    int hour = 0, minute = 0, second = 0;
    if (!ReadSeparator(&p, end, 'T') || !ReadNumber(&p, end, 2, &hour) || !ReadSeparator(&p, end, ':') ||
        !ReadNumber(&p, end, 2, &minute) || !ReadSeparator(&p, end, ':') || !ReadNumber(&p, end, 2, &second) ||
        p != end)
        return asIs;
    snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return out;
}
