// Where the program's DLLs come from: the system folder only, never the exe's own folder
// (C:\ZVR, which every account may write in) nor the current one.
#pragma once

namespace plataforma {

// Called first thing at start, before any DLL is loaded by name (the delay-loaded ones come
// at their first call). SetDefaultDllDirectories is looked up at run time: Windows 7 without
// its 2011 update lacks it, and then only the current folder is taken off the search.
void BuscarDllsSoNoSistema() noexcept;

}  // namespace plataforma
