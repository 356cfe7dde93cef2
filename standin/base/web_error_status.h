#pragma once

// Why a navigation failed, as the runtime reports it: a COREWEBVIEW2_WEB_ERROR_STATUS value, from
// what each engine learns of the failure.

#include <string>

// For a page answered with httpStatus: the runtime's own status for 401 and 407, otherwise the
// status given.
int WebErrorStatusForHttpStatus(int httpStatus, int otherwise);

// For a WinHTTP error code (ERROR_WINHTTP_...).
int WebErrorStatusForWinHttpError(unsigned long error);

// For one of Chromium's net errors ("net::ERR_CONNECTION_REFUSED").
int WebErrorStatusForNetError(const std::string& errorText);
