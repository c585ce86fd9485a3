// Running a helper program (curl, python3) from a test, bounded in time.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;   // -1 when it could not run or was killed at the timeout
    std::string out;     // its standard output
};

// Runs argv[0] (searched on PATH) with argv, stdin from /dev/null, and waits
// at most timeoutSecs; a program still running then is killed.
ProcessResult RunProcess(const std::vector<std::string> &argv, int timeoutSecs = 20);

// A child started in the background (a peer server); killed by Stop or
// the destructor.
class BackgroundProcess {
public:
    explicit BackgroundProcess(const std::vector<std::string> &argv);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess &) = delete;
    BackgroundProcess &operator=(const BackgroundProcess &) = delete;
    bool Running() const { return pid_ > 0; }
    void Stop();

private:
    int pid_ = -1;
};

// A SOAP action posted with curl: the HTTP status and the body.
struct SoapReply {
    int httpStatus = 0;
    std::string body;
    int errorCode = 0;        // UPnP errorCode of a fault, 0 when none
    std::string errorText;    // its errorDescription
};
SoapReply PostSoap(const std::string &controlUrl, const std::string &serviceType, const std::string &action,
                   const std::string &envelope);
// The envelope of an action with arguments (values inserted as given).
std::string SoapEnvelope(const std::string &serviceType, const std::string &action,
                         const std::vector<std::pair<std::string, std::string>> &args,
                         const std::string &prefix = "u");

}  // namespace testsupport
