// Registering our window classes, and message-only windows for talking between threads.
#pragma once

#include <windows.h>

#include "platform/sistema/Handle.h"

namespace plataforma {

// Registers a class of this module. A class already registered counts as done; a failure
// is raised and not remembered, so a later call tries again.
void RegistrarClasse(const wchar_t* sNome, WNDPROC proc, HICON icone = nullptr, UINT estilo = 0);

// A message-only window of its own class, with dados in GWLP_USERDATA. It belongs to the
// calling thread: its messages are handled there, and only there may it be destroyed.
Janela CriarJanelaDeMensagens(const wchar_t* sClasse, WNDPROC proc, void* dados);

}  // namespace plataforma
