/* The media renderer's part of the C API. */
#ifndef DLNA_DMR_H
#define DLNA_DMR_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMR_H */
