// Threads of our own, for work that must not hold up the UI thread, and a lock between them.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/sistema/Handle.h"

namespace plataforma {

// A lock between threads (a slim reader/writer lock, taken exclusively), with its scope.
class Trava {
public:
    Trava() = default;
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

    class Escopo {
    public:
        explicit Escopo(Trava& trava) noexcept : trava_(trava) { ::AcquireSRWLockExclusive(&trava_.srw_); }
        ~Escopo() { ::ReleaseSRWLockExclusive(&trava_.srw_); }
        Escopo(const Escopo&) = delete;
        Escopo& operator=(const Escopo&) = delete;

    private:
        Trava& trava_;
    };

private:
    SRWLOCK srw_ = SRWLOCK_INIT;
};

// Starts corpo on a new thread and returns the thread's handle (wait on it to join; closing
// it lets the thread go). Nothing leaves corpo by an exception: one is swallowed there, so
// the body must catch what it wants to report.
HandleKernel IniciarThread(std::function<void()> corpo);

}  // namespace plataforma
