#include "contentdb/change_sink.h"

#include <atomic>

namespace {

std::atomic<const DlnaDBChangeSink *> gSink{nullptr};

}  // namespace

void DlnaDBSetChangeSink(const DlnaDBChangeSink *sink) { gSink.store(sink); }

const DlnaDBChangeSink *DlnaDBChanges() {
    const DlnaDBChangeSink *sink = gSink.load();
    return sink && sink->present() ? sink : nullptr;
}
