// The media server's built-in type tables.
#pragma once

#include <cstdint>

#include "dlna_api.h"

// Rows of the built-in MIME table; a server start installs all but the
// last ("ifo"), which only an application passing the whole table gets.
constexpr uint32_t kDlnaDmsDefaultMimeRows = DLNA_DMS_MIME_DEFAULT_ROWS;
constexpr uint32_t kDlnaDmsDefaultMimeRowsInstalled = 102;
extern "C" const DlnaDmsMimeType gstDlnaDmsMimeTypeListDefault[kDlnaDmsDefaultMimeRows + 1];

// The classes CreateObject accepts, and the default protocolInfo of each.
constexpr uint32_t kDlnaCreatableClassCount = 5;
extern const DlnaDmsMimeType gstDlnaDefMimeType[kDlnaCreatableClassCount];
extern const char *const gstDlnaClassTypeArr[kDlnaCreatableClassCount];
