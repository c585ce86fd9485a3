/*
 * Shared records and result codes of the DLNA stack's C API.
 *
 * Strings cross the API as a pointer plus a length (DlnaString) or as
 * NUL-terminated texts; the stack copies what it is given. Records the
 * stack hands out are heap copies owned by the caller.
 */
#ifndef DLNA_TYPES_H
#define DLNA_TYPES_H

#include <stdarg.h>
#include <stdint.h>

#if defined(__GNUC__)
#define DLNA_API __attribute__((visibility("default")))
#else
#define DLNA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the API. */
typedef enum DlnaRetCode {
    DLNA_RET_SUCCESS = 0,
    DLNA_RET_FAILURE = 1,
    DLNA_RET_INVALID_PARAM = 1000,       /* invalid parameter, or not found */
    DLNA_RET_OUT_OF_MEMORY = 1001,
    DLNA_RET_WEB_SERVER_FAILURE = 1002,  /* web-server set-up or device re-registration */
    DLNA_RET_UNSUPPORTED = 1003,         /* unsupported value or invalid init option */
    DLNA_RET_NOT_STARTED = 1004,         /* stack or the needed role not started */
    DLNA_RET_MAX_SHARED_DIRS = 2000,     /* 100 shared directories reached */
    DLNA_RET_ALREADY_PRESENT = 2001,
    DLNA_RET_DIR_NOT_SHARED = 2002,
    DLNA_RET_DIR_NOT_FOUND = 2003,       /* does not exist or cannot be opened */
    DLNA_RET_DB_RECREATED = 2004         /* corrupt database recreated (a success) */
} DlnaRetCode;

/* Counted text. */
typedef struct DlnaString {
    unsigned char *pucBuf;
    uint32_t ulLen;
} DlnaString;

/* Name/value list: names and values are separate heap strings in two heap
 * arrays; whoever frees the list frees them with free(). */
typedef struct DlnaParamsList {
    char **ppcParam_name;
    char **ppcParamVal;
    int32_t iParamCount;
} DlnaParamsList;

/* The application's generic action callback (server and renderer): gets
 * the actions that the role's tables do not hold, with the arguments in
 * pstIn, and fills pstOut with heap arrays of heap strings that the library
 * frees. Returns 0 on success. ulReserved is always 0. */
typedef int32_t (*DlnaActionHandlerInd)(const char *pcActionName, const char *pcServiceType,
                                        DlnaParamsList *pstIn, DlnaParamsList *pstOut, uint32_t ulReserved);

/* Roles of DlnaApiInitModule / DlnaApiDestroyModule, and the bits of the
 * running-roles word. */
typedef enum DlnaInitMode {
    DLNA_INIT_MODE_DMS = 1,
    DLNA_INIT_MODE_DMR = 2,
    DLNA_INIT_MODE_DMC = 4,
    DLNA_INIT_MODE_RUIC = 16,
    DLNA_INIT_MODE_RUICP = 32
} DlnaInitMode;

/* Role sets of DlnaApiStackInit (11 is refused). */
typedef enum DlnaInitOption {
    DLNA_INIT_OPTION_DMR_DMS_DMC = 0,
    DLNA_INIT_OPTION_DMR_DMS = 1,
    DLNA_INIT_OPTION_DMS_DMC = 2,
    DLNA_INIT_OPTION_DMS = 3,
    DLNA_INIT_OPTION_DMC = 4,
    DLNA_INIT_OPTION_DMR = 5,
    DLNA_INIT_OPTION_DMR_DMC = 6,
    DLNA_INIT_OPTION_DMS_DMC_2 = 7,
    DLNA_INIT_OPTION_DMR_DMC_2 = 8,
    DLNA_INIT_OPTION_DMC_2 = 9,
    DLNA_INIT_OPTION_DMR_DMS_DMC_2 = 10,
    DLNA_INIT_OPTION_RESERVED = 11,
    DLNA_INIT_OPTION_DMS_DMC_NO_AUTO_BROWSE = 12
} DlnaInitOption;

typedef enum DlnaProductType {
    DLNA_PRODUCT_TYPE_OTHER = 0,
    DLNA_PRODUCT_TYPE_PHONE = 1,
    DLNA_PRODUCT_TYPE_STB = 2,
    DLNA_PRODUCT_TYPE_PAD = 3,
    DLNA_PRODUCT_TYPE_PC = 4,
    DLNA_PRODUCT_TYPE_QM520T = 5
} DlnaProductType;

/* Stack parameters: config type 0 carries a DlnaStackConfig, type 1 a
 * DlnaCacheConfig. */
typedef enum DlnaStackConfigType {
    DLNA_STACK_CONFIG = 0,
    DLNA_CACHE_CONFIG = 1
} DlnaStackConfigType;

typedef struct DlnaStackInitParams {
    uint32_t ulConfigType;
    void *pvConfigData;
} DlnaStackInitParams;

typedef struct DlnaStackConfig {
    uint32_t DBMode;       /* database opening mode, stored unchanged */
    char *pcAppPath;       /* mandatory: holds the content database and upload directory */
} DlnaStackConfig;

typedef struct DlnaCacheConfig {
    uint32_t ulCacheSpace;
    char *pcCacheDbPath;   /* mandatory: directory of the cache database */
    uint32_t ulPathLen;    /* characters of pcCacheDbPath that the cache uses */
} DlnaCacheConfig;

/* DlnaApiSetConfig types. */
typedef enum DlnaConfigType {
    DLNA_CONFIG_WEB_SERVICE_BUF_SIZE = 0,
    DLNA_CONFIG_PHOTO_COMPRESS_SIZE = 1,
    DLNA_CONFIG_DESCRIPTION_PATH = 2
} DlnaConfigType;

/* System callbacks: slot 0 is kept for the SDK and never called by the
 * library; slot 1 is the log sink of DlnaLogE/W/I/V (level 0 error,
 * 1 warning, 2 information, 3 trace). */
typedef enum DlnaSysCallbackType {
    DLNA_SYS_SDK_IND = 0,
    DLNA_SYS_LOG_IND = 1
} DlnaSysCallbackType;

typedef int32_t (*DlnaSysGenericInd)(void);
typedef void (*DlnaSysLogInd)(uint32_t ulLevel, const char *pcFormat, va_list args);

typedef struct DlnaCommonSysHdl {
    DlnaSysGenericInd pFnDlnaSysSdkInd;
    DlnaSysLogInd pFnDlnaSysLogInd;
} DlnaCommonSysHdl;

/* Row of the media server's MIME table. */
typedef struct DlnaDmsMimeType {
    char *pcExtension;     /* file extension without the dot, e.g. "mp3" */
    char *pcUpnpClass;     /* e.g. "object.item.audioItem.musicTrack" */
    char *pcProtocolInfo;  /* e.g. "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3" */
} DlnaDmsMimeType;

/* One Feature of a FeatureList document, as the controller reads it. */
typedef struct DlnaCdsFeature {
    char *pcName;
    char *pcObjectIDs;
    struct DlnaCdsFeature *pstNext;
} DlnaCdsFeature;

#ifdef __cplusplus
}
#endif

#endif /* DLNA_TYPES_H */
