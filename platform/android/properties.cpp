#include "platform/android/properties.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_propsMutex;
std::map<std::string, std::string> g_props;

bool LookupFile(const std::string &key, std::string &out) {
    const char *path = std::getenv("DLNA_PROPERTIES_FILE");
    if (!path || !*path) return false;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos && line.compare(0, eq, key) == 0 && eq == key.size()) {
            out = line.substr(eq + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace android_props {

void Set(const char *key, const char *value) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(g_propsMutex);
    if (value)
        g_props[key] = value;
    else
        g_props.erase(key);
}

void Clear() {
    std::lock_guard<std::mutex> lock(g_propsMutex);
    g_props.clear();
}

}  // namespace android_props

extern "C" int property_get(const char *key, char *value, const char *default_value) {
    if (!value) return 0;
    std::string found;
    bool have = false;
    if (key) {
        std::lock_guard<std::mutex> lock(g_propsMutex);
        auto it = g_props.find(key);
        if (it != g_props.end()) {
            found = it->second;
            have = true;
        }
    }
    if (!have && key) have = LookupFile(key, found);
    if (!have) {
        if (!default_value) {
            value[0] = '\0';
            return 0;
        }
        found = default_value;
    }
    size_t n = std::min(found.size(), static_cast<size_t>(PROPERTY_VALUE_MAX - 1));
    std::memcpy(value, found.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}
