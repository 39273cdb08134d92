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
    // Takes the mutex named sNome when no one holds it; Tomada() tells whether it did.
    // Throws Falha when the mutex can be neither made nor opened for another reason than
    // that someone else made it (then it is held by them, as far as we can tell).
    static Exclusao Tentar(const std::wstring& sNome);

    Exclusao(Exclusao&& outra) noexcept
        : mutex_(std::move(outra.mutex_)),
          tomada_(std::exchange(outra.tomada_, false)),
          abandonada_(outra.abandonada_) {}
    Exclusao& operator=(Exclusao&&) = delete;
    ~Exclusao();

    bool Tomada() const noexcept { return tomada_; }
    // The holder that had it before died without letting go.
    bool Abandonada() const noexcept { return abandonada_; }

private:
    Exclusao() = default;
    HandleKernel mutex_;
    bool tomada_ = false;
    bool abandonada_ = false;
};

}  // namespace plataforma
