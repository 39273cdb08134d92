// One move-only owner for every Windows handle and COM pointer: the traits say what
// the invalid value is and how the handle is given back.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace plataforma {

// Gives a handle a single owner that closes it when the owner dies, is reset or is assigned
// another. Recurso keeps the value and the logic, while a traits struct supplies the handle type,
// the value that means nothing is held and the closing call, so a new kind of handle needs only
// new traits and an alias. Ownership leaves through release() or a move, and both leave the
// invalid value behind, which the destructor skips. The two scope classes at the end apply the
// same pairing to painting and to selecting an object, where a state has to be undone.
template <typename Traits>
class Recurso {
public:
    using Tipo = typename Traits::Tipo;

    Recurso() noexcept = default;
    explicit Recurso(Tipo valor) noexcept : valor_(valor) {}
    ~Recurso() { reset(); }

    Recurso(const Recurso&) = delete;
    Recurso& operator=(const Recurso&) = delete;
    Recurso(Recurso&& outro) noexcept : valor_(outro.release()) {}
    Recurso& operator=(Recurso&& outro) noexcept {
        // The source is emptied before the old handle here is closed, so two owners never hold the
        // same value.
        if (this != &outro) reset(outro.release());
        return *this;
    }

    Tipo get() const noexcept { return valor_; }
    Tipo operator->() const noexcept { return valor_; }  // for COM pointers
    explicit operator bool() const noexcept { return valor_ != Traits::Invalido(); }

    // The new value is stored before the old one is closed, so code that runs during the closing,
    // such as the messages DestroyWindow sends, already sees the new state. The argument must not
    // be the handle already held, which would be closed and kept.
    void reset(Tipo novo = Traits::Invalido()) noexcept {
        Tipo antigo = std::exchange(valor_, novo);
        if (antigo != Traits::Invalido()) Traits::Fechar(antigo);
    }
    // Closing becomes the caller's duty, unless the system has done it already, as when TForm lets
    // go of its window on WM_NCDESTROY.
    Tipo release() noexcept { return std::exchange(valor_, Traits::Invalido()); }

    // For out-parameters of creating calls: gives back the old value first.
    Tipo* put() noexcept {
        // The creating call writes straight over the value, so a handle left here would never be
        // closed.
        reset();
        return &valor_;
    }

private:
    Tipo valor_ = Traits::Invalido();
};

struct TraitsHandle {
    using Tipo = HANDLE;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    static void Fechar(Tipo h) noexcept { ::CloseHandle(h); }
};

// CreateFile reports failure with INVALID_HANDLE_VALUE, not NULL.
struct TraitsArquivo {
    using Tipo = HANDLE;
    // Not constexpr like the others: INVALID_HANDLE_VALUE is an integer cast to a pointer, which a
    // constant expression does not allow.
    static Tipo Invalido() noexcept { return INVALID_HANDLE_VALUE; }
    static void Fechar(Tipo h) noexcept { ::CloseHandle(h); }
};

template <typename T>
struct TraitsGdi {
    using Tipo = T;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    static void Fechar(Tipo h) noexcept { ::DeleteObject(h); }
};

struct TraitsIcone {
    using Tipo = HICON;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    static void Fechar(Tipo h) noexcept { ::DestroyIcon(h); }
};

struct TraitsDcMemoria {
    using Tipo = HDC;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    static void Fechar(Tipo h) noexcept { ::DeleteDC(h); }
};

struct TraitsJanela {
    using Tipo = HWND;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    // DestroyWindow works only on the thread that created the window, so the owner must be reset
    // or destroyed there.
    static void Fechar(Tipo h) noexcept { ::DestroyWindow(h); }
};

template <typename I>
struct TraitsCom {
    using Tipo = I*;
    static constexpr Tipo Invalido() noexcept { return nullptr; }
    static void Fechar(Tipo p) noexcept { p->Release(); }
};

using HandleKernel = Recurso<TraitsHandle>;
using HandleArquivo = Recurso<TraitsArquivo>;
using Fonte = Recurso<TraitsGdi<HFONT>>;
using Bitmap = Recurso<TraitsGdi<HBITMAP>>;
using Pincel = Recurso<TraitsGdi<HBRUSH>>;
using Regiao = Recurso<TraitsGdi<HRGN>>;
using Icone = Recurso<TraitsIcone>;
using DcMemoria = Recurso<TraitsDcMemoria>;
using Janela = Recurso<TraitsJanela>;
template <typename I>
using ComPtr = Recurso<TraitsCom<I>>;

// A second owner of a COM pointer someone else holds.
template <typename I>
ComPtr<I> CopiarCom(I* p) noexcept {
    // The returned owner will call Release once, and this reference pays for it.
    if (p != nullptr) p->AddRef();
    return ComPtr<I>(p);
}

// BeginPaint/EndPaint for one WM_PAINT.
class PinturaEscopo {
public:
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    explicit PinturaEscopo(HWND hwnd) : hwnd_(hwnd) { dc_ = ::BeginPaint(hwnd_, &ps_); }
    ~PinturaEscopo() { ::EndPaint(hwnd_, &ps_); }
    PinturaEscopo(const PinturaEscopo&) = delete;
    PinturaEscopo& operator=(const PinturaEscopo&) = delete;
    HDC Dc() const noexcept { return dc_; }
    const RECT& Area() const noexcept { return ps_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_ = nullptr;
};

// SelectObject that puts the previous object back.
class SelecaoEscopo {
public:
    SelecaoEscopo(HDC dc, HGDIOBJ objeto) : dc_(dc), anterior_(::SelectObject(dc, objeto)) {}
    // Declare this after the owner of the DC: locals die in reverse order, so the old object
    // returns while the DC still exists.
    ~SelecaoEscopo() { ::SelectObject(dc_, anterior_); }
    SelecaoEscopo(const SelecaoEscopo&) = delete;
    SelecaoEscopo& operator=(const SelecaoEscopo&) = delete;

private:
    HDC dc_;
    HGDIOBJ anterior_;
};

}  // namespace plataforma
