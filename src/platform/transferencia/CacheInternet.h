// The system's internet cache.
#pragma once

#include <string>

namespace plataforma {

// Removes the cached copy of sURL, if there is one, so the next download asks the server.
// A missing entry is not an error; nothing is reported.
void RemoverDoCache(const std::wstring& sURL);

}  // namespace plataforma
