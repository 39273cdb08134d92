// Threads of our own, for work that must not hold up the UI thread: a plain one, and one
// whose end the UI thread awaits while it goes on handling its messages.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/Handle.h"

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

// Runs trabalho on a thread of its own, with COM initialised there as an apartment, and
// returns when it has ended; meanwhile this thread handles its messages, so its windows
// paint and their buttons work. An exception of trabalho is raised here.
void ExecutarEmSegundoPlano(const std::function<void()>& trabalho);

}  // namespace plataforma
