#pragma once

#include <chrono>
#include <string>

// The server's log: one line each, on standard output, safe from any thread. Writing it never
// waits for its reader: lines wait in a bounded queue that a thread of the log's own writes
// out. When the queue is full, lines are dropped and counted; the count is said in the log,
// on a line before the next one that finds room, and on standard error. When writing fails
// (the reader has gone), that is said once on standard error and the log is given up.
void LogLine(const std::string& line);

// Waits, at most `limit`, until every line queued has been written or the log has failed.
void FlushLog(std::chrono::milliseconds limit);

// Where the lines go from now on, for tests: standard output unless told.
void LogTo(int descriptor);
