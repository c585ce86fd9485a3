/*
 * Runs helper programs as child processes, each in a process group of its own, and posts SOAP
 * requests by running curl that way. RunProcess collects the child's output through a pipe until
 * it ends or the deadline passes, while BackgroundProcess keeps only the pid and ends the group in
 * Stop. PostSoap hands the envelope to curl in a temporary file and takes the status, body and
 * fault fields out of the collected output.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace testsupport {

namespace {

// The pointers refer into the strings of argv, which must outlive the result; the null at the end
// tells execvp where the list stops.
std::vector<char *> Argv(const std::vector<std::string> &argv) {
    std::vector<char *> out;
    for (const std::string &a : argv) out.push_back(const_cast<char *>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Returns the child's pid, or -1 when fork fails. A negative stdoutFd sends the child's output to
// /dev/null.
int Spawn(const std::vector<std::string> &argv, int stdoutFd) {
    std::vector<char *> args = Argv(argv);
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
        if (!getenv("DLNA_TEST_CHILD_STDERR")) dup2(devnull, 2);
        // With its own group, kill with a negative pid also reaches processes the child starts
        // itself.
        setpgid(0, 0);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string> &argv, int timeoutSecs) {
    ProcessResult result;
    int fds[2];
    // O_CLOEXEC drops the child's copies of both pipe ends at exec; the duplicate made on
    // descriptor 1 does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    pid_t pid = Spawn(argv, fds[1]);
    // While the parent held the write end, read would never report the end of the output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSecs);
    char buf[4096];
    bool killed = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(-pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which alone decides
        // when to give up.
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        result.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and reports -1, as a timed-out one does.
    result.exitCode = (!killed && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string> &argv) { pid_ = Spawn(argv, -1); }

BackgroundProcess::~BackgroundProcess() { Stop(); }

void BackgroundProcess::Stop() {
    // Covers a failed fork and a repeated call, such as the destructor after an explicit Stop;
    // negating -1 would signal process 1.
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    // The group gets about 5 seconds (50 checks, 100 ms apart) to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        usleep(100 * 1000);
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string SoapEnvelope(const std::string &serviceType, const std::string &action,
                         const std::vector<std::pair<std::string, std::string>> &args, const std::string &prefix) {
    std::string inner;
    for (const auto &a : args) inner += "<" + a.first + ">" + a.second + "</" + a.first + ">";
    // Prefix "u" with action Browse gives u:Browse and declares xmlns:u; an empty prefix gives
    // plain Browse under a default namespace.
    std::string open = prefix.empty() ? action : prefix + ":" + action;
    std::string ns = prefix.empty() ? " xmlns=\"" + serviceType + "\"" : " xmlns:" + prefix + "=\"" + serviceType + "\"";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
           "<" + open + ns + ">" + inner + "</" + open + "></s:Body></s:Envelope>";
}

SoapReply PostSoap(const std::string &controlUrl, const std::string &serviceType, const std::string &action,
                   const std::string &envelope) {
    char path[] = "/tmp/dlna-soap-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) {
        (void)!write(fd, envelope.data(), envelope.size());
        close(fd);
    }
    ProcessResult res = RunProcess({"curl", "-s", "--max-time", "15", "-o", "-", "-w", "\n%{http_code}", "-X",
                                    "POST", "-H", "Content-Type: text/xml; charset=\"utf-8\"", "-H",
                                    "SOAPACTION: \"" + serviceType + "#" + action + "\"", "--data-binary",
                                    std::string("@") + path, controlUrl});
    unlink(path);
    SoapReply reply;
    // curl writes the status on a line of its own after the body, so the last newline is the
    // border and newlines inside the body stay.
    size_t nl = res.out.rfind('\n');
    if (nl != std::string::npos) {
        reply.httpStatus = std::atoi(res.out.c_str() + nl + 1);
        reply.body = res.out.substr(0, nl);
    }
    std::smatch m;
    if (std::regex_search(reply.body, m, std::regex("<errorCode>\\s*(-?\\d+)\\s*</errorCode>")))
        reply.errorCode = std::atoi(m[1].str().c_str());
    // The class matches line breaks too, which a dot would not, and the lazy repeat stops at the
    // first closing tag.
    if (std::regex_search(reply.body, m, std::regex("<errorDescription>([\\s\\S]*?)</errorDescription>")))
        reply.errorText = m[1].str();
    return reply;
}

}  // namespace testsupport
