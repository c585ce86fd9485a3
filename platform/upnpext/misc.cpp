// Small utilities of the SDK's kind: mutex wrappers, random numbers, sleep.
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/upnpext/upnpext.h"

namespace sdk {

int dlna_pthread_mutex_lock(pthread_mutex_t *mutex) { return mutex ? pthread_mutex_lock(mutex) : EINVAL; }
int dlna_pthread_mutex_unlock(pthread_mutex_t *mutex) { return mutex ? pthread_mutex_unlock(mutex) : EINVAL; }
int dlna_pthread_mutex_destroy(pthread_mutex_t *mutex) { return mutex ? pthread_mutex_destroy(mutex) : EINVAL; }

namespace {

// Seeded once from the system's entropy; the reset token and job delays
// must differ between runs and boxes.
std::mt19937 &Generator() {
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    return generator;
}

}  // namespace

uint32_t upnp_random() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<uint32_t>(Generator()());
}

void upnp_sleep(unsigned int seconds, unsigned int microseconds) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
}

}  // namespace sdk
