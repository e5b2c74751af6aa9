#pragma once

#include <functional>
#include <memory>

class DravikApp;
class MarketRegistry;

// The application from the lock on its data folder to its end, as `main` runs it once the
// QApplication is set up: one running copy per user, the store opened, the window shown, the event
// loop, and the end, whichever way it came (Quit, the last window closed, SIGTERM, SIGINT or
// SIGHUP, the session's end): a backup under way finishes, the print jobs are dropped and their
// clients ended, the store and the locks are let go, and a relaunch asked for starts.
namespace AppMain {

// Makes a write over the file-size limit fail (EFBIG) rather than end the process; first thing
// in main, before anything writes, and again in run().
void ignoreFileSizeLimitSignal();

// The exit status. `started` runs once the window is shown (a test's child drives it from there).
int run(std::shared_ptr<MarketRegistry> registry, const std::function<void(DravikApp&)>& started = {});

} // namespace AppMain
