// The SDK extension layer: what the stack needs of its UPnP SDK beyond what
// Debian's stock libupnp 1.8 exports. Everything lives in namespace sdk so
// that no name clashes with the SDK's own extern "C" functions (several have
// the same names with other arguments); call sites read sdk::UpnpInit(),
// sdk::TimerThreadSchedule(...), and so on.
//
// Nothing outside platform/upnpext calls libupnp internals, and nothing in
// this layer calls back into the stack (core/, roles): it is the platform.
#pragma once

#include <upnp.h>
#include <ixml.h>
#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dlna_types.h"

namespace sdk {

// ===================================================================
// Settings of the layer (the box's SDK finds its interface itself; here the
// host program or a test names it).
// ===================================================================

// An interface name ("veth0") or an IPv4 address ("127.0.0.1"); nullptr or
// "" = the first up, non-loopback IPv4 interface.
void SetNetworkInterface(const char *ifaceOrAddress);
// TCP port of the SDK's web server; 0 = the SDK's choice (49152 onwards).
void SetNetworkPort(unsigned short port);

// A web front of the stack's own may answer the configured port in the
// SDK's place (descriptions, media, uploads), handing control and event
// requests to the SDK, which then listens on an internal port of its own.
// UpnpInit calls start once the SDK is up: listen on address, on port when
// it is 49152 or above, else on the first free port from 49152 on; 0 with
// *boundPort set, or an SDK code (UPNP_E_SOCKET_BIND). UpnpFinish calls
// stop first. nullptr (the default): the SDK serves the port itself.
struct WebFront {
    int (*start)(const char *address, unsigned short port, unsigned short sdkPort, unsigned short *boundPort);
    void (*stop)();
};
void SetWebFront(const WebFront *front);
// The port that peers are given (descriptions, res URLs, LOCATION): the
// web front's while one runs, else the SDK's.
unsigned short WebServerPort();

// ===================================================================
// Start and finish
// ===================================================================

// Brings the SDK up on the configured interface or address (UpnpInit for an
// address, UpnpInit2 for an interface name). Returns the SDK's code.
// Also starts gTimerThread and gSendThreadPool.
int UpnpInit();
// Marks the finish as coming: open web transfers end (web reads return 0
// from now on, see UpnpIsFinishing) so that UpnpFinish does not wait for them.
void UpnpPreFinish();
bool UpnpIsFinishing();
// ::UpnpFinish, then stops the timer thread and send pool (pending jobs are
// dropped with their free functions) and forgets the registered handles.
int UpnpFinish();
bool UpnpIsInitialised();
// Called after every finish, outside the layer's locks: an SDK client that
// no role bit keeps (the player-side control point) forgets its handle,
// which the finish took with it. At most a few hooks; each added once.
using FinishHook = void (*)();
void UpnpAddFinishHook(FinishHook hook);

// ===================================================================
// Root devices. Stock libupnp serves every buffer-registered description at
// one alias, routes equal control paths to the first device and clears its
// "device registered" flag when any device leaves. These wrappers keep
// several root devices in one process correct: the description is served
// from memory at a URL of its own (see GetDescriptionForPath), the SDK
// registers it by URL, and the registered flag is restored while devices
// remain.
// ===================================================================

// descType must be UPNPREG_BUF_DESC: description is the text, bufLen its
// length. Returns the SDK's code; *hnd is the SDK's device handle.
int UpnpRegisterRootDevice2(Upnp_DescType descType, const char *description, size_t bufLen, int configBaseURL,
                            Upnp_FunPtr fun, const void *cookie, UpnpDevice_Handle *hnd);
int UpnpUnRegisterRootDevice(UpnpDevice_Handle hnd);

// Path under the web server ("/upnp/service/rootdev/<n>.xml") -> the text that a
// registered device's description URL serves; false when not one of them.
// Called by the web server's callbacks; takes no lock the registering thread
// holds (the SDK fetches the URL during registration).
bool GetDescriptionForPath(const char *path, std::string *text);
// Virtual-directory prefix under which descriptions are served.
extern const char *const kDescriptionPathPrefix;

// ===================================================================
// Handle registry (GetHandleInfo) over the registered devices.
// ===================================================================

enum Upnp_Handle_Type { HND_INVALID = -1, HND_CLIENT = 0, HND_DEVICE = 1 };

struct ServiceInfo {
    std::string serviceId;
    std::string serviceType;
    std::string controlURL;
    std::string eventURL;
    std::string scpdURL;
};

struct Handle_Info {
    Upnp_Handle_Type HType = HND_INVALID;
    std::string udn;
    std::string deviceType;
    std::string descriptionURL;  // LOCATION of this device
    std::vector<ServiceInfo> services;
};

// The registry's lock; callers of GetHandleInfo hold it across their use of
// the record.
extern std::mutex GlobalHndRWLock;
// 1 (HND_DEVICE) and *info set for a registered device handle; 0 for a
// registered client handle; -1 (HND_INVALID) otherwise. The record stays
// valid while GlobalHndRWLock is held.
int GetHandleInfo(int handle, Handle_Info **info);

// Client handles are recorded too, so that GetHandleInfo answers for them.
int UpnpRegisterClient(Upnp_FunPtr fun, const void *cookie, UpnpClient_Handle *hnd);
int UpnpUnRegisterClient(UpnpClient_Handle hnd);

// ===================================================================
// Eventing with a property set that is either a ready text (isText = 1) or
// an IXML_Document* (isText = 0).
// ===================================================================

int UpnpNotifyExt(UpnpDevice_Handle hnd, const char *udn, const char *serviceId, const void *propertySet,
                  int isText);
int UpnpAcceptSubscriptionExt(UpnpDevice_Handle hnd, const char *udn, const char *serviceId,
                              const void *propertySet, const char *subscriptionId, int isText);

// Drops a control point's subscription: the SDK sends the UNSUBSCRIBE on
// its own threads and forgets the SID when that ends; this call does not
// wait for the publisher. UPNP_E_INVALID_SID for an empty or too long SID.
struct Upnp_SID_Ref {
    size_t length;  // at most 44
    const char *sid;
};
int genaRemoveDeviceSID(UpnpClient_Handle hnd, Upnp_SID_Ref sid);

// ===================================================================
// SSDP: our own NOTIFY sender, so that bye-bye and alive go out with an
// explicit max-age (the stock SDK has no public bye-bye).
// mode -1 = ssdp:byebye, 1 = ssdp:alive. The remaining arguments are those
// of the SDK's internal function; pass 0 and nullptrs (they are ignored).
// For each registered device: upnp:rootdevice, the UDN, the device type and
// each service type, multicast to 239.255.255.250:1900 from the SDK's
// address. Returns 0 when sent (UPNP_E_INVALID_HANDLE for an unknown handle).
// ===================================================================

int AdvertiseAndReply(int mode, UpnpDevice_Handle hnd, int searchType, const void *destAddr, const char *deviceType,
                      const char *udn, const char *serviceType, int maxAge);

// ===================================================================
// Address and identity
// ===================================================================

// Re-reads the SDK interface's address and MAC. 0 on success.
int UpnpUpdateIpAndMac();
// A fixed MAC for tests and boxes whose interface has none (nullptr = read
// it from the interface again). Separators ':' and '-' are dropped; a text
// that is not 12 hex digits is refused (logged) and changes nothing.
void SetMacAddressOverride(const char *mac);
// MAC address as 12 lower-case hex digits without separators ("" if none).
// The text stays valid until the next UpnpUpdateIpAndMac.
const char *GetMacAddress();
// Current address of the configured interface (after a change of address),
// its MAC, and the netmask, each into the caller's buffer. 0 when filled.
int getlocalhostfromApp(char *address, int addressLen, char *mac, int macLen, char *netmask, int netmaskLen);

// ===================================================================
// HTTP client: GET, HEAD and POST with a connect timeout and Content-Length,
// chunked or until-close bodies. (The SDK's public HTTP helpers are unsafe
// on this platform.) Timeouts are in seconds (0 or less: 30): connecting,
// sending a request held in memory and reading the response head share one
// deadline, and so does a body read into memory; a streamed body waits at
// most that long for each piece. Failures are SDK codes: UPNP_E_INVALID_URL,
// UPNP_E_SOCKET_CONNECT, UPNP_E_TIMEDOUT, UPNP_E_SOCKET_READ/WRITE,
// UPNP_E_BAD_HTTPMSG, UPNP_E_OUTOF_BOUNDS (a body above the cap).
// ===================================================================

struct uri_type {
    std::string scheme;    // "http"
    std::string host;      // as written (IPv4 address or name)
    unsigned short port = 80;
    std::string pathquery; // "/path?query", "/" when empty
    std::string text;      // the whole URL as parsed
};

// 0 when text (of the given length) is a valid absolute http URL; spaces,
// control characters and user info are refused (UPNP_E_INVALID_URL).
int http_FixStrUrl(const char *text, size_t length, uri_type *url);

enum http_method_t { HTTPMETHOD_GET, HTTPMETHOD_HEAD, HTTPMETHOD_POST };

struct http_response {
    int statusCode = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;  // in order received
    std::string body;
    // First header of that name (case-insensitive), or nullptr.
    const std::string *Header(const char *name) const;
};

// Upper bound of bodies read into memory (http_Download, responses).
constexpr size_t kHttpMaxBodyInMemory = 16 * 1024 * 1024;

// GET url; on 0 *document is a malloc'ed NUL-terminated copy of the body,
// *length its length and contentType (at least 256 bytes, may be nullptr)
// the Content-Type ("" when none). A non-2xx answer returns its status.
int http_Download(const char *url, int timeoutSecs, char **document, size_t *length, char *contentType);

// One request and its whole response. extraHeaders are complete header
// lines ("Name: value\r\n"...). 0 when a response was read (any status).
int http_RequestAndResponse(const uri_type &url, http_method_t method, const std::string &extraHeaders,
                            const std::string &body, int timeoutSecs, http_response *response);
// Sends request (a whole HTTP/1.1 request: head and body, "Connection:
// close" in it) to url's host and port and reads the whole response, all
// within timeoutSecs. Used to hand a request on unchanged.
int http_SendRawRequest(const uri_type &url, const std::string &request, int timeoutSecs, http_response *response);

// Streaming forms for imports and exports: the body is read from / written
// to a callback in pieces. The source returns the bytes it put into buf,
// 0 at the end, -1 on failure (UPNP_E_FILE_READ_ERROR, as is a source that
// gives more or less than contentLength); contentLength < 0 sends the body
// chunked. The sink returns false to abort (UPNP_E_CANCELED).
using HttpBodySource = ssize_t (*)(void *ctx, char *buf, size_t len);
using HttpBodySink = bool (*)(void *ctx, const char *data, size_t len);
int http_PostStream(const uri_type &url, const std::string &extraHeaders, int64_t contentLength,
                    HttpBodySource source, void *sourceCtx, int timeoutSecs, http_response *response);
// GET (or HEAD with head = true) streaming the body to sink (nullptr: the
// body is read and dropped). response->body stays empty. 0 when the whole
// response was read (any status).
int http_OpenHttpGetOrHeadProxy(const uri_type &url, bool head, HttpBodySink sink, void *sinkCtx,
                                int timeoutSecs, http_response *response);

// Reachability probe for heart-beats: 0 when the peer at url accepts a TCP
// connection and answers an HTTP request within a bounded time (a few
// seconds; a silent peer never blocks for the SDK's two minutes).
int HttpUpnpCheckDevIsConnect(const uri_type &url);

// UpnpSendAction through this client: the action document (as
// UpnpMakeAction builds it) posted to controlUrl, the whole exchange within
// timeoutSecs. 0 with *response the response element as a document (the
// caller frees it); the UPnP error code of a SOAP fault; else the client's
// error (UPNP_E_BAD_RESPONSE for an answer that is neither).
int UpnpSendActionBounded(const char *controlUrl, const char *serviceType, IXML_Document *action, int timeoutSecs,
                          IXML_Document **response);

// ===================================================================
// Logging level of the SDK, tested by most of the stack's log calls.
// ===================================================================

extern std::atomic<int32_t> gulUpnpLogLevel;
void DlnaUpnpSetLogLevel(int32_t level);

// ===================================================================
// Small utilities
// ===================================================================

// Mutex wrappers of the SDK's kind (results ignored by callers).
int dlna_pthread_mutex_lock(pthread_mutex_t *mutex);
int dlna_pthread_mutex_unlock(pthread_mutex_t *mutex);
int dlna_pthread_mutex_destroy(pthread_mutex_t *mutex);

uint32_t upnp_random();
void upnp_sleep(unsigned int seconds, unsigned int microseconds);

// Heap (malloc) copy of a node's text: the node itself when it is a text
// node, else its first text child; nullptr when it has none.
char *getElementValue(IXML_Node *node);
// Heap (malloc) copy of text with & < > " ' written as XML entities.
char *ixmlDoXMLEscaping(const char *text);
// Elements of document whose local name is localName and whose namespace
// URI starts with the first prefixLen characters of serviceType (the
// service type up to and including its name, without the version), so
// that a response of any version of the service matches. nullptr when none.
IXML_NodeList *ixmlDocument_getElementsByTagNameNSStrStr(IXML_Document *doc, const char *serviceType,
                                                         size_t prefixLen, const char *localName);

// ===================================================================
// Thread pool: priorities, a job cap, free functions.
// ===================================================================

enum ThreadPriority { LOW_PRIORITY, MED_PRIORITY, HIGH_PRIORITY };
constexpr ThreadPriority DEFAULT_PRIORITY = MED_PRIORITY;

using start_routine = void *(*)(void *arg);
using free_routine = void (*)(void *arg);

struct ThreadPoolJob {
    start_routine func = nullptr;
    void *arg = nullptr;
    free_routine free_func = nullptr;
    ThreadPriority priority = DEFAULT_PRIORITY;
    int jobId = -1;
};

int TPJobInit(ThreadPoolJob *job, start_routine func, void *arg);
int TPJobSetFreeFunction(ThreadPoolJob *job, free_routine func);
int TPJobSetPriority(ThreadPoolJob *job, ThreadPriority priority);

struct ThreadPoolAttr {
    int minThreads = 2;
    int maxThreads = 12;
    int maxIdleTime = 10000;   // ms before an idle thread above minThreads ends
    int jobsPerThread = 10;    // queued jobs per thread before another starts
    int maxJobsTotal = 100;    // jobs queued at most; ThreadPoolAdd refuses more
    int starvationTime = 500;  // ms after which a waiting low job is raised
};

struct ThreadPool;  // opaque

// Error codes of the pool and timer.
constexpr int EOUTOFMEM = -7 * 1024;
constexpr int EMAXTHREADS = -8 * 1024;
constexpr int INVALID_POLICY = -9 * 1024;
constexpr int INVALID_JOB_ID = -2 * 1024;

// Creates *pool (heap) running; 0 or an error.
int ThreadPoolInit(ThreadPool **pool, const ThreadPoolAttr *attr);
// Queues a job (the job record is copied). When the cap is reached the job
// is refused with EOUTOFMEM and its free function is NOT called: the caller
// still owns arg. *jobId (may be nullptr) gets the job's id.
int ThreadPoolAdd(ThreadPool *pool, ThreadPoolJob *job, int *jobId);
// Removes a queued job that has not started; its record (with arg) is copied
// to *out (may be nullptr). INVALID_JOB_ID when not queued.
int ThreadPoolRemove(ThreadPool *pool, int jobId, ThreadPoolJob *out);
// Waits for the running jobs to end, frees the queued ones (free functions
// called) and the pool; *pool becomes nullptr.
int ThreadPoolShutdown(ThreadPool **pool);
// Queued plus running jobs (for tests and diagnostics).
int ThreadPoolGetJobCount(ThreadPool *pool);

// ===================================================================
// Timer: relative times in milliseconds; due jobs run on the timer's own
// worker threads, so a blocking job never delays another job that is due.
// ===================================================================

enum TimeoutType { ABS_SEC, REL_SEC, REL_MSEC };
enum Duration { SHORT_TERM, PERSISTENT };

struct TimerThread;  // opaque

int TimerThreadInit(TimerThread **timer);
// Schedules job after timeout: with REL_MSEC (what the stack uses) in
// milliseconds, with REL_SEC in seconds, with ABS_SEC at that time of day
// (seconds since the epoch). *id (may be nullptr) gets the job id.
int TimerThreadSchedule(TimerThread *timer, int64_t timeout, TimeoutType type, ThreadPoolJob *job,
                        Duration duration, int *id);
// Removes a job that has not started: 0 with its record (arg included, the
// free function not called) in *out (may be nullptr); INVALID_JOB_ID when
// it already ran, is running or never existed. A removed job never runs.
// A job that has started is waited for before INVALID_JOB_ID comes back,
// so that its argument can be freed then; the wait is cut after 5 s (an
// error is logged), which is what happens when the remover holds a lock
// that the running job is waiting for. A job removing itself returns at
// once.
int TimerThreadRemove(TimerThread *timer, int id, ThreadPoolJob *out);
// Drops every pending job (free functions called), waits for running ones.
int TimerThreadShutdown(TimerThread **timer);
bool TimerThreadIsShuttingDown(TimerThread *timer);

// ===================================================================
// Linked list of the SDK's kind.
// ===================================================================

struct ListNode {
    ListNode *prev = nullptr;
    ListNode *next = nullptr;
    void *item = nullptr;
};

using cmp_routine = int (*)(void *itemA, void *itemB);  // non-zero = equal

struct LinkedList {
    ListNode head;  // sentinels
    ListNode tail;
    long size = 0;
    cmp_routine cmp_func = nullptr;
    free_routine free_func = nullptr;
};

int ListInit(LinkedList *list, cmp_routine cmp, free_routine freeFunc);
ListNode *ListAddHead(LinkedList *list, void *item);
ListNode *ListAddTail(LinkedList *list, void *item);
// Removes node and returns its item; with freeItem the item is freed with
// the list's free function and nullptr returned.
void *ListDelNode(LinkedList *list, ListNode *node, int freeItem);
int ListDestroy(LinkedList *list, int freeItems);
ListNode *ListHead(LinkedList *list);
ListNode *ListTail(LinkedList *list);
ListNode *ListNext(LinkedList *list, ListNode *node);
ListNode *ListPrev(LinkedList *list, ListNode *node);
// First node after start (from the head when start is nullptr) whose item
// compares equal to item with the list's compare function (the same
// pointer when it has none).
ListNode *ListFind(LinkedList *list, ListNode *start, void *item);
long ListSize(LinkedList *list);

// ===================================================================
// Upload hooks around an HTTP POST into the web server (installed by the
// media server; the web server's write path calls them).
// ===================================================================

// Returns 0 to accept the upload: the body is written to *filePath (malloc'ed,
// freed by the web server), *objectId / *itemUpdatedId name the object.
using UploadStartFn = int (*)(const char *requestUrl, char **filePath, int32_t *objectId,
                              uint32_t *itemUpdatedId);
using UploadFinishFn = int (*)(int32_t objectId, uint32_t itemUpdatedId, int32_t success);
void UpnpSetUploadDMSCallback(UploadStartFn start, UploadFinishFn finish);
UploadStartFn GetUploadStartCallback();
UploadFinishFn GetUploadFinishCallback();

// ===================================================================
// Data objects shared between the SDK and the stack.
// ===================================================================

extern DlnaCommonSysHdl gstDlnaCommonSysHdl;  // system callbacks
struct RuiCommonHdl {
    void *pfnRuiSysInd;  // registered by RuiApiRegisterSysCallback; never called here
};
extern RuiCommonHdl g_stRuiCommonHdl;
extern std::atomic<uint32_t> g_IsDmsVisibleToDmc;  // 1 at load
extern char *g_pcUpnpDeviceName;   // heap text, nullptr until set
extern char *g_pcUpnpProductType;  // heap text, nullptr until set
extern std::atomic<int32_t> giWebServiceBufSize;
// Running while the SDK is up, nullptr otherwise. Atomic: timer jobs read
// them (to re-arm) while UpnpFinish takes them down.
extern std::atomic<TimerThread *> gTimerThread;
extern std::atomic<ThreadPool *> gSendThreadPool;

}  // namespace sdk
