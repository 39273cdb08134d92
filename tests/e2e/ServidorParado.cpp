// The stalling server, over winsock.
#include "e2e/ServidorParado.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace teste {

ServidorParado::ServidorParado(size_t tamanhoAnunciado, size_t tamanhoEnviado)
    : anunciado_(tamanhoAnunciado), enviado_(tamanhoEnviado) {
    WSADATA wsa{};
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname reads it back below for Url().
    endereco.sin_port = 0;
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(s, 4) != 0) {
        throw std::runtime_error("servidor parado: socket");
    }
    int tamanho = sizeof endereco;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    porta_ = ntohs(endereco.sin_port);
    escuta_ = s;
    // Started last because Atender reads escuta_. A client that connects before accept runs waits
    // in the listen queue.
    thread_ = std::thread([this] { Atender(); });
}

ServidorParado::~ServidorParado() {
    // Both steps come before the join: the flag ends the waiting loop within some 20 ms, and
    // closing the listening socket releases an accept that no client ever reached. Without them
    // join could wait for good.
    parar_ = true;
    ::closesocket(static_cast<SOCKET>(escuta_));
    thread_.join();
    ::WSACleanup();
}

std::string ServidorParado::Url() const {
    return "http://127.0.0.1:" + std::to_string(porta_);
}

void ServidorParado::Atender() {
    const SOCKET cliente = ::accept(static_cast<SOCKET>(escuta_), nullptr, nullptr);
    if (cliente == INVALID_SOCKET) return;
    // The request is read once and not parsed, so whatever path is asked for gets the same answer.
    char pedido[4096];
    ::recv(cliente, pedido, sizeof pedido, 0);
    // The length announced is that of the whole body. With 1000000 announced and 100000 sent, the
    // client is left waiting for the other 900000 bytes.
    const std::string cabecalho = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                  "Content-Length: " + std::to_string(anunciado_) + "\r\n\r\n";
    ::send(cliente, cabecalho.data(), static_cast<int>(cabecalho.size()), 0);
    const std::string corpo(enviado_, 'Z');
    ::send(cliente, corpo.data(), static_cast<int>(corpo.size()), 0);
    atendeu_ = true;
    while (!parar_) ::Sleep(20);  // and never a byte more
    ::closesocket(cliente);
}

}  // namespace teste
