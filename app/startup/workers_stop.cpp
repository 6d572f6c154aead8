/*
 * The destructor ends the process when StopBackgroundWork reports failure.
 */
#include "startup/workers_stop.h"

#include "startup/background_request.h"
#include "startup/system_seams.h"

TWorkersStop::~TWorkersStop() {
    if (!StopBackgroundWork(WorkersStopWait))
        EndProcessAtOnce(0);
}
