/*
 * Moves a plug-in's slow work off the render thread. scheduleWork queues a request and wakes the
 * thread in serve, which calls work(); answers queue through respond until deliverResponses hands
 * them over.
 */
#include "platform/LV2Worker.h"

#include <cstring>

LV2Worker::LV2Worker()
{
    schedule_.handle = this;
    schedule_.schedule_work = &LV2Worker::scheduleWork;
}

LV2Worker::~LV2Worker()
{
    if (thread_.joinable()) {
        // Set before the release, so the woken thread sees it and leaves; requests still queued
        // are dropped.
        quit_.store(true);
        wake_.release();
        thread_.join();
    }
}

void LV2Worker::attach(const LV2_Worker_Interface *interface, LV2_Handle handle)
{
    interface_ = interface;
    handle_ = handle;
    // The thread starts after both fields are set, as serve reads them without a lock.
    if (interface_ && interface_->work && !thread_.joinable())
        thread_ = std::thread([this] { serve(); });
}

bool LV2Worker::fill(Message &message, uint32_t size, const void *data)
{
    // A message holds at most 252 bytes; larger ones are refused, not cut.
    if (size > message.data.size())
        return false;
    message.size = size;
    std::memcpy(message.data.data(), data, size);
    return true;
}

LV2_Worker_Status LV2Worker::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void *data)
{
    auto *self = static_cast<LV2Worker *>(handle);
    Message message;
    if (!self->interface_ || !fill(message, size, data) || !self->requests_.push(message))
        return LV2_WORKER_ERR_NO_SPACE;
    self->wake_.release();
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status LV2Worker::respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void *data)
{
    auto *self = static_cast<LV2Worker *>(handle);
    Message message;
    if (!fill(message, size, data) || !self->responses_.push(message))
        return LV2_WORKER_ERR_NO_SPACE;
    return LV2_WORKER_SUCCESS;
}

void LV2Worker::serve()
{
    for (;;) {
        wake_.acquire();
        if (quit_.load())
            return;
        // One wake-up may drain several requests, and the surplus wake-ups then find the ring
        // empty.
        while (const Message *message = requests_.front()) {
            interface_->work(handle_, &LV2Worker::respond, this, message->size, message->data.data());
            // Popped only after work() returns, because it reads the data in place.
            requests_.pop();
        }
    }
}

void LV2Worker::deliverResponses()
{
    if (!interface_)
        return;
    while (const Message *message = responses_.front()) {
        if (interface_->work_response)
            interface_->work_response(handle_, message->size, message->data.data());
        responses_.pop();
    }
    // Called even when no response arrived.
    if (interface_->end_run)
        interface_->end_run(handle_);
}
