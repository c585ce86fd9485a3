// Temporary: every function of the layer links, failing, until its real
// implementation replaces it here. (Removed once the layer is complete.)
#include "platform/upnpext/upnpext.h"

namespace sdk {

// The value is dropped, here and in the port setter below.
void SetNetworkInterface(const char *) {}
void SetNetworkPort(unsigned short) {}
// Agrees with UpnpIsInitialised, which stays false.
int UpnpInit() { return UPNP_E_INIT_FAILED; }
void UpnpPreFinish() {}
bool UpnpIsFinishing() { return false; }
// The leading :: selects the SDK's global function; without it the call would find this one and
// recurse without end.
int UpnpFinish() { return ::UpnpFinish(); }
bool UpnpIsInitialised() { return false; }
// The handle behind the last parameter is not written, so a caller has to go by the return code.
int UpnpRegisterRootDevice2(Upnp_DescType, const char *, size_t, int, Upnp_FunPtr, const void *, UpnpDevice_Handle *) { return UPNP_E_INTERNAL_ERROR; }
int UpnpUnRegisterRootDevice(UpnpDevice_Handle) { return UPNP_E_INVALID_HANDLE; }
// The string is left as it was; only the result tells that there is no description.
bool GetDescriptionForPath(const char *, std::string *) { return false; }
const char *const kDescriptionPathPrefix = "/upnp/service/rootdev/";
// A real mutex, so locking around GetHandleInfo works even though no handle is found.
std::mutex GlobalHndRWLock;
// The Handle_Info pointer is not set and must not be followed after HND_INVALID.
int GetHandleInfo(int, Handle_Info **) { return HND_INVALID; }
int UpnpRegisterClient(Upnp_FunPtr, const void *, UpnpClient_Handle *) { return UPNP_E_INTERNAL_ERROR; }
int UpnpUnRegisterClient(UpnpClient_Handle) { return UPNP_E_INVALID_HANDLE; }
int UpnpNotifyExt(UpnpDevice_Handle, const char *, const char *, const void *, int) { return UPNP_E_INTERNAL_ERROR; }
int UpnpAcceptSubscriptionExt(UpnpDevice_Handle, const char *, const char *, const void *, const char *, int) { return UPNP_E_INTERNAL_ERROR; }
int genaRemoveDeviceSID(UpnpClient_Handle, Upnp_SID_Ref) { return UPNP_E_INTERNAL_ERROR; }
int AdvertiseAndReply(int, UpnpDevice_Handle, int, const void *, const char *, const char *, const char *, int) { return UPNP_E_INTERNAL_ERROR; }
int UpnpUpdateIpAndMac() { return -1; }
static std::string g_macOverride;
// Keeps the text as given, without checking or normalising it; null clears it.
void SetMacAddressOverride(const char *mac) { g_macOverride = mac ? mac : ""; }
// The pointer leads into g_macOverride, so a later SetMacAddressOverride can invalidate it.
// Without an override the text is empty.
const char *GetMacAddress() { return g_macOverride.c_str(); }
int getlocalhostfromApp(char *, int, char *, int, char *, int) { return -1; }
int http_FixStrUrl(const char *, size_t, uri_type *) { return -1; }
// Reports each header as absent, whatever the response holds.
const std::string *http_response::Header(const char *) const { return nullptr; }
int http_Download(const char *, int, char **, size_t *, char *) { return -1; }
int http_RequestAndResponse(const uri_type &, http_method_t, const std::string &, const std::string &, int, http_response *) { return -1; }
int http_PostStream(const uri_type &, const std::string &, int64_t, HttpBodySource, void *, int, http_response *) { return -1; }
int http_OpenHttpGetOrHeadProxy(const uri_type &, bool, HttpBodySink, void *, int, http_response *) { return -1; }
int HttpUpnpCheckDevIsConnect(const uri_type &) { return -1; }
// This and the next two pass straight to pthread, so locking is real and the mutex must be a
// valid, initialised one.
int dlna_pthread_mutex_lock(pthread_mutex_t *m) { return pthread_mutex_lock(m); }
int dlna_pthread_mutex_unlock(pthread_mutex_t *m) { return pthread_mutex_unlock(m); }
int dlna_pthread_mutex_destroy(pthread_mutex_t *m) { return pthread_mutex_destroy(m); }
// The same number each time, so values built from it do not differ between calls or runs.
uint32_t upnp_random() { return 4; }
// Returns at once; a loop that paces itself with this call runs without a pause.
void upnp_sleep(unsigned int, unsigned int) {}
char *getElementValue(IXML_Node *) { return nullptr; }
char *ixmlDoXMLEscaping(const char *) { return nullptr; }
IXML_NodeList *ixmlDocument_getElementsByTagNameNSStrStr(IXML_Document *, const char *, size_t, const char *) { return nullptr; }
// Reports success without touching the job, like the two setters below, so its fields hold
// whatever the caller put there.
int TPJobInit(ThreadPoolJob *, start_routine, void *) { return 0; }
int TPJobSetFreeFunction(ThreadPoolJob *, free_routine) { return 0; }
int TPJobSetPriority(ThreadPoolJob *, ThreadPriority) { return 0; }
int ThreadPoolInit(ThreadPool **, const ThreadPoolAttr *) { return EOUTOFMEM; }
// The job is not queued and no id is written, so whatever the job refers to stays with the caller.
int ThreadPoolAdd(ThreadPool *, ThreadPoolJob *, int *) { return EOUTOFMEM; }
int ThreadPoolRemove(ThreadPool *, int, ThreadPoolJob *) { return INVALID_JOB_ID; }
// Succeeds without changing the caller's pool pointer.
int ThreadPoolShutdown(ThreadPool **) { return 0; }
int ThreadPoolGetJobCount(ThreadPool *) { return 0; }
int TimerThreadInit(TimerThread **) { return EOUTOFMEM; }
int TimerThreadSchedule(TimerThread *, int64_t, TimeoutType, ThreadPoolJob *, Duration, int *) { return EOUTOFMEM; }
int TimerThreadRemove(TimerThread *, int, ThreadPoolJob *) { return INVALID_JOB_ID; }
int TimerThreadShutdown(TimerThread **) { return 0; }
// Consistent with TimerThreadSchedule, which accepts no job.
bool TimerThreadIsShuttingDown(TimerThread *) { return true; }
// Leaves the list's fields unset; the list functions below do not read them.
int ListInit(LinkedList *, cmp_routine, free_routine) { return 0; }
// nullptr says that the item was not added, so it still belongs to the caller.
ListNode *ListAddHead(LinkedList *, void *) { return nullptr; }
ListNode *ListAddTail(LinkedList *, void *) { return nullptr; }
void *ListDelNode(LinkedList *, ListNode *, int) { return nullptr; }
int ListDestroy(LinkedList *, int) { return 0; }
ListNode *ListHead(LinkedList *) { return nullptr; }
ListNode *ListTail(LinkedList *) { return nullptr; }
ListNode *ListNext(LinkedList *, ListNode *) { return nullptr; }
ListNode *ListPrev(LinkedList *, ListNode *) { return nullptr; }
ListNode *ListFind(LinkedList *, ListNode *, void *) { return nullptr; }
long ListSize(LinkedList *) { return 0; }
void UpnpSetUploadDMSCallback(UploadStartFn, UploadFinishFn) {}
// Null whatever was passed to UpnpSetUploadDMSCallback, so callers must test before calling.
UploadStartFn GetUploadStartCallback() { return nullptr; }
UploadFinishFn GetUploadFinishCallback() { return nullptr; }

}  // namespace sdk
