/* The media server's part of the C API. */
#ifndef DLNA_DMS_H
#define DLNA_DMS_H

#include "dlna_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records the application pushes ---- */

/* One photo (media type 0). Texts are counted; a text is absent when its
 * pucBuf is NULL. */
typedef struct DlnaDmsPhotoMediaInfo {
    uint32_t ulId;              /* the application's id of the record */
    DlnaString stTitle;         /* required, below 256 bytes */
    DlnaString stMimeType;      /* the item's protocolInfo */
    uint32_t ulWidth;
    uint32_t ulHeight;
    uint64_t ullSize;
    DlnaString stPhotoURI;      /* full path of the file, at most 1023 bytes */
    DlnaString stDateTaken;
    DlnaString stThumbnailsURI;
    DlnaString stDescription;   /* at most 1023 bytes */
    DlnaString stDate;          /* below 256 bytes */
    DlnaString stAlbum;
    uint32_t ulColorDepth;
} DlnaDmsPhotoMediaInfo;

/* A logical container (photo album). */
typedef struct DlnaDmsCatalogInfo {
    DlnaString stTitle;
    DlnaString stDescription;
    DlnaString stDate;
} DlnaDmsCatalogInfo;

/* ---- Single-box synchronisation ---- */

/* Bytes of one slot of the id list: a NUL-terminated decimal id. */
#define DLNA_DMS_SINGLEBOX_ID_LEN 256

/* Hands out the application ids of every stored application or scanned
 * record: *ppcIdArray = one heap block of *pulArraySize slots of
 * DLNA_DMS_SINGLEBOX_ID_LEN bytes each. 0; 1000 NULL argument; 1004 server
 * not running; 1001 out of memory; 1 no record or a database failure (then
 * *ppcIdArray is NULL and *pulArraySize 0). */
DLNA_API uint32_t DlnaApiDmsDBSingleBoxSync(char **ppcIdArray, uint32_t *pulArraySize);
/* Frees a block of DlnaApiDmsDBSingleBoxSync: 0; 1000 NULL; 1004 server
 * not running. */
DLNA_API uint32_t DlnaApiDmsFreeDBSingleBoxList(char *pcIdArray);

#ifdef __cplusplus
}
#endif

#endif /* DLNA_DMS_H */
