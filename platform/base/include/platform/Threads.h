#pragma once

#include <thread>

// Lets a thread the caller has just started run at once: Linux puts a new thread on the
// processor of the thread that started it, where it waits for as long as the starter keeps
// working. The thread is moved to another processor the process may use, when there is one, and
// may run anywhere again afterwards. Call it right after starting the thread.
void start_beside_caller(std::thread& thread);
