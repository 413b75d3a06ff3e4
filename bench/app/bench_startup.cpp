// Start-up and idle cost of the window program against bare Qt 5 Widgets windows, in one run
// under the same X server (run it with xvfb-run, see README).
//
// Each start gets settings and folders of its own (the runtime folder in memory where
// /dev/shm allows, as on a desktop) and is measured from just before exec:
// map_ms (the top-level window is mapped) and paint_ms (its first paint reached the screen: a
// pixel the program always paints shows its colour); rss_mb is the resident memory half a
// second after the first paint. Every figure is the median of the iterations' starts.
//
// The floor is the least a window showing text can do: a bare window, raster-only as the
// program is, with one line of text in the program's font. BM_Quorvane starts the program and
// the floor by turns, so both see the same machine, and reports its ratios to the floor
// (paint_x_floor, rss_x_floor), with the virtual instrument chosen (virtual:1) and without.
// The other yardsticks (a bare window, with text, raster-only) run on their own; BM_Quorvane
// reports its paint and memory against the bare window's (paint_x_bare, rss_x_bare) and its
// paint against the others' (paint_x_text, paint_x_raster). BM_IdleWindow keeps the window
// open on the virtual instrument, online, for ten seconds and reports cpu_pct of one core.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);

struct Probe
{
    int x;
    int y;
    uint32_t rgb; // 0xRRGGBB
};

// The checked "Recall" tab's background; the bare window's palette background.
constexpr Probe kQuorvaneProbe{64, 420, 0x424542};
constexpr Probe kBareProbe{320, 240, 0xefefef};
// The connection indicator's frame once the virtual instrument is online.
constexpr Probe kOnlineProbe{13, 20, 0x759cec};

// The runtime folder lives in memory, as a desktop session's does (/run/user/UID is a tmpfs
// that logind makes): the instance lock written there waits for no disk.
QString memoryFolderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
               ? shm + QStringLiteral("/quorvane-bench-XXXXXX")
               : QString();
}

struct Folders
{
    QTemporaryDir root;
    QTemporaryDir runtimeRoot{memoryFolderTemplate()};
    std::vector<std::string> environment;

    Folders()
    {
        const QString base = root.path();
        for (const char *name : {"home", "config", "cache", "data", "runtime"})
            mkdir(QFile::encodeName(base + QLatin1Char('/') + QLatin1String(name)).constData(), 0700);
        const QString runtime = memoryFolderTemplate().isEmpty() || !runtimeRoot.isValid()
                                    ? base + QStringLiteral("/runtime")
                                    : runtimeRoot.path();
        chmod(QFile::encodeName(runtime).constData(), 0700);
        for (char **e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
                entry.rfind("QUORVANE_VIRTUAL_INSTRUMENT=", 0) != 0)
                environment.push_back(entry);
        }
        const std::string b = QFile::encodeName(base).toStdString();
        environment.push_back("HOME=" + b + "/home");
        environment.push_back("XDG_CONFIG_HOME=" + b + "/config");
        environment.push_back("XDG_CACHE_HOME=" + b + "/cache");
        environment.push_back("XDG_DATA_HOME=" + b + "/data");
        environment.push_back("XDG_RUNTIME_DIR=" + QFile::encodeName(runtime).toStdString());
    }
};

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~Display() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // The next top-level window mapped after now; 0 when none came in time.
    xcb_window_t waitForMap(Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            xcb_window_t window = 0;
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect && map->event == m_root)
                    window = map->window;
            }
            free(event);
            if (window)
                return window;
        }
        return 0;
    }

    bool shows(xcb_window_t window, const Probe &probe)
    {
        xcb_get_image_reply_t *reply =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                              int16_t(probe.x), int16_t(probe.y), 1, 1, ~0u),
                                nullptr);
        if (!reply)
            return false;
        const uint8_t *data = xcb_get_image_data(reply);
        const bool match = xcb_get_image_data_length(reply) >= 4 &&
                           ((uint32_t(data[2]) << 16) | (uint32_t(data[1]) << 8) | data[0]) == probe.rgb;
        free(reply);
        return match;
    }

    bool waitFor(xcb_window_t window, const Probe &probe, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            if (shows(window, probe))
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
};

pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &environment)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : environment)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

long statusKb(pid_t pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double cpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// One connection for the whole run: an X server resets when its last client leaves, and
// refuses connections meanwhile.
Display &display()
{
    static Display connection;
    return connection;
}

struct Sample
{
    double mapMs = 0;
    double paintMs = 0;
    double rssMb = 0;
};

struct Figures
{
    double paintMs = 0;
    double rssMb = 0;
};

// What each yardstick measured in this run, by its name.
std::map<std::string, Figures> &figures()
{
    static std::map<std::string, Figures> measured;
    return measured;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Samples
{
    std::vector<double> mapMs;
    std::vector<double> paintMs;
    std::vector<double> rssMb;

    void add(const Sample &sample)
    {
        mapMs.push_back(sample.mapMs);
        paintMs.push_back(sample.paintMs);
        rssMb.push_back(sample.rssMb);
    }
    Figures medians() const { return Figures{median(paintMs), median(rssMb)}; }
};

// One start of command, until its window shows probe; false when it did not in time.
bool startOnce(const std::vector<std::string> &command, const Probe &probe, Sample *sample)
{
    Display &display = ::display();
    Folders folders;
    display.drain();
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, folders.environment);
    const xcb_window_t window = display.waitForMap(start + kTimeout);
    const Clock::time_point mapped = Clock::now();
    const bool painted = window && display.waitFor(window, probe, start + kTimeout);
    const Clock::time_point paint = Clock::now();
    if (!painted) {
        stop(pid);
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sample->rssMb = double(statusKb(pid, "VmRSS:")) / 1024.0;
    stop(pid);
    sample->mapMs = std::chrono::duration<double, std::milli>(mapped - start).count();
    sample->paintMs = std::chrono::duration<double, std::milli>(paint - start).count();
    return true;
}

bool haveDisplay(benchmark::State &state)
{
    if (display().ok())
        return true;
    state.SkipWithError("no X server: run under xvfb-run");
    return false;
}

const std::vector<std::string> kFloor{QUORVANE_BARE_WINDOW, "--raster", "--text"};

void startUp(benchmark::State &state, const std::string &key, const std::vector<std::string> &command)
{
    if (!haveDisplay(state))
        return;
    Samples samples;
    for (auto _ : state) {
        Sample sample;
        if (!startOnce(command, kBareProbe, &sample)) {
            state.SkipWithError("the window did not show in time");
            return;
        }
        state.SetIterationTime(sample.paintMs / 1000.0);
        samples.add(sample);
    }
    state.counters["map_ms"] = median(samples.mapMs);
    state.counters["paint_ms"] = median(samples.paintMs);
    state.counters["rss_mb"] = median(samples.rssMb);
    figures()[key] = samples.medians();
}

void BM_BareWindow(benchmark::State &state)
{
    startUp(state, "bare", {QUORVANE_BARE_WINDOW});
}

void BM_BareWindowWithText(benchmark::State &state)
{
    startUp(state, "text", {QUORVANE_BARE_WINDOW, "--text"});
}

void BM_BareRasterWindow(benchmark::State &state)
{
    startUp(state, "raster", {QUORVANE_BARE_WINDOW, "--raster"});
}

// range(0): 1 with the virtual instrument chosen, 0 without.
void BM_Quorvane(benchmark::State &state)
{
    if (!haveDisplay(state))
        return;
    std::vector<std::string> program{QUORVANE_PROGRAM};
    if (state.range(0))
        program.push_back("--virtual-instrument");
    Samples own;
    Samples floor;
    bool floorFirst = false;
    for (auto _ : state) {
        Sample ownSample;
        Sample floorSample;
        // By turns, so that neither always starts on a machine the other has just warmed.
        floorFirst = !floorFirst;
        const bool shown = floorFirst ? startOnce(kFloor, kBareProbe, &floorSample) &&
                                            startOnce(program, kQuorvaneProbe, &ownSample)
                                      : startOnce(program, kQuorvaneProbe, &ownSample) &&
                                            startOnce(kFloor, kBareProbe, &floorSample);
        if (!shown) {
            state.SkipWithError("the window did not show in time");
            return;
        }
        state.SetIterationTime(ownSample.paintMs / 1000.0);
        own.add(ownSample);
        floor.add(floorSample);
    }
    const Figures mine = own.medians();
    const Figures least = floor.medians();
    state.counters["map_ms"] = median(own.mapMs);
    state.counters["paint_ms"] = mine.paintMs;
    state.counters["rss_mb"] = mine.rssMb;
    state.counters["floor_paint_ms"] = least.paintMs;
    state.counters["floor_rss_mb"] = least.rssMb;
    const auto ratio = [](double value, double yardstick) {
        return yardstick <= 0 ? 0.0 : value / yardstick;
    };
    state.counters["paint_x_floor"] = ratio(mine.paintMs, least.paintMs);
    state.counters["rss_x_floor"] = ratio(mine.rssMb, least.rssMb);
    // The other yardsticks run first, in the order they are registered.
    const auto against = [&](const std::string &yardstick, double Figures::*field) {
        const auto found = figures().find(yardstick);
        return found == figures().end() ? 0.0 : ratio(mine.*field, found->second.*field);
    };
    state.counters["paint_x_bare"] = against("bare", &Figures::paintMs);
    state.counters["rss_x_bare"] = against("bare", &Figures::rssMb);
    state.counters["paint_x_text"] = against("text", &Figures::paintMs);
    state.counters["paint_x_raster"] = against("raster", &Figures::paintMs);
}

void BM_IdleWindow(benchmark::State &state)
{
    if (!haveDisplay(state))
        return;
    Display &display = ::display();
    double cpuTotal = 0;
    for (auto _ : state) {
        Folders folders;
        display.drain();
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn({QUORVANE_PROGRAM, "--virtual-instrument"}, folders.environment);
        const xcb_window_t window = display.waitForMap(start + kTimeout);
        if (!window || !display.waitFor(window, kOnlineProbe, start + kTimeout)) {
            stop(pid);
            state.SkipWithError("the window did not come online");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1)); // start-up work settles
        const double before = cpuSeconds(pid);
        const Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = cpuSeconds(pid) - before;
        const double wall = std::chrono::duration<double>(Clock::now() - from).count();
        const bool online = display.shows(window, kOnlineProbe);
        stop(pid);
        if (!online) {
            state.SkipWithError("the window went offline while idle");
            return;
        }
        state.SetIterationTime(wall);
        cpuTotal += 100.0 * used / wall;
    }
    state.counters["cpu_pct"] = cpuTotal / double(state.iterations());
}

} // namespace

// Seven starts each: the figures are medians.
BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_BareWindowWithText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_BareRasterWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_Quorvane)
    ->ArgName("virtual")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_IdleWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
