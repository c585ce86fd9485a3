// An SDK action request built by a test the way the SDK hands one to a
// device callback (action name, serviceId, the action element as argument
// document), and readers of what the dispatcher left in it.
#pragma once

#include <upnp.h>
#include <ixml.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using NameValues = std::vector<std::pair<std::string, std::string>>;

class ActionRequest {
public:
    // argumentXml nullptr: no argument document. A document that does not
    // parse is left NULL too (parsed() says which).
    ActionRequest(const char *serviceId, const char *actionName, const char *argumentXml)
        : request_(UpnpActionRequest_new()) {
        UpnpActionRequest_strcpy_ServiceID(request_, serviceId);
        UpnpActionRequest_strcpy_ActionName(request_, actionName);
        if (argumentXml) {
            IXML_Document *doc = nullptr;
            parsed_ = ixmlParseBufferEx(argumentXml, &doc) == IXML_SUCCESS;
            UpnpActionRequest_set_ActionRequest(request_, parsed_ ? doc : nullptr);
        }
    }
    ~ActionRequest() {
        if (IXML_Document *doc = UpnpActionRequest_get_ActionRequest(request_))
            ixmlDocument_free(doc);
        if (IXML_Document *doc = UpnpActionRequest_get_ActionResult(request_))
            ixmlDocument_free(doc);
        UpnpActionRequest_delete(request_);
    }
    ActionRequest(const ActionRequest &) = delete;
    ActionRequest &operator=(const ActionRequest &) = delete;

    UpnpActionRequest *get() const { return request_; }
    bool parsed() const { return parsed_; }
    int ErrCode() const { return UpnpActionRequest_get_ErrCode(request_); }
    std::string ErrStr() const {
        const char *text = UpnpActionRequest_get_ErrStr_cstr(request_);
        return text ? text : "";
    }
    IXML_Document *Result() const { return UpnpActionRequest_get_ActionResult(request_); }

    // The response element ("u:PlayResponse"), or "" without a result.
    std::string ResponseName() const {
        IXML_Node *response = ResponseElement();
        return response ? ixmlNode_getNodeName(response) : "";
    }
    std::string ResponseNamespace() const {
        IXML_Node *response = ResponseElement();
        const char *uri = response ? ixmlNode_getNamespaceURI(response) : nullptr;
        return uri ? uri : "";
    }
    // Out-arguments in order: element name and its text (unescaped).
    NameValues ResponseArgs() const { return ChildTexts(ResponseElement()); }

    // Element children of node with their concatenated text.
    static NameValues ChildTexts(IXML_Node *node) {
        NameValues out;
        for (IXML_Node *c = node ? ixmlNode_getFirstChild(node) : nullptr; c; c = ixmlNode_getNextSibling(c)) {
            if (ixmlNode_getNodeType(c) != eELEMENT_NODE)
                continue;
            std::string text;
            for (IXML_Node *t = ixmlNode_getFirstChild(c); t; t = ixmlNode_getNextSibling(t))
                if (const char *v = ixmlNode_getNodeValue(t))
                    text += v;
            out.emplace_back(ixmlNode_getNodeName(c), text);
        }
        return out;
    }

private:
    IXML_Node *ResponseElement() const {
        IXML_Node *doc = reinterpret_cast<IXML_Node *>(Result());
        IXML_Node *c = doc ? ixmlNode_getFirstChild(doc) : nullptr;
        while (c && ixmlNode_getNodeType(c) != eELEMENT_NODE)
            c = ixmlNode_getNextSibling(c);
        return c;
    }

    UpnpActionRequest *request_;
    bool parsed_ = false;
};

// Text escaped as a peer writes an argument value.
inline std::string XmlEscape(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The action element as the SDK hands it over: "<u:Play xmlns:u=...>" with
// one element per argument, values escaped as a peer sends them.
inline std::string ActionXml(const std::string &serviceType, const std::string &action, const NameValues &args) {
    std::string xml = "<u:" + action + " xmlns:u=\"" + serviceType + "\">";
    for (const auto &[name, value] : args) xml += "<" + name + ">" + XmlEscape(value) + "</" + name + ">";
    return xml + "</u:" + action + ">";
}

}  // namespace testsupport
