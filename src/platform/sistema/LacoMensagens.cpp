// The registered message loop, and the plain one used where none is registered.
#include "platform/sistema/LacoMensagens.h"

namespace plataforma {

namespace {

// Supplies the message loop that lower layers pump while they wait. Laco() hands out the
// registered loop, or the static LacoSimples when the pointer is null, so callers always get a
// usable reference. The pointer has no lock and does not own the loop, which must outlive its
// registration.
class LacoSimples final : public LacoDeMensagens {
public:
    void ProcessMessages() override {
        MSG msg{};
        while (::PeekMessageW(&msg, /*hWnd*/ nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // WM_QUIT is taken off the queue here, so the flag is what remembers it for
                // Terminated().
                encerrado_ = true;
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    bool Terminated() const noexcept override { return encerrado_; }
    void Terminate() override {
        encerrado_ = true;
        ::PostQuitMessage(0);
    }
    void ShowException(const std::wstring&) noexcept override {}
    HWND JanelaPrincipal() const noexcept override { return nullptr; }

private:
    bool encerrado_ = false;
};

LacoSimples lacoSimples;
LacoDeMensagens* registrado = nullptr;

}  // namespace

void RegistrarLaco(LacoDeMensagens* laco) noexcept {
    registrado = laco;
}

LacoDeMensagens& Laco() noexcept {
    return registrado != nullptr ? *registrado : lacoSimples;
}

}  // namespace plataforma
