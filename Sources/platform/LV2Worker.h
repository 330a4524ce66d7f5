#pragma once

#include "platform/SPSCRing.h"

#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <semaphore>
#include <thread>

// The worker extension: the plug-in's run() schedules work, which a thread of
// our own performs; its responses go back to the plug-in after its next run.
// Requests and responses cross in preallocated rings; the render side never
// waits (a full ring refuses with LV2_WORKER_ERR_NO_SPACE).
class LV2Worker {
public:
    LV2Worker();
    ~LV2Worker();
    LV2Worker(const LV2Worker &) = delete;
    LV2Worker &operator=(const LV2Worker &) = delete;

    LV2_Worker_Schedule *scheduleFeature() { return &schedule_; }

    // After instantiation: the plug-in's interface, or none; starts the thread.
    void attach(const LV2_Worker_Interface *interface, LV2_Handle handle);

    // Render thread, after each run.
    void deliverResponses();

private:
    struct Message {
        std::uint32_t size = 0;
        std::array<std::uint8_t, 252> data{};
    };

    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void *data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void *data);
    static bool fill(Message &message, uint32_t size, const void *data);
    void serve();

    LV2_Worker_Schedule schedule_;
    const LV2_Worker_Interface *interface_ = nullptr;
    LV2_Handle handle_ = nullptr;
    SPSCRing<Message, 64> requests_;
    SPSCRing<Message, 64> responses_;
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};
