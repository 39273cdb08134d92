// The clock's box text.
#include "update/uRelogio.h"

#include <windows.h>

#include "platform/transferencia/RespostaHttp.h"
#include "update/uTextos.h"

namespace uRelogio {

namespace {

// FILETIME counts 100 ns from 1601; HTTP dates, seconds from 1970.
constexpr unsigned long long kDe1601A1970 = 116444736000000000ull;
constexpr unsigned long long kPorSegundo = 10000000ull;
constexpr long long kUmDia = 24 * 60 * 60;

std::wstring Formatar(const SYSTEMTIME& t) {
    // The longest text is 17 characters, with a five-digit year, plus the terminating NUL.
    wchar_t s[24];
    ::wsprintfW(s, L"%02u/%02u/%04u %02u:%02u", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute);
    return s;
}

}  // namespace

std::wstring TextoDoRelogio(std::wstring_view sDataHttp) {
    SYSTEMTIME agora{};
    ::GetLocalTime(&agora);
    std::wstring sServidor;
    // A negative result means no usable date, so an empty or unreadable header leaves sServidor
    // empty.
    if (const long long servidor = plataforma::SegundosDeDataHttp(sDataHttp); servidor >= 0) {
        FILETIME ft{};
        ::GetSystemTimeAsFileTime(&ft);
        const unsigned long long agoraUtc =
            (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // The clock is cut to whole seconds and made signed before the subtraction, so a clock
        // running behind the server gives a negative difference instead of wrapping.
        const long long diferenca =
            static_cast<long long>((agoraUtc - kDe1601A1970) / kPorSegundo) - servidor;
        // Exactly 86400 seconds apart still counts as agreement; one second more, either way,
        // shows the server's time.
        if (diferenca > kUmDia || diferenca < -kUmDia) {
            const unsigned long long utc =
                static_cast<unsigned long long>(servidor) * kPorSegundo + kDe1601A1970;
            const FILETIME doServidor{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
            FILETIME local{};
            SYSTEMTIME t{};
            // If either conversion fails, sServidor stays empty and only the local clock is passed
            // on.
            if (::FileTimeToLocalFileTime(&doServidor, &local) && ::FileTimeToSystemTime(&local, &t))
                sServidor = Formatar(t);
        }
    }
    return uTextos::RelogioErrado(Formatar(agora), sServidor);
}

}  // namespace uRelogio
