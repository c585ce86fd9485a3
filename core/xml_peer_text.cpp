#include "core/xml_peer_text.h"

#include <cstring>
#include <string_view>

namespace {

// Position after the first `end` at or after from, or npos.
size_t After(std::string_view text, size_t from, std::string_view end) {
    size_t at = text.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
}

// Position after the '>' of a tag that starts at from, quotes respected;
// npos when it has none (or a '<' comes first).
size_t TagEnd(std::string_view text, size_t from, bool *selfClosing) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            *selfClosing = i > from && text[i - 1] == '/';
            return i + 1;
        } else if (c == '<') {
            break;  // never inside a tag
        }
    }
    return std::string_view::npos;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool DlnaXmlPeerTextIsParsable(const char *data, size_t length) {
    if (!data) return false;
    const std::string_view text(data, length);
    size_t depth = 0;
    bool rootEnded = false;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            // Text: inside the root it is the parser's; after it, only blanks.
            if (rootEnded && !Blank(text[i])) return false;
            ++i;
            continue;
        }
        std::string_view rest = text.substr(i);
        size_t next;
        if (rest.compare(0, 4, "<!--") == 0) {
            // "<!-->" and "<!--->" are no comments; the SDK's parser ends
            // them at their first "-->" and takes what follows for text.
            if (rest.compare(0, 5, "<!-->") == 0 || rest.compare(0, 6, "<!--->") == 0) return false;
            next = After(text, i + 4, "-->");
        } else if (rest.compare(0, 9, "<![CDATA[") == 0) {
            if (depth == 0) return false;  // character data outside the root
            next = After(text, i + 9, "]]>");
        } else if (rest.compare(0, 2, "<?") == 0) {
            // A processing instruction without a target: the SDK's parser
            // ends "<?>" at its '>' and, after the root, leaks what follows.
            if (rest.compare(0, 3, "<?>") == 0) return false;
            next = After(text, i + 2, "?>");
        } else if (rest.compare(0, 2, "<!") == 0) {
            bool ignored = false;
            next = TagEnd(text, i + 2, &ignored);
        } else if (rest.compare(0, 2, "</") == 0) {
            bool ignored = false;
            next = TagEnd(text, i + 2, &ignored);
            if (depth == 0) return false;
            if (--depth == 0) rootEnded = true;
        } else {
            if (rootEnded) return false;  // a second root
            bool selfClosing = false;
            next = TagEnd(text, i + 1, &selfClosing);
            if (selfClosing) {
                if (depth == 0) rootEnded = true;
            } else {
                ++depth;
            }
        }
        if (next == std::string_view::npos) return false;  // unterminated
        i = next;
    }
    return rootEnded;  // an unclosed root is unterminated markup too
}

int DlnaXmlParsePeerText(const char *text, IXML_Document **doc) {
    if (!doc) return IXML_INVALID_PARAMETER;
    *doc = nullptr;
    if (!text || !DlnaXmlPeerTextIsParsable(text, std::strlen(text))) return IXML_SYNTAX_ERR;
    return ixmlParseBufferEx(text, doc);
}
