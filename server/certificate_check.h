#pragma once

#include "server_config.h"

// Throws EServerConfig unless the configuration's certificate and key load and belong
// together, as the HTTPS listener needs them.
void RequireUsableCertificate(const TServerConfig& config);
