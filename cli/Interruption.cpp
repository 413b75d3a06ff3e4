#include "cli/Interruption.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

enum State : int { kRunning, kInterrupted, kClaimed };

// Changed by the signal handler (on whichever thread takes the signal) and by the command: the
// first change from kRunning decides between an interruption and a result.
std::atomic<int> g_state{kRunning};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free state");

void onSignal(int)
{
    int running = kRunning;
    g_state.compare_exchange_strong(running, kInterrupted);
}

} // namespace

void Interruption::install()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // The first signal is ours; the next one has its default effect.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool Interruption::requested()
{
    return g_state.load() == kInterrupted;
}

bool Interruption::claimResult()
{
    int running = kRunning;
    return g_state.compare_exchange_strong(running, kClaimed) || running == kClaimed;
}
