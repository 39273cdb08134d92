// One holder at a time on the whole computer: a named mutex, taken without waiting. Named in
// the global namespace it is seen from every session of a terminal server; a holder that
// dies lets go of it (the system abandons it, or it goes with its last handle).
#pragma once

#include <string>
#include <utility>

#include "platform/sistema/Handle.h"

namespace plataforma {

class Exclusao {
public:
    // Makes or opens the mutex named sNome, without taking it. Throws Falha when it can be
    // neither made nor opened: another account may have made it with a permission that
    // shuts everyone out, and such a lock is no one's.
    static Exclusao Abrir(const std::wstring& sNome);

    Exclusao(Exclusao&& outra) noexcept
        : mutex_(std::move(outra.mutex_)),
          tomada_(std::exchange(outra.tomada_, false)),
          abandonada_(outra.abandonada_) {}
    Exclusao& operator=(Exclusao&&) = delete;
    ~Exclusao() { Soltar(); }

    // Takes it when no one holds it, without waiting; whether it is ours now. Throws Falha.
    bool Tomar();
    void Soltar() noexcept;

    bool Tomada() const noexcept { return tomada_; }
    // The holder that had it before the last Tomar died without letting go.
    bool Abandonada() const noexcept { return abandonada_; }

private:
    Exclusao() = default;
    HandleKernel mutex_;
    bool tomada_ = false;
    bool abandonada_ = false;
};

}  // namespace plataforma
