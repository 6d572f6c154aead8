/*
 * Lets httplib construct a temporary SSL server from both paths, asks whether it is valid, and
 * destroys it on return.
 */
#include "certificate_check.h"

#include <httplib.h>

void RequireUsableCertificate(const TServerConfig& config) {
    // The listener's own loading, without binding anything.
    const httplib::SSLServer server(config.cert.c_str(), config.key.c_str());
    if (!server.is_valid())
        throw EServerConfig("cannot use the certificate " + config.cert.string() +
                            " with the key " + config.key.string());
}
