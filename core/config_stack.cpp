// Stack parameters: the application directory and the content cache.
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/log.h"

DlnaStackConfig g_stDlnaStackConfig{};
DlnaCacheConfig g_stCacheConfig{};
std::atomic<uint32_t> gbUseCache{0};

namespace {

// The setter runs inside the role starts (under gAPIInitMutex) as well as
// on its own: its records get a lock of their own.
std::mutex g_stackParamsMutex;

constexpr uint32_t kFirstInvalidConfigType = 0x0FFFFFFF;
constexpr const char *kInvalidInput = "Invalid Input for  pstStackInitParams During INIT!!! ";

int32_t SetStackConfig(const DlnaStackConfig &config) {
    if (!config.pcAppPath) {
        DLNA_LOGE("%s", kInvalidInput);
        return DLNA_RET_FAILURE;
    }
    char *path = strdup(config.pcAppPath);
    if (!path) {
        DLNA_LOGE("Cannot Allocate Memory During StackInit !!! ");
        return DLNA_RET_FAILURE;
    }
    std::free(g_stDlnaStackConfig.pcAppPath);
    g_stDlnaStackConfig.pcAppPath = path;
    g_stDlnaStackConfig.DBMode = config.DBMode;
    DLNA_LOGI("APP Path is : %s and DBMode is : %d", path, static_cast<int>(config.DBMode));
    return DLNA_RET_SUCCESS;
}

bool SameAsStoredCacheConfig(const DlnaCacheConfig &config) {
    return config.pcCacheDbPath && g_stCacheConfig.pcCacheDbPath &&
           std::strcmp(config.pcCacheDbPath, g_stCacheConfig.pcCacheDbPath) == 0 &&
           config.ulCacheSpace == g_stCacheConfig.ulCacheSpace && config.ulPathLen == g_stCacheConfig.ulPathLen;
}

// Accepted once per process; the same one again (an application passes it
// to every start) is accepted, a different one refused and the first kept.
int32_t SetCacheConfig(const DlnaCacheConfig &config) {
    if (gbUseCache.load() == 1 && SameAsStoredCacheConfig(config)) return DLNA_RET_SUCCESS;
    if (gbUseCache.load() == 1) {
        DLNA_LOGE("Cache configuration has been set before ");
        return DLNA_RET_FAILURE;
    }
    if (!config.pcCacheDbPath) {
        DLNA_LOGE("%s", kInvalidInput);
        return DLNA_RET_FAILURE;
    }
    char *path = strdup(config.pcCacheDbPath);
    if (!path) {
        DLNA_LOGE("Cannot Allocate Memory for cache db file path !!! ");
        return DLNA_RET_FAILURE;
    }
    g_stCacheConfig.ulCacheSpace = config.ulCacheSpace;
    g_stCacheConfig.pcCacheDbPath = path;
    g_stCacheConfig.ulPathLen = config.ulPathLen;
    gbUseCache = 1;
    return DLNA_RET_SUCCESS;
}

}  // namespace

extern "C" int32_t DlnaApiSetStackInitParams(DlnaStackInitParams *params) {
    if (!params || params->ulConfigType >= kFirstInvalidConfigType || !params->pvConfigData) {
        DLNA_LOGE("%s", kInvalidInput);
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(g_stackParamsMutex);
    switch (params->ulConfigType) {
    case DLNA_STACK_CONFIG: return SetStackConfig(*static_cast<const DlnaStackConfig *>(params->pvConfigData));
    case DLNA_CACHE_CONFIG: return SetCacheConfig(*static_cast<const DlnaCacheConfig *>(params->pvConfigData));
    default:
        DLNA_LOGI("current not support config");
        return DLNA_RET_SUCCESS;
    }
}

void DlnaClearStackConfig() {
    std::lock_guard<std::mutex> lock(g_stackParamsMutex);
    std::free(g_stDlnaStackConfig.pcAppPath);
    g_stDlnaStackConfig.pcAppPath = nullptr;
    g_stDlnaStackConfig.DBMode = 0;
}
