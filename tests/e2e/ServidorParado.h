// A loopback HTTP server of the test's own that answers one request with headers and the
// start of a body, then sends nothing more until it is destroyed: a server that stalls.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace teste {

class ServidorParado {
public:
    // Announces tamanhoAnunciado bytes, sends tamanhoEnviado of them, then waits.
    ServidorParado(size_t tamanhoAnunciado, size_t tamanhoEnviado);
    ~ServidorParado();
    ServidorParado(const ServidorParado&) = delete;
    ServidorParado& operator=(const ServidorParado&) = delete;

    // http://127.0.0.1:PORT
    std::string Url() const;

    // True once a client has connected and received the first part.
    bool Atendeu() const noexcept { return atendeu_; }

private:
    void Atender();

    unsigned long long escuta_;
    unsigned short porta_ = 0;
    size_t anunciado_;
    size_t enviado_;
    std::atomic<bool> parar_{false};
    std::atomic<bool> atendeu_{false};
    std::thread thread_;
};

}  // namespace teste
