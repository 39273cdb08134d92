// The tests' loopback server, over winsock.
#include "support/ServidorTeste.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace teste {

namespace {

// No connection is held longer than this, whatever its mode.
constexpr ULONGLONG kMaiorConexaoMs = 120000;

// One send may take only part of the buffer, so the loop moves the pointer on by what was taken
// until n reaches 0. False means the connection can take no more; an n of 0 returns true without a
// call.
bool Enviar(SOCKET s, const char* dados, size_t n) {
    while (n > 0) {
        const int r = ::send(s, dados, static_cast<int>(n), 0);
        if (r <= 0) return false;
        dados += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// True once the client has closed its end (or the connection broke), waiting up to ms.
bool ClienteSaiu(SOCKET s, long ms) {
    fd_set conjunto;
    FD_ZERO(&conjunto);
    FD_SET(s, &conjunto);
    // The wait is split into whole seconds and the rest in microseconds: 500 ms becomes 0 s and
    // 500000 us.
    timeval espera{ms / 1000, (ms % 1000) * 1000};
    // A timeout counts as a client still there, which lets callers use this function as a timed
    // pause as well.
    if (::select(0, &conjunto, nullptr, nullptr, &espera) <= 0) return false;
    char c;
    // A readable socket means either data or the end. The byte read here is thrown away: recv
    // gives 0 for an orderly close and a negative value for a broken connection, and 1 means the
    // client is still there.
    return ::recv(s, &c, 1, 0) <= 0;
}

}  // namespace

ServidorTeste::ServidorTeste(Modo modo, unsigned long long anunciado, unsigned long long corpoEnviado,
                             std::string inicioDoCorpo, std::string sTipo)
    : modo_(modo),
      anunciado_(anunciado),
      corpoEnviado_(corpoEnviado),
      inicioDoCorpo_(std::move(inicioDoCorpo)),
      sTipo_(std::move(sTipo)) {
    // Called from the body, once every member is initialised, because Abrir starts the thread that
    // reads them.
    Abrir();
}

ServidorTeste::ServidorTeste(std::string resposta, unsigned long msGotejo)
    : modo_(Modo::Fixo),
      anunciado_(0),
      corpoEnviado_(0),
      inicioDoCorpo_(std::move(resposta)),
      msGotejo_(msGotejo) {
    Abrir();
}

ServidorTeste::ServidorTeste(Arquivo arquivo)
    : modo_(Modo::Arquivo), anunciado_(0), corpoEnviado_(0), arquivo_(std::move(arquivo)) {
    Abrir();
}

std::vector<std::string> ServidorTeste::Pedidos() const {
    // The server's thread appends to the list while a test may be reading it, so the copy is made
    // under the lock.
    const std::lock_guard<std::mutex> trava(travaPedidos_);
    return pedidos_;
}

std::string RespostaHttp(const std::string& sStatus, const std::string& sCabecalhos,
                         const std::string& corpo) {
    return "HTTP/1.1 " + sStatus + "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n" +
           sCabecalhos + "Connection: close\r\n\r\n" + corpo;
}

namespace {

// The value of a request header (name in lower case), or "".
std::string Cabecalho(const std::string& pedido, const std::string& sNome) {
    size_t i = 0;
    // Searching from the first CR LF skips the request line. A line without a colon, such as the
    // blank one that ends the head, is passed over, and the first header with the name wins.
    while ((i = pedido.find("\r\n", i)) != std::string::npos) {
        i += 2;
        const size_t fim = pedido.find("\r\n", i);
        const std::string linha = pedido.substr(i, fim - i);
        const size_t doisPontos = linha.find(':');
        if (doisPontos == std::string::npos) continue;
        std::string nome = linha.substr(0, doisPontos);
        // tolower is undefined for negative values, hence the cast to unsigned char first.
        for (char& c : nome) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
        if (nome != sNome) continue;
        size_t v = doisPontos + 1;
        while (v < linha.size() && linha[v] == ' ') ++v;
        return linha.substr(v);
    }
    return {};
}

}  // namespace

bool ServidorTeste::ServirArquivo(unsigned long long conexao, const std::string& pedido) {
    const auto cliente = static_cast<SOCKET>(conexao);
    const Arquivo& a = arquivo_;
    // Counts from 1 and includes the fixed answers. Only the server's thread gets here, one
    // connection at a time, so the counter needs no lock.
    const int n = ++respostasDoArquivo_;
    if (static_cast<size_t>(n) <= a.antes.size()) {
        const std::string& r = a.antes[static_cast<size_t>(n) - 1];
        enviados_ += r.size();
        return Enviar(cliente, r.data(), r.size());
    }
    // With two answers in antes, requests 1 and 2 take antes[0] and antes[1], and request 3 is the
    // file's answer number 1. The change of content and the cuts below count by this number.
    const int nDoArquivo = n - static_cast<int>(a.antes.size());
    const bool mudou = !a.conteudoDepois.empty() && nDoArquivo >= 2;
    const std::string& conteudo = mudou ? a.conteudoDepois : a.conteudo;
    const std::string sEtag = mudou ? "\"v2\"" : a.sEtag;

    unsigned long long inicio = 0;
    const std::string sRange = Cabecalho(pedido, "range");
    const std::string sIfRange = Cabecalho(pedido, "if-range");
    // An If-Range that differs from the current ETag makes the Range ignored, so a client resuming
    // after the file changed gets the whole new file with 200.
    if (a.intervalos && sRange.rfind("bytes=", 0) == 0 && (sIfRange.empty() || sIfRange == sEtag)) {
        // Only the first byte asked for is read: "bytes=400-" gives 400, and an end after the dash
        // has no effect. A start at or past the end of the file falls back to 0, which is answered
        // with 200 and the whole file.
        inicio = std::strtoull(sRange.c_str() + 6, nullptr, 10);
        if (inicio >= conteudo.size()) inicio = 0;
    }
    std::string cabecalho;
    if (inicio > 0) {
        // inicioErrado alters only the header; the body still starts at inicio. For 1000 bytes
        // resumed at 400, the honest header is "bytes 400-999/1000" with a Content-Length of 600.
        const unsigned long long nomeado =
            a.inicioErrado >= 0 ? static_cast<unsigned long long>(a.inicioErrado) : inicio;
        cabecalho = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(nomeado) + "-" +
                    std::to_string(conteudo.size() - 1) + "/" + std::to_string(conteudo.size()) + "\r\n";
    } else {
        cabecalho = "HTTP/1.1 200 OK\r\n";
    }
    cabecalho += "Content-Type: " + a.sTipo +
                 "\r\nContent-Length: " + std::to_string(conteudo.size() - inicio) + "\r\n";
    const std::string& sEtagEnviado = inicio > 0 && !a.sEtagDoIntervalo.empty() ? a.sEtagDoIntervalo : sEtag;
    if (!sEtagEnviado.empty()) cabecalho += "ETag: " + sEtagEnviado + "\r\n";
    if (a.intervalos) cabecalho += "Accept-Ranges: bytes\r\n";
    cabecalho += "Connection: close\r\n\r\n";
    if (!Enviar(cliente, cabecalho.data(), cabecalho.size())) return false;
    unsigned long long fim = conteudo.size();
    // The cut counts from the start of this answer, not of the file: resumed at 400 with
    // cortarApos 300, bytes 400 to 699 go out although Content-Length promised the full rest. True
    // is still returned, so Atender closes in order and the client sees a short body.
    if (a.cortarApos >= 0 && (a.cortes < 0 || nDoArquivo <= a.cortes)) {
        fim = std::min<unsigned long long>(fim, inicio + static_cast<unsigned long long>(a.cortarApos));
    }
    // Blocks of 64 KB let the loop notice parar_ between sends and keep enviados_ current. The
    // generated headers are not counted in enviados_, whereas fixed answers are counted whole.
    for (unsigned long long i = inicio; i < fim;) {
        const size_t bloco = static_cast<size_t>(std::min<unsigned long long>(64 * 1024, fim - i));
        if (parar_ || !Enviar(cliente, conteudo.data() + i, bloco)) return false;
        i += bloco;
        enviados_ += bloco;
    }
    return true;
}

void ServidorTeste::Abrir() {
    WSADATA wsa{};
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) throw std::runtime_error("servidor de teste: WSAStartup");
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one and getsockname reports which.
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int tamanho = sizeof endereco;
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(s, 8) != 0 || ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        ::WSACleanup();
        throw std::runtime_error("servidor de teste: socket");
    }
    // Not handed down to the programs a test starts: they would hold the port open.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    porta_ = ntohs(endereco.sin_port);
    escuta_ = s;
    // Started last: Servir uses escuta_ at once.
    thread_ = std::thread([this] { Servir(); });
}

ServidorTeste::~ServidorTeste() {
    // The flag must be set before the join, or Servir would never leave its loop. The listening
    // socket is closed only after the join because the thread still selects on it until then.
    parar_ = true;
    thread_.join();
    ::closesocket(static_cast<SOCKET>(escuta_));
    ::WSACleanup();
}

std::string ServidorTeste::Url() const {
    return "http://127.0.0.1:" + std::to_string(porta_);
}

void ServidorTeste::Servir() {
    const auto escuta = static_cast<SOCKET>(escuta_);
    while (!parar_) {
        fd_set conjunto;
        FD_ZERO(&conjunto);
        FD_SET(escuta, &conjunto);
        // A tenth of a second at most passes before parar_ is looked at again. Connections are
        // served one by one on this thread; others wait in the listen queue meanwhile.
        timeval espera{0, 100000};
        if (::select(0, &conjunto, nullptr, nullptr, &espera) <= 0) continue;
        const SOCKET cliente = ::accept(escuta, nullptr, nullptr);
        if (cliente == INVALID_SOCKET) continue;
        ++conexoes_;
        atendeu_ = false;
        Atender(cliente);
    }
}

void ServidorTeste::Atender(unsigned long long conexao) {
    const auto cliente = static_cast<SOCKET>(conexao);
    const ULONGLONG inicio = ::GetTickCount64();
    // The request head, up to its blank line.
    std::string pedido;
    char bloco[4096];
    // Five seconds of silence or a closed connection ends the reading, and whatever came is still
    // recorded and answered according to the mode.
    while (pedido.find("\r\n\r\n") == std::string::npos) {
        fd_set conjunto;
        FD_ZERO(&conjunto);
        FD_SET(cliente, &conjunto);
        timeval espera{5, 0};
        if (::select(0, &conjunto, nullptr, nullptr, &espera) <= 0) break;
        const int n = ::recv(cliente, bloco, sizeof bloco, 0);
        if (n <= 0) break;
        pedido.append(bloco, static_cast<size_t>(n));
    }

    {
        // Recorded before anything is answered, so a client that has its answer already finds its
        // request in Pedidos.
        const std::lock_guard<std::mutex> trava(travaPedidos_);
        pedidos_.push_back(pedido.substr(0, pedido.find("\r\n\r\n")));
    }
    bool aberta = true;
    if (modo_ == Modo::Arquivo) {
        aberta = ServirArquivo(conexao, pedido);
    } else if (modo_ == Modo::Fixo && msGotejo_ > 0) {
        aberta = Gotejar(conexao);
    } else if (modo_ == Modo::Fixo) {
        aberta = Enviar(cliente, inicioDoCorpo_.data(), inicioDoCorpo_.size());
        enviados_ += inicioDoCorpo_.size();
    } else if (modo_ != Modo::SemResposta) {
        std::string cabecalho = "HTTP/1.1 200 OK\r\nContent-Type: " + sTipo_ + "\r\n";
        if (anunciado_ > 0) cabecalho += "Content-Length: " + std::to_string(anunciado_) + "\r\n";
        cabecalho += "Connection: close\r\n\r\n";
        aberta = Enviar(cliente, cabecalho.data(), cabecalho.size());
        // Completo with a length announced sends all of it; otherwise corpoEnviado_ decides. Curto
        // with 1000 announced and 300 to send therefore stops 700 bytes short.
        const unsigned long long total =
            modo_ == Modo::Completo && anunciado_ > 0 ? anunciado_ : corpoEnviado_;
        std::string corpo(64 * 1024, 'A');
        unsigned long long enviados = 0;
        // 400 bytes every half second, while the client stays.
        while (aberta && modo_ == Modo::Goteja && enviados < corpoEnviado_ && !parar_ &&
               ::GetTickCount64() - inicio < kMaiorConexaoMs) {
            const size_t n = static_cast<size_t>(std::min<unsigned long long>(400, corpoEnviado_ - enviados));
            // The half-second wait for the client to leave is also what paces the drip: 1000 bytes
            // go as 400, 400 and 200.
            aberta = Enviar(cliente, corpo.data(), n) && !ClienteSaiu(cliente, 500);
            enviados += n;
            enviados_ += n;
        }
        while (aberta && modo_ != Modo::Goteja && enviados < total && !parar_ &&
               ::GetTickCount64() - inicio < kMaiorConexaoMs) {
            size_t n = static_cast<size_t>(std::min<unsigned long long>(corpo.size(), total - enviados));
            // The given first bytes form a block of their own and count towards the total: 10 of
            // them in a total of 100 leave 90 'A's.
            if (enviados == 0 && !inicioDoCorpo_.empty()) {
                n = std::min(n, inicioDoCorpo_.size());
                aberta = Enviar(cliente, inicioDoCorpo_.data(), n);
            } else {
                aberta = Enviar(cliente, corpo.data(), n);
            }
            enviados += n;
            enviados_ += n;
        }
    }
    // Set before the connection is held open or closed below, so a test can see it while the
    // client is still waiting.
    atendeu_ = true;

    if (aberta && modo_ == Modo::Reinicia) {
        // A reset, not an orderly close: no lingering on close.
        const linger agora{1, 0};
        ::setsockopt(cliente, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&agora), sizeof agora);
    } else if (aberta && modo_ != Modo::Completo && modo_ != Modo::Curto && modo_ != Modo::Fixo &&
               modo_ != Modo::Arquivo) {
        // Nothing more is sent until the client gives up or the server is destroyed.
        while (!parar_ && !ClienteSaiu(cliente, 100) && ::GetTickCount64() - inicio < kMaiorConexaoMs) {
        }
    } else if (aberta) {
        ::shutdown(cliente, SD_SEND);
    }
    ::closesocket(cliente);
}

bool ServidorTeste::Gotejar(unsigned long long conexao) {
    const auto cliente = static_cast<SOCKET>(conexao);
    const std::string& resposta = inicioDoCorpo_;
    const size_t fimDaCabeca = resposta.find("\r\n\r\n");
    // Without a blank line the whole answer counts as head, the body is empty and the loop below,
    // with its division by corpo, does not run.
    const size_t cabeca = fimDaCabeca == std::string::npos ? resposta.size() : fimDaCabeca + 4;
    const ULONGLONG inicio = ::GetTickCount64();
    const ULONGLONG terco = msGotejo_ / 3;
    // Each piece at its own moment from the start, so that waits do not add up.
    const auto esperarAte = [&](ULONGLONG ms) {
        while (::GetTickCount64() - inicio < ms) {
            if (parar_) return false;
            ::Sleep(5);
        }
        return !parar_;
    };
    if (!esperarAte(terco) || !Enviar(cliente, resposta.data(), cabeca)) return false;
    enviados_ += cabeca;
    const size_t corpo = resposta.size() - cabeca;
    for (size_t i = 0; i < corpo; ++i) {
        // With msGotejo 3000 and a body of 4 bytes, the head goes at 1000 ms and the bytes at
        // 1500, 2000, 2500 and 3000 ms.
        if (!esperarAte(terco + (msGotejo_ - terco) * (i + 1) / corpo) ||
            !Enviar(cliente, resposta.data() + cabeca + i, 1)) {
            return false;
        }
        ++enviados_;
    }
    return true;
}

unsigned short PortaFechada() {
    WSADATA wsa{};
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    // The socket is bound but never listens. Its port has to be read before the close, and nothing
    // reserves it afterwards.
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    int tamanho = sizeof endereco;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::closesocket(s);
    ::WSACleanup();
    return ntohs(endereco.sin_port);
}

}  // namespace teste
