// Threads of our own, on CreateThread: no C++ thread library is needed for two threads.
#include "platform/sistema/Thread.h"

#include <memory>

#include "platform/sistema/Erros.h"

namespace plataforma {

namespace {

DWORD WINAPI InicioDaThread(void* parametro) noexcept {
    const std::unique_ptr<std::function<void()>> corpo(static_cast<std::function<void()>*>(parametro));
    try {
        (*corpo)();
    } catch (...) {
        // Nothing crosses the thread's Windows frame.
    }
    return 0;
}

}  // namespace

HandleKernel IniciarThread(std::function<void()> corpo) {
    auto parametro = std::make_unique<std::function<void()>>(std::move(corpo));
    HandleKernel thread(::CreateThread(/*lpThreadAttributes*/ nullptr, /*dwStackSize*/ 0, &InicioDaThread,
                                       parametro.get(), /*dwCreationFlags*/ 0, /*lpThreadId*/ nullptr));
    if (!thread) LancarErroWin32(L"iniciar uma thread", ::GetLastError());
    parametro.release();  // the thread's own now
    return thread;
}

}  // namespace plataforma
