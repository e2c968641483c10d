#pragma once

#include <memory>
#include <mutex>

namespace pelmora {

// What an audio output plays: the engine of the moment, if any, handed over
// between the window's thread, which changes it, and the output's thread,
// which takes it when it starts.
template <typename Engine>
class EngineSlot {
public:
    std::shared_ptr<Engine> Get()
    {
        std::lock_guard guard(lock_);
        return engine_;
    }
    void Set(std::shared_ptr<Engine> next)
    {
        std::lock_guard guard(lock_);
        engine_ = std::move(next);
    }

private:
    std::mutex lock_;
    std::shared_ptr<Engine> engine_;
};

} // namespace pelmora
