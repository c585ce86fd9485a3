// Role life cycle: starting and stopping the server, renderer and
// controller, and the SDK beneath them.
//
// The first role to start brings the SDK up; the last SDK client to go
// finishes it. The running-roles word records which SDK clients exist and
// is changed only by the four registration operations at the end of this
// file.
#include "core/lifecycle.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/bringup.h"
#include "core/config.h"
#include "core/log.h"
#include "core/role_hooks.h"
#include "core/webfront.h"

// Held for the whole of DlnaApiStackInit and DlnaApiStackDestroy. It is not recursive, so
// DlnaApiInitModule and DlnaApiDestroyModule, which both call while holding it, must not lock it
// themselves.
std::mutex gAPIInitMutex;
// One bit per role, with the values of the DLNA_INIT_MODE constants; 0 means that no role holds
// the SDK and DlnaApiDestroyModule may finish it.
std::atomic<uint32_t> g_ulCurrentRunningModules{0};
// 1 while the server is stopped or being stopped; DlnaCommonInitDms clears it once its setup steps
// have passed.
std::atomic<uint32_t> gbToStopDms{1};
std::atomic<uint32_t> gbToStopDmc{1};
std::atomic<uint32_t> ulDlnaResetToken{0};

namespace {

// A hidden server (started for the controller) must not answer M-SEARCH,
// and a registered device always does: it is kept out of the SDK while
// hidden. This is the SDK handle it was registered with, or -1.
UpnpDevice_Handle g_dmsSdkHandle = -1;
constexpr UpnpDevice_Handle kUnregisteredDevice = -1;

bool ValidMode(uint32_t mode) {
    return mode == DLNA_INIT_MODE_DMS || mode == DLNA_INIT_MODE_DMR || mode == DLNA_INIT_MODE_DMC;
}

// Hidden is a property of the flag alone and does not prove that a server exists. The flag
// therefore has to return to 1 whenever a hidden server is gone or failed to start.
bool ServerHidden() { return sdk::g_IsDmsVisibleToDmc.load() == 0; }

}  // namespace

// Brings the SDK up for the first role: SDK, content length, web server.
int32_t DlnaBringSdkUp() {
    // Each step returns its error without undoing the earlier ones. DlnaApiInitModule then calls
    // DlnaApiDestroyModule, which finishes a half started SDK when no role bit is set.
    DlnaWebFrontInstall();
    int ret = sdk::UpnpInit();
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Init upnp failed ");
        return ret;
    }
    ret = UpnpSetMaxContentLength(0);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Could not set Max content UPnP");
        return ret;
    }
    ret = DlnaStackCommonUpnpInit();
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Init upnp failed ");
    return ret;
}

namespace {

int32_t StartRenderer() {
    if (DlnaDmrIsRunning()) {
        DLNA_LOGI("DMR is already running, do not need init again");
        return DLNA_RET_SUCCESS;
    }
    int32_t ret = DlnaCommonInitDmr();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMR Init failure, ");
        DlnaApiDestroyModule(DLNA_INIT_MODE_DMR);
    }
    return ret;
}

int32_t StartServer(DlnaStackInitParams *params) {
    // The destroy has to come before the flag is set to 1: with a visible flag and a running
    // controller, StopServer would merely hide the server and return.
    if (DlnaDmcIsRunning() && ServerHidden()) {
        // The hidden server of the controller gives way to a visible one.
        DlnaApiDestroyModule(DLNA_INIT_MODE_DMS);
        sdk::g_IsDmsVisibleToDmc = 1;
    }
    if (DlnaDmsHandleExists() && DlnaDmsIsRunning()) {
        DLNA_LOGI("DMS is already running, do not need init again");
        return DLNA_RET_SUCCESS;
    }
    // FFmpeg 5 registers its formats by itself: nothing to do per start.
    if (params) {
        int32_t ret = DlnaApiSetStackInitParams(params);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DlnaApiSetStackInitParams failure, ");
            DlnaApiDestroyModule(DLNA_INIT_MODE_DMS);
            return ret;
        }
    }
    int32_t ret = DlnaCommonInitDms();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMS Init failure, ");
        DlnaApiDestroyModule(DLNA_INIT_MODE_DMS);
    }
    return ret;
}

int32_t StartController(DlnaStackInitParams *params) {
    // The flag is cleared before the server starts, since UpnpCommonInitDevice reads it to skip
    // the SDK registration and DlnaCommonInitDms reads it to skip the notify. A server that
    // already exists is used as it is and keeps its visibility.
    if (!DlnaDmsHandleExists()) {
        sdk::g_IsDmsVisibleToDmc = 0;
        int32_t ret = DlnaApiInitModule(DLNA_INIT_MODE_DMS, params);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DMS init failed");
            sdk::g_IsDmsVisibleToDmc = 1;
            return ret;
        }
    }
    if (DlnaDmcIsRunning()) {
        DLNA_LOGI("DMC is already running, do not need init again");
        return DLNA_RET_SUCCESS;
    }
    int32_t ret = DlnaCommonInitDmc();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMC Init failure, ");
        DlnaApiDestroyModule(DLNA_INIT_MODE_DMC);
    }
    return ret;
}

void StopRenderer() {
    // The handle is held in a local until the device is unregistered, and the role's copy is
    // cleared after that. The advertisement job is cancelled first, so it does not outlive the
    // device it announces.
    if (!DlnaDmrIsRunning()) return;
    UpnpDevice_Handle device = DlnaDmrGetDeviceHandle();
    DlnaDmrSetStopped();
    DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMR);
    DlnaDmrHandleDataFree();
    UpnpCommonDestroyDevice(DLNA_INIT_MODE_DMR, device);
    DlnaDmrClearHandle();
    DlnaDmrFreeProtocolInfo();
}

void StopController() {
    // A hidden server exists only for the controller and goes with it. The flag stays 0 during the
    // destroy, because the controller is still running and a visible server would only be hidden
    // again.
    if (ServerHidden()) {
        DlnaApiDestroyModule(DLNA_INIT_MODE_DMS);
        sdk::g_IsDmsVisibleToDmc = 1;
    }
    if (DlnaDmcIsRunning()) {
        DlnaCancelSearchJob();
        DlnaDmcCacheDestroyThreadPool();
        DlnaDmcDeInit();
    }
}

// Hides a visible server while the controller still needs it: it leaves
// the network (the SDK sends its bye-bye) but keeps running for the
// controller, with its role bit set.
void HideServer() {
    // Does not go through UpnpCommonDestroyDevice, which would clear the role bit. Resetting the
    // handle tells that function later that there is nothing left to unregister.
    sdk::g_IsDmsVisibleToDmc = 0;
    DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMS);
    if (g_dmsSdkHandle != kUnregisteredDevice) {
        sdk::UpnpUnRegisterRootDevice(g_dmsSdkHandle);
        g_dmsSdkHandle = kUnregisteredDevice;
    }
}

void StopServer() {
    // With a running controller, a visible server is only hidden here; the full stop follows when
    // StopController finds it hidden. An already hidden server passes this test and is stopped for
    // real.
    if (!ServerHidden() && DlnaDmcIsRunning()) {
        HideServer();
        return;
    }
    if (!DlnaDmsHandleExists()) return;
    UpnpDevice_Handle device = DlnaDmsGetDeviceHandle();
    DlnaDmsSetStopped();
    DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMS);
    UpnpCommonDestroyDevice(DLNA_INIT_MODE_DMS, device);
    DlnaDmsDeInit();
    sdk::UpnpSetUploadDMSCallback(nullptr, nullptr);
    // This and the reset below lose the application's settings, which is why SaveRoles copies the
    // path and the compress size before a restart.
    DlnaClearStackConfig();
    g_iCompressSize = 0;
}

// Whether stopping `mode` leaves no SDK client.
bool StopEmptiesTheSdk(uint32_t mode) {
    // With server 1, renderer 2 and controller 4: stopping 4 while the word is 5 gives true if the
    // server is hidden, since it leaves together with the controller, and false if it is visible.
    // The word must be read before the stop, which clears bits.
    uint32_t word = g_ulCurrentRunningModules.load();
    return word == mode || word == 0 ||
           ((mode & DLNA_INIT_MODE_DMC) && ServerHidden() && word == (DLNA_INIT_MODE_DMS | DLNA_INIT_MODE_DMC));
}

}  // namespace

// ---------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------

extern "C" int32_t DlnaMapInitEnum(DlnaInitOption option, uint32_t *roleSet) {
    static const uint32_t kRoleSets[] = {
        7,  // 0: renderer, server, controller
        3,  // 1: renderer, server
        5,  // 2: server, controller
        1,  // 3: server
        4,  // 4: controller
        2,  // 5: renderer
        6,  // 6: renderer, controller
        5,  // 7 = 2
        6,  // 8 = 6
        4,  // 9 = 4
        7,  // 10 = 0
        0,  // 11: refused
        5,  // 12: server, controller without automatic browsing
    };
    // The cast turns a negative option into a huge index, so one comparison covers both ends of
    // the range. Option 12 yields 5, while 11 yields 0 and is refused. *roleSet is written only on
    // success.
    uint32_t index = static_cast<uint32_t>(option);
    if (!roleSet || index >= sizeof kRoleSets / sizeof kRoleSets[0] || kRoleSets[index] == 0)
        return DLNA_RET_UNSUPPORTED;
    *roleSet = kRoleSets[index];
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiStackInit(DlnaInitOption option, DlnaStackInitParams *params) {
    DLNA_LOGI("DlnaApiStackInit option %d, version %s", static_cast<int>(option), DlnaApiGetVersion());
    uint32_t token = sdk::upnp_random() % 0xFFFFFFFFu;
    // Stored before the lock is taken and the option is checked, so a call with a refused option
    // replaces the token too.
    ulDlnaResetToken = token;

    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    uint32_t roles = 0;
    if (DlnaMapInitEnum(option, &roles) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Invalid Init Option");
        DLNA_LOGE("Invalid Parameters, ");
        return DLNA_RET_UNSUPPORTED;
    }
    // The role set for this option is the same 5 as for plain server and controller; this flag is
    // what tells the two apart.
    if (option == DLNA_INIT_OPTION_DMS_DMC_NO_AUTO_BROWSE) gbDmcAutoBrowseDisable = 1;

    struct Step {
        uint32_t mode;
        const char *failure;
    };
    // The server comes before the controller so that StartController finds it and does not start a
    // hidden one, which would then have to be replaced.
    static const Step kStartOrder[] = {{DLNA_INIT_MODE_DMR, "DlnaCommonInitDmr failure, "},
                                       {DLNA_INIT_MODE_DMS, "DlnaCommonInitDms failure, "},
                                       {DLNA_INIT_MODE_DMC, "DlnaCommonInitDmc failure, "}};
    int32_t ret = DLNA_RET_SUCCESS;
    for (const Step &step : kStartOrder) {
        if (!(roles & step.mode)) continue;
        ret = DlnaApiInitModule(static_cast<DlnaInitMode>(step.mode), params);
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("%s", step.failure);
            break;
        }
    }
    if (ret != DLNA_RET_SUCCESS) {
        // Goes through all requested roles, also those not reached, whose stops return early. If
        // the controller is running, the server step hides the server and the controller step then
        // takes it down.
        static const uint32_t kUnwindOrder[] = {DLNA_INIT_MODE_DMS, DLNA_INIT_MODE_DMR, DLNA_INIT_MODE_DMC};
        for (uint32_t mode : kUnwindOrder)
            if (roles & mode) DlnaApiDestroyModule(static_cast<DlnaInitMode>(mode));
    }
    return ret;
}

extern "C" int32_t DlnaApiInitModule(DlnaInitMode mode, DlnaStackInitParams *params) {
    if (!ValidMode(mode)) {
        DLNA_LOGE("Invalid enInitMode: %d", static_cast<int>(mode));
        return DLNA_RET_FAILURE;
    }
    // The SDK may already be up without any client yet: a controller start
    // brings it up and then starts its hidden server.
    if (!sdk::UpnpIsInitialised()) {
        // A failure may leave the SDK partly up. The destroy call is made for its last part, which
        // finishes the SDK if no role is registered.
        int32_t ret = DlnaBringSdkUp();
        if (ret != DLNA_RET_SUCCESS) {
            DlnaApiDestroyModule(mode);
            return ret;
        }
    }
    switch (mode) {
    case DLNA_INIT_MODE_DMR: return StartRenderer();
    case DLNA_INIT_MODE_DMS: return StartServer(params);
    default: return StartController(params);
    }
}

extern "C" int32_t DlnaApiDestroyModule(DlnaInitMode mode) {
    DLNA_LOGI("in  DlnaApiDestroyModule, enInitMode=%d", static_cast<int>(mode));
    // Has to be decided before the switch, while the word still shows the roles that are about to
    // leave.
    if (StopEmptiesTheSdk(mode)) sdk::UpnpPreFinish();
    switch (mode) {
    case DLNA_INIT_MODE_DMR: StopRenderer(); break;
    case DLNA_INIT_MODE_DMC: StopController(); break;
    case DLNA_INIT_MODE_DMS: StopServer(); break;
    default: DLNA_LOGE("Invalid enInitMode: %d", static_cast<int>(mode)); break;
    }
    // StopController and StartServer reach this function again for a hidden server. The
    // controller's bit is still set during that inner call, so the SDK stays up until the outer
    // call has removed the controller as well.
    if (g_ulCurrentRunningModules.load() == 0) {
        if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
        // A name or description directory must be set again after a full stop.
        DlnaFreeDeviceName();
        DlnaFreeDesPath();
    }
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t DlnaApiStackDestroy(void) {
    DLNA_LOGI("DlnaApiStackDestroy is Invoked ");
    std::lock_guard<std::mutex> lock(gAPIInitMutex);
    gbToStopDmc = 1;
    gbToStopDms = 1;
    sdk::UpnpPreFinish();
    // The controller goes first: stopping a visible server while the controller runs would only
    // hide it. A hidden server leaves within the controller's stop, and the handle test below then
    // skips it.
    if (DlnaDmcIsRunning()) DlnaApiDestroyModule(DLNA_INIT_MODE_DMC);
    if (DlnaDmsHandleExists()) DlnaApiDestroyModule(DLNA_INIT_MODE_DMS);
    if (DlnaDmrIsRunning()) DlnaApiDestroyModule(DLNA_INIT_MODE_DMR);
    return DLNA_RET_SUCCESS;
}

extern "C" uint32_t DlnaApiGetRunningModules(void) { return g_ulCurrentRunningModules.load(); }

// ---------------------------------------------------------------------
// Role starts
// ---------------------------------------------------------------------

extern "C" int32_t DlnaCommonInitDms(void) {
    // The early returns undo nothing; StartServer answers a failure with DlnaApiDestroyModule, so
    // another caller has to clean up in the same way.
    int32_t ret = DlnaDmsPreInit();
    if (ret != DLNA_RET_SUCCESS) return ret;
    ret = DlnaDmsInit();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMS Init failure, return code --%d", ret);
        return ret;
    }
    sdk::UpnpSetUploadDMSCallback(DlnaDmsProcStartUploadMsg, DlnaDmsProcFinishUploadMsg);
    ret = DLNADMSInitialiseDefaultTreeStructure();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMS Init failure, return code --%d", ret);
        return ret;
    }
    if (DlnaDmsSetDefaultMimeTypeList() != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Setting DMS Mime Type List Failed ");
        return DLNA_RET_FAILURE;
    }
    if (DlnaApiSetDmsProtocolInfo(g_DmsMimeStrDefault) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Setting DMS Protcol Info Failed");
        return DLNA_RET_FAILURE;
    }
    DlnaDmsStartEventing();
    gbToStopDms = 0;
    if (DlnaDmsHandleExists() && DlnaDmsIsRunning()) {
        // A hidden server has no SDK handle to announce, so a start without a notify is a success.
        if (ServerHidden()) {
            DLNA_LOGI("Cann't send notify because dms is not visible");
            return DLNA_RET_SUCCESS;
        }
        ret = DlnaCommonDmsSendNotify();
        if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Dms send notify failed, return code --%d", ret);
        return ret;
    }
    DLNA_LOGE("Cann't send notify because dms has not inited");
    DLNA_LOGE("Dms send notify failed, return code --%d", DLNA_RET_FAILURE);
    return DLNA_RET_FAILURE;
}

extern "C" int32_t DlnaCommonInitDmr(void) {
    // Cleanup after a failed step is left to the caller here too; StartRenderer does it through
    // DlnaApiDestroyModule.
    int32_t ret = DlnaDmrInit();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMR Init failure, return code --%d", ret);
        return ret;
    }
    if (DlnaApiSetDmrProtocolInfo(g_DmrMimeStrDefault) != DLNA_RET_SUCCESS) {
        DLNA_LOGE("Setting DMR Protcol Info Failed");
        return DLNA_RET_FAILURE;
    }
    if (!DlnaDmrIsRunning()) {
        DLNA_LOGE("Cann't send notify because dmr has not inited");
        DLNA_LOGE("Dmr send notify failed, return code --%d", DLNA_RET_FAILURE);
        return DLNA_RET_FAILURE;
    }
    ret = DlnaCommonDmrSendNotify();
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Dmr send notify failed, return code --%d", ret);
    return ret;
}

extern "C" int32_t DlnaCommonInitDmc(void) {
    // Cleared before DlnaDmcInit, so that whatever the init sets going already sees a controller
    // that is not stopping.
    gbToStopDmc = 0;
    int32_t ret = DlnaDmcInit();
    if (ret != DLNA_RET_SUCCESS) {
        DLNA_LOGE("DMC Init failure, return code --%d", ret);
        return ret;
    }
    // A failed search is returned as a failed start, and StartController then takes the whole
    // controller down again.
    ret = DlnaCommonDmcSendMSearch();
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("Dmc send m-search failed, return code --%d", ret);
    return ret;
}

// ---------------------------------------------------------------------
// Re-registration after a change of device name or product type
// ---------------------------------------------------------------------

extern "C" int32_t DlnaAdvtNewDeviceInfo(void) {
    // A hidden server is passed over because the network does not know it and there is nothing to
    // announce again.
    if (DlnaDmsHandleExists() && DlnaDmsIsRunning() && !ServerHidden()) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMS);
        // Clears the role bit, without which UpnpCommonInitDevice would answer "already running"
        // and leave the old description registered. Unlike DlnaApiDestroyModule, it keeps the SDK
        // up and the new device name in place, even if the word drops to 0 for a moment.
        UpnpCommonDestroyDevice(DLNA_INIT_MODE_DMS, DlnaDmsGetDeviceHandle());
        DlnaDmsFreeUdn();
        int32_t ret = DlnaDmsInit();
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DMS Init failure, stack will be destroy. --%d", ret);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
        ret = DlnaDmsIsRunning() ? DlnaCommonDmsSendNotify() : DLNA_RET_FAILURE;
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Dms send notify failed, stack will be destroy. --%d", ret);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
    }
    if (DlnaDmrIsRunning()) {
        DlnaCancelAdvertisementJob(DLNA_INIT_MODE_DMR);
        // Same sequence as for the server: the renderer's bit has to be cleared before DlnaDmrInit
        // can register it with the new description.
        DlnaDmrHandleDataFree();
        UpnpCommonDestroyDevice(DLNA_INIT_MODE_DMR, DlnaDmrGetDeviceHandle());
        int32_t ret = DlnaDmrInit();
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("Dmr Init failure, stack will be destroy. --%d", ret);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
        ret = DlnaCommonDmrSendNotify();
        if (ret != DLNA_RET_SUCCESS) {
            DLNA_LOGE("DMR send notify failed, stack will be destroy. --%d", ret);
            return DLNA_RET_WEB_SERVER_FAILURE;
        }
    }
    return DLNA_RET_SUCCESS;
}

// ---------------------------------------------------------------------
// Address change
// ---------------------------------------------------------------------

extern "C" int32_t UpnpCommonRestartStack(void) {
    // Restarts the SDK alone: roles are neither stopped nor registered again, and the running word
    // keeps its value. UpnpCommonIpChange instead stops the roles and starts them again.
    sdk::UpnpFinish();
    int ret = sdk::UpnpInit();
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("UpnpInit Failure during IPAddress change Stack is destroyed ");
        sdk::UpnpFinish();
    }
    return ret;
}

namespace {

// What the stops of the roles clear and the roles need to run again as
// they ran: the application's callbacks, the server's directory, whether
// the server was visible.
std::atomic<const DlnaRestartHooks *> g_restartHooks{nullptr};

// The path is held as a string of its own because stopping the server clears the configuration it
// was read from.
struct RolesToRestart {
    uint32_t word = 0;
    bool serverVisible = true;
    std::string appPath;
    int32_t compressSize = 0;
    std::vector<void *> dmsCallbacks, dmrCallbacks, dmcCallbacks;
};

RolesToRestart SaveRoles(uint32_t word) {
    RolesToRestart r;
    r.word = word;
    r.serverVisible = !ServerHidden();
    // Without a configured path the string stays empty, and StartRolesAgain then passes no start
    // parameters.
    if (g_stDlnaStackConfig.pcAppPath) r.appPath = g_stDlnaStackConfig.pcAppPath;
    r.compressSize = g_iCompressSize;
    r.dmsCallbacks = DlnaDmsSaveCallbacks();
    r.dmrCallbacks = DlnaDmrSaveCallbacks();
    r.dmcCallbacks = DlnaDmcSaveCallbacks();
    return r;
}

// Stops every role and the SDK, keeping the device name and description
// directory (a full stop of the application would drop them).
void StopRolesForRestart(uint32_t word) {
    sdk::UpnpPreFinish();
    if (const DlnaRestartHooks *hooks = g_restartHooks.load()) hooks->stop(word);
    // Calls the stop functions directly, as DlnaApiDestroyModule would free the device name once
    // the word reaches 0. The controller goes first so that StopServer does a full stop and does
    // not just hide the server.
    if (DlnaDmcIsRunning()) StopController();
    if (DlnaDmsHandleExists()) StopServer();
    if (DlnaDmrIsRunning()) StopRenderer();
    // Clears any bit that is still set, since a leftover one would make UpnpCommonInitDevice or
    // UpnpCommonInitCP skip the new registration.
    g_ulCurrentRunningModules = 0;
    g_dmsSdkHandle = kUnregisteredDevice;
    if (sdk::UpnpIsInitialised()) sdk::UpnpFinish();
}

// Starts the roles again, each with the callbacks it had; the server on
// the database it had (mode 0: nothing stored is lost). 0 or the first
// failing start's code (that role stays stopped).
int32_t StartRolesAgain(const RolesToRestart &r) {
    int32_t result = DLNA_RET_SUCCESS;
    // Remembers the first failure only; the remaining roles are still started.
    auto keep = [&result](int32_t ret) {
        if (ret != DLNA_RET_SUCCESS && result == DLNA_RET_SUCCESS) result = ret;
    };
    // config borrows the text of r.appPath, so the parameters are good only while r lives, which
    // covers the calls below.
    DlnaStackConfig config{0, const_cast<char *>(r.appPath.c_str())};
    DlnaStackInitParams params{DLNA_STACK_CONFIG, &config};
    DlnaStackInitParams *serverParams = r.appPath.empty() ? nullptr : &params;
    if (r.word & DLNA_INIT_MODE_DMR) {
        // Callbacks go back in before the start, so a request that arrives as soon as the device
        // is registered finds them.
        DlnaDmrRestoreCallbacks(r.dmrCallbacks);
        keep(DlnaApiInitModule(DLNA_INIT_MODE_DMR, nullptr));
    }
    if (r.word & DLNA_INIT_MODE_DMS) {
        DlnaDmsRestoreCallbacks(r.dmsCallbacks);
        sdk::g_IsDmsVisibleToDmc = r.serverVisible ? 1 : 0;
        // A hidden server is not started here: the controller's start below finds no server and,
        // with the same parameters, brings up a hidden one.
        if (r.serverVisible) keep(DlnaApiInitModule(DLNA_INIT_MODE_DMS, serverParams));
    }
    if (r.word & DLNA_INIT_MODE_DMC) {
        DlnaDmcRestoreCallbacks(r.dmcCallbacks);
        keep(DlnaApiInitModule(DLNA_INIT_MODE_DMC, serverParams));
    }
    // Put back after the starts, because StopServer sets it to 0 and can run again when a start
    // fails.
    g_iCompressSize = r.compressSize;
    if (const DlnaRestartHooks *hooks = g_restartHooks.load()) keep(hooks->start(r.word));
    return result;
}

}  // namespace

void DlnaSetRestartHooks(const DlnaRestartHooks *hooks) { g_restartHooks = hooks; }

extern "C" int32_t UpnpCommonIpChange(uint32_t *previousRoles) {
    const char *current = UpnpGetServerIpAddress();
    if (!current || !*current || g_ulCurrentRunningModules.load() == 0) {
        DLNA_LOGE("Upnp has not inited");
        return DLNA_RET_FAILURE;
    }
    char address[22] = {0}, mac[40] = {0}, netmask[22] = {0};
    int ret = sdk::getlocalhostfromApp(address, sizeof address, mac, sizeof mac, netmask, sizeof netmask);
    if (ret != 0) {
        DLNA_LOGE("Get ip and mac failed");
        return ret;
    }
    if (std::strcmp(address, current) == 0) {
        DLNA_LOGI("Ip has not Changed");
        return DLNA_RET_SUCCESS;
    }
    // Every role that ran runs again on the new address: the SDK restarted
    // under running roles would serve nothing (no web server, nothing
    // registered) while the roles answered "already running".
    const uint32_t word = g_ulCurrentRunningModules.load();
    // Written only when a restart really follows; with an unchanged address or an early failure
    // the caller's value stays as it was.
    if (previousRoles) *previousRoles = word;
    DLNA_LOGI("address changed from %s to %s: restarting the roles 0x%x", current, address, word);
    // The order is fixed: the stops wipe what SaveRoles copies, and the starts need both the copy
    // and a word without the old bits.
    RolesToRestart roles = SaveRoles(word);
    StopRolesForRestart(word);
    ret = StartRolesAgain(roles);
    if (ret != DLNA_RET_SUCCESS) DLNA_LOGE("UpnpInit Failure during IPAddress change Stack is destroyed ");
    return ret;
}

// ---------------------------------------------------------------------
// Registration operations: the only writers of the running-roles word
// ---------------------------------------------------------------------

extern "C" int32_t UpnpCommonInitDevice(uint32_t bit, const char *description, uint32_t length, void *callback,
                                        const void *cookie, int32_t *deviceHandle) {
    if (bit == 0) {
        DLNA_LOGE("Invalid device type");
        return DLNA_RET_FAILURE;
    }
    // Returns success without touching *deviceHandle, so the caller must keep the handle it got
    // from the first registration.
    if (g_ulCurrentRunningModules.load() & bit) {
        DLNA_LOGI("Device is already running, device type is %u", bit);
        return DLNA_RET_SUCCESS;
    }
    if (bit == DLNA_INIT_MODE_DMS && ServerHidden()) {
        // Registered with the SDK only once it becomes visible.
        if (deviceHandle) *deviceHandle = kUnregisteredDevice;
        g_dmsSdkHandle = kUnregisteredDevice;
        // The bit is set although the SDK knows no device: the server counts as running, and the
        // SDK is not finished under it.
        g_ulCurrentRunningModules |= bit;
        return DLNA_RET_SUCCESS;
    }
    UpnpDevice_Handle handle = kUnregisteredDevice;
    // The description is passed as the XML text itself with its length, and the 1 asks the SDK to
    // fill in the base URL and serve the document.
    int ret = sdk::UpnpRegisterRootDevice2(UPNPREG_BUF_DESC, description, length, 1,
                                           reinterpret_cast<Upnp_FunPtr>(callback), cookie, &handle);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Register device failed, device type is %u", bit);
        // With no other role registered nothing needs the SDK, so it is finished at once;
        // otherwise it stays up for the others.
        if (g_ulCurrentRunningModules.load() == 0) sdk::UpnpFinish();
        return ret;
    }
    if (deviceHandle) *deviceHandle = handle;
    // Kept here as well because HideServer and UpnpCommonDestroyDevice unregister the server by
    // this copy.
    if (bit == DLNA_INIT_MODE_DMS) g_dmsSdkHandle = handle;
    g_ulCurrentRunningModules |= bit;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t UpnpCommonDestroyDevice(uint32_t bit, int32_t deviceHandle) {
    if (bit == 0) {
        DLNA_LOGE("Invalid device type");
        return DLNA_RET_FAILURE;
    }
    // Makes a second destroy fail with a log line instead of unregistering the same handle twice.
    if (!(g_ulCurrentRunningModules.load() & bit)) {
        DLNA_LOGE("Device is not running, device type is %u", bit);
        return DLNA_RET_FAILURE;
    }
    // For the server the deviceHandle argument is ignored, since after HideServer the role may
    // still hold a handle the SDK has dropped.
    if (bit == DLNA_INIT_MODE_DMS) {
        // A hidden server left the SDK already (or never joined it).
        if (g_dmsSdkHandle != kUnregisteredDevice) sdk::UpnpUnRegisterRootDevice(g_dmsSdkHandle);
        g_dmsSdkHandle = kUnregisteredDevice;
    } else {
        sdk::UpnpUnRegisterRootDevice(deviceHandle);
    }
    // Only this role's bit is removed, after the SDK has let go of the device; finishing the SDK
    // is left to the caller.
    g_ulCurrentRunningModules &= ~bit;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t UpnpCommonInitCP(uint32_t bit, void *callback, const void *cookie, int32_t *clientHandle) {
    if (bit == 0) {
        DLNA_LOGE("Invalid control point type");
        return DLNA_RET_FAILURE;
    }
    // As with devices, a repeated registration succeeds and leaves *clientHandle alone.
    if (g_ulCurrentRunningModules.load() & bit) {
        DLNA_LOGI("Control point is already running, control point type is %u", bit);
        return DLNA_RET_SUCCESS;
    }
    UpnpClient_Handle handle = -1;
    int ret = sdk::UpnpRegisterClient(reinterpret_cast<Upnp_FunPtr>(callback), cookie, &handle);
    if (ret != UPNP_E_SUCCESS) {
        DLNA_LOGE("Register control point failed, control point type is %u", bit);
        if (g_ulCurrentRunningModules.load() == 0) sdk::UpnpFinish();
        return ret;
    }
    // The handle is handed out and not stored here, so the caller needs it later for
    // UpnpCommonDestroyCP.
    if (clientHandle) *clientHandle = handle;
    g_ulCurrentRunningModules |= bit;
    return DLNA_RET_SUCCESS;
}

extern "C" int32_t UpnpCommonDestroyCP(uint32_t bit, int32_t clientHandle) {
    if (bit == 0) {
        DLNA_LOGE("Invalid control point type");
        return DLNA_RET_FAILURE;
    }
    if (!(g_ulCurrentRunningModules.load() & bit)) {
        DLNA_LOGE("Control point is not running, device type is %u", bit);
        return DLNA_RET_FAILURE;
    }
    // The client is unregistered before its bit is cleared, so the word does not report the SDK as
    // free while the control point is still attached.
    sdk::UpnpUnRegisterClient(clientHandle);
    g_ulCurrentRunningModules &= ~bit;
    return DLNA_RET_SUCCESS;
}
