// medir.exe: drives the real ZVRUpdate.exe (named by ZVR_EXE) from another process for
// scripts/bench, and prints what it measured as key=value lines. It only measures: it passes
// no verdict, and exits non-zero only when a run could not be made at all.
//
//   medir download HOST BYTES NAME [--so-tempo]
//                                    one update from HOST (update.ini is written here) whose
//                                    installer C:\ZVR\Atualizacoes\NAME has BYTES bytes;
//                                    --so-tempo watches only the file's size
//   medir versao-lenta SECONDS       one check against the tests' loopback server, which
//                                    dribbles the version file over SECONDS; answered "Não"
//   medir partida N CAPTION_A EXE_A CAPTION_B EXE_B [CAPTION_C EXE_C]
//                                    N start-ups of each, A B C A B C ..., until the window shows
//
// Times come from QueryPerformanceCounter. CPU and memory of ZVRUpdate.exe are read from
// Linux, /proc/<pid>/stat and /proc/<pid>/status of the wine process that runs it (wine shows
// the Linux root as Z:), since wine gives no other process's CPU times.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/Processo.h"
#include "support/Ambiente.h"
#include "support/CaixaMensagem.h"
#include "support/Janelas.h"
#include "support/ServidorTeste.h"

using namespace teste;

namespace {

const std::wstring kBase = L"C:\\ZVR\\";
const std::wstring kAtualizacoes = L"C:\\ZVR\\Atualizacoes\\";
const std::wstring kBotaoVerificar = L"Verificar Atualizações";
const std::wstring kMarcaInstalador = L"C:\\zvr-bench-instalador.txt";
constexpr double kLimiteRodadaS = 900;  // a run that takes longer is given up

// --- Clock, output ---------------------------------------------------------------------------

double Agora() {
    static const double freq = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c{};
    ::QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / freq;
}

void Imprimir(const char* chave, double valor) {
    std::printf("%s=%.4f\n", chave, valor);
}
void Imprimir(const char* chave, long long valor) {
    std::printf("%s=%lld\n", chave, valor);
}
void Imprimir(const char* chave, const std::string& valor) {
    std::printf("%s=%s\n", chave, valor.c_str());
}

// --- Windows of another process, without sending it messages ------------------------------------
// GetWindowTextW reads another process's window text from the server; the helpers of the
// tests ask its length with a sent message, which would wait for a busy UI thread.

std::wstring Texto(HWND janela) {
    wchar_t s[512] = L"";
    const int n = ::GetWindowTextW(janela, s, 512);
    return std::wstring(s, n > 0 ? static_cast<size_t>(n) : 0);
}

struct BuscaFilho {
    bool (*aceita)(const std::wstring&);
    HWND achado;
};

BOOL CALLBACK CompararFilho(HWND hwnd, LPARAM dados) noexcept {
    auto* busca = reinterpret_cast<BuscaFilho*>(dados);
    try {
        if (busca->aceita(Texto(hwnd))) {
            busca->achado = hwnd;
            return FALSE;
        }
    } catch (...) {
        return FALSE;  // out of memory: not found
    }
    return TRUE;
}

HWND FilhoQue(HWND janela, bool (*aceita)(const std::wstring&)) {
    BuscaFilho busca{aceita, nullptr};
    ::EnumChildWindows(janela, CompararFilho, reinterpret_cast<LPARAM>(&busca));
    return busca.achado;
}

bool EhCancelar(const std::wstring& s) {
    return s == L"Cancelar";
}
bool EhVerificar(const std::wstring& s) {
    return s == kBotaoVerificar;
}

// "NN%", as the bar's window text: the number, or -1.
int Percentual(const std::wstring& s) {
    if (s.size() < 2 || s.size() > 4 || s.back() != L'%') return -1;
    int n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return -1;
        n = n * 10 + (s[i] - L'0');
    }
    return n;
}
bool EhPercentual(const std::wstring& s) {
    return Percentual(s) >= 0;
}

// The line under the download window's bar: the child at 35,111 (96 dpi) of Cancelar's panel.
HWND LinhaSobABarra(HWND janela) {
    const HWND cancelar = FilhoQue(janela, EhCancelar);
    if (cancelar == nullptr) return nullptr;
    for (HWND filho = ::GetWindow(::GetParent(cancelar), GW_CHILD); filho != nullptr;
         filho = ::GetWindow(filho, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(filho, &r);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(filho), reinterpret_cast<POINT*>(&r), 2);
        if (r.left == 35 && r.top == 111) return filho;
    }
    return nullptr;
}

// A visible top-level window of the process with a child that aceita accepts.
HWND JanelaCom(DWORD pid, bool (*aceita)(const std::wstring&)) {
    for (HWND janela : JanelasVisiveis(pid)) {
        if (Texto(janela) == L"ZVR Sistemas" && FilhoQue(janela, aceita) != nullptr) return janela;
    }
    return nullptr;
}

long long TamanhoArquivo(const std::wstring& sCaminho) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!::GetFileAttributesExW(sCaminho.c_str(), GetFileExInfoStandard, &dados)) return -1;
    return (static_cast<long long>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
}

// --- The Linux process of a Windows process --------------------------------------------------------

// A whole file; "" when it cannot be read (a process of /proc that has just ended).
std::string LerTudo(const std::wstring& sCaminho) {
    try {
        return LerArquivo(sCaminho);
    } catch (const std::exception&) {
        return {};
    }
}

class ProcessoLinux {
public:
    // The newest live wine process whose name (comm, cut at 15 characters) is sNome and whose
    // environment holds sMarca. Wine hands a child the Linux environment of its parent, not
    // the Windows one, so the mark is this run's ZVR_SESSAO; one ZVRUpdate.exe runs at a time.
    static std::optional<ProcessoLinux> Achar(const std::string& sNome, const std::string& sMarca) {
        WIN32_FIND_DATAW dados{};
        const HANDLE busca = ::FindFirstFileW(L"Z:\\proc\\*", &dados);
        if (busca == INVALID_HANDLE_VALUE) return std::nullopt;
        std::optional<ProcessoLinux> achado;
        double maisNovo = -1;
        std::string agulha(1, '\0');
        agulha += sMarca;
        agulha.push_back('\0');
        do {
            const std::wstring n = dados.cFileName;
            if (n.empty() || n.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
            const std::wstring sPasta = L"Z:\\proc\\" + n + L"\\";
            std::string comm = LerTudo(sPasta + L"comm");
            while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
            if (comm != sNome.substr(0, 15)) continue;
            // Entries are NUL-separated: the mark whole, between two NULs.
            std::string ambiente(1, '\0');
            ambiente += LerTudo(sPasta + L"environ");
            if (!sMarca.empty() && ambiente.find(agulha) == std::string::npos) continue;
            const ProcessoLinux candidato(sPasta);
            const auto campos = candidato.Campos();
            // Field 3 is the state (Z: ended), field 22 the start time.
            if (campos.size() < 20 || campos[0] == "Z") continue;
            const double inicio = std::atof(campos[19].c_str());
            if (inicio > maisNovo) {
                maisNovo = inicio;
                achado = candidato;
            }
        } while (::FindNextFileW(busca, &dados));
        ::FindClose(busca);
        return achado;
    }

    // The fields of /proc/<pid>/stat after the name: [0] is field 3.
    std::vector<std::string> Campos() const {
        const std::string s = LerTudo(pasta_ + L"stat");
        const size_t fim = s.rfind(')');
        std::vector<std::string> campos;
        if (fim == std::string::npos) return campos;
        size_t i = fim + 2;
        while (i < s.size()) {
            const size_t j = s.find(' ', i);
            campos.push_back(s.substr(i, j - i));
            if (j == std::string::npos) break;
            i = j + 1;
        }
        return campos;
    }

    // User plus system time so far, in seconds (clock ticks of 1/100 s); -1 once it is gone.
    double Cpu() const {
        const auto campos = Campos();
        // utime and stime are fields 14 and 15.
        if (campos.size() < 13) return -1;
        return (std::atof(campos[11].c_str()) + std::atof(campos[12].c_str())) / 100.0;
    }

    // A field of /proc/<pid>/status in kB (VmRSS, VmHWM), or -1.
    long long Memoria(const char* sCampo) const {
        const std::string s = LerTudo(pasta_ + L"status");
        const std::string chave = std::string("\n") + sCampo + ":";
        const size_t i = s.find(chave);
        if (i == std::string::npos) return -1;
        return std::atoll(s.c_str() + i + chave.size());
    }

private:
    explicit ProcessoLinux(std::wstring sPasta) : pasta_(std::move(sPasta)) {}
    std::wstring pasta_;
};

// --- Answers of a window: WM_NULL round trips from another thread -------------------------------

struct Resposta {
    double quando;  // when it was sent (Agora)
    double ms;      // round trip
};

class Sonda {
public:
    explicit Sonda(DWORD intervaloMs) : intervaloMs_(intervaloMs), thread_([this] { Rodar(); }) {}
    ~Sonda() {
        parar_ = true;
        thread_.join();
    }
    Sonda(const Sonda&) = delete;
    Sonda& operator=(const Sonda&) = delete;

    void Alvo(HWND janela) { alvo_ = janela; }

    std::vector<Resposta> Respostas() {
        const std::lock_guard trava(mutex_);
        return respostas_;
    }

private:
    void Rodar() noexcept {
        try {
            while (!parar_) {
                const HWND alvo = alvo_;
                if (alvo != nullptr) {
                    DWORD_PTR r = 0;
                    const double t0 = Agora();
                    const LRESULT ok = ::SendMessageTimeoutW(alvo, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &r);
                    const double t1 = Agora();
                    // A window that went meanwhile did not hang: its answer does not count.
                    if (ok != 0 || ::IsWindow(alvo)) {
                        const std::lock_guard trava(mutex_);
                        respostas_.push_back({t0, (t1 - t0) * 1000});
                    }
                }
                ::Sleep(intervaloMs_);
            }
        } catch (...) {
            // Out of memory for the samples: what was taken stands.
        }
    }

    DWORD intervaloMs_;
    std::atomic<HWND> alvo_{nullptr};
    std::atomic<bool> parar_{false};
    std::mutex mutex_;
    std::vector<Resposta> respostas_;
    std::thread thread_;
};

// The longest round trip (and when it was sent), the 99th percentile and the count of those
// sent in [de, ate).
void ImprimirRespostas(const std::string& sPrefixo, const std::vector<Resposta>& respostas, double de,
                       double ate) {
    std::vector<double> ms;
    const Resposta* pior = nullptr;
    for (const auto& r : respostas) {
        if (r.quando < de || r.quando >= ate) continue;
        ms.push_back(r.ms);
        if (pior == nullptr || r.ms > pior->ms) pior = &r;
    }
    Imprimir((sPrefixo + "_n").c_str(), static_cast<long long>(ms.size()));
    if (ms.empty()) return;
    // When the slowest was sent, from the start of the span: where to look for its cause.
    Imprimir((sPrefixo + "_max_em_s").c_str(), pior->quando - de);
    std::sort(ms.begin(), ms.end());
    const size_t i99 = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size()))) - 1;
    Imprimir((sPrefixo + "_max_ms").c_str(), ms.back());
    Imprimir((sPrefixo + "_p99_ms").c_str(), ms[i99]);
}

// --- Shared steps ---------------------------------------------------------------------------

// What marks this run's wine processes in their Linux environment (see ProcessoLinux).
std::string MarcaDaSessao() {
    wchar_t valor[256] = L"";
    const DWORD n = ::GetEnvironmentVariableW(L"ZVR_SESSAO", valor, 256);
    return n == 0 || n >= 256 ? std::string() : "ZVR_SESSAO=" + Utf8(valor);
}

void EscreverIni(const std::string& sHost) {
    ::CreateDirectoryW(kBase.c_str(), nullptr);
    EscreverArquivo(kBase + L"update.ini", "[UPDATE]\r\nHOST=" + sHost + "\r\nFILE=Quarvo.exe\r\n");
}

// The base folder as a fresh check finds it: settings aside, nothing left from an earlier run.
void LimparBase() {
    ::CreateDirectoryW(kBase.c_str(), nullptr);
    ::CreateDirectoryW(kAtualizacoes.c_str(), nullptr);
    EsvaziarPasta(kAtualizacoes);
    ::DeleteFileW(kMarcaInstalador.c_str());
}

// Waits for the process to end; ends it when it does not, as the run is over.
void EsperarFim(const ProgramaEmTeste& programa, DWORD esperaMs) {
    if (!programa.Terminou(esperaMs)) {
        for (HWND janela : JanelasVisiveis(programa.Pid())) ::PostMessageW(janela, WM_CLOSE, 0, 0);
        programa.Terminou(5000);  // the destructor ends it otherwise
    }
}

// --- medir download ---------------------------------------------------------------------------

struct Amostra {
    double quando;
    long long antes;   // bytes on disk just before the bar was read
    int percentual;    // what the bar showed
    long long depois;  // bytes on disk just after
};

// How far the bar strayed from the file on disk, in percentage points: ahead of what the
// file had just after the reading, or behind what it had just before.
struct Desvio {
    double adiante = 0;
    double atras = 0;
    long long amostras = 0;
};

void Acumular(Desvio& d, const Amostra& a, long long total) {
    const double antes = 100.0 * static_cast<double>(a.antes) / static_cast<double>(total);
    const double depois = 100.0 * static_cast<double>(a.depois) / static_cast<double>(total);
    d.adiante = std::max(d.adiante, a.percentual - depois);
    d.atras = std::max(d.atras, antes - a.percentual);
    ++d.amostras;
}

// What one update run saw. Times are Agora() values (-1: never seen); the memory is in kB
// and the CPU in seconds of ZVRUpdate.exe's wine process (-1: not read).
struct Download {
    double t0 = -1;  // "Sim" pressed
    double tJanela = -1, tJanelaFim = -1, tPrimeiroByte = -1, tInteiro = -1, tIniciado = -1, tCaixa = -1,
           tFim = -1;
    double cpu0 = -1, cpuInteiro = -1, cpuUltima = -1;
    long long hwm0 = -1, maiorRss = -1, ultimoHwm = -1;
    long long hwmEm[3] = {-1, -1, -1}, rssEm[3] = {-1, -1, -1};
    long long maiorTamanho = 0;
    std::string sCaixa;  // the first line of a box after "Sim"
    std::vector<Amostra> amostras;
    long long mudancasBarra = 0;        // changes of the bar's text seen
    std::vector<double> mudancasLinha;  // when the text of the line under the bar changed
};

// The program started on a fresh base folder, up to its question; nullopt if it never came.
struct Pergunta {
    HWND principal;
    CaixaMensagem caixa;
    std::optional<ProcessoLinux> processo;
};

std::optional<Pergunta> IniciarAtePergunta(ProgramaEmTeste& programa) {
    const HWND principal = programa.EsperarJanela(kBotaoVerificar, 30000);
    if (principal == nullptr) {
        std::fprintf(stderr, "medir: a janela principal não apareceu\n");
        return std::nullopt;
    }
    std::optional<ProcessoLinux> processo;
    for (int i = 0; i < 100 && !processo; ++i, ::Sleep(20))
        processo = ProcessoLinux::Achar("ZVRUpdate.exe", MarcaDaSessao());
    if (!processo) std::fprintf(stderr, "medir: o processo Linux de ZVRUpdate.exe não foi achado\n");

    Pressionar(FilhoQue(principal, EhVerificar));
    auto caixa = EsperarCaixa(programa.Pid(), 60000);
    if (!caixa || std::find(caixa->botoes.begin(), caixa->botoes.end(), IDYES) == caixa->botoes.end()) {
        std::fprintf(stderr, "medir: a pergunta não veio%s\n",
                     caixa ? (": " + Utf8(caixa->sTexto)).c_str() : "");
        return std::nullopt;
    }
    return Pergunta{principal, std::move(*caixa), std::move(processo)};
}

// The download window and its bar: found, followed, gone. The probe answers for whichever
// window the user sees.
class JanelaDoDownload {
public:
    JanelaDoDownload(DWORD pid, HWND principal, Sonda* sonda)
        : pid_(pid), principal_(principal), sonda_(sonda) {}

    void Seguir(double t, Download& d) {
        if (sonda_ != nullptr && janela_ == nullptr && d.tJanelaFim < 0) {
            janela_ = JanelaCom(pid_, EhCancelar);
            if (janela_ != nullptr) {
                d.tJanela = t;
                sonda_->Alvo(janela_);
            }
        }
        if (janela_ != nullptr && barra_ == nullptr) barra_ = FilhoQue(janela_, EhPercentual);
        if (janela_ != nullptr && linha_ == nullptr) linha_ = LinhaSobABarra(janela_);
        // Gone: destroyed or hidden for good.
        if (janela_ != nullptr && (!::IsWindow(janela_) || !::IsWindowVisible(janela_))) {
            d.tJanelaFim = t;
            janela_ = barra_ = linha_ = nullptr;
            sonda_->Alvo(::IsWindow(principal_) ? principal_ : nullptr);
        }
    }

    // The bar's reading between two sizes of the file on disk, and the line's changes.
    void LerBarra(double t, long long antes, const std::wstring& sArquivo, Download& d) {
        if (linha_ != nullptr) {
            const std::wstring sLinha = Texto(linha_);
            if (sLinha != ultimaLinha_) d.mudancasLinha.push_back(t);
            ultimaLinha_ = sLinha;
        }
        if (barra_ == nullptr) return;
        const std::wstring sTexto = Texto(barra_);
        if (sTexto != ultimoTexto_) {
            ++d.mudancasBarra;
            ultimoTexto_ = sTexto;
        }
        const int p = Percentual(sTexto);
        const long long depois = TamanhoArquivo(sArquivo);
        if (p >= 0 && antes >= 0 && depois >= 0) d.amostras.push_back({t, antes, p, depois});
    }

private:
    DWORD pid_;
    HWND principal_;
    Sonda* sonda_;
    HWND janela_ = nullptr;
    HWND barra_ = nullptr;
    HWND linha_ = nullptr;
    std::wstring ultimoTexto_;
    std::wstring ultimaLinha_;
};

// Peak and resident memory at 10%, 50% and 100% of the file, and every 50 ms for the largest.
void AmostrarMemoria(const ProcessoLinux& processo, double t, long long tamanho, long long total,
                     double& proxima, Download& d) {
    constexpr double kMarcos[3] = {0.10, 0.50, 1.00};
    for (int m = 0; m < 3; ++m) {
        if (d.hwmEm[m] < 0 && static_cast<double>(tamanho) >= kMarcos[m] * static_cast<double>(total)) {
            d.hwmEm[m] = processo.Memoria("VmHWM");
            d.rssEm[m] = processo.Memoria("VmRSS");
        }
    }
    if (t < proxima) return;
    d.maiorRss = std::max(d.maiorRss, processo.Memoria("VmRSS"));
    const long long hwm = processo.Memoria("VmHWM");
    if (hwm > 0) d.ultimoHwm = hwm;
    const double cpu = processo.Cpu();
    if (cpu >= 0) d.cpuUltima = cpu;
    proxima = t + 0.05;
}

// A box after "Sim" ends the update (an unsigned installer, a failed download): its first
// line is kept and it is answered. The question itself stays up for a moment after the click.
bool FechouComCaixa(DWORD pid, HWND pergunta, double t, Download& d) {
    auto caixas = CaixasAbertas(pid);
    std::erase(caixas, pergunta);
    if (caixas.empty()) return false;
    d.tCaixa = t;
    const std::string sTexto = Utf8(Texto(::GetDlgItem(caixas.front(), 0xFFFF)));
    d.sCaixa = sTexto.substr(0, sTexto.find_first_of("\r\n"));
    const HWND ok = ::GetDlgItem(caixas.front(), IDOK);
    ::PostMessageW(ok != nullptr ? ok : caixas.front(), ok != nullptr ? BM_CLICK : WM_CLOSE, 0, 0);
    return true;
}

// From "Sim" to the installer started, a box, the program's end or the round's limit.
void Acompanhar(ProgramaEmTeste& programa, const Pergunta& pergunta, const std::wstring& sArquivo,
                long long total, Sonda* sonda, Download& d) {
    const bool observar = sonda != nullptr;
    JanelaDoDownload janela(programa.Pid(), pergunta.principal, sonda);
    const ProcessoLinux* processo = pergunta.processo ? &*pergunta.processo : nullptr;
    double proximaMemoria = 0;
    for (unsigned volta = 1;; ++volta, ::Sleep(10)) {
        const double t = Agora();
        if (t - d.t0 > kLimiteRodadaS) {
            std::fprintf(stderr, "medir: a rodada passou de %.0f s\n", kLimiteRodadaS);
            return;
        }
        janela.Seguir(t, d);
        const long long tamanho = TamanhoArquivo(sArquivo);
        janela.LerBarra(t, tamanho, sArquivo, d);
        d.maiorTamanho = std::max(d.maiorTamanho, tamanho);
        if (tamanho > 0 && d.tPrimeiroByte < 0) d.tPrimeiroByte = t;
        if (processo != nullptr && observar) AmostrarMemoria(*processo, t, tamanho, total, proximaMemoria, d);
        if (d.tInteiro < 0 && tamanho >= total) {
            d.tInteiro = t;
            if (processo != nullptr) {
                d.cpuInteiro = processo->Cpu();
                d.hwmEm[2] = processo->Memoria("VmHWM");
            }
        }
        if (Existe(kMarcaInstalador)) {
            d.tIniciado = t;
            return;
        }
        // Boxes are looked for every 100 ms when only the time counts.
        if ((observar || volta % 10 == 0) && FechouComCaixa(programa.Pid(), pergunta.caixa.hwnd, t, d))
            return;
        if (programa.Terminou(0)) {
            d.tFim = t;
            return;
        }
    }
}

// The bar against the file on disk, overall and past 2 GiB.
void ImprimirBarra(const Download& d, long long total) {
    Desvio geral, alem2g;
    bool cemAntes = false;
    int maiorMostrado = -1;
    for (const auto& a : d.amostras) {
        Acumular(geral, a, total);
        if (a.antes >= (1ll << 31)) Acumular(alem2g, a, total);
        if (a.percentual >= 100 && a.depois < total) cemAntes = true;
        maiorMostrado = std::max(maiorMostrado, a.percentual);
    }
    Imprimir("barra_amostras", geral.amostras);
    Imprimir("barra_adiante_pp", geral.adiante);
    Imprimir("barra_atras_pp", geral.atras);
    Imprimir("barra_2g_amostras", alem2g.amostras);
    if (alem2g.amostras > 0) {
        Imprimir("barra_2g_adiante_pp", alem2g.adiante);
        Imprimir("barra_2g_atras_pp", alem2g.atras);
    }
    Imprimir("barra_100_antes_do_fim", std::string(cemAntes ? "sim" : "nao"));
    Imprimir("barra_maior", static_cast<long long>(maiorMostrado));
    Imprimir("barra_mudancas", d.mudancasBarra);
    // The line: its changes, and the most of them within any one second.
    long long maisNumSegundo = 0;
    for (size_t i = 0, j = 0; j < d.mudancasLinha.size(); ++j) {
        while (d.mudancasLinha[j] - d.mudancasLinha[i] >= 1.0) ++i;
        maisNumSegundo = std::max(maisNumSegundo, static_cast<long long>(j - i + 1));
    }
    Imprimir("linha_mudancas", static_cast<long long>(d.mudancasLinha.size()));
    Imprimir("linha_max_por_segundo", maisNumSegundo);
}

void ImprimirDownload(const Download& d, long long total, bool observar) {
    const auto desde = [&d](const char* chave, double t) {
        if (t >= 0) Imprimir(chave, t - d.t0);
    };
    Imprimir("observado", std::string(observar ? "sim" : "nao"));
    Imprimir("total_bytes", total);
    Imprimir("maior_tamanho_visto", d.maiorTamanho);
    desde("janela_s", d.tJanela);
    desde("inteiro_s", d.tInteiro);
    desde("janela_fim_s", d.tJanelaFim);
    desde("iniciado_s", d.tIniciado);
    desde("caixa_s", d.tCaixa);
    if (!d.sCaixa.empty()) Imprimir("caixa", d.sCaixa);
    desde("fim_s", d.tFim);
    if (d.cpu0 >= 0 && d.cpuInteiro >= 0) Imprimir("cpu_download_s", d.cpuInteiro - d.cpu0);
    if (d.cpuUltima >= 0) Imprimir("cpu_processo_s", d.cpuUltima);
    Imprimir("hwm_kb_sim", d.hwm0);
    const char* nomesHwm[3] = {"hwm_kb_10", "hwm_kb_50", "hwm_kb_100"};
    const char* nomesRss[3] = {"rss_kb_10", "rss_kb_50", "rss_kb_100"};
    for (int m = 0; m < 3; ++m) {
        Imprimir(nomesHwm[m], d.hwmEm[m]);
        Imprimir(nomesRss[m], d.rssEm[m]);
    }
    Imprimir("hwm_kb_fim", d.ultimoHwm);
    Imprimir("rss_kb_max", d.maiorRss);
}

// Answers: Yes to the first byte (the main window while the download window is made and
// shown, then that one), the first byte to the last (the download window), and from the last
// byte to the end (the download window while it lasts, then the main window).
void ImprimirRespostasDoDownload(const Download& d, const std::vector<Resposta>& respostas) {
    const double fimDownload = d.tInteiro >= 0 ? d.tInteiro : d.tFim;
    const double inicioDados = d.tPrimeiroByte >= 0 ? d.tPrimeiroByte : fimDownload;
    ImprimirRespostas("resposta_abertura", respostas, d.t0, inicioDados);
    ImprimirRespostas("resposta_download", respostas, inicioDados, fimDownload);
    ImprimirRespostas("resposta_depois", respostas, fimDownload, d.tFim);
}

// One update, measured from outside only: its windows, the installer's file and the mark the
// test installer leaves when started. observar: the bar, the memory along the way and the
// windows' answers are sampled too; without it only the file's size (every 10 ms), so that
// the watching costs the run nothing.
int MedirDownload(const std::string& sHost, long long total, const std::wstring& sNome, bool observar) {
    const std::wstring sArquivo = kAtualizacoes + sNome;
    LimparBase();
    EscreverIni(sHost);
    ::SetEnvironmentVariableW(L"ZVR_MARCA_INSTALADOR", kMarcaInstalador.c_str());

    ProgramaEmTeste programa;
    const auto pergunta = IniciarAtePergunta(programa);
    if (!pergunta) return 1;

    std::optional<Sonda> sonda;
    if (observar) {
        sonda.emplace(5);
        sonda->Alvo(pergunta->principal);
    }
    Download d;
    if (pergunta->processo) {
        d.cpu0 = pergunta->processo->Cpu();
        d.hwm0 = pergunta->processo->Memoria("VmHWM");
    }
    d.t0 = Agora();
    ::PostMessageW(::GetDlgItem(pergunta->caixa.hwnd, IDYES), BM_CLICK, 0, 0);
    Acompanhar(programa, *pergunta, sArquivo, total, sonda ? &*sonda : nullptr, d);
    if (d.tFim < 0) {
        EsperarFim(programa, 30000);
        d.tFim = Agora();
    }
    // The program ends as soon as ShellExecute returns, before the installer has run.
    for (const double limite = Agora() + 15; d.tIniciado < 0 && d.tCaixa < 0 && Agora() < limite;
         ::Sleep(10)) {
        if (Existe(kMarcaInstalador)) d.tIniciado = Agora();
    }

    ImprimirDownload(d, total, observar);
    if (sonda) {
        ImprimirBarra(d, total);
        ImprimirRespostasDoDownload(d, sonda->Respostas());
    }
    return 0;
}

// --- medir versao-lenta -----------------------------------------------------------------------

int MedirVersaoLenta(double segundos) {
    // A version file dribbled over the time given. The server's address is only known once it
    // listens, and the body names it: any address does for a question answered "Não".
    const std::string corpo = "URL=http://127.0.0.1:9/lento\r\nVERSAO=9.9.9\r\n";
    ServidorTeste servidor("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo,
                           static_cast<unsigned long>(segundos * 1000));
    LimparBase();
    EscreverIni(servidor.Url() + "/lento");
    ProgramaEmTeste programa;
    const HWND principal = programa.EsperarJanela(kBotaoVerificar, 30000);
    if (principal == nullptr) {
        std::fprintf(stderr, "medir: a janela principal não apareceu\n");
        return 1;
    }
    Sonda sonda(5);
    sonda.Alvo(principal);
    ::Sleep(200);  // a few answers of the idle window first
    const double t0 = Agora();
    Pressionar(FilhoQue(principal, EhVerificar));
    double tCaixa = -1;
    for (; Agora() - t0 < segundos + 60; ::Sleep(10)) {
        if (!CaixasAbertas(programa.Pid()).empty()) {
            tCaixa = Agora();
            break;
        }
    }
    sonda.Alvo(nullptr);
    const auto respostas = sonda.Respostas();
    if (tCaixa < 0) {
        std::fprintf(stderr, "medir: nenhuma caixa depois do arquivo de versão lento\n");
        return 1;
    }
    const auto caixa = EsperarCaixa(programa.Pid(), 5000);
    Imprimir("caixa_s", tCaixa - t0);
    if (caixa) {
        Imprimir("caixa", Utf8(caixa->sTexto.substr(0, caixa->sTexto.find_first_of(L"\r\n"))));
        const bool pergunta =
            std::find(caixa->botoes.begin(), caixa->botoes.end(), IDNO) != caixa->botoes.end();
        Responder(*caixa, pergunta ? IDNO : IDOK);
        if (!pergunta) ::PostMessageW(principal, WM_CLOSE, 0, 0);
    }
    EsperarFim(programa, 15000);
    ImprimirRespostas("resposta_versao", respostas, t0, tCaixa);
    return 0;
}

// --- medir retomada ---------------------------------------------------------------------------

// The signed installer at sInstalador served by the tests' own server, whole or with the
// connection cut once at half of it, the version file (9.0.1) written into the nginx
// folder sWww; from "Sim" to the installer started. Prints the seconds and the bytes the
// server sent.
int MedirRetomada(const std::string& sHost, const std::wstring& sWww, const std::wstring& sInstalador,
                  bool cortar) {
    ServidorTeste::Arquivo a;
    a.conteudo = LerTudo(sInstalador);
    if (cortar) a.cortarApos = static_cast<long long>(a.conteudo.size() / 2);
    const ServidorTeste servidor(a);
    ::CreateDirectoryW((sWww + L"\\retomada").c_str(), nullptr);
    EscreverArquivo(sWww + L"\\retomada\\quarvo.ver",
                    "URL=" + servidor.Url() + "/retomada\r\nVERSAO=9.0.1\r\n");
    LimparBase();
    EscreverIni(sHost + "/retomada");
    ::SetEnvironmentVariableW(L"ZVR_MARCA_INSTALADOR", kMarcaInstalador.c_str());
    ProgramaEmTeste programa;
    const HWND principal = programa.EsperarJanela(kBotaoVerificar, 30000);
    if (principal == nullptr) {
        std::fprintf(stderr, "medir: a janela principal não apareceu\n");
        return 1;
    }
    Pressionar(FilhoQue(principal, EhVerificar));
    const auto pergunta = EsperarCaixa(programa.Pid(), 60000);
    if (!pergunta) {
        std::fprintf(stderr, "medir: a pergunta não veio\n");
        return 1;
    }
    const double t0 = Agora();
    Responder(*pergunta, IDYES);
    double tIniciado = -1;
    while (Agora() - t0 < 300 && !programa.Terminou(0)) ::Sleep(10);
    for (int i = 0; i < 200 && tIniciado < 0; ++i, ::Sleep(10)) {
        if (Existe(kMarcaInstalador)) tIniciado = Agora();
    }
    EsperarFim(programa, 10000);
    Imprimir("iniciado_s", tIniciado < 0 ? -1.0 : tIniciado - t0);
    Imprimir("enviados", static_cast<long long>(servidor.BytesEnviados()));
    Imprimir("tamanho", static_cast<long long>(a.conteudo.size()));
    Imprimir("pedidos", static_cast<long long>(servidor.Pedidos().size()));
    return 0;
}

// --- medir partida ------------------------------------------------------------------------------

// Seconds from CreateProcess to a visible top-level window with the caption; -1 if none
// within 30 s. The program is closed again through its window.
double Partida(const std::wstring& sExe, const std::wstring& sTitulo) {
    ::SetEnvironmentVariableW(L"ZVR_EXE", sExe.c_str());
    const double t0 = Agora();
    ProgramaEmTeste programa;
    double t1 = -1;
    HWND janela = nullptr;
    while (Agora() - t0 < 30 && janela == nullptr) {
        for (HWND j : JanelasVisiveis(programa.Pid())) {
            if (Texto(j) == sTitulo) {
                t1 = Agora();
                janela = j;
                break;
            }
        }
        if (janela == nullptr) ::Sleep(1);
    }
    if (janela != nullptr) ::PostMessageW(janela, WM_CLOSE, 0, 0);
    EsperarFim(programa, 10000);
    ::Sleep(200);  // wine's own work after an exit settles before the next start
    return t1 < 0 ? -1 : t1 - t0;
}

struct Contendor {
    std::wstring sTitulo;
    std::wstring sExe;
};

// Keys partida_a_s, partida_b_s, ... in the order of the contenders.
int MedirPartidas(int n, const std::vector<Contendor>& contendores) {
    for (int i = 0; i < n; ++i) {
        for (size_t c = 0; c < contendores.size(); ++c) {
            const std::string sChave = std::string("partida_") + static_cast<char>('a' + c) + "_s";
            Imprimir(sChave.c_str(), Partida(contendores[c].sExe, contendores[c].sTitulo));
        }
    }
    return 0;
}

int Uso() {
    std::fprintf(stderr,
                 "usage: medir download HOST BYTES NAME [--so-tempo]\n"
                 "       medir versao-lenta SECONDS\n"
                 "       medir retomada HOST WWW INSTALLER inteiro|cortado\n"
                 "       medir partida N CAPTION_A EXE_A CAPTION_B EXE_B [CAPTION_C EXE_C]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    try {
        const std::wstring sComando = argc > 1 ? argv[1] : L"";
        if (sComando == L"download" && (argc == 5 || (argc == 6 && std::wstring(argv[5]) == L"--so-tempo"))) {
            return MedirDownload(Utf8(argv[2]), _wtoi64(argv[3]), argv[4], argc == 5);
        }
        if (sComando == L"versao-lenta" && argc == 3) return MedirVersaoLenta(_wtof(argv[2]));
        if (sComando == L"retomada" && argc == 6) {
            return MedirRetomada(Utf8(argv[2]), CaminhoWindows(argv[3]), CaminhoWindows(argv[4]),
                                 std::wstring(argv[5]) == L"cortado");
        }
        if (sComando == L"partida" && (argc == 7 || argc == 9)) {
            std::vector<Contendor> contendores;
            for (int i = 3; i + 1 < argc; i += 2)
                contendores.push_back({argv[i], CaminhoWindows(argv[i + 1])});
            return MedirPartidas(_wtoi(argv[2]), contendores);
        }
        return Uso();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "medir: %s\n", e.what());
        return 1;
    }
}
