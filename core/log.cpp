#include "core/log.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "dlna_api.h"

std::atomic<int32_t> gulLogLevel{3};

namespace {

// "Time:[2014-04-30 10:15:02.004211 +0800]\t"
void getTimeStamp(FILE *file) {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    struct tm local {};
    time_t secs = now.tv_sec;
    if (!localtime_r(&secs, &local)) {
        std::fputs("Time:[Failed to calculate]\t", file);
        return;
    }
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    std::fprintf(file, "Time:[%s.%06ld %s]\t", date, static_cast<long>(now.tv_usec), zone);
}

struct AppLogKind {
    int32_t threshold;   // gulLogLevel must be at least this
    uint32_t sinkLevel;  // level passed to the application's sink
    const char *file;
    const char *fileName;
};

constexpr AppLogKind kError{0, 0, "./DlnaLogError.txt", "DlnaLogError.txt"};
constexpr AppLogKind kWarning{1, 1, "./DlnaLogWarning.txt", "DlnaLogWarning.txt"};
constexpr AppLogKind kInfo{2, 2, "./DlnaLogInfo.txt", "DlnaLogInfo.txt"};
constexpr AppLogKind kTrace{3, 3, "./DlnaLogTrace.txt", "DlnaLogTrace.txt"};

void AppLog(const AppLogKind &kind, const char *format, va_list args) {
    if (gulLogLevel.load(std::memory_order_relaxed) < kind.threshold) return;
    if (!format) {
        std::printf("\r\n NULL format string");
        return;
    }
    if (DlnaSysLogInd sink = sdk::gstDlnaCommonSysHdl.pFnDlnaSysLogInd) {
        sink(kind.sinkLevel, format, args);
        return;
    }
    FILE *file = std::fopen(kind.file, "a+");
    if (!file) {
        std::printf("\r\n %s Open Failed!!!!, errno = %d", kind.fileName, errno);
        return;
    }
    getTimeStamp(file);
    std::vfprintf(file, format, args);
    std::fclose(file);
}

}  // namespace

#define DLNA_DEFINE_APP_LOG(name, kind) \
    extern "C" void name(const char *format, ...) { \
        va_list args;                                \
        va_start(args, format);                      \
        AppLog(kind, format, args);                  \
        va_end(args);                                \
    }

DLNA_DEFINE_APP_LOG(DlnaLogE, kError)
DLNA_DEFINE_APP_LOG(DlnaLogW, kWarning)
DLNA_DEFINE_APP_LOG(DlnaLogI, kInfo)
DLNA_DEFINE_APP_LOG(DlnaLogV, kTrace)
