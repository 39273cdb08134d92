// Work on another thread, awaited while the application handles its messages.
#include "platform/janelas/SegundoPlano.h"

#include <windows.h>

#include <exception>

#include "platform/janelas/Aplicacao.h"
#include "platform/sistema/Handle.h"
#include "platform/sistema/Thread.h"

namespace plataforma {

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
