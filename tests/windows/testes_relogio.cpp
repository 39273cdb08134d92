// The clock's box text against this computer's real clock and time zone: the server's date
// shown only when it disagrees by more than a day.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "update/uRelogio.h"

namespace {

// A date as the box shows it, from a time in this computer's zone.
std::wstring Data(const SYSTEMTIME& t) {
    wchar_t s[32] = L"";
    ::swprintf(s, 32, L"%02u/%02u/%04u %02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
    return s;
}

// Now plus segundos, in UTC.
FILETIME Daqui(long long segundos) {
    FILETIME ft{};
    ::GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER u{};
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    u.QuadPart += static_cast<ULONGLONG>(segundos * 10000000LL);
    return {u.LowPart, u.HighPart};
}

// An HTTP date for now plus segundos.
std::wstring DataHttp(long long segundos) {
    const FILETIME ft = Daqui(segundos);
    SYSTEMTIME t{};
    ::FileTimeToSystemTime(&ft, &t);
    static const wchar_t* const kDias[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
    static const wchar_t* const kMeses[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                            L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    wchar_t s[40] = L"";
    ::swprintf(s, 40, L"%ls, %02u %ls %04u %02u:%02u:%02u GMT", kDias[t.wDayOfWeek], t.wDay,
               kMeses[t.wMonth - 1], t.wYear, t.wHour, t.wMinute, t.wSecond);
    return s;
}

TEST(TextoDoRelogio, MostraOComputadorEOServidorQuandoDiscordam) {
    SYSTEMTIME agora{};
    ::GetLocalTime(&agora);
    const std::wstring sInicio =
        L"Não foi possível conferir a segurança da atualização: a data e a hora deste computador (" +
        Data(agora);
    const std::wstring sFim = L"Acerte a data e a hora do Windows e tente novamente.";

    struct Caso {
        const char* nome;
        std::wstring sDataHttp;
        bool mostraOServidor;
    };
    const Caso casos[] = {
        {"sem Date", L"", false},
        {"Date ilegível", L"ontem", false},
        {"Date de agora", DataHttp(0), false},
        {"23 horas adiante", DataHttp(23 * 3600), false},
        {"dois dias adiante", DataHttp(2 * 86400), true},
        {"nove anos atrás", DataHttp(-9LL * 365 * 86400), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::wstring s = uRelogio::TextoDoRelogio(c.sDataHttp);
        EXPECT_EQ(s.rfind(sInicio, 0), 0u);
        EXPECT_EQ(s.size() - s.rfind(sFim), sFim.size());
        EXPECT_EQ(s.find(L"O servidor de atualização informa ") != std::wstring::npos, c.mostraOServidor);
    }

    // The server's date in this computer's zone, as the clock is shown.
    const long long kDoisDias = 2 * 86400;
    const FILETIME depois = Daqui(kDoisDias);
    FILETIME local{};
    SYSTEMTIME t{};
    ASSERT_TRUE(::FileTimeToLocalFileTime(&depois, &local) && ::FileTimeToSystemTime(&local, &t));
    EXPECT_NE(uRelogio::TextoDoRelogio(DataHttp(kDoisDias)).find(L"informa " + Data(t) + L"."),
              std::wstring::npos);
}

}  // namespace
