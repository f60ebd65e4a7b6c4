// The numbers a failed load reports, for each kind of GError WebKit, GIO
// and the resolver hand a web view.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/web/load_error_codes.h"

namespace {

// Each row gives a GError domain and code and the number LoadErrorCode must report for it. Codes
// that mean the same thing in different domains share a number: WEBKIT_NETWORK_ERROR_CANCELLED,
// the policy-change interruption and G_IO_ERROR_CANCELLED all give kErrAborted. G_FILE_ERROR_NOENT
// gives kErrFailed even though G_IO_ERROR_NOT_FOUND gives kErrFileNotFound.
TEST(LoadErrorCodes, EachKindOfFailureHasItsNumber) {
  struct Case {
    GQuark domain;
    int code;
    int expected;
  };
  const Case cases[] = {
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, web::kErrAborted},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, web::kErrUnknownUrlScheme},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, web::kErrFileNotFound},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, web::kErrFailed},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, web::kErrFailed},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, web::kErrAborted},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, web::kErrUnknownUrlScheme},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, web::kErrFailed},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, web::kErrAborted},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, web::kErrFileNotFound},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, web::kErrConnectionRefused},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, web::kErrNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, web::kErrFailed},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, web::kErrNameNotResolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, web::kErrNameNotResolved},
      {G_FILE_ERROR, G_FILE_ERROR_NOENT, web::kErrFailed},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh error, and it is freed after its check so nothing carries over to the
    // next row.
    GError* error = g_error_new_literal(c.domain, c.code, "test");
    // The domain name and raw code in the failure message tell which row failed.
    EXPECT_EQ(web::LoadErrorCode(error), c.expected) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
}

// A null error still yields a number, the generic failure one.
TEST(LoadErrorCodes, NoErrorIsAPlainFailure) { EXPECT_EQ(web::LoadErrorCode(nullptr), web::kErrFailed); }

}  // namespace
