#include "renderer/xml_scan.h"

#include <cstdint>
#include <vector>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

bool AllSpace(std::string_view text) {
    for (char c : text)
        if (!IsSpace(c))
            return false;
    return true;
}

void AppendUtf8(uint32_t cp, std::string *out) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "#65" or "#x41" (without '&' and ';') into a code point; false when
// malformed or not a character.
bool CharReference(std::string_view ref, uint32_t *cp) {
    bool hex = ref.size() > 1 && ref[1] == 'x';
    std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return false;
    uint32_t value = 0;
    for (char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value * (hex ? 16 : 10) + d;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *cp = value;
    return true;
}

// One attribute of a start tag: its name and its raw (undecoded) value.
struct RawAttribute {
    std::string_view name;
    std::string_view value;
};

// Reads the next attribute of a tag's attribute text from *pos. 1 read,
// 0 at the end of the text, -1 malformed.
int NextAttribute(std::string_view text, size_t *pos, RawAttribute *out) {
    size_t p = *pos;
    bool spaced = p == 0;
    while (p < text.size() && IsSpace(text[p])) {
        ++p;
        spaced = true;
    }
    if (p == text.size()) {
        *pos = p;
        return 0;
    }
    if (!spaced || !IsNameStart(text[p]))
        return -1;
    size_t nameStart = p;
    while (p < text.size() && IsNameChar(text[p]))
        ++p;
    out->name = text.substr(nameStart, p - nameStart);
    while (p < text.size() && IsSpace(text[p]))
        ++p;
    if (p == text.size() || text[p] != '=')
        return -1;
    ++p;
    while (p < text.size() && IsSpace(text[p]))
        ++p;
    if (p == text.size() || (text[p] != '"' && text[p] != '\''))
        return -1;
    char quote = text[p++];
    size_t end = text.find(quote, p);
    if (end == std::string_view::npos)
        return -1;
    out->value = text.substr(p, end - p);
    if (out->value.find('<') != std::string_view::npos)
        return -1;
    *pos = end + 1;
    return 1;
}

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

}  // namespace

bool DlnaXmlDecodeText(std::string_view text, std::string *out) {
    out->clear();
    out->reserve(text.size());
    size_t p = 0;
    while (p < text.size()) {
        size_t amp = text.find('&', p);
        if (amp == std::string_view::npos) {
            out->append(text.substr(p));
            break;
        }
        out->append(text.substr(p, amp - p));
        size_t semi = text.find(';', amp);
        if (semi == std::string_view::npos || semi - amp > 12)
            return false;
        std::string_view ref = text.substr(amp + 1, semi - amp - 1);
        uint32_t cp = 0;
        if (ref == "amp")
            *out += '&';
        else if (ref == "lt")
            *out += '<';
        else if (ref == "gt")
            *out += '>';
        else if (ref == "quot")
            *out += '"';
        else if (ref == "apos")
            *out += '\'';
        else if (!ref.empty() && ref[0] == '#' && CharReference(ref, &cp))
            AppendUtf8(cp, out);
        else
            return false;
        p = semi + 1;
    }
    return true;
}

bool DlnaXmlStartTag::Attribute(std::string_view name, std::string *value) const {
    size_t pos = 0;
    RawAttribute a;
    while (NextAttribute(attributes_, &pos, &a) == 1)
        if (a.name == name)
            return DlnaXmlDecodeText(a.value, value);
    return false;
}

class DlnaXmlScanner {
public:
    DlnaXmlScanner(std::string_view text, const DlnaXmlScanLimits &limits,
                   const std::function<void(const DlnaXmlStartTag &)> &onStart)
        : text_(text), limits_(limits), onStart_(onStart) {}

    bool Run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;  // a UTF-8 byte-order mark
        while (pos_ < text_.size()) {
            size_t lt = text_.find('<', pos_);
            std::string_view between = text_.substr(pos_, lt == std::string_view::npos ? lt : lt - pos_);
            if (open_.empty() && !AllSpace(between))
                return false;
            if (lt == std::string_view::npos)
                break;
            pos_ = lt;
            if (!Markup())
                return false;
        }
        return rootSeen_ && open_.empty();
    }

private:
    struct Open {
        std::string_view qname;
        size_t bindingsBefore;  // namespace declarations in scope outside it
    };
    struct Binding {
        std::string_view prefix;
        std::string uri;
    };

    bool StartsWith(std::string_view prefix) const { return text_.substr(pos_, prefix.size()) == prefix; }

    // Skips from the opening mark to past the closing one.
    bool SkipTo(std::string_view open, std::string_view close) {
        size_t end = text_.find(close, pos_ + open.size());
        if (end == std::string_view::npos)
            return false;
        pos_ = end + close.size();
        return true;
    }

    bool Markup() {
        if (StartsWith("<?"))
            return SkipTo("<?", "?>");
        if (StartsWith("<!--"))
            return SkipTo("<!--", "-->");
        if (StartsWith("<![CDATA["))
            return !open_.empty() && SkipTo("<![CDATA[", "]]>");
        if (StartsWith("<!"))
            return false;  // DOCTYPE and its declarations
        if (StartsWith("</"))
            return EndTag();
        return StartTag();
    }

    std::string_view Name() {
        size_t start = pos_;
        if (pos_ < text_.size() && IsNameStart(text_[pos_]))
            while (pos_ < text_.size() && IsNameChar(text_[pos_]))
                ++pos_;
        return text_.substr(start, pos_ - start);
    }

    bool EndTag() {
        pos_ += 2;
        std::string_view name = Name();
        while (pos_ < text_.size() && IsSpace(text_[pos_]))
            ++pos_;
        if (pos_ == text_.size() || text_[pos_] != '>' || open_.empty() || open_.back().qname != name)
            return false;
        ++pos_;
        bindings_.resize(open_.back().bindingsBefore);
        open_.pop_back();
        return true;
    }

    // The end of the tag that starts at from: '>' outside quoted values.
    size_t TagEnd(size_t from) const {
        char quote = 0;
        for (size_t p = from; p < text_.size(); ++p) {
            char c = text_[p];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return p;
            } else if (c == '<') {
                return std::string_view::npos;
            }
        }
        return std::string_view::npos;
    }

    // Namespace declarations of the tag into bindings_.
    bool Declare(std::string_view attributes) {
        size_t pos = 0;
        RawAttribute a;
        int rc;
        while ((rc = NextAttribute(attributes, &pos, &a)) == 1) {
            std::string_view prefix;
            if (a.name == "xmlns")
                prefix = "";
            else if (a.name.substr(0, 6) == "xmlns:" && a.name.size() > 6)
                prefix = a.name.substr(6);
            else
                continue;
            if (bindings_.size() >= limits_.maxNamespaces)
                return false;
            Binding b{prefix, {}};
            if (!DlnaXmlDecodeText(a.value, &b.uri))
                return false;
            bindings_.push_back(std::move(b));
        }
        return rc == 0;
    }

    std::string_view Resolve(std::string_view prefix) const {
        if (prefix == "xml")
            return kXmlNamespace;
        for (size_t i = bindings_.size(); i-- > 0;)
            if (bindings_[i].prefix == prefix)
                return bindings_[i].uri;
        return {};  // unbound: in no namespace
    }

    bool StartTag() {
        if (open_.empty() && rootSeen_)
            return false;  // a second root
        if (open_.size() >= limits_.maxDepth)
            return false;
        ++pos_;
        std::string_view qname = Name();
        if (qname.empty())
            return false;
        size_t end = TagEnd(pos_);
        if (end == std::string_view::npos)
            return false;
        bool selfClosing = end > pos_ && text_[end - 1] == '/';
        std::string_view attributes = text_.substr(pos_, end - pos_ - (selfClosing ? 1 : 0));
        if (!attributes.empty() && !IsSpace(attributes.front()))
            return false;
        size_t before = bindings_.size();
        if (!Declare(attributes))
            return false;
        size_t colon = qname.find(':');
        if (colon == 0 || colon + 1 == qname.size())
            return false;
        DlnaXmlStartTag tag;
        tag.qname = qname;
        std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
        tag.localName = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        tag.namespaceUri = Resolve(prefix);
        tag.depth = open_.size() + 1;
        tag.attributes_ = attributes;
        onStart_(tag);
        rootSeen_ = true;
        pos_ = end + 1;
        if (selfClosing)
            bindings_.resize(before);
        else
            open_.push_back({qname, before});
        return true;
    }

    std::string_view text_;
    const DlnaXmlScanLimits &limits_;
    const std::function<void(const DlnaXmlStartTag &)> &onStart_;
    size_t pos_ = 0;
    bool rootSeen_ = false;
    std::vector<Open> open_;
    std::vector<Binding> bindings_;
};

bool DlnaXmlScan(std::string_view text, const DlnaXmlScanLimits &limits,
                 const std::function<void(const DlnaXmlStartTag &)> &onStart) {
    return DlnaXmlScanner(text, limits, onStart).Run();
}
