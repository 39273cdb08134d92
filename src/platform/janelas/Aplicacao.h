// The application object: the forms it owns, the message loop, the message boxes and
// the default error report.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

class TForm;

class TApplication final : public LacoDeMensagens {
public:
    // The loop that waits below the windows pump and ask (LacoMensagens.h).
    TApplication() noexcept;
    // Destroys the windows of the forms still here before the forms themselves.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // COM for the downloads and the common controls for the visual style.
    void Initialize();

    // The main window owns the taskbar button; other windows are owned by it.
    bool MainFormOnTaskBar = false;

    // Caption of the default error report.
    std::wstring Title = L"ZVRUpdate";

    // Creates a form owned by the application; the first one is the main window.
    template <typename T>
    void CreateForm(T*& referencia) {
        auto form = std::make_unique<T>();
        referencia = form.get();
        Adotar(std::move(form));
    }

    // Destroys a form the application owns, and clears the caller's reference.
    template <typename T>
    void Release(T*& referencia) {
        Liberar(referencia);
        referencia = nullptr;
    }

    TForm* MainForm() const noexcept { return mainForm_; }

    // Shows the main window and runs the message loop until Terminate.
    void Run();

    // Handles every pending message, then returns.
    void ProcessMessages() override;

    // Asks the message loop to end.
    void Terminate() override;
    bool Terminated() const noexcept override { return terminated_; }

    // A message box modal for the whole application: every window of ours is disabled
    // while it is up. Returns the button pressed (IDYES, IDNO, IDOK).
    int MessageBox(const std::wstring& sTexto, const std::wstring& sTitulo, UINT flags);

    // The default error report: an error box with the application's title; a full stop
    // is added when the message ends in a character above it. The program goes on.
    void ShowException(const std::wstring& sMensagem) noexcept override;

    HWND JanelaPrincipal() const noexcept override;

private:
    void Adotar(std::unique_ptr<TForm> form);
    void Liberar(TForm* form);
    void Despachar(MSG& msg);

    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool comIniciado_ = false;
};

extern TApplication Application;

}  // namespace plataforma
