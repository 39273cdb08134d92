// Downloads against real servers: the test nginx for files, errors and the slow location,
// and the tests' own loopback server for answers nginx will not give (a 500 with a body,
// a body cut short).
#include <windows.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Funcoes.h"
#include "platform/Baixar.h"
#include "platform/DownloadUrl.h"
#include "platform/Erros.h"
#include "support/Ambiente.h"
#include "support/PastaTemporaria.h"
#include "support/ServidorTeste.h"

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

// An address of one of our servers, with a path.
std::wstring UrlDe(const teste::ServidorTeste& servidor, const std::wstring& sCaminho) {
    const std::string sBase = servidor.Url();
    return std::wstring(sBase.begin(), sBase.end()) + sCaminho;
}

// Fixture files in the nginx document root, and a destination folder in the user's temp.
class Download : public teste::PastaTemporaria {
protected:
    static void SetUpTestSuite() {
        PastaTemporaria::SetUpTestSuite();
        sDados = BytesDe(200 * 1024, 1);
        sLento = BytesDe(400 * 1024, 2);
        teste::EscreverArquivo(teste::PastaWww() + L"dl\\dados.bin", sDados);
        teste::EscreverArquivo(teste::PastaWww() + L"dl\\sem-indice\\a.txt", "a");
        teste::EscreverArquivo(teste::PastaWww() + L"lento\\dl\\grande.bin", sLento);
    }
    static void TearDownTestSuite() {
        PastaTemporaria::TearDownTestSuite();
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
    std::wstring sDestino;
};
std::string Download::sDados, Download::sLento;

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
    const teste::ServidorTeste servidor500(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\n"
        "Content-Length: " +
        std::to_string(sPagina500.size()) + "\r\nConnection: close\r\n\r\n" + sPagina500);
    const teste::ServidorTeste servidorCurto(
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: 100000\r\nConnection: close\r\n\r\n" +
        BytesDe(30000, 4));
    const struct {
        const char* sNome;
        std::wstring sURL;
        std::string sLog;  // the start of nginx's line, when nginx answers
    } casos[] = {
        {"404", Url(L"/dl/nao-existe.bin"), "GET /dl/nao-existe.bin 404 "},
        {"403 (folder without index)", Url(L"/dl/sem-indice/"), "GET /dl/sem-indice/ 403 "},
        {"500 with a page", UrlDe(servidor500, L"/dados.bin"), ""},
        {"body cut short", UrlDe(servidorCurto, L"/dados.bin"), ""},
        {"nothing listening", L"http://127.0.0.1:" + std::to_wstring(teste::PortaFechada()) + L"/dados.bin",
         ""},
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
        EXPECT_THROW(acao.ExecuteTarget(), plataforma::Falha);
        EXPECT_FALSE(teste::Existe(sDestino));
    }
    // Each of our servers was asked once per download, so the failures came from their answers.
    EXPECT_EQ(servidor500.Conexoes(), 2);
    EXPECT_EQ(servidorCurto.Conexoes(), 2);
}

// The caller's Parada, asked from a timer of this thread while Baixar pumps its messages:
// like a Cancel button, not a progress handler.
plataforma::Parada* paradaDoTemporizador = nullptr;
void CALLBACK PedirParada(HWND, UINT, UINT_PTR, DWORD) noexcept {
    if (paradaDoTemporizador != nullptr) paradaDoTemporizador->Pedir();
}

TEST_F(Download, BaixarDizComoTerminou) {
    using plataforma::Desfecho;
    enum class Parar { Nunca, Antes, Durante };
    const struct {
        const char* sNome;
        std::wstring sCaminho;
        Parar parar;
        Desfecho desfecho;
        std::wstring sMotivo;  // part of the reason told
    } casos[] = {
        {"done", L"/dl/dados.bin", Parar::Nunca, Desfecho::Concluido, L""},
        {"404", L"/dl/nao-existe.bin", Parar::Nunca, Desfecho::Falhou, L"código HTTP 404"},
        {"stopped while the data comes", L"/lento/dl/grande.bin", Parar::Durante, Desfecho::Cancelado,
         L"cancelado"},
        {"stopped before it starts", L"/dl/dados.bin", Parar::Antes, Desfecho::Cancelado, L"cancelado"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sNome);
        teste::LimparLogDeAcesso();
        teste::EscreverArquivo(sDestino, "VELHO");
        plataforma::Parada parada;
        if (caso.parar == Parar::Antes) parada.Pedir();
        paradaDoTemporizador = &parada;
        const UINT_PTR temporizador =
            caso.parar == Parar::Durante ? ::SetTimer(nullptr, 0, 500, PedirParada) : 0;
        const ULONGLONG inicio = ::GetTickCount64();
        const plataforma::ResultadoDownload r =
            plataforma::Baixar(Url(caso.sCaminho), sDestino, {}, {}, &parada);
        const ULONGLONG duracao = ::GetTickCount64() - inicio;
        if (temporizador != 0) ::KillTimer(nullptr, temporizador);
        paradaDoTemporizador = nullptr;

        EXPECT_EQ(r.desfecho, caso.desfecho);
        EXPECT_EQ(r.Concluido(), caso.desfecho == Desfecho::Concluido);
        EXPECT_EQ(r.sMotivo.empty(), caso.sMotivo.empty()) << teste::Utf8(r.sMotivo);
        EXPECT_NE(r.sMotivo.find(caso.sMotivo), std::wstring::npos) << teste::Utf8(r.sMotivo);
        EXPECT_NE(r.sRelato.find(caso.sMotivo.empty() ? L"completo" : caso.sMotivo), std::wstring::npos)
            << teste::Utf8(r.sRelato);
        if (r.Concluido()) {
            EXPECT_TRUE(teste::LerArquivo(sDestino) == sDados);
        } else {
            EXPECT_FALSE(teste::Existe(sDestino)) << "a file was left, or the old one kept";
        }
        if (caso.parar == Parar::Durante) {
            // 400 KB at 48 KB/s take about 8 s: the stop acted at once.
            EXPECT_LT(duracao, 3000u);
        }
        if (caso.parar == Parar::Antes) {
            ::Sleep(300);
            EXPECT_TRUE(teste::LogDeAcesso().empty()) << "a request was sent after the stop";
        }
    }
}

struct Notificacao {
    ULONG progresso, maximo, status;
    std::uint64_t bytes, esperados;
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
        vistas.push_back(
            {Progress, ProgressMax, StatusCode, Sender.BytesRecebidos(), Sender.BytesEsperados()});
    };
    ASSERT_NO_THROW(acao.ExecuteTarget());
    EXPECT_FALSE(outroSender);
    EXPECT_FALSE(outraThread);
    const ULONG tamanho = static_cast<ULONG>(sDados.size());
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(), [&](const Notificacao& n) {
        return n.maximo == tamanho;
    })) << "no notification announced the file's size";
    EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(), [&](const Notificacao& n) {
        return n.status == BINDSTATUS_ENDDOWNLOADDATA && n.progresso == tamanho && n.maximo == tamanho;
    })) << "no notification reported the whole file";
    // The 64-bit counts: the announced length throughout, bytes that never go back, and the
    // whole file in the last notification only.
    ASSERT_FALSE(vistas.empty());
    std::uint64_t anterior = 0;
    for (size_t i = 0; i < vistas.size(); ++i) {
        const Notificacao& n = vistas[i];
        if (n.esperados != 0) {
            EXPECT_EQ(n.esperados, sDados.size()) << i;
        }
        EXPECT_GE(n.bytes, anterior) << i;
        EXPECT_LE(n.bytes, sDados.size()) << i;
        anterior = n.bytes;
    }
    EXPECT_EQ(vistas.back().bytes, sDados.size());
    EXPECT_EQ(vistas.back().esperados, sDados.size());
    EXPECT_EQ(vistas.back().status, static_cast<ULONG>(BINDSTATUS_ENDDOWNLOADDATA));
    EXPECT_TRUE(teste::LerArquivo(sDestino) == sDados);
}

TEST_F(Download, TransferenciaRapidaInformaOAndamentoDosBytesGravados) {
    // 8 MB at loopback speed, where urlmon itself reports little: the handler still hears
    // of the bytes written at many points on the way, each time with a new percentage.
    const std::string grande = BytesDe(8 * 1024 * 1024, 3);
    teste::EscreverArquivo(teste::PastaWww() + L"dl\\rapido.bin", grande);
    plataforma::TDownLoadURL acao;
    acao.URL = Url(L"/dl/rapido.bin");
    acao.Filename = sDestino;
    std::vector<int> percentuais;
    acao.OnDownloadProgress = [&](plataforma::TDownLoadURL& Sender, ULONG, ULONG, ULONG, const std::wstring&,
                                  bool&) {
        if (Sender.BytesEsperados() == 0) return;
        const int p = static_cast<int>(Sender.BytesRecebidos() * 100 / Sender.BytesEsperados());
        if (percentuais.empty() || percentuais.back() != p) percentuais.push_back(p);
    };
    ASSERT_NO_THROW(acao.ExecuteTarget());
    EXPECT_TRUE(std::is_sorted(percentuais.begin(), percentuais.end()));
    EXPECT_GE(percentuais.size(), 20u) << "percentages seen: " << percentuais.size();
    ASSERT_FALSE(percentuais.empty());
    EXPECT_EQ(percentuais.back(), 100);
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
    EXPECT_THROW(acao.ExecuteTarget(), plataforma::Falha);
    const ULONGLONG duracao = ::GetTickCount64() - inicio;
    ASSERT_GT(progressoNoCancel, 0u) << "no DOWNLOADINGDATA notification came";
    EXPECT_LT(progressoNoCancel, sLento.size());
    EXPECT_LT(duracao, 5000u) << "the transfer went on after Cancel";
    EXPECT_FALSE(teste::Existe(sDestino)) << "the partial file was left";
}

TEST_F(Download, ExcecaoDoTratadorDeProgressoChegaAoChamadorSemDeixarArquivo) {
    // Thrown at the start of the data, at its end (where urlmon no longer stops the
    // transfer), and at the whole-file notice that follows urlmon's end: the error must
    // still reach the caller and the file must not stay.
    struct Caso {
        ULONG status;
        int vez;  // the how-manieth notification of that stage throws
    };
    for (const Caso caso : {Caso{BINDSTATUS_BEGINDOWNLOADDATA, 1}, Caso{BINDSTATUS_ENDDOWNLOADDATA, 1},
                            Caso{BINDSTATUS_ENDDOWNLOADDATA, 2}}) {
        SCOPED_TRACE("status " + std::to_string(caso.status) + ", vez " + std::to_string(caso.vez));
        int vistas = 0;
        plataforma::TDownLoadURL acao;
        acao.URL = Url(L"/dl/dados.bin");
        acao.Filename = sDestino;
        acao.OnDownloadProgress = [&](plataforma::TDownLoadURL&, ULONG, ULONG, ULONG status,
                                      const std::wstring&, bool&) {
            if (status == caso.status && ++vistas == caso.vez) throw std::runtime_error("tratador");
        };
        EXPECT_THROW(acao.ExecuteTarget(), std::runtime_error);
        EXPECT_FALSE(teste::Existe(sDestino));
        ::DeleteFileW(sDestino.c_str());
    }
}

}  // namespace
