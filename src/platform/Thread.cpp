// Threads of our own, on CreateThread: no C++ thread library is needed for two threads.
#include "platform/Thread.h"

#include <objbase.h>

#include <exception>
#include <memory>

#include "platform/Aplicacao.h"
#include "platform/Erros.h"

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

void ExecutarEmSegundoPlano(const std::function<void()>& trabalho) {
    std::exception_ptr erro;
    const HandleKernel thread = IniciarThread([&trabalho, &erro] {
        const ComEscopo com;
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
    });
    const HANDLE h = thread.get();
    // The work cannot be stopped from here: a Cancel meanwhile is acted on by the caller
    // once it has ended.
    for (;;) {
        const DWORD r = ::MsgWaitForMultipleObjectsEx(1, &h, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_OBJECT_0 + 1) {
            Application.ProcessMessages();
        } else {
            // Nothing can be waited for any more: the work still has to end before its
            // captures go out of scope.
            ::WaitForSingleObject(h, INFINITE);
            break;
        }
    }
    if (erro) std::rethrow_exception(erro);
}

}  // namespace plataforma
