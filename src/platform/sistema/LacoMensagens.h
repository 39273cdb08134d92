// The UI thread's message loop as the layers below the windows see it. A wait on the UI
// thread (a transfer, work on another thread) pumps messages through it and asks it whether
// the program is ending; a control reports an error through it. The application object
// registers itself; a console program registers nothing and gets a plain pump.
#pragma once

#include <windows.h>

#include <string>

namespace plataforma {

class LacoDeMensagens {
public:
    // Handles every pending message of this thread, then returns.
    virtual void ProcessMessages() = 0;
    // Whether the program is ending (its main window closed, say).
    virtual bool Terminated() const noexcept = 0;
    virtual void Terminate() = 0;
    // The default error report of a handler that failed.
    virtual void ShowException(const std::wstring& sMensagem) noexcept = 0;
    // The window that owns the others; nullptr before there is one.
    virtual HWND JanelaPrincipal() const noexcept = 0;

protected:
    ~LacoDeMensagens() = default;
};

// Registers the program's loop (nullptr: none). Done once, on the UI thread, at start.
void RegistrarLaco(LacoDeMensagens* laco) noexcept;

// The registered loop, or a plain one: it dispatches every pending message, never ends the
// program, and reports errors nowhere.
LacoDeMensagens& Laco() noexcept;

}  // namespace plataforma
