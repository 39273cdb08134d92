// Test environment helpers.
#include "support/Ambiente.h"

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace teste {

std::string Utf8(const std::wstring& s) {
    if (s.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string r(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), r.data(), n, nullptr, nullptr);
    return r;
}

std::wstring Variavel(const wchar_t* sNome) {
    wchar_t valor[4096];
    const DWORD n = ::GetEnvironmentVariableW(sNome, valor, 4096);
    if (n == 0 || n >= 4096) {
        std::fwprintf(stderr,
                      L"A variável de ambiente %ls não está definida: rode os testes por scripts/test\n",
                      sNome);
        std::exit(2);
    }
    return std::wstring(valor, n);
}

std::wstring CaminhoWindows(const std::wstring& sCaminho) {
    if (sCaminho.empty() || sCaminho[0] != L'/') return sCaminho;
    std::wstring s = L"Z:" + sCaminho;
    for (auto& c : s) {
        if (c == L'/') c = L'\\';
    }
    return s;
}

std::wstring UrlServidor() {
    return Variavel(L"ZVR_URL_SERVIDOR");
}

std::wstring PastaWww() {
    std::wstring s = CaminhoWindows(Variavel(L"ZVR_WWW"));
    if (s.back() != L'\\') s += L'\\';
    return s;
}

void EscreverArquivo(const std::wstring& sCaminho, const std::string& bytes) {
    // Create the folders on the way, one level at a time.
    for (size_t i = 3; i < sCaminho.size(); ++i) {
        if (sCaminho[i] == L'\\') ::CreateDirectoryW(sCaminho.substr(0, i).c_str(), nullptr);
    }
    const HANDLE h = ::CreateFileW(sCaminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("criar " + Utf8(sCaminho));
    DWORD escritos = 0;
    const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
    ::CloseHandle(h);
    if (!ok || escritos != bytes.size()) throw std::runtime_error("escrever " + Utf8(sCaminho));
}

std::string LerArquivo(const std::wstring& sCaminho) {
    const HANDLE h =
        ::CreateFileW(sCaminho.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("abrir " + Utf8(sCaminho));
    std::string bytes;
    char bloco[65536];
    DWORD lidos = 0;
    while (::ReadFile(h, bloco, sizeof bloco, &lidos, nullptr) && lidos > 0) bytes.append(bloco, lidos);
    ::CloseHandle(h);
    return bytes;
}

namespace {

// The Unix path wine keeps for a Windows one (its kernel32 export); empty when it has none.
std::string CaminhoUnix(const std::wstring& sCaminho) {
    using Conversao = char*(__cdecl*)(const wchar_t*);
    const auto converter = reinterpret_cast<Conversao>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (converter == nullptr) return {};
    char* s = converter(sCaminho.c_str());
    if (s == nullptr) return {};
    std::string r = s;
    ::HeapFree(::GetProcessHeap(), 0, s);
    return r;
}

// Starts a Unix program (wine starts one given by its Z: path) with these arguments, each
// quoted; false, after saying why on stderr, when it could not be started. Wine gives no
// handle that tells when such a program ends: the caller waits for what it does.
bool IniciarUnix(const std::wstring& sPrograma, const std::vector<std::string>& args) {
    std::wstring sLinha = sPrograma;
    for (const std::string& sArg : args) sLinha += L" \"" + W(sArg) + L"\"";
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(sPrograma.c_str(), sLinha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &inicio, &info)) {
        std::fprintf(stderr, "%s não pôde ser iniciado: erro %lu\n", Utf8(sPrograma).c_str(),
                     ::GetLastError());
        return false;
    }
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    return true;
}

}  // namespace

bool PlantarEnlace(const std::wstring& sEnlace, const std::wstring& sAlvo) {
    const std::string sEnlaceUnix = CaminhoUnix(sEnlace), sAlvoUnix = CaminhoUnix(sAlvo);
    if (sEnlaceUnix.empty() || sAlvoUnix.empty()) {
        std::fprintf(stderr, "sem caminho Unix para %s ou %s\n", Utf8(sEnlace).c_str(), Utf8(sAlvo).c_str());
        return false;
    }
    if (!IniciarUnix(L"Z:\\usr\\bin\\ln", {"-s", sAlvoUnix, sEnlaceUnix})) return false;
    // Wine shows a link to a folder as a reparse point, one to a file as that file.
    for (int i = 0; i < 100; ++i, ::Sleep(50)) {
        if (::GetFileAttributesW(sEnlace.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    }
    std::fprintf(stderr, "o link %s não foi criado\n", Utf8(sEnlace).c_str());
    return false;
}

namespace {

// Runs a Unix shell script in C:\ and waits up to 10 s for the file sFeito (a name in C:\)
// that it makes when it got through: wine tells nothing of how it ended.
bool ScriptEmC(const std::string& sScript, const std::wstring& sFeito) {
    const std::string sC = CaminhoUnix(L"C:\\");
    if (sC.empty()) return false;
    const std::wstring sMarca = L"C:\\" + sFeito;
    ::DeleteFileW(sMarca.c_str());
    const std::string sMarcaUnix(sFeito.begin(), sFeito.end());
    if (!IniciarUnix(L"Z:\\usr\\bin\\sh",
                     {"-c", "cd '" + sC + "' && " + sScript + " && /usr/bin/touch " + sMarcaUnix}))
        return false;
    for (int i = 0; i < 200; ++i, ::Sleep(50)) {
        if (Existe(sMarca)) {
            ::DeleteFileW(sMarca.c_str());
            return true;
        }
    }
    std::fprintf(stderr, "o script não terminou: %s\n", sScript.c_str());
    return false;
}

}  // namespace

// A volume is moved with its mount (mount --move needs root, as the volume itself did).
bool MoverDeixandoEnlace(const std::wstring& sPasta, const std::wstring& sNovoNome) {
    const std::string de(sPasta.begin(), sPasta.end()), para(sNovoNome.begin(), sNovoNome.end());
    return ScriptEmC("if /usr/bin/mountpoint -q " + de + "; then /usr/bin/mkdir " + para +
                         " && /usr/bin/mount --move " + de + " " + para + " && /usr/bin/rmdir " + de +
                         "; else /usr/bin/mv " + de + " " + para + "; fi && /usr/bin/ln -s " + para + " " +
                         de,
                     L"zvr-movida.txt");
}

bool MoverDeVolta(const std::wstring& sPasta, const std::wstring& sNovoNome) {
    const std::string de(sPasta.begin(), sPasta.end()), para(sNovoNome.begin(), sNovoNome.end());
    return ScriptEmC("/usr/bin/rm " + de + " && if /usr/bin/mountpoint -q " + para +
                         "; then /usr/bin/mkdir " + de + " && /usr/bin/mount --move " + para + " " + de +
                         " && /usr/bin/rmdir " + para + "; else /usr/bin/mv " + para + " " + de + "; fi",
                     L"zvr-de-volta.txt");
}

bool RemoverEnlace(const std::wstring& sEnlace) {
    const std::string sUnix = CaminhoUnix(sEnlace);
    if (sUnix.empty() || !IniciarUnix(L"Z:\\usr\\bin\\rm", {"-f", sUnix})) return false;
    for (int i = 0; i < 100; ++i, ::Sleep(50)) {
        if (::GetFileAttributesW(sEnlace.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    }
    return false;
}

bool Existe(const std::wstring& sCaminho) {
    return ::GetFileAttributesW(sCaminho.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void EsvaziarPasta(const std::wstring& sPasta) {
    std::wstring base = sPasta;
    if (base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW dados{};
    const HANDLE busca = ::FindFirstFileW((base + L"*").c_str(), &dados);
    if (busca == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring nome = dados.cFileName;
        if (nome == L"." || nome == L"..") continue;
        const std::wstring caminho = base + nome;
        if (dados.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link a case planted: the link goes, not what it points to.
            RemoverEnlace(caminho);
        } else if (dados.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            EsvaziarPasta(caminho);
            ::RemoveDirectoryW(caminho.c_str());
        } else {
            ::SetFileAttributesW(caminho.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(caminho.c_str());
        }
    } while (::FindNextFileW(busca, &dados));
    ::FindClose(busca);
}

std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) linhas.push_back(linha);
        inicio = fim + 1;
    }
    return linhas;
}

std::vector<std::wstring> Conteudo(const std::wstring& sPasta) {
    std::vector<std::wstring> nomes;
    WIN32_FIND_DATAW dados{};
    const HANDLE busca = ::FindFirstFileW((sPasta + L"*").c_str(), &dados);
    if (busca == INVALID_HANDLE_VALUE) return nomes;
    do {
        const std::wstring nome = dados.cFileName;
        if (nome != L"." && nome != L"..") nomes.push_back(nome);
    } while (::FindNextFileW(busca, &dados));
    ::FindClose(busca);
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

std::vector<std::string> LogDeAcesso() {
    const std::wstring sLog = CaminhoWindows(Variavel(L"ZVR_LOG_ACESSO"));
    if (!Existe(sLog)) return {};
    return Linhas(LerArquivo(sLog));
}

void LimparLogDeAcesso() {
    const std::wstring sLog = CaminhoWindows(Variavel(L"ZVR_LOG_ACESSO"));
    // nginx appends, so truncating in place keeps its file handle valid.
    const HANDLE h =
        ::CreateFileW(sLog.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

namespace {

// True when the user's Root store already holds the certificate, looked up in the registry
// where that store keeps it (by its SHA-1 thumbprint). Adding it again through the store cost
// about a second of every case under qemu; after the first case of a prefix the roots are there.
bool JaConfia(const std::string& der) {
    BYTE sha1[20];
    DWORD n = sizeof sha1;
    if (!::CryptHashCertificate(0, CALG_SHA1, 0, reinterpret_cast<const BYTE*>(der.data()),
                                static_cast<DWORD>(der.size()), sha1, &n) ||
        n != sizeof sha1) {
        return false;
    }
    std::wstring sChave = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
    for (const BYTE b : sha1) {
        sChave += L"0123456789ABCDEF"[b >> 4];
        sChave += L"0123456789ABCDEF"[b & 0xF];
    }
    HKEY chave = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, sChave.c_str(), 0, KEY_QUERY_VALUE, &chave) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(chave);
    return true;
}

}  // namespace

bool ConfiarRaiz(const std::wstring& sArquivo) {
    const std::string der = LerArquivo(CaminhoWindows(sArquivo));
    if (JaConfia(der)) return true;
    if (::CertAddEncodedCertificateToSystemStoreW(L"Root", reinterpret_cast<const BYTE*>(der.data()),
                                                  static_cast<DWORD>(der.size()))) {
        return true;
    }
    std::fprintf(stderr, "não foi possível confiar na raiz de teste %s: %lu\n", Utf8(sArquivo).c_str(),
                 ::GetLastError());
    return false;
}

}  // namespace teste
