// Collects the stack's log lines while it lives (all levels on).
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/log.h"

namespace testsupport {

class LogCapture {
public:
    // The level in force is read before the body raises it to 3, so that the destructor can put it
    // back.
    LogCapture() : savedLevel_(sdk::gulUpnpLogLevel.load()) {
        sdk::gulUpnpLogLevel = 3;
        android_log::SetSink([this](int, const std::string &, const std::string &line) {
            // lines_ is shared by whichever thread logs and the test that reads, so each access
            // takes the mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() {
        // The sink goes first: its lambda uses mutex_ and lines_, which are destroyed once this
        // body ends.
        android_log::SetSink(nullptr);
        sdk::gulUpnpLogLevel = savedLevel_;
    }
    // The sink holds this object's address, and a copy's destructor would remove it while the
    // original still collects.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Whether a line that holds text was logged.
    bool Contains(const std::string &text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int32_t savedLevel_;
};

}  // namespace testsupport
