// Configuration setters of the C API: log level, system callbacks, device
// identity, web-server and discovery settings, debug dumps.
#include "core/config.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/lifecycle.h"
#include "core/log.h"
#include "platform/android/properties.h"

#define DLNA_STACK_VERSION "Nimbra K7.4.113 2.0 20140430"

std::atomic<int32_t> g_iCompressSize{0};
char *g_psDlnaDesPath = nullptr;
std::mutex gDesPathMutex;
std::atomic<uint32_t> gAutoNotifyDuration{300};
std::atomic<uint32_t> gbDmcAutoBrowseDisable{0};

namespace {

constexpr uint32_t kMaxLogLevel = 3;
constexpr int32_t kMinWebServiceBufSize = 32768;
constexpr int32_t kMaxWebServiceBufSize = 1048576;
constexpr uint32_t kMinNotifyDuration = 300;
constexpr uint32_t kMaxNotifyDuration = 1800;

// Texts of DlnaProductType, by value.
const char *const kProductTypeNames[] = {"other", "phone", "stb", "pad", "pc", "qm520t"};
constexpr uint32_t kProductTypeCount = sizeof kProductTypeNames / sizeof kProductTypeNames[0];

std::atomic<DlnaDebugDumpFn> g_dmpServerListDump{nullptr};

// An engineering build with tracing switched on logs everything.
bool FullLogMode() {
    char trace[PROPERTY_VALUE_MAX] = {0};
    char build[PROPERTY_VALUE_MAX] = {0};
    property_get("persist.mc.trace.enable", trace, "0");
    property_get("ro.build.type", build, "0");
    return std::strcmp(trace, "1") == 0 && std::strcmp(build, "eng") == 0;
}

// The running devices get descriptions with the new identity; when that
// fails the whole stack stops (which takes gAPIInitMutex itself).
int32_t AnnounceNewIdentity(std::unique_lock<std::mutex> &lock) {
    int32_t ret = DlnaAdvtNewDeviceInfo();
    if (ret != DLNA_RET_SUCCESS) {
        lock.unlock();
        DlnaApiStackDestroy();
    }
    return ret;
}

}  // namespace

// ---------------------------------------------------------------------
// Logging, callbacks, version, debug
// ---------------------------------------------------------------------

extern "C" void DlnaApiSetLogLevel(uint32_t enLevel) {
    if (FullLogMode()) {
        enLevel = kMaxLogLevel;
        DLNA_LOGI("FULL LOG MODE, enLevel = %d", static_cast<int>(enLevel));
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    if (enLevel > kMaxLogLevel) {
        DLNA_LOGE("Invalid input parameter, enLevel = %d", static_cast<int>(enLevel));
        return;
    }
    gulLogLevel = static_cast<int32_t>(enLevel);
    sdk::DlnaUpnpSetLogLevel(static_cast<int32_t>(enLevel));
    DLNA_LOGI("DlnaApiSetLogLevel is Successful");
}

extern "C" int32_t DlnaApiRegisterSysCallback(uint32_t ulRegType, void *pvCallback) {
    if (!pvCallback) {
        DLNA_LOGE("NULL Callback function pointer is passed as parameter ");
        return DLNA_RET_FAILURE;
    }
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    switch (ulRegType) {
    case DLNA_SYS_SDK_IND:
        sdk::gstDlnaCommonSysHdl.pFnDlnaSysSdkInd = reinterpret_cast<DlnaSysGenericInd>(pvCallback);
        return DLNA_RET_SUCCESS;
    case DLNA_SYS_LOG_IND:
        sdk::gstDlnaCommonSysHdl.pFnDlnaSysLogInd = reinterpret_cast<DlnaSysLogInd>(pvCallback);
        return DLNA_RET_SUCCESS;
    default:
        DLNA_LOGE("Cannot Register for Invalid Callback type");
        return DLNA_RET_FAILURE;
    }
}

extern "C" const char *DlnaApiGetVersion(void) { return DLNA_STACK_VERSION; }

void DlnaSetDmpServerListDump(DlnaDebugDumpFn dump) { g_dmpServerListDump = dump; }

extern "C" void DlnaMtPrintAllGlobal(void) {}

extern "C" void DlnaMtApiDebugControl(uint32_t ulLevel) {
    if (g_ulCurrentRunningModules.load() == 0) {
        DLNA_LOGE("Stack is not initialzed");
        return;
    }
    if (ulLevel > 3) {
        DLNA_LOGE("DlnaMtApiDebugControl: Incorrect Level: %d", static_cast<int>(ulLevel));
        return;
    }
    if (ulLevel & 1) DlnaMtPrintAllGlobal();
    if (ulLevel & 2) {
        if (DlnaDebugDumpFn dump = g_dmpServerListDump.load()) dump();
    }
}

// ---------------------------------------------------------------------
// Device identity
// ---------------------------------------------------------------------

extern "C" int32_t DlnaApiSetDeviceName(const char *pcName) {
    if (!pcName) {
        DLNA_LOGE("Invalid Parameter has been passed");
        return DLNA_RET_FAILURE;
    }
    std::unique_lock<std::mutex> lock(gAPIInitMutex);
    if (sdk::g_pcUpnpDeviceName && std::strcmp(sdk::g_pcUpnpDeviceName, pcName) == 0) return DLNA_RET_SUCCESS;
    char *name = strdup(pcName);
    if (!name) {
        DLNA_LOGE("Memory Allocation Failed in strdup ");
        return DLNA_RET_FAILURE;
    }
    std::free(sdk::g_pcUpnpDeviceName);
    sdk::g_pcUpnpDeviceName = name;
    return AnnounceNewIdentity(lock);
}

extern "C" int32_t DlnaApiSetProductType(DlnaProductType enType) {
    // The value comes from C and may be any integer: negative ones included.
    uint32_t index = static_cast<uint32_t>(enType);
    if (index >= kProductTypeCount) {
        DLNA_LOGE("Invalid product type has been passed - %d", static_cast<int>(enType));
        return DLNA_RET_FAILURE;
    }
    std::unique_lock<std::mutex> lock(gAPIInitMutex);
    char *type = strdup(kProductTypeNames[index]);
    if (!type) {
        DLNA_LOGE("Memory Allocation Failed in strdup ");
        return DLNA_RET_FAILURE;
    }
    std::free(sdk::g_pcUpnpProductType);
    sdk::g_pcUpnpProductType = type;
    // Re-registered even when the type is unchanged.
    return AnnounceNewIdentity(lock);
}

void DlnaFreeDeviceName() {
    std::free(sdk::g_pcUpnpDeviceName);
    sdk::g_pcUpnpDeviceName = nullptr;
}

// ---------------------------------------------------------------------
// Web server and discovery settings
// ---------------------------------------------------------------------

extern "C" int32_t DlnaSetGlobalDesPath(const char *pcPath) {
    if (!pcPath) {
        DLNA_LOGE("Invalid Parameter has been passed");
        return DLNA_RET_FAILURE;
    }
    size_t length = std::strlen(pcPath);
    bool addSlash = length == 0 || pcPath[length - 1] != '/';
    auto *path = static_cast<char *>(std::malloc(length + (addSlash ? 2 : 1)));
    if (!path) {
        DLNA_LOGE("Memory allocate fail ");
        return DLNA_RET_FAILURE;
    }
    std::memcpy(path, pcPath, length);
    if (addSlash) path[length++] = '/';
    path[length] = '\0';
    std::lock_guard<std::mutex> lock(gDesPathMutex);
    std::free(g_psDlnaDesPath);
    g_psDlnaDesPath = path;
    return DLNA_RET_SUCCESS;
}

std::string DlnaGetDesPath() {
    std::lock_guard<std::mutex> lock(gDesPathMutex);
    return g_psDlnaDesPath ? g_psDlnaDesPath : "";
}

void DlnaFreeDesPath() {
    std::lock_guard<std::mutex> lock(gDesPathMutex);
    std::free(g_psDlnaDesPath);
    g_psDlnaDesPath = nullptr;
}

extern "C" int32_t DlnaApiSetConfig(uint32_t ulType, ...) {
    va_list args;
    va_start(args, ulType);
    int32_t ret = DLNA_RET_SUCCESS;
    switch (ulType) {
    case DLNA_CONFIG_WEB_SERVICE_BUF_SIZE: {
        int32_t size = va_arg(args, int32_t);
        if (size < kMinWebServiceBufSize || size > kMaxWebServiceBufSize) {
            DLNA_LOGE("Invalid web service buffer size %d", size);
            ret = DLNA_RET_INVALID_PARAM;
        } else {
            sdk::giWebServiceBufSize = size;
        }
        break;
    }
    case DLNA_CONFIG_PHOTO_COMPRESS_SIZE: {
        int32_t size = va_arg(args, int32_t);
        g_iCompressSize = size < 0 ? 0 : size;
        break;
    }
    case DLNA_CONFIG_DESCRIPTION_PATH:
        ret = DlnaSetGlobalDesPath(va_arg(args, const char *));
        break;
    default:
        DLNA_LOGI("current not support config type %u", ulType);
        break;
    }
    va_end(args);
    return ret;
}

extern "C" int32_t DlnaApiSetAutoNotifyDuration(uint32_t ulSeconds) {
    if (ulSeconds < kMinNotifyDuration || ulSeconds > kMaxNotifyDuration) {
        DLNA_LOGE("Invalid auto notify duration %u", ulSeconds);
        return DLNA_RET_FAILURE;
    }
    gAutoNotifyDuration = ulSeconds;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiSetDmcAutoBrowseDisable(uint32_t ulFlag) {
    gbDmcAutoBrowseDisable = ulFlag;
    return DLNA_RET_SUCCESS;
}

// After the box's address changed: every role that ran runs again on the
// new address (UpnpCommonIpChange), under the start/stop lock.
extern "C" int32_t DlnaApiIpChange(void) {
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    return UpnpCommonIpChange(nullptr);
}
