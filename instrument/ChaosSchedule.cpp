/*
 * Decides, from a seed, which injected fault each answer or write gets. Three separately seeded
 * Mersenne Twister streams serve transfer answers, link answers and write failures, so draws from
 * one never shift another, and a seed repeats a run. nextAnswer first rolls the rate, then picks a
 * kind by weight among those that suit the message, then draws its details from the same stream.
 */
#include "instrument/ChaosSchedule.h"

namespace {

struct Weighted
{
    InjectedFault::Kind kind;
    int weight;
};

// How often each fault comes, relative to the others. The harmless ones (a short delay, odd
// packets, a slow spell, real-time bytes, a busy status) make up about half.
constexpr Weighted kWeights[] = {
    {InjectedFault::LostReported, 2}, {InjectedFault::LostSilently, 2}, {InjectedFault::Corrupted, 2},
    {InjectedFault::Delayed, 3},      {InjectedFault::DelayedLong, 1},  {InjectedFault::Split, 3},
    {InjectedFault::Slowed, 2},       {InjectedFault::RealTime, 3},     {InjectedFault::Busy, 3},
    {InjectedFault::Unplugged, 1},
};

std::mt19937 stream(quint32 seed, quint32 which)
{
    // Mixing the stream index into the seed makes streams 0, 1 and 2 differ for one seed.
    std::seed_seq sequence{seed, which};
    return std::mt19937(sequence);
}

} // namespace

ChaosSchedule::ChaosSchedule(quint32 seed, double rate)
    : m_rate(qBound(0.0, rate, 1.0)), m_transfer(stream(seed, 0)), m_link(stream(seed, 1)),
      m_writes(stream(seed, 2))
{
}

int ChaosSchedule::between(std::mt19937 &generator, int low, int high)
{
    // qMax keeps an empty range defined: between(g, 0, -1) returns 0.
    return std::uniform_int_distribution<int>(low, qMax(low, high))(generator);
}

bool ChaosSchedule::chance(std::mt19937 &generator, double probability)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator) < probability;
}

ChaosSchedule::Fault ChaosSchedule::nextAnswer(Stream which, int size, bool bulkDump, bool status)
{
    std::mt19937 &generator = which == Stream::Transfer ? m_transfer : m_link;
    Fault fault;
    // A non-positive size returns before any draw, so it consumes nothing from the stream.
    if (size <= 0 || !chance(generator, m_rate))
        return fault;
    const auto suits = [bulkDump, status](InjectedFault::Kind kind) {
        return (kind != InjectedFault::Corrupted || bulkDump) && (kind != InjectedFault::Busy || status);
    };
    // With both kinds allowed the total is 22; with neither it is 17.
    int total = 0;
    for (const Weighted &w : kWeights)
        total += suits(w.kind) ? w.weight : 0;
    int pick = between(generator, 0, total - 1);
    // E.g. pick 7 with all allowed: minus 2, 2 and 2 leaves 1, below Delayed's 3, so Delayed.
    for (const Weighted &w : kWeights) {
        if (!suits(w.kind))
            continue;
        if (pick < w.weight) {
            fault.kind = w.kind;
            break;
        }
        pick -= w.weight;
    }
    fault.injected = true;
    switch (fault.kind) {
    case InjectedFault::Delayed:
        fault.delayMs = between(generator, kShortDelayMinMs, kShortDelayMaxMs);
        break;
    case InjectedFault::DelayedLong:
        fault.delayMs = between(generator, kLongDelayMinMs, kLongDelayMaxMs);
        break;
    case InjectedFault::Slowed:
        fault.rate = between(generator, int(kSlowestRate), 20000);
        fault.delayMs = between(generator, 200, 2000);
        break;
    case InjectedFault::Split:
        // Packets of 1 to 13 bytes are drawn until they cover the size; the last may overrun, e.g.
        // 7 then 6 for 10.
        for (int covered = 0; covered < size;) {
            fault.packets.append(between(generator, 1, 13));
            covered += fault.packets.last();
        }
        break;
    case InjectedFault::RealTime: {
        const int count = between(generator, 1, 4);
        for (int i = 0; i < count; ++i) {
            // Positions are drawn independently and may repeat.
            fault.realTimeAt.append(between(generator, 0, size - 1));
            fault.realTime.append(char(chance(generator, 0.5) ? 0xF8 : 0xFE));
        }
        break;
    }
    case InjectedFault::Unplugged:
        fault.unplugAfter = between(generator, 0, size - 1);
        fault.replugAfterMs = between(generator, 50, 400);
        break;
    default:
        break;
    }
    return fault;
}

bool ChaosSchedule::refusesWrite()
{
    // Twice the rate, capped at 1, and drawn from the transfer stream, so it moves later transfer
    // answers.
    return chance(m_transfer, qMin(1.0, 2 * m_rate));
}

bool ChaosSchedule::failsWrite()
{
    return chance(m_writes, m_rate / 2);
}
