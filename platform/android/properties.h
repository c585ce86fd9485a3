// Stand-in for Android's libcutils system properties.
#pragma once

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

// Copies the property's value (or default_value when it is unset) into
// value, which holds PROPERTY_VALUE_MAX bytes; returns the copied length.
int property_get(const char *key, char *value, const char *default_value);

#ifdef __cplusplus
}

namespace android_props {

// The properties source: values set here, else lines "key=value" of the
// file named by DLNA_PROPERTIES_FILE. Tests set and clear values directly.
void Set(const char *key, const char *value);
void Clear();

}  // namespace android_props
#endif
