// Parsing XML text that came from a peer with the SDK's parser, past two
// faults of Debian's libixml 1.8.4: it reads beyond the end of the text on
// an unterminated CDATA section (and other unterminated markup), and it
// leaks the text node of any text after the root element. A text with
// either is refused before the parser sees it.
#pragma once

#include <ixml.h>

#include <cstddef>

// true when the text's markup is terminated (CDATA sections, comments,
// processing instructions, declarations, tags with their quoted values,
// the root element itself) and nothing but blanks, comments and
// processing instructions follows the root element. Comments and
// processing instructions that the parser ends too early ("<!-->",
// "<!--->", "<?>") are refused too. Not a well-formedness check: the
// parser still decides.
bool DlnaXmlPeerTextIsParsable(const char *text, size_t length);

// ixmlParseBufferEx of a NUL-terminated peer text once the check passes;
// IXML_SYNTAX_ERR (and *doc nullptr) when it does not.
int DlnaXmlParsePeerText(const char *text, IXML_Document **doc);
