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
#include "platform/sistema/Arquivos.h"
#include "platform/transferencia/Baixar.h"
#include "platform/transferencia/DownloadUrl.h"
#include "platform/sistema/Erros.h"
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
    return teste::W(servidor.Url()) + sCaminho;
}

// Runs the transfer: whether it ended with the file, and the log's account of it.
struct Fim {
    bool concluiu;
    std::wstring sRelato;
};
Fim ExecutarAteOFim(plataforma::TDownLoadURL& acao) {
    bool concluiu = true;
    try {
        acao.ExecuteTarget();
    } catch (const plataforma::Falha&) {
        concluiu = false;
    }
    return {concluiu, plataforma::DescreverTransferencia(acao.Resultado())};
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

// The transfer a timer of this thread cancels, as a Cancel button's click would.
plataforma::TDownLoadURL* transferenciaACancelar = nullptr;
void CALLBACK CancelarNoTemporizador(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    ::KillTimer(nullptr, id);
    if (transferenciaACancelar != nullptr) transferenciaACancelar->Abort();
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
            // Only this case's path: nginx logs the transfer stopped in the case before when it
            // sees the connection closed, which under emulation can be as late as now.
            for (const std::string& linha : teste::LogDeAcesso()) {
                EXPECT_EQ(linha.find(teste::Utf8(caso.sCaminho) + " "), std::string::npos)
                    << "a request was sent after the stop: " << linha;
            }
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

// The tries of one transfer against the tests' own server: what was asked each time, what
// ends on disk, and which way it went.
struct CasoDeTentativas {
    const char* nome;
    teste::ServidorTeste::Arquivo arquivo;
    bool conclui;
    size_t pedidos;               // requests the server received
    std::vector<int> comRange;    // which of them (0-based) asked for a range with If-Range
    bool conteudoDepois = false;  // the file that must end on disk is the changed one
    plataforma::AvisoDaRede aviso = plataforma::AvisoDaRede::Nenhum;
};

TEST_F(Download, TentativasRetomadasERecomecadas) {
    const std::string sArquivo = BytesDe(1000000, 7);
    const std::string sOutro = BytesDe(900000, 8);
    const auto arquivo = [&](auto mudar) {
        teste::ServidorTeste::Arquivo a;
        a.conteudo = sArquivo;
        mudar(a);
        return a;
    };
    const auto corte40 = [](teste::ServidorTeste::Arquivo& a) { a.cortarApos = 400000; };
    const std::string sHtml = "<html><body>Entre na rede</body></html>";
    const std::vector<CasoDeTentativas> casos = {
        {"cortada uma vez: o resto com Range e If-Range", arquivo(corte40), true, 2, {1}},
        {"sem ETag: recomeça do zero",
         arquivo([&](auto& a) {
             corte40(a);
             a.sEtag.clear();
         }),
         true,
         2,
         {}},
        {"intervalo ignorado: 200 recomeça do zero",
         arquivo([&](auto& a) {
             corte40(a);
             a.intervalos = false;
         }),
         true,
         2,
         {1}},
        {"arquivo mudado entre as tentativas",
         arquivo([&](auto& a) {
             corte40(a);
             a.conteudoDepois = sOutro;
         }),
         true,
         2,
         {1},
         true},
        {"Content-Range errado: descartada, a terceira do zero",
         arquivo([&](auto& a) {
             corte40(a);
             a.inicioErrado = 0;
         }),
         true,
         3,
         {1}},
        {"206 de outro ETag: descartada, a terceira do zero",
         arquivo([&](auto& a) {
             corte40(a);
             a.sEtagDoIntervalo = "\"v9\"";
         }),
         true,
         3,
         {1}},
        {"cortada toda vez: 4 tentativas",
         arquivo([](auto& a) {
             a.cortarApos = 100000;
             a.cortes = -1;
         }),
         false,
         4,
         {1, 2, 3}},
        {"404: uma só",
         arquivo([](auto& a) { a.antes = {teste::RespostaHttp("404 Not Found", "", "nada")}; }),
         false,
         1,
         {}},
        {"503 com Retry-After, depois o arquivo",
         arquivo([](auto& a) {
             a.antes = {teste::RespostaHttp("503 Service Unavailable", "Retry-After: 1\r\n", "")};
         }),
         true,
         2,
         {}},
        {"página da rede: uma só",
         arquivo([&](auto& a) {
             a.antes = {teste::RespostaHttp("200 OK", "Content-Type: text/html\r\n", sHtml)};
         }),
         false,
         1,
         {},
         false,
         plataforma::AvisoDaRede::PaginaDaRede},
        {"407: uma só",
         arquivo([&](auto& a) {
             a.antes = {teste::RespostaHttp("407 Proxy Authentication Required",
                                            "Proxy-Authenticate: Basic realm=\"rede\"\r\n", "")};
         }),
         false,
         1,
         {},
         false,
         plataforma::AvisoDaRede::ProxyComSenha},
    };
    for (const CasoDeTentativas& c : casos) {
        SCOPED_TRACE(c.nome);
        const teste::ServidorTeste servidor(c.arquivo);
        plataforma::TDownLoadURL acao;
        acao.URL = UrlDe(servidor, L"/quarvo.exe");
        acao.Filename = sDestino;
        acao.Limites.tentativas = 4;
        acao.Limites.conexaoMs = acao.Limites.semDadosMs = 5000;
        // Each wait before another try is told, with the try it leads to, and counts down.
        std::vector<int> novas;
        std::uint32_t restante = 0;
        acao.AoAndar = [&](plataforma::TDownLoadURL&, const plataforma::Andamento& a) {
            EXPECT_EQ(a.tentativas, 4);
            if (a.etapa != plataforma::Etapa::EsperandoNovaTentativa) return;
            if (novas.empty() || novas.back() != a.tentativa) {
                novas.push_back(a.tentativa);
            } else {
                EXPECT_LE(a.esperaMs, restante);
            }
            restante = a.esperaMs;
        };
        // The bytes on disk never go back but on a restart from zero.
        std::uint64_t maior = 0;
        bool voltou = false;
        acao.OnDownloadProgress = [&](plataforma::TDownLoadURL& Sender, ULONG, ULONG, ULONG,
                                      const std::wstring&, bool&) {
            voltou |= Sender.BytesRecebidos() < maior;
            maior = std::max(maior, Sender.BytesRecebidos());
        };
        const Fim fim = ExecutarAteOFim(acao);
        SCOPED_TRACE(teste::Utf8(fim.sRelato));
        EXPECT_EQ(fim.concluiu, c.conclui);
        const std::vector<std::string> pedidos = servidor.Pedidos();
        ASSERT_EQ(pedidos.size(), c.pedidos);
        EXPECT_EQ(novas.size(), c.pedidos - 1);
        for (size_t i = 0; i < pedidos.size(); ++i) {
            const bool comRange =
                std::find(c.comRange.begin(), c.comRange.end(), static_cast<int>(i)) != c.comRange.end();
            EXPECT_EQ(pedidos[i].find("Range: bytes=") != std::string::npos, comRange) << pedidos[i];
            EXPECT_EQ(pedidos[i].find("If-Range: \"v1\"") != std::string::npos, comRange) << pedidos[i];
        }
        EXPECT_EQ(plataforma::Aviso(acao.Resultado()), c.aviso);
        if (c.conclui) {
            const std::string& esperado = c.conteudoDepois ? sOutro : sArquivo;
            plataforma::HandleArquivo arquivo = acao.TomarArquivo();
            ASSERT_TRUE(arquivo);
            arquivo.reset();
            const std::string sRecebido = teste::LerArquivo(sDestino);
            EXPECT_EQ(sRecebido.size(), esperado.size());
            EXPECT_TRUE(sRecebido == esperado) << "the bytes on disk are not the server's last file";
            // A resume costs only the rest: under 1.1 times the file in all.
            if (c.comRange.size() == 1 && c.pedidos == 2 && c.arquivo.intervalos &&
                c.conteudoDepois == false) {
                EXPECT_LT(servidor.BytesEnviados(), esperado.size() * 11 / 10);
                EXPECT_FALSE(voltou);
            }
        } else {
            EXPECT_FALSE(teste::Existe(sDestino));
            EXPECT_FALSE(acao.TomarArquivo());
        }
        ::DeleteFileW(sDestino.c_str());
    }
}

TEST_F(Download, CancelDuranteAEsperaAgeNaHora) {
    teste::ServidorTeste::Arquivo a;
    a.conteudo = BytesDe(100000, 9);
    a.antes = {teste::RespostaHttp("503 Service Unavailable", "Retry-After: 20\r\n", "")};
    const teste::ServidorTeste servidor(a);
    plataforma::TDownLoadURL acao;
    acao.URL = UrlDe(servidor, L"/quarvo.exe");
    acao.Filename = sDestino;
    acao.Limites.tentativas = 4;
    transferenciaACancelar = &acao;
    ULONGLONG esperaComecou = 0;
    acao.AoAndar = [&](plataforma::TDownLoadURL&, const plataforma::Andamento& a) {
        if (a.etapa != plataforma::Etapa::EsperandoNovaTentativa || esperaComecou != 0) return;
        EXPECT_EQ(a.esperaMs, 20000u);
        EXPECT_EQ(a.tentativa, 2);
        esperaComecou = ::GetTickCount64();
        // Cancel half a second into the wait, from a message as the Cancel button would.
        ::SetTimer(nullptr, 0, 500, CancelarNoTemporizador);
    };
    EXPECT_THROW(acao.ExecuteTarget(), plataforma::Falha);
    ASSERT_NE(esperaComecou, 0u);
    EXPECT_LT(::GetTickCount64() - esperaComecou, 1500u);
    EXPECT_EQ(servidor.Pedidos().size(), 1u);
    EXPECT_FALSE(teste::Existe(sDestino));
    EXPECT_NE(plataforma::DescreverTransferencia(acao.Resultado()).find(L"o download foi cancelado"),
              std::wstring::npos);
}

TEST_F(Download, ODestinoFicaPresoDoInicioAteSerEntregue) {
    // Another opener may read it, never write, move or delete it: during the transfer, and
    // after it until the caller lets go.
    plataforma::TDownLoadURL acao;
    acao.URL = Url(L"/lento/dl/grande.bin");
    acao.Filename = sDestino;
    int tentativasDeMexer = 0;
    int mexeu = 0;
    const auto mexer = [&] {
        ++tentativasDeMexer;
        const HANDLE escrita = ::CreateFileW(sDestino.c_str(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
        if (escrita != INVALID_HANDLE_VALUE) {
            ++mexeu;
            ::CloseHandle(escrita);
        }
        if (::MoveFileExW(sDestino.c_str(), (sDestino + L".de-lado").c_str(), MOVEFILE_REPLACE_EXISTING))
            ++mexeu;
        if (::DeleteFileW(sDestino.c_str())) ++mexeu;
        const HANDLE leitura =
            ::CreateFileW(sDestino.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(leitura, INVALID_HANDLE_VALUE) << "reading must stay open to others";
        if (leitura != INVALID_HANDLE_VALUE) ::CloseHandle(leitura);
    };
    acao.OnDownloadProgress = [&](plataforma::TDownLoadURL&, ULONG, ULONG, ULONG StatusCode,
                                  const std::wstring&, bool&) {
        if (StatusCode == BINDSTATUS_DOWNLOADINGDATA) mexer();
    };
    ASSERT_NO_THROW(acao.ExecuteTarget());
    mexer();
    EXPECT_GT(tentativasDeMexer, 1);
    EXPECT_EQ(mexeu, 0);
    plataforma::HandleArquivo arquivo = acao.TomarArquivo();
    ASSERT_TRUE(arquivo);
    EXPECT_FALSE(acao.TomarArquivo()) << "handed over once";
    // Read-only from then on: others may read it the way a started program reads its own
    // file, still neither write, move nor delete it.
    plataforma::HandleArquivo leitor = plataforma::SomenteLeitura(std::move(arquivo), sDestino);
    ASSERT_TRUE(leitor);
    EXPECT_EQ(plataforma::TamanhoAberto(leitor.get(), sDestino), sLento.size());
    const HANDLE outroLeitor =
        ::CreateFileW(sDestino.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(outroLeitor, INVALID_HANDLE_VALUE) << "a reader that shares reading only must get in";
    if (outroLeitor != INVALID_HANDLE_VALUE) ::CloseHandle(outroLeitor);
    mexer();
    EXPECT_EQ(mexeu, 0);
    leitor.reset();
    EXPECT_TRUE(teste::LerArquivo(sDestino) == sLento);
    EXPECT_TRUE(::DeleteFileW(sDestino.c_str())) << "let go after the hand-over";
}

TEST_F(Download, OLimiteDeBytesEExatoNoDisco) {
    // A version file's bound: never a byte more on disk than the limit, also when a block of
    // data crosses it (a body without a length, from the tests' own server); a length
    // announced past it (nginx's file) is refused before its first byte.
    const teste::ServidorTeste semTamanho(teste::ServidorTeste::Modo::Completo, 0, 200000);
    for (const auto& [sUrl, tamanho] : {std::pair{teste::W(semTamanho.Url()) + L"/dados.bin", 65536ll + 100},
                                        std::pair{Url(L"/dl/dados.bin"), 0ll}}) {
        SCOPED_TRACE(teste::Utf8(sUrl));
        plataforma::TDownLoadURL acao;
        acao.URL = sUrl;
        acao.Filename = sDestino;
        acao.Limites.bytes = 65536 + 100;
        std::uint64_t maior = 0;
        acao.OnDownloadProgress = [&](plataforma::TDownLoadURL& Sender, ULONG, ULONG, ULONG,
                                      const std::wstring&, bool&) {
            maior = std::max(maior, Sender.BytesRecebidos());
            WIN32_FILE_ATTRIBUTE_DATA dados{};
            if (::GetFileAttributesExW(sDestino.c_str(), GetFileExInfoStandard, &dados)) {
                maior = std::max<std::uint64_t>(maior, dados.nFileSizeLow);
            }
        };
        EXPECT_THROW(acao.ExecuteTarget(), plataforma::Falha);
        EXPECT_LE(maior, 65536u + 100);
        EXPECT_EQ(acao.Resultado().interrupcao, plataforma::Interrupcao::GrandeDemais);
        // The file's size when the transfer stopped, before it was deleted.
        EXPECT_EQ(acao.Resultado().tamanhoArquivo, tamanho);
        EXPECT_FALSE(teste::Existe(sDestino));
    }
}

TEST_F(Download, OCorpoEOTempoTemLimites) {
    using Modo = teste::ServidorTeste::Modo;
    using plataforma::Interrupcao;
    struct Caso {
        const char* nome;
        Modo modo;
        unsigned long long anunciado, enviado;
        plataforma::LimitesDownload limites;
        Interrupcao interrupcao;
        long long tamanho;  // on disk when the transfer ended
    };
    const auto limites = [](std::uint64_t bytesSemTamanho, std::uint32_t semDadosMs, std::uint32_t prazoMs) {
        plataforma::LimitesDownload l;
        l.bytesSemTamanho = bytesSemTamanho;
        l.conexaoMs = 5000;
        l.semDadosMs = semDadosMs;
        l.prazoMs = prazoMs;
        l.tentativas = 1;
        return l;
    };
    const std::vector<Caso> casos = {
        // The bound of a body without a length, exact on disk; one that announces its
        // length is held to that instead.
        {"sem tamanho, além do máximo", Modo::Completo, 0, 300000, limites(100000, 5000, 0),
         Interrupcao::GrandeDemais, 100000},
        {"com tamanho, além do máximo sem tamanho", Modo::Completo, 300000, 300000, limites(100000, 5000, 0),
         Interrupcao::Nenhuma, 300000},
        // 800 B/s: no stall of 1,5 s, but under the floor over the window of 3 s.
        {"abaixo do piso", Modo::Goteja, 0, 100000, limites(0, 1500, 0), Interrupcao::Lenta, -1},
        {"fora do prazo", Modo::Goteja, 0, 100000, limites(0, 5000, 2000), Interrupcao::ForaDoPrazo, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const teste::ServidorTeste servidor(c.modo, c.anunciado, c.enviado);
        plataforma::TDownLoadURL acao;
        acao.URL = UrlDe(servidor, L"/quarvo.exe");
        acao.Filename = sDestino;
        acao.Limites = c.limites;
        const ULONGLONG inicio = ::GetTickCount64();
        const Fim fim = ExecutarAteOFim(acao);
        const ULONGLONG ms = ::GetTickCount64() - inicio;
        SCOPED_TRACE(teste::Utf8(fim.sRelato));
        EXPECT_EQ(fim.concluiu, c.interrupcao == Interrupcao::Nenhuma);
        EXPECT_EQ(acao.Resultado().interrupcao, c.interrupcao);
        if (c.tamanho >= 0) {
            EXPECT_EQ(acao.Resultado().tamanhoArquivo, c.tamanho);
        }
        if (c.interrupcao == Interrupcao::Lenta) {
            EXPECT_GE(ms, 2900u);
            EXPECT_EQ(acao.Resultado().limiteSegundos, 3u);
        }
        if (c.interrupcao == Interrupcao::ForaDoPrazo) {
            EXPECT_GE(ms, 1900u);
        }
        EXPECT_EQ(servidor.Conexoes(), 1);
        EXPECT_EQ(teste::Existe(sDestino), fim.concluiu);
        acao.TomarArquivo().reset();
        ::DeleteFileW(sDestino.c_str());
    }
}

TEST_F(Download, RedirecionamentoParaForaDaWebRecusado) {
    // wine's wininet does not follow it and hands the 302 over; where a stack follows it,
    // the program's own rule refuses it (AvaliarRedirecionamento, in the native tests).
    // Either way: no file, and not tried again.
    const teste::ServidorTeste servidor(
        teste::RespostaHttp("302 Found", "Location: ftp://127.0.0.1/quarvo.exe\r\n", ""));
    plataforma::TDownLoadURL acao;
    acao.URL = UrlDe(servidor, L"/quarvo.exe");
    acao.Filename = sDestino;
    acao.Limites.tentativas = 4;
    const Fim fim = ExecutarAteOFim(acao);
    EXPECT_FALSE(fim.concluiu);
    const plataforma::Transferencia& t = acao.Resultado();
    EXPECT_TRUE(t.interrupcao == plataforma::Interrupcao::RedirecionadoForaDaWeb ||
                (t.interrupcao == plataforma::Interrupcao::Nenhuma && t.statusHttp == 302))
        << teste::Utf8(fim.sRelato);
    EXPECT_EQ(acao.Resultado().tentativa, 1) << "not tried again";
    EXPECT_EQ(servidor.Conexoes(), 1);
    EXPECT_FALSE(teste::Existe(sDestino));
}

TEST_F(Download, RedirecionamentoLogadoEHttpsNuncaContinuaEmHttp) {
    struct Caso {
        const char* nome;
        std::wstring sURL;
        bool conclui;
    };
    const std::wstring sHttps = teste::Variavel(L"ZVR_URL_HTTPS");
    ASSERT_FALSE(sHttps.empty());
    for (const Caso& c : {Caso{"http para http", Url(L"/para-http/dl/dados.bin"), true},
                          Caso{"https para http", sHttps + L"/para-http/dl/dados.bin", false}}) {
        SCOPED_TRACE(c.nome);
        teste::LimparLogDeAcesso();
        plataforma::TDownLoadURL acao;
        acao.URL = c.sURL;
        acao.Filename = sDestino;
        acao.Limites.tentativas = 4;
        const Fim fim = ExecutarAteOFim(acao);
        EXPECT_EQ(fim.concluiu, c.conclui) << teste::Utf8(fim.sRelato);
        EXPECT_NE(fim.sRelato.find(L"redirecionado para " + Url(L"/dl/dados.bin")), std::wstring::npos)
            << teste::Utf8(fim.sRelato);
        if (!c.conclui) {
            EXPECT_EQ(acao.Resultado().interrupcao, plataforma::Interrupcao::RedirecionadoSemHttps);
            EXPECT_EQ(acao.Resultado().tentativa, 1) << "not tried again";
            EXPECT_FALSE(teste::Existe(sDestino));
        }
        acao.TomarArquivo().reset();
        ::DeleteFileW(sDestino.c_str());
    }
}

}  // namespace
