/* The media server's part of the C API. */
#ifndef DLNA_DMS_H
#define DLNA_DMS_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMS_H */
