// A cleanup that runs when its scope ends, however it ends (a return, an error passing), or
// earlier when asked; the one way to write such a cleanup here.
#pragma once

#include <utility>

namespace plataforma {

template <typename F>
class AoSair {
public:
    explicit AoSair(F limpeza) noexcept : limpeza_(std::move(limpeza)) {}
    ~AoSair() { Agora(); }
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

    // Runs the cleanup now, once; the end of the scope then does nothing.
    void Agora() noexcept {
        if (!ativo_) return;
        ativo_ = false;
        limpeza_();
    }

    // The cleanup is not wanted any more.
    void Dispensar() noexcept { ativo_ = false; }

private:
    F limpeza_;
    bool ativo_ = true;
};

}  // namespace plataforma
