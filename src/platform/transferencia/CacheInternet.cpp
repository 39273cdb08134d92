// Internet cache over wininet.
#include "platform/transferencia/CacheInternet.h"

#include <windows.h>
#include <wininet.h>

namespace plataforma {

void RemoverDoCache(const std::wstring& sURL) {
    ::DeleteUrlCacheEntryW(sURL.c_str());
}

}  // namespace plataforma
