#pragma once

#include <functional>

class QDialog;
class QEventLoop;

// Every event loop that runs inside another (a dialog's exec(), a wait for work to end) runs
// through here, and nothing else turns the event loop from inside a handler (no processEvents(),
// no QProgressDialog, whose setValue() does).
//
// While such a loop runs, the clicks, timers and answers it handles may end the very thing that
// waits for it to return: the screen that asked a question, a sheet, the import the screen shows.
// Qt deletes an object whose deleteLater() is called inside a nested loop before that loop
// returns, under the code waiting in it. Here those deletions wait until the last nested loop has
// ended (what is waiting to go is hidden meanwhile), so whatever called exec() is whole when it
// returns, and its own checks decide what happens next.
namespace NestedLoop {

// Runs the dialog modally; its result.
int exec(QDialog& dialog);
// Runs the loop until it is told to quit; what exec() returned.
int exec(QEventLoop& loop);
// Turns the event loop until `done` holds, whatever ends event loops meanwhile: a request to end
// the application (QCoreApplication::exit()) waits for what is waited for here.
void runUntil(const std::function<bool()>& done);
// How many nested loops run now.
int depth();

// Once the application is ending nobody is there to answer: exec(QDialog&) then opens nothing and
// runs no loop. What the dialog says goes to the log and it takes its safe answer: a message box
// its escape button (the default of an alert, Cancel of a question), any other dialog Cancel.
// The application says so as it begins to end (from outside, Quit, the session's end, a relaunch,
// the event loop's end) and takes it back when it has gone.
void setEnding(bool ending);
bool isEnding();

} // namespace NestedLoop
