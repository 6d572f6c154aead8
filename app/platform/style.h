#pragma once

#include <QString>

// Applies a visual style of the program's resources by its name. When there is none of that
// name, says so in a box and leaves the system's look; false then.
bool TrySetStyle(const QString& name);
