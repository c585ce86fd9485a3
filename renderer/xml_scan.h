// A linear walk over the tags of an XML text that a peer sent (DIDL-Lite
// metadata, transform settings): no recursion and bounded work per byte,
// so hostile nesting or width costs neither stack nor quadratic time, as
// the SDK's parser does. It checks what its readers rely on (tags nest and
// close, one root, attributes quoted, namespaces resolved) and refuses
// DOCTYPE (no entity tricks); it does not validate text content.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct DlnaXmlScanLimits {
    size_t maxDepth;       // elements open at once
    size_t maxNamespaces;  // namespace declarations in scope at once
};

// One start tag as the walk meets it. Views point into the text and live
// only during the call.
class DlnaXmlStartTag {
public:
    std::string_view qname;         // as written ("d:res")
    std::string_view localName;     // without the prefix ("res")
    std::string_view namespaceUri;  // resolved; empty when in no namespace
    size_t depth = 0;               // 1 for the root

    // Value of the attribute written with this qualified name, entity
    // references decoded; false when the tag has no such attribute or its
    // value holds an unknown reference.
    bool Attribute(std::string_view name, std::string *value) const;

private:
    friend class DlnaXmlScanner;
    std::string_view attributes_;  // the checked attribute text of the tag
};

// Walks text, calling onStart for every start tag in document order.
// true when the whole text is a document as described above; false at the
// first fault or past a limit (onStart may have been called before).
bool DlnaXmlScan(std::string_view text, const DlnaXmlScanLimits &limits,
                 const std::function<void(const DlnaXmlStartTag &)> &onStart);

// The five predefined entities and character references decoded into
// *out; false for an unknown or malformed reference.
bool DlnaXmlDecodeText(std::string_view text, std::string *out);
