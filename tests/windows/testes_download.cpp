// Downloads against real servers: the test nginx for files, errors and the slow location,
// and a small HTTP server of this test on 127.0.0.1 for answers nginx will not give (a
// 500 with a body, a body cut short).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/Funcoes.h"
#include "platform/DownloadUrl.h"
#include "platform/Erros.h"
#include "support/Ambiente.h"

namespace {

// Bytes that look like a real binary: every byte value, NULs and line ends included.
std::string BytesDe(size_t tamanho, unsigned semente) {
    std::string bytes(tamanho, '\0');
    unsigned x = semente;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 16);
    }
    return bytes;
}

// Waits a little for nginx to write the line: it logs after the last byte is sent.
bool LogTemLinha(const std::string& sLinha, bool soInicio = false) {
    for (int i = 0; i < 40; ++i) {
        for (const auto& l : teste::LogDeAcesso()) {
            if (l == sLinha || (soInicio && l.rfind(sLinha, 0) == 0)) return true;
        }
        ::Sleep(50);
    }
    return false;
}

struct Winsock {
    Winsock() {
        WSADATA dados;
        if (::WSAStartup(MAKEWORD(2, 2), &dados) != 0) throw std::runtime_error("WSAStartup");
    }
    ~Winsock() { ::WSACleanup(); }
};

// A port of 127.0.0.1 where nothing listens: bound once by us, then let go.
unsigned short PortaFechada() {
    const Winsock winsock;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    int tamanho = sizeof endereco;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    ::closesocket(s);
    return ntohs(endereco.sin_port);
}

// Answers every connection with the same bytes, after reading the request head, and then
// closes it.
class ServidorFixo {
public:
    explicit ServidorFixo(std::string resposta) : resposta_(std::move(resposta)) {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int tamanho = sizeof endereco;
        if (escuta_ == INVALID_SOCKET ||
            ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
            ::listen(escuta_, 8) != 0 ||
            ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
            throw std::runtime_error("test server: " + std::to_string(::WSAGetLastError()));
        }
        porta_ = ntohs(endereco.sin_port);
        thread_ = std::thread([this] { Atender(); });
    }
    ~ServidorFixo() {
        parar_ = true;
        thread_.join();
        ::closesocket(escuta_);
    }
    std::wstring Url(const std::wstring& sCaminho) const {
        return L"http://127.0.0.1:" + std::to_wstring(porta_) + sCaminho;
    }
    int Atendidas() const { return atendidas_; }

private:
    void Atender() {
        while (!parar_) {
            fd_set conjunto;
            FD_ZERO(&conjunto);
            FD_SET(escuta_, &conjunto);
            timeval espera{0, 100000};
            if (::select(0, &conjunto, nullptr, nullptr, &espera) <= 0) continue;
            const SOCKET conexao = ::accept(escuta_, nullptr, nullptr);
            if (conexao == INVALID_SOCKET) continue;
            const DWORD limite = 5000;
            ::setsockopt(conexao, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limite),
                         sizeof limite);
            std::string pedido;
            char bloco[4096];
            while (pedido.find("\r\n\r\n") == std::string::npos) {
                const int n = ::recv(conexao, bloco, sizeof bloco, 0);
                if (n <= 0) break;
                pedido.append(bloco, static_cast<size_t>(n));
            }
            size_t enviados = 0;
            while (enviados < resposta_.size()) {
                const int n = ::send(conexao, resposta_.data() + enviados,
                                     static_cast<int>(resposta_.size() - enviados), 0);
                if (n <= 0) break;
                enviados += static_cast<size_t>(n);
            }
            ::shutdown(conexao, SD_SEND);
            ::closesocket(conexao);
            ++atendidas_;
        }
    }

    const Winsock winsock_;
    std::string resposta_;
    SOCKET escuta_ = INVALID_SOCKET;
    unsigned short porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> atendidas_{0};
    std::thread thread_;
};

// Fixture files in the nginx document root, and a destination folder in the user's temp.
class Download : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sDados = BytesDe(200 * 1024, 1);
        sLento = BytesDe(400 * 1024, 2);
        teste::EscreverArquivo(teste::PastaWww() + L"dl\\dados.bin", sDados);
        teste::EscreverArquivo(teste::PastaWww() + L"dl\\sem-indice\\a.txt", "a");
        teste::EscreverArquivo(teste::PastaWww() + L"lento\\dl\\grande.bin", sLento);
        wchar_t temp[MAX_PATH + 1];
        ::GetTempPathW(MAX_PATH + 1, temp);
        sPasta = std::wstring(temp) + L"zvr-testes-download-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ::CreateDirectoryW(sPasta.c_str(), nullptr);
    }
    static void TearDownTestSuite() {
        teste::EsvaziarPasta(sPasta);
        ::RemoveDirectoryW(sPasta.c_str());
        teste::EsvaziarPasta(teste::PastaWww() + L"dl");
        teste::EsvaziarPasta(teste::PastaWww() + L"lento\\dl");
    }
    void SetUp() override {
        teste::LimparLogDeAcesso();
        sDestino = sPasta + L"destino.bin";
        ::DeleteFileW(sDestino.c_str());
    }

    static std::wstring Url(const std::wstring& sCaminho) { return teste::UrlServidor() + sCaminho; }

    static std::string sDados, sLento;
    static std::wstring sPasta;
    std::wstring sDestino;
};
std::string Download::sDados, Download::sLento;
std::wstring Download::sPasta;

TEST_F(Download, BaixarArquivoTrocaOArquivoVelhoPeloQueOServidorTemAgora) {
    teste::EscreverArquivo(sDestino, "VELHO");
    ASSERT_TRUE(Funcoes::BaixarArquivo(Url(L"/dl/dados.bin"), sDestino));
    ASSERT_TRUE(teste::Existe(sDestino));
    const std::string sRecebido = teste::LerArquivo(sDestino);
    ASSERT_EQ(sRecebido.size(), sDados.size());
    EXPECT_TRUE(sRecebido == sDados) << "the bytes differ from the served file";
    EXPECT_TRUE(LogTemLinha("GET /dl/dados.bin 200 204800"));

    // Same URL, new content on the server: fetched again, not taken from a cache.
    const std::string sNovo = BytesDe(1000, 3);
    teste::EscreverArquivo(teste::PastaWww() + L"dl\\dados.bin", sNovo);
    const bool ok = Funcoes::BaixarArquivo(Url(L"/dl/dados.bin"), sDestino);
    teste::EscreverArquivo(teste::PastaWww() + L"dl\\dados.bin", sDados);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(teste::LerArquivo(sDestino) == sNovo) << "the first download's bytes are still there";
    EXPECT_TRUE(LogTemLinha("GET /dl/dados.bin 200 1000"));
}

TEST_F(Download, FalhasNaoDeixamArquivoNemOVelho) {
    const std::string sPagina500 = "<html><body>erro interno</body></html>";
    const ServidorFixo servidor500("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\n"
                                   "Content-Length: " + std::to_string(sPagina500.size()) +
                                   "\r\nConnection: close\r\n\r\n" + sPagina500);
    const ServidorFixo servidorCurto("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                     "Content-Length: 100000\r\nConnection: close\r\n\r\n" +
                                     BytesDe(30000, 4));
    const struct {
        const char* sNome;
        std::wstring sURL;
        std::string sLog;  // the start of nginx's line, when nginx answers
    } casos[] = {
        {"404", Url(L"/dl/nao-existe.bin"), "GET /dl/nao-existe.bin 404 "},
        {"403 (folder without index)", Url(L"/dl/sem-indice/"), "GET /dl/sem-indice/ 403 "},
        {"500 with a page", servidor500.Url(L"/dados.bin"), ""},
        {"body cut short", servidorCurto.Url(L"/dados.bin"), ""},
        {"nothing listening", L"http://127.0.0.1:" + std::to_wstring(PortaFechada()) + L"/dados.bin", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sNome);
        teste::LimparLogDeAcesso();
        teste::EscreverArquivo(sDestino, "VELHO");
        EXPECT_FALSE(Funcoes::BaixarArquivo(caso.sURL, sDestino));
        EXPECT_FALSE(teste::Existe(sDestino));
        if (!caso.sLog.empty()) {
            EXPECT_TRUE(LogTemLinha(caso.sLog, true)) << caso.sLog;
        }

        plataforma::TDownLoadURL acao;
        acao.URL = caso.sURL;
        acao.Filename = sDestino;
        EXPECT_THROW(acao.ExecuteTarget(), plataforma::Erro);
        EXPECT_FALSE(teste::Existe(sDestino));
    }
    // Each of our servers was asked once per download, so the failures came from their answers.
    EXPECT_EQ(servidor500.Atendidas(), 2);
    EXPECT_EQ(servidorCurto.Atendidas(), 2);
}

struct Notificacao {
    ULONG progresso, maximo, status;
};

TEST_F(Download, ExecuteTargetInformaOProgressoComOTotal) {
    plataforma::TDownLoadURL acao;
    acao.URL = Url(L"/dl/dados.bin");
    acao.Filename = sDestino;
    std::vector<Notificacao> vistas;
    bool outroSender = false;
    bool outraThread = false;
    const DWORD thread = ::GetCurrentThreadId();
    acao.OnDownloadProgress = [&](plataforma::TDownLoadURL& Sender, ULONG Progress, ULONG ProgressMax,
                                  ULONG StatusCode, const std::wstring&, bool&) {
        outroSender |= &Sender != &acao;
        // The program's handler touches its window: it must run on the caller's thread.
        outraThread |= ::GetCurrentThreadId() != thread;
        vistas.push_back({Progress, ProgressMax, StatusCode});
    };
    ASSERT_NO_THROW(acao.ExecuteTarget());
    EXPECT_FALSE(outroSender);
    EXPECT_FALSE(outraThread);
    const ULONG tamanho = static_cast<ULONG>(sDados.size());
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(),
                            [&](const Notificacao& n) { return n.maximo == tamanho; }))
        << "no notification announced the file's size";
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(), [&](const Notificacao& n) {
        return n.status == BINDSTATUS_ENDDOWNLOADDATA && n.progresso == tamanho && n.maximo == tamanho;
    })) << "no notification reported the whole file";
    EXPECT_TRUE(teste::LerArquivo(sDestino) == sDados);
}

TEST_F(Download, CancelNoMeioDaTransferenciaLancaENaoDeixaArquivo) {
    // 400 KB at 48 KB/s: about 8 s in full. The first notification of data comes at 64 KiB.
    plataforma::TDownLoadURL acao;
    acao.URL = Url(L"/lento/dl/grande.bin");
    acao.Filename = sDestino;
    ULONG progressoNoCancel = 0;
    acao.OnDownloadProgress = [&](plataforma::TDownLoadURL&, ULONG Progress, ULONG, ULONG StatusCode,
                                  const std::wstring&, bool& Cancel) {
        if (StatusCode == BINDSTATUS_DOWNLOADINGDATA && progressoNoCancel == 0) {
            progressoNoCancel = Progress;
            Cancel = true;
        }
    };
    const ULONGLONG inicio = ::GetTickCount64();
    EXPECT_THROW(acao.ExecuteTarget(), plataforma::Erro);
    const ULONGLONG duracao = ::GetTickCount64() - inicio;
    ASSERT_GT(progressoNoCancel, 0u) << "no DOWNLOADINGDATA notification came";
    EXPECT_LT(progressoNoCancel, sLento.size());
    EXPECT_LT(duracao, 5000u) << "the transfer went on after Cancel";
    EXPECT_FALSE(teste::Existe(sDestino)) << "the partial file was left";
}

TEST_F(Download, ExcecaoDoTratadorDeProgressoChegaAoChamadorSemDeixarArquivo) {
    // Thrown at the start of the data and at its end, where urlmon no longer stops the
    // transfer: the error must still reach the caller and the file must not stay.
    for (const ULONG statusDoErro : {static_cast<ULONG>(BINDSTATUS_BEGINDOWNLOADDATA),
                                     static_cast<ULONG>(BINDSTATUS_ENDDOWNLOADDATA)}) {
        SCOPED_TRACE("status " + std::to_string(statusDoErro));
        const auto lancar = [statusDoErro](ULONG status) {
            if (status == statusDoErro) throw std::runtime_error("tratador");
        };
        {
            SCOPED_TRACE("TDownLoadURL");
            plataforma::TDownLoadURL acao;
            acao.URL = Url(L"/dl/dados.bin");
            acao.Filename = sDestino;
            acao.OnDownloadProgress = [&](plataforma::TDownLoadURL&, ULONG, ULONG, ULONG status,
                                          const std::wstring&, bool&) { lancar(status); };
            EXPECT_THROW(acao.ExecuteTarget(), std::runtime_error);
            EXPECT_FALSE(teste::Existe(sDestino));
            ::DeleteFileW(sDestino.c_str());
        }
    }
}

}  // namespace
