// baixar_simples.exe URL FILE: a bare URLDownloadToFileW (no callback, no thread, no window),
// the yardstick of ZVRUpdate.exe's installer download in scripts/bench. Prints what it
// measured as key=value lines: the call's wall time, this process's CPU time (user + kernel)
// over the call, the size of the file it left, and whether urlmon kept a copy in the
// internet cache (removed afterwards).
#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <cstdio>
#include <string>

namespace {

double Segundos(const FILETIME& ft) {
    ULARGE_INTEGER u{};
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<double>(u.QuadPart) / 1e7;
}

// User plus kernel time of this process so far.
double CpuDoProcesso() {
    FILETIME criacao{}, fim{}, nucleo{}, usuario{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &criacao, &fim, &nucleo, &usuario)) return -1;
    return Segundos(nucleo) + Segundos(usuario);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: baixar_simples URL FILE\n");
        return 2;
    }
    LARGE_INTEGER freq{}, t0{}, t1{};
    ::QueryPerformanceFrequency(&freq);
    const double cpu0 = CpuDoProcesso();
    ::QueryPerformanceCounter(&t0);
    const HRESULT hr = ::URLDownloadToFileW(nullptr, argv[1], argv[2], 0, nullptr);
    ::QueryPerformanceCounter(&t1);
    const double cpu1 = CpuDoProcesso();

    WIN32_FILE_ATTRIBUTE_DATA dados{};
    long long bytes = -1;
    if (::GetFileAttributesExW(argv[2], GetFileExInfoStandard, &dados)) {
        bytes = (static_cast<long long>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
    }
    // Outside the measure: the copy urlmon keeps in the internet cache would fill the disk.
    const bool noCache = ::DeleteUrlCacheEntryW(argv[1]) != FALSE;

    std::printf("hr=0x%08lX\n", static_cast<unsigned long>(hr));
    std::printf("segundos=%.4f\n", static_cast<double>(t1.QuadPart - t0.QuadPart) / freq.QuadPart);
    std::printf("cpu=%.4f\n", cpu1 - cpu0);
    std::printf("bytes=%lld\n", bytes);
    std::printf("copia_no_cache=%s\n", noCache ? "sim" : "nao");
    return SUCCEEDED(hr) ? 0 : 1;
}
