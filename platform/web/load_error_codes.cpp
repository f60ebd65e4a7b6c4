#include "platform/web/load_error_codes.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace web {

int LoadErrorCode(const GError* error) {
  if (!error) return kErrFailed;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return kErrAborted;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return kErrUnknownUrlScheme;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return kErrFileNotFound;
      default: return kErrFailed;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    switch (error->code) {
      // The navigation turned into a download or was replaced: nothing failed.
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE: return kErrAborted;
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI: return kErrUnknownUrlScheme;
      default: return kErrFailed;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED: return kErrAborted;
      case G_IO_ERROR_NOT_FOUND: return kErrFileNotFound;
      case G_IO_ERROR_CONNECTION_REFUSED: return kErrConnectionRefused;
      case G_IO_ERROR_HOST_NOT_FOUND: return kErrNameNotResolved;
      default: return kErrFailed;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) {
    // A name that does not resolve and a resolver that cannot answer look
    // the same to the user: the host is not reachable by name.
    return kErrNameNotResolved;
  }
  return kErrFailed;
}

}  // namespace web
