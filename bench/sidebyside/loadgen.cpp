// Load client for the side-by-side benchmark: sends one HTTP request per
// TCP connection (libupnp-based servers answer one request a connection)
// from a pool of threads, for a bounded count and time, and prints one JSON
// line: requests per second and latency percentiles of the good answers.
//
//   dlna_bench_load HOST PORT PATH REQUEST_FILE THREADS MAX_REQUESTS SECONDS EXPECT
//
// REQUEST_FILE holds the whole request (request line, headers, body); an
// answer is good when its status is 200 and it contains EXPECT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    sockaddr_in address{};
    std::string request;
    std::string expect;
};

struct Totals {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    uint64_t errors = 0;
    uint64_t bytes = 0;
    std::string firstError;
};

// One request on a fresh connection; the answer's bytes, or "" on failure.
bool Exchange(const Target &t, std::string *answer, std::string *error) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + strerror(errno);
        return false;
    }
    timeval timeout{10, 0};  // bounds connect, every send and every receive
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&t.address), sizeof t.address) == 0;
    if (!ok) *error = std::string("connect: ") + strerror(errno);
    size_t sent = 0;
    while (ok && sent < t.request.size()) {
        ssize_t n = send(fd, t.request.data() + sent, t.request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            *error = std::string("send: ") + strerror(errno);
            ok = false;
        } else {
            sent += static_cast<size_t>(n);
        }
    }
    char buffer[65536];
    while (ok) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n < 0) {
            *error = std::string("recv: ") + strerror(errno);
            ok = false;
            break;
        }
        answer->append(buffer, static_cast<size_t>(n));
    }
    // The server closed first; a reset close leaves no TIME_WAIT here.
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
    return ok;
}

bool Good(const Target &t, const std::string &answer, std::string *error) {
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 && answer.compare(0, 9, "HTTP/1.0 ") != 0) {
        *error = "no HTTP status line";
        return false;
    }
    if (answer.compare(9, 3, "200") != 0) {
        *error = "status " + answer.substr(9, 3);
        return false;
    }
    if (!t.expect.empty() && answer.find(t.expect) == std::string::npos) {
        *error = "answer lacks " + t.expect;
        return false;
    }
    return true;
}

double Percentile(const std::vector<double> &sorted, double p) {
    if (sorted.empty()) return 0;
    size_t i = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 9) {
        fprintf(stderr, "usage: %s HOST PORT PATH REQUEST_FILE THREADS MAX_REQUESTS SECONDS EXPECT\n", argv[0]);
        return 2;
    }
    Target target;
    target.address.sin_family = AF_INET;
    target.address.sin_port = htons(static_cast<uint16_t>(atoi(argv[2])));
    if (inet_pton(AF_INET, argv[1], &target.address.sin_addr) != 1) {
        fprintf(stderr, "bad address %s\n", argv[1]);
        return 2;
    }
    std::ifstream in(argv[4], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    target.request = text.str();
    if (target.request.empty()) {
        fprintf(stderr, "empty request file %s\n", argv[4]);
        return 2;
    }
    int threads = std::max(1, atoi(argv[5]));
    long maxRequests = std::max(1L, atol(argv[6]));
    double seconds = std::max(0.1, atof(argv[7]));
    target.expect = argv[8];

    Totals totals;
    std::atomic<long> issued{0};
    Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            std::vector<double> mine;
            uint64_t errors = 0, bytes = 0;
            std::string firstError;
            while (issued.fetch_add(1) < maxRequests && Clock::now() < deadline) {
                std::string answer, error;
                Clock::time_point begin = Clock::now();
                bool ok = Exchange(target, &answer, &error) && Good(target, answer, &error);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                if (ok) {
                    mine.push_back(ms);
                    bytes += answer.size();
                } else {
                    ++errors;
                    if (firstError.empty()) firstError = error;
                }
            }
            std::lock_guard<std::mutex> lock(totals.mutex);
            totals.latenciesMs.insert(totals.latenciesMs.end(), mine.begin(), mine.end());
            totals.errors += errors;
            totals.bytes += bytes;
            if (totals.firstError.empty()) totals.firstError = firstError;
        });
    }
    for (std::thread &t : pool) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> &lat = totals.latenciesMs;
    std::sort(lat.begin(), lat.end());
    std::string firstError;
    for (char c : totals.firstError) firstError += (c == '"' || c == '\\') ? '\'' : c;
    printf("{\"ok\": %zu, \"errors\": %llu, \"seconds\": %.3f, \"rps\": %.1f, \"p50_ms\": %.3f, \"p90_ms\": %.3f, "
           "\"p99_ms\": %.3f, \"bytes\": %llu, \"threads\": %d, \"first_error\": \"%s\"}\n",
           lat.size(), static_cast<unsigned long long>(totals.errors), elapsed,
           static_cast<double>(lat.size()) / elapsed, Percentile(lat, 0.5), Percentile(lat, 0.9),
           Percentile(lat, 0.99), static_cast<unsigned long long>(totals.bytes), threads, firstError.c_str());
    return lat.empty() ? 1 : 0;
}
