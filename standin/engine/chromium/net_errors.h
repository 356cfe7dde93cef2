#pragma once

// Chromium's net errors ("net::ERR_CONNECTION_REFUSED") as the runtime reports them, a
// COREWEBVIEW2_WEB_ERROR_STATUS value.

#include <string>

int WebErrorStatusForNetError(const std::string& errorText);
