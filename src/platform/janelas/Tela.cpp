// The application-wide mouse pointer. Windows ask for it on WM_SETCURSOR; a change is
// shown at once when the pointer is over one of our windows, even while the thread is
// blocked in a download and handles no messages.
#include "platform/janelas/Tela.h"

#include <windows.h>

namespace plataforma {

TScreen Screen;

void TScreen::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    POINT ponto{};
    if (!::GetCursorPos(&ponto)) return;
    const HWND sobMouse = ::WindowFromPoint(ponto);
    if (sobMouse == nullptr ||
        ::GetWindowThreadProcessId(sobMouse, /*lpdwProcessId*/ nullptr) != ::GetCurrentThreadId()) {
        return;
    }
    ::SetCursor(::LoadCursorW(/*hInstance*/ nullptr, cursor == TCursor::crHourGlass ? IDC_WAIT : IDC_ARROW));
}

}  // namespace plataforma
