// A top-level window with a fixed client size given at 96 dpi, centred on its screen.
#pragma once

#include <string>

#include "platform/janelas/Controle.h"

namespace plataforma {

enum class BotoesDoTitulo {
    Todos,   // system menu, minimise, maximise and close
    Nenhum,  // a caption with no buttons at all
};

class TForm : public TContainer {
public:
    TForm(std::wstring sCaption, int clientWidth96, int clientHeight96, BotoesDoTitulo icones);
    ~TForm() override;

    const std::wstring& Caption() const noexcept { return sCaption_; }

    void Show();
    void Hide();
    void Close();

    // Destroys the window while the whole object still handles its messages; the owner
    // calls it before deleting the form.
    void Destruir() noexcept;

protected:
    // Builds the window and its controls; the concrete form calls it at the end of its
    // constructor, once its controls exist. Calls FormCreate last.
    void Criar();

    virtual void FormCreate() {}

    // False keeps the window open when it is asked to close.
    virtual bool CloseQuery() { return true; }

    // The Esc key, anywhere in the form; nothing unless the form gives it a meaning.
    virtual void TeclaEsc() {}

    LRESULT Mensagem(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& cliente) override;

private:
    void CriarJanela(HWND hwndPai) override;
    void Dimensionar(UINT dpi, const RECT* sugestao);
    // A screen's work area, and the window's rectangle at a DPI centred on such an area.
    static RECT AreaDeTrabalho(HMONITOR monitor);
    RECT Retangulo(UINT dpi, const RECT& area) const;
    void RestaurarFoco();

    std::wstring sCaption_;
    BotoesDoTitulo icones_;
    Janela janela_;
    HWND foco_ = nullptr;  // the control that had the focus when the window was left
    int idPadrao_ = 0;     // the default button's ID, which Enter presses; 0: none
};

}  // namespace plataforma
