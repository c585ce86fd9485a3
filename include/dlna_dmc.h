/* The media controller's part of the C API. */
#ifndef DLNA_DMC_H
#define DLNA_DMC_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMC_H */
