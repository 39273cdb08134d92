// Work the UI thread waits for without stopping: its windows paint and their buttons work
// meanwhile.
#pragma once

#include <functional>

namespace plataforma {

// Runs trabalho on a thread of its own, with COM initialised there as an apartment, and
// returns when it has ended; meanwhile this thread handles its messages, so its windows
// paint and their buttons work. An exception of trabalho is raised here.
void ExecutarEmSegundoPlano(const std::function<void()>& trabalho);

}  // namespace plataforma
