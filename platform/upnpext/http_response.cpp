/*
 * Turns the bytes a connection has buffered into an HTTP response. ReadResponseHead has to run
 * first: it cuts the head out of conn.buffer() and leaves there the body bytes that came with it.
 * ResponseFraming then works out from status and headers how the body is delimited, and ReadBody
 * passes it piece by piece to a sink. That buffer is the state the readers share; they look in it
 * before calling Fill, so what one part leaves over serves the next. Negative codes from Fill are
 * passed up unchanged.
 */
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/upnpext/http_message.h"

namespace sdk {

// The first field with a matching name wins, so later repeats are not seen through this method.
// The pointer leads into headers and must not be kept once they change.
const std::string *http_response::Header(const char *name) const {
    if (!name) return nullptr;
    for (const auto &h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0) return &h.second;
    return nullptr;
}

namespace internal {

namespace {

constexpr size_t kMaxHead = 64 * 1024;
// Tested only while no line feed is buffered, so it limits how much unterminated data ReadLine
// gathers.
constexpr size_t kMaxChunkLine = 4096;

std::string Trim(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// "HTTP/1.1 200 OK"
bool ParseStatusLine(const std::string &line, http_response *response) {
    if (line.compare(0, 5, "HTTP/") != 0) return false;
    size_t space = line.find(' ');
    // In "HTTP/1.1 200 OK" the space is at 8, the digits at 9 to 11, the next space at 12 and the
    // reason starts at 13.
    if (space == std::string::npos || line.size() < space + 4) return false;
    int code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        if (!isdigit(static_cast<unsigned char>(line[i]))) return false;
        code = code * 10 + (line[i] - '0');
    }
    // A fourth digit spoils the line, as in "HTTP/1.1 2000"; a line that ends right after the code
    // passes with an empty reason.
    if (line.size() > space + 4 && line[space + 4] != ' ') return false;
    response->statusCode = code;
    response->reason = line.size() > space + 5 ? Trim(line.substr(space + 5)) : "";
    return true;
}

// Clears the headers first, so fields of an interim 1xx answer do not mix with those of the final
// one.
bool ParseHead(const std::string &head, http_response *response) {
    response->headers.clear();
    size_t pos = 0;
    bool first = true;
    while (pos < head.size()) {
        size_t eol = head.find('\n', pos);
        // When no line feed is left, eol - pos is still larger than the rest of head, and substr
        // cuts it to that rest.
        std::string line = head.substr(pos, eol - pos);
        pos = eol == std::string::npos ? head.size() : eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            if (!ParseStatusLine(line, response)) return false;
            first = false;
            continue;
        }
        if (line.empty()) break;
        // A continuation joins the previous value with one space: "X: a" followed by a tab and "b"
        // gives "a b". Before the first header there is nothing to continue, so the line goes on
        // to the colon test.
        if ((line[0] == ' ' || line[0] == '\t') && !response->headers.empty()) {
            response->headers.back().second += " " + Trim(line);  // folded
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        response->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // False for an empty head, where no status line was parsed.
    return !first;
}

// End of the head (after its empty line) in buffer, or npos.
size_t HeadEnd(const std::string &buffer) {
    size_t crlf = buffer.find("\r\n\r\n");
    size_t lf = buffer.find("\n\n");
    if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
    // The earlier terminator wins, so a blank line inside an already buffered body cannot stretch
    // the head. The added 4 or 2 takes the terminator itself into the head.
    if (lf == std::string::npos || (crlf != std::string::npos && crlf < lf)) return crlf + 4;
    return lf + 2;
}

bool ParseDecimal(const std::string &text, uint64_t *value) {
    // The largest 19-digit number is just under 10^19 and 2^64 is about 1.8 * 10^19, so v cannot
    // overflow.
    if (text.empty() || text.size() > 19) return false;
    uint64_t v = 0;
    for (unsigned char c : text) {
        if (!isdigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// One line (without its CRLF) from the connection.
int ReadLine(HttpConnection &conn, const NextDeadline &deadline, std::string *line) {
    for (;;) {
        std::string &buffer = conn.buffer();
        size_t eol = buffer.find('\n');
        if (eol != std::string::npos) {
            *line = buffer.substr(0, eol);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            buffer.erase(0, eol + 1);
            return UPNP_E_SUCCESS;
        }
        if (buffer.size() > kMaxChunkLine) return UPNP_E_BAD_HTTPMSG;
        int n = conn.Fill(deadline());
        // The stream ended inside a line; chunked framing announces its own end, so this counts as
        // a failed read.
        if (n == 0) return UPNP_E_SOCKET_READ;
        if (n < 0) return n;
    }
}

// Passes exactly length bytes (or all until the end when untilClose) on.
int CopyBytes(HttpConnection &conn, uint64_t length, bool untilClose, const NextDeadline &deadline,
              const BodyChunkSink &sink) {
    for (;;) {
        std::string &buffer = conn.buffer();
        if (!buffer.empty() && (untilClose || length > 0)) {
            // With length 10 and 4 bytes buffered, 4 are passed on and 6 remain due. The minimum
            // is taken in 64 bits, so a length beyond size_t is not cut before the comparison.
            size_t take = untilClose ? buffer.size() : static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
            int ret = sink(buffer.data(), take);
            if (ret != UPNP_E_SUCCESS) return ret;
            buffer.erase(0, take);
            if (!untilClose) length -= take;
        }
        // Tested before Fill: once the last byte is delivered, another wait would hang on a peer
        // that has nothing more to send.
        if (!untilClose && length == 0) return UPNP_E_SUCCESS;
        int n = conn.Fill(deadline());
        if (n == 0) return untilClose ? UPNP_E_SUCCESS : UPNP_E_SOCKET_READ;  // cut short
        if (n < 0) return n;
    }
}

int ReadChunked(HttpConnection &conn, const NextDeadline &deadline, const BodyChunkSink &sink) {
    std::string line;
    for (;;) {
        int ret = ReadLine(conn, deadline, &line);
        if (ret != UPNP_E_SUCCESS) return ret;
        // Chunk extensions after ';' are ignored; without one, the whole line is the size.
        std::string size = Trim(line.substr(0, line.find(';')));
        // Fifteen hex digits stay below 2^60, so chunk cannot overflow.
        if (size.empty() || size.size() > 15) return UPNP_E_BAD_HTTPMSG;
        uint64_t chunk = 0;
        for (unsigned char c : size) {
            if (!isxdigit(c)) return UPNP_E_BAD_HTTPMSG;
            // "1a" gives 1 * 16 + 10 = 26.
            chunk = chunk * 16 + static_cast<uint64_t>(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
        }
        if (chunk == 0) break;
        ret = CopyBytes(conn, chunk, false, deadline, sink);
        if (ret != UPNP_E_SUCCESS) return ret;
        // The data is followed by its own line end, so this line must be empty; anything else
        // means that size and data disagree.
        ret = ReadLine(conn, deadline, &line);
        if (ret != UPNP_E_SUCCESS) return ret;
        if (!line.empty()) return UPNP_E_BAD_HTTPMSG;
    }
    // Trailers up to the empty line.
    do {
        int ret = ReadLine(conn, deadline, &line);
        if (ret != UPNP_E_SUCCESS) return ret;
    } while (!line.empty());
    return UPNP_E_SUCCESS;
}

}  // namespace

// One fixed deadline covers the final head and the interim answers before it; a peer cannot gain
// time by sending 1xx responses.
int ReadResponseHead(HttpConnection &conn, HttpClock::time_point deadline, http_response *response) {
    for (;;) {
        size_t end;
        while ((end = HeadEnd(conn.buffer())) == std::string::npos) {
            if (conn.buffer().size() > kMaxHead) return UPNP_E_BAD_HTTPMSG;
            int n = conn.Fill(deadline);
            if (n == 0) return conn.buffer().empty() ? UPNP_E_SOCKET_READ : UPNP_E_BAD_HTTPMSG;
            if (n < 0) return n;
        }
        // The loop checks the size only while no end is in sight, so the last Fill can complete a
        // head beyond the limit.
        if (end > kMaxHead) return UPNP_E_BAD_HTTPMSG;
        std::string head = conn.buffer().substr(0, end);
        conn.buffer().erase(0, end);
        if (!ParseHead(head, response)) return UPNP_E_BAD_HTTPMSG;
        // 100 Continue and its kin come before the real answer.
        if (response->statusCode < 100 || response->statusCode >= 200 || response->statusCode == 101) break;
    }
    return UPNP_E_SUCCESS;
}

int ResponseFraming(const http_response &response, bool headRequest, BodyFraming *framing, uint64_t *length) {
    *length = 0;
    int code = response.statusCode;
    // Comes before any header is looked at: the answer to a HEAD may state a Content-Length for a
    // body that is not sent.
    if (headRequest || (code >= 100 && code < 200) || code == 204 || code == 304) {
        *framing = BodyFraming::None;
        return UPNP_E_SUCCESS;
    }
    // Chunked outranks Content-Length, which is then not even checked for validity.
    if (const std::string *te = response.Header("Transfer-Encoding")) {
        std::string lower;
        for (unsigned char c : *te) lower += static_cast<char>(tolower(c));
        if (lower.find("chunked") != std::string::npos) {
            *framing = BodyFraming::Chunked;
            return UPNP_E_SUCCESS;
        }
    }
    bool haveLength = false;
    for (const auto &h : response.headers) {
        if (strcasecmp(h.first.c_str(), "Content-Length") != 0) continue;
        uint64_t value = 0;
        // "5" given twice passes; "5" and "6" fail, and so does a single "5, 5" because of its
        // comma.
        if (!ParseDecimal(h.second, &value) || (haveLength && value != *length)) return UPNP_E_BAD_HTTPMSG;
        *length = value;
        haveLength = true;
    }
    *framing = haveLength ? BodyFraming::Length : BodyFraming::UntilClose;
    return UPNP_E_SUCCESS;
}

int ReadBody(HttpConnection &conn, BodyFraming framing, uint64_t length, const NextDeadline &deadline,
             const BodyChunkSink &sink) {
    switch (framing) {
        case BodyFraming::None: return UPNP_E_SUCCESS;
        case BodyFraming::Length: return CopyBytes(conn, length, false, deadline, sink);
        case BodyFraming::UntilClose: return CopyBytes(conn, 0, true, deadline, sink);
        case BodyFraming::Chunked: return ReadChunked(conn, deadline, sink);
    }
    return UPNP_E_BAD_HTTPMSG;
}

}  // namespace internal
}  // namespace sdk
