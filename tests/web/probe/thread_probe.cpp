// A test program of the web build, not the product: it shows in the browser that the handheld's
// kind of thread runs there, that the device's packed files can be read from such a thread, and
// how closely a worker keeps a 1 ms timer with the waits the handheld could use.
//
// Contract: main() starts one thread and returns at once (the browser's main thread must stay free
// to answer the worker's proxied file calls); the thread measures, then hands one JSON object to
// the page's Module.probeDone(text). Built natively (g++ -O2 -pthread) it prints the same object,
// for a side-by-side figure on the same machine (the files are then looked up under ./device). Times are in milliseconds unless a name says otherwise; a
// timer "tick" is one point of a 1 ms grid that the loop reached, counted as the device's timers
// count them (after a late wake-up the next deadline is the first grid point after now: no backlog).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(); }

// The smallest step the clock shows, over a few hundred steps.
double ClockStepMs() {
  double smallest = 1e9;
  for (int steps = 0; steps < 500; ++steps) {
    const double start = NowMs();
    double next = start;
    while (next == start) next = NowMs();
    smallest = std::min(smallest, next - start);
  }
  return smallest;
}

std::mutex waitMutex;
std::condition_variable neverNotified;

// The wait the handheld's thread uses today: a condition variable's timed wait.
void WaitFor(double ms) {
  std::unique_lock<std::mutex> lock(waitMutex);
  neverNotified.wait_for(lock, std::chrono::duration<double, std::milli>(ms));
}

struct Overshoot {
  double askedMs;
  double medianMs;
  double maxMs;
};

// How much later than asked a timed wait returns.
Overshoot MeasureOvershoot(double askedMs, int samples) {
  std::vector<double> late;
  for (int i = 0; i < samples; ++i) {
    const double start = NowMs();
    WaitFor(askedMs);
    late.push_back(NowMs() - start - askedMs);
  }
  std::sort(late.begin(), late.end());
  return {askedMs, late[late.size() / 2], late.back()};
}

struct TimerFigure {
  std::string name;
  double ticksPerSecond;
  double spinShare;  // share of the run spent spinning on the clock rather than waiting
};

// Runs a 1 ms timer for `seconds`: wait until `marginMs` before the deadline, then spin on the clock
// until it. A margin of 0 only waits; a margin of 1 or more only spins.
TimerFigure RunTimer(const std::string& name, double marginMs, double seconds) {
  const double start = NowMs();
  const double end = start + seconds * 1000.0;
  double deadline = start + 1.0;
  double spinning = 0;
  long ticks = 0;
  for (double now = NowMs(); now < end; now = NowMs()) {
    if (deadline - now > marginMs) WaitFor(deadline - now - marginMs);
    const double spinStart = NowMs();
    while (NowMs() < deadline) {
    }
    const double after = NowMs();
    spinning += after - spinStart;
    ++ticks;
    deadline = start + (std::floor((after - start) / 1.0) + 1.0) * 1.0;
  }
  const double elapsed = NowMs() - start;
  return {name, ticks * 1000.0 / elapsed, spinning / elapsed};
}

long FileSize(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

double probeSeconds = 2.0;
std::thread probeThread;

void Probe() {
  std::atomic<bool> innerRan{false};
  std::thread inner([&] { innerRan = true; });
  inner.join();

  std::string json = "{\"workerRan\":true,\"innerJoined\":" + std::string(innerRan ? "true" : "false");
  json += ",\"files\":{";
  const char* files[] = {"bull.3ds", "cowskin.tga"};
  for (size_t i = 0; i < std::size(files); ++i) {
#ifdef __EMSCRIPTEN__
    const std::string path = std::string("/device/Program Files/Quorvane/") + files[i];
#else
    const std::string path = std::string("device/Program Files/Quorvane/") + files[i];
#endif
    json += (i ? ",\"" : "\"") + std::string(files[i]) + "\":" + std::to_string(FileSize(path.c_str()));
  }
  json += "},\"clockStepMs\":" + Number(ClockStepMs());

  json += ",\"waitOvershoot\":[";
  const double asked[] = {0.1, 0.5, 1.0, 5.0};
  for (size_t i = 0; i < std::size(asked); ++i) {
    const Overshoot o = MeasureOvershoot(asked[i], 40);
    json += std::string(i ? "," : "") + "{\"askedMs\":" + Number(o.askedMs) + ",\"medianLateMs\":" + Number(o.medianMs) +
            ",\"maxLateMs\":" + Number(o.maxMs) + "}";
  }

  json += "],\"seconds\":" + Number(probeSeconds) + ",\"timer\":[";
  const TimerFigure figures[] = {
      RunTimer("wait", 0.0, probeSeconds),
      RunTimer("wait to 0.5 ms before, then spin", 0.5, probeSeconds),
      RunTimer("wait to 0.25 ms before, then spin", 0.25, probeSeconds),
      RunTimer("spin", 1.0, probeSeconds),
  };
  for (size_t i = 0; i < std::size(figures); ++i) {
    json += std::string(i ? "," : "") + "{\"name\":\"" + figures[i].name + "\",\"ticksPerSecond\":" +
            Number(figures[i].ticksPerSecond) + ",\"spinShare\":" + Number(figures[i].spinShare) + "}";
  }
  json += "]}";
#ifdef __EMSCRIPTEN__
  MAIN_THREAD_EM_ASM({ Module.probeDone(UTF8ToString($0)); }, json.c_str());
#else
  std::puts(json.c_str());
#endif
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) probeSeconds = std::clamp(std::atof(argv[i + 1]), 0.1, 60.0);
  }
  probeThread = std::thread(Probe);
#ifdef __EMSCRIPTEN__
  probeThread.detach();
#else
  probeThread.join();
#endif
  return 0;
}
