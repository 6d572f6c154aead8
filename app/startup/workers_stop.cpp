#include "startup/workers_stop.h"

#include "quit/end_at_once.h"
#include "startup/background_request.h"

TWorkersStop::~TWorkersStop() {
    if (!StopBackgroundWork(WorkersStopWait))
        EndProcessAtOnce(0);
}
