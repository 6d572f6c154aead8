#pragma once

class QWidget;

// One program per user session: a second start brings the first one's window to the front and
// ends.

// Claims the session's one instance; needs no application object, so it can come first.
// False: another instance holds it and has been asked to bring its window to the front (one
// still on its way up shows it anyway). Where the system gives no answer, every start runs;
// for root, which the program runs as, that needs /run itself to fail.
bool ClaimSingleInstance();

// Makes `window` the one that later starts bring to the front, from now on. Needs the
// application object; the window must outlive the program's event loop.
void ServeLaterStarts(QWidget& window);
