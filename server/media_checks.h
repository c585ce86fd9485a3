// The verdict of a pushed record's checks: each row says whether a field
// passed; the first that did not is logged and makes the record invalid.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/log.h"

struct DlnaDmsFieldCheck {
    bool ok;
    const char *field;
};

// 0 when every row passed, else 1 (logged with the kind and the field).
inline uint32_t DlnaDmsCheckVerdict(const char *kind, std::initializer_list<DlnaDmsFieldCheck> checks) {
    for (const DlnaDmsFieldCheck &c : checks) {
        if (!c.ok) {
            DLNA_LOGE("Invalid %s record: %s", kind, c.field);
            return 1;
        }
    }
    return 0;
}
