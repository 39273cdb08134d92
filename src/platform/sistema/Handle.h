// One move-only owner for every Windows handle and COM pointer: its type says what the
// invalid value is and how the handle is given back.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <utility>

namespace plataforma {

// T is the handle's type, Fechar the function that gives it back, kInvalido the value
// that means "none" (CreateFile says failure with -1, everything else with 0).
template <typename T, auto Fechar, std::intptr_t kInvalido = 0>
class Recurso {
public:
    using Tipo = T;

    Recurso() noexcept = default;
    explicit Recurso(T valor) noexcept : valor_(valor) {}
    ~Recurso() { reset(); }

    Recurso(const Recurso&) = delete;
    Recurso& operator=(const Recurso&) = delete;
    Recurso(Recurso&& outro) noexcept : valor_(outro.release()) {}
    Recurso& operator=(Recurso&& outro) noexcept {
        if (this != &outro) reset(outro.release());
        return *this;
    }

    T get() const noexcept { return valor_; }
    T operator->() const noexcept { return valor_; }  // for COM pointers
    explicit operator bool() const noexcept { return valor_ != Invalido(); }

    void reset(T novo = Invalido()) noexcept {
        T antigo = std::exchange(valor_, novo);
        if (antigo != Invalido()) Fechar(antigo);
    }
    T release() noexcept { return std::exchange(valor_, Invalido()); }

    // For out-parameters of creating calls: gives back the old value first.
    T* put() noexcept {
        reset();
        return &valor_;
    }

    static T Invalido() noexcept { return reinterpret_cast<T>(kInvalido); }

private:
    T valor_ = Invalido();
};

template <typename I>
void LiberarCom(I* p) noexcept {
    p->Release();
}

using HandleKernel = Recurso<HANDLE, &::CloseHandle>;
using HandleArquivo = Recurso<HANDLE, &::CloseHandle, -1>;
// What the system allocated for us with LocalAlloc (a security descriptor, a SID's text).
using MemoriaLocal = Recurso<HLOCAL, &::LocalFree>;
using Fonte = Recurso<HFONT, &::DeleteObject>;
using Bitmap = Recurso<HBITMAP, &::DeleteObject>;
using Pincel = Recurso<HBRUSH, &::DeleteObject>;
using Regiao = Recurso<HRGN, &::DeleteObject>;
using Icone = Recurso<HICON, &::DestroyIcon>;
using DcMemoria = Recurso<HDC, &::DeleteDC>;
using Janela = Recurso<HWND, &::DestroyWindow>;
template <typename I>
using ComPtr = Recurso<I*, &LiberarCom<I>>;

// A second owner of a COM pointer someone else holds.
template <typename I>
ComPtr<I> CopiarCom(I* p) noexcept {
    if (p != nullptr) p->AddRef();
    return ComPtr<I>(p);
}

// BeginPaint/EndPaint for one WM_PAINT.
class PinturaEscopo {
public:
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

// COM initialised as an apartment on this thread for the length of a scope; given back only
// when it was taken.
class ComEscopo {
public:
    ComEscopo() noexcept : hr_(::CoInitializeEx(/*pvReserved*/ nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComEscopo() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    ComEscopo(const ComEscopo&) = delete;
    ComEscopo& operator=(const ComEscopo&) = delete;
    HRESULT Resultado() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// SelectObject that puts the previous object back.
class SelecaoEscopo {
public:
    SelecaoEscopo(HDC dc, HGDIOBJ objeto) : dc_(dc), anterior_(::SelectObject(dc, objeto)) {}
    ~SelecaoEscopo() { ::SelectObject(dc_, anterior_); }
    SelecaoEscopo(const SelecaoEscopo&) = delete;
    SelecaoEscopo& operator=(const SelecaoEscopo&) = delete;

private:
    HDC dc_;
    HGDIOBJ anterior_;
};

}  // namespace plataforma
