// What the controller's call commands share: their words read as numbers,
// texts and counted texts, and the one "DMC-OUT <call> ..." line of
// out-values each prints.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dlna_api.h"
#include "output.h"

namespace host {
namespace call_args {

using Args = std::vector<std::string>;

inline uint32_t U(const Args &a, size_t i) {
    return i < a.size() ? static_cast<uint32_t>(std::strtoul(a[i].c_str(), nullptr, 10)) : 0;
}
inline std::string S(const Args &a, size_t i) { return i < a.size() ? a[i] : std::string(); }
// The rest of the line from word i (texts may hold blanks).
inline std::string Rest(const Args &a, size_t i) {
    std::string out;
    for (size_t k = i; k < a.size(); ++k) out += (k > i ? " " : "") + a[k];
    return out;
}
inline DlnaString Counted(std::string &s) {
    return DlnaString{reinterpret_cast<unsigned char *>(s.data()), static_cast<uint32_t>(s.size())};
}
inline std::string Text(const DlnaString &s) {
    return s.pucBuf ? std::string(reinterpret_cast<const char *>(s.pucBuf), s.ulLen) : std::string();
}
inline std::string Q(const std::string &s) { return Quote(s.c_str()); }
inline void Out(const char *call, const std::string &values) {
    PrintLine(std::string("DMC-OUT ") + call + " " + values);
}
inline void Free(DlnaString *s) {
    std::free(s->pucBuf);
    *s = DlnaString{nullptr, 0};
}

}  // namespace call_args
}  // namespace host
