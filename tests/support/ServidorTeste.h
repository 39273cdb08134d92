// A loopback HTTP server of the tests' own, for the answers nginx will not give: one that
// stalls before or after its headers, stalls or resets the connection after some bytes of
// the body, sends a huge body, or dribbles a fixed answer; or one that serves a file with
// an ETag and byte ranges, and misbehaves as told (cuts connections, ignores ranges,
// changes the file, names a wrong Content-Range, answers some requests with fixed answers
// first). It serves until destroyed, and every wait of its own has an end.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace teste {

class ServidorTeste {
public:
    enum class Modo {
        SemResposta,  // reads the request and answers nothing
        Para,         // sends the headers and corpoEnviado bytes of the body, then nothing
        Reinicia,     // sends the headers and corpoEnviado bytes, then resets the connection
        Completo,     // sends the headers and the whole body, byte 'A' after 'A', then closes
        Fixo,         // sends the bytes it was given, headers and all, then closes
        Curto,        // sends the headers and corpoEnviado bytes, then closes in order
        Goteja,   // sends the headers, then 400 body bytes every half second (800 B/s), corpoEnviado in all
        Arquivo,  // serves a file with ranges (the Arquivo constructor)
    };

    // anunciado: the Content-Length sent (0: none, the body ends when the connection does).
    // corpoEnviado: the body bytes sent (with Completo and a length announced, all of them).
    // inicioDoCorpo: the body's first bytes, before the 'A's.
    // sTipo: the Content-Type sent.
    ServidorTeste(Modo modo, unsigned long long anunciado, unsigned long long corpoEnviado = 0,
                  std::string inicioDoCorpo = "", std::string sTipo = "application/octet-stream");
    // Answers every request with these bytes (Modo::Fixo). Given msGotejo, slowly: the head
    // (up to its blank line) after a third of that time, then the rest a byte at a time, so
    // that the last byte goes at its end.
    explicit ServidorTeste(std::string resposta, unsigned long msGotejo = 0);

    // A file served at every path, with ranges (Modo::Arquivo).
    struct Arquivo {
        std::string conteudo;
        std::string sEtag = "\"v1\"";  // empty: none sent
        std::string sTipo = "application/octet-stream";
        bool intervalos = true;  // false: a Range is ignored, the whole file comes with 200
        // The connection is closed after this many bytes of an answer's body (-1: never),
        // in the first `cortes` answers of the file (-1: in every one).
        long long cortarApos = -1;
        int cortes = 1;
        // From the second answer of the file on, another file with another ETag.
        std::string conteudoDepois;
        // A 206 names this first byte in its Content-Range instead of the one asked for.
        long long inicioErrado = -1;
        // A 206 carries this ETag instead of the file's (empty: the file's).
        std::string sEtagDoIntervalo;
        // The first requests get these answers (whole, headers and all), in order.
        std::vector<std::string> antes;
    };
    explicit ServidorTeste(Arquivo arquivo);
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    // http://127.0.0.1:PORT
    std::string Url() const;

    // Connections taken so far, and whether the latest got as far as its mode goes.
    int Conexoes() const noexcept { return conexoes_; }
    bool Atendeu() const noexcept { return atendeu_; }
    unsigned long long BytesEnviados() const noexcept { return enviados_; }
    // The heads of the requests received so far, in order.
    std::vector<std::string> Pedidos() const;

private:
    void Abrir();
    void Servir();
    void Atender(unsigned long long conexao);
    bool Gotejar(unsigned long long conexao);
    bool ServirArquivo(unsigned long long conexao, const std::string& pedido);

    Modo modo_;
    unsigned long long anunciado_;
    unsigned long long corpoEnviado_;
    std::string inicioDoCorpo_;  // with Fixo, the whole answer
    std::string sTipo_;
    unsigned long msGotejo_ = 0;
    unsigned long long escuta_;
    unsigned short porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> conexoes_{0};
    std::atomic<bool> atendeu_{false};
    std::atomic<unsigned long long> enviados_{0};
    Arquivo arquivo_;
    int respostasDoArquivo_ = 0;
    mutable std::mutex travaPedidos_;
    std::vector<std::string> pedidos_;
    std::thread thread_;
};

// A whole HTTP answer: status line, Content-Length, the extra header lines (each ending
// in CR LF), the body.
std::string RespostaHttp(const std::string& sStatus, const std::string& sCabecalhos,
                         const std::string& corpo);

// A port of 127.0.0.1 where nothing listens: bound once, then let go.
unsigned short PortaFechada();

}  // namespace teste
