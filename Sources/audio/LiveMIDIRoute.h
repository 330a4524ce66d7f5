#pragma once

#include "audio/AUInstrumentHost.h"
#include "audio/AudioUnitError.h"

#include <memory>
#include <mutex>

// Carries live messages from a receive thread to the instrument host, which
// the main thread may create at any time.
class LiveMIDIRoute {
public:
    void attach(const std::shared_ptr<AUInstrumentHost> &host)
    {
        std::lock_guard guard(lock_);
        host_ = host;
    }

    std::optional<ScoreloomError> send(const QByteArray &message)
    {
        std::shared_ptr<AUInstrumentHost> host;
        {
            std::lock_guard guard(lock_);
            host = host_.lock();
        }
        if (!host)
            return AudioUnitError::make(AudioUnitError::KeyboardWithoutInstrument);
        return host->sendLiveMIDI(message);
    }

private:
    std::mutex lock_;
    std::weak_ptr<AUInstrumentHost> host_;
};
