// Host-object requests from page script, answered from the host's IDispatch as JScript would call it.
#include "engine/chromium/host_call.h"

#include <gtest/gtest.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "base/web_error_status.h"
#include "unit/standin_chromium/recording_object.h"
#include "webview2/navigation_completed_args.h"

namespace {

// Each test gets a fresh RecordingObject, so its recorded fields and reference count start clean.
class HostCallTest : public ::testing::Test {
 protected:
  // Sends the request text through AnswerHostCall with a lookup that publishes object_ under the
  // name Host only and answers nullptr for every other name, then writes the reply as JSON text.
  std::string Answer(const std::string& request) {
    return AnswerHostCall(
               request, [this](const std::wstring& name) -> IDispatch* { return name == L"Host" ? &object_ : nullptr; })
        .Write();
  }
  RecordingObject object_;
};

// The arguments arrive last first, as DISPPARAMS holds them: 2147483648 is past the 32-bit range
// and comes as VT_R8, while -2147483648 still fits in VT_I4, and 2.5 is VT_R8 beside 3 as VT_I4.
// echo answers its first argument, which is why the result is 3.
TEST_F(HostCallTest, ArgumentsArriveReversedInTheTypesJScriptGives) {
  EXPECT_EQ(Answer(R"({"name":"Host","method":"echo","args":[3,2.5,"七",true,null,-2147483648,2147483648]})"),
            R"({"result":3})");
  EXPECT_EQ(object_.flags, DISPATCH_METHOD);
  EXPECT_EQ(object_.types, (std::vector<VARTYPE>{VT_R8, VT_I4, VT_NULL, VT_BOOL, VT_BSTR, VT_R8, VT_I4}));
  // In the reversed list, index 4 is the string argument and index 6 is the first argument, 3,
  // turned to text.
  EXPECT_EQ(object_.texts[4], L"\x4E03");
  EXPECT_EQ(object_.texts[6], L"3");
  // Zero means every reference the call took on the object was released by the time AnswerHostCall
  // returned.
  EXPECT_EQ(object_.references(), 0) << "held only for the call";
}

// A request with a name but no method asks only whether that object is published. A method that
// answers no value gives an object with no result key. Method names are matched exactly, so Echo
// is unknown; an unknown method and an unpublished object share one error code, as do a missing
// name and malformed JSON.
TEST_F(HostCallTest, ResultsAndFailuresAsPageScriptSeesThem) {
  const struct {
    const char* request;
    const char* answer;
  } cases[] = {
      {R"({"name":"Host"})", R"({"result":true})"},
      {R"({"name":"Other"})", R"({"result":false})"},
      {R"({"name":"Host","method":"echo","args":["文字"]})", R"({"result":"文字"})"},
      {R"({"name":"Host","method":"echo","args":[1.5]})", R"({"result":1.5})"},
      {R"({"name":"Host","method":"echo","args":[false]})", R"({"result":false})"},
      {R"({"name":"Host","method":"echo","args":[null]})", R"({"result":null})"},
      {R"({"name":"Host","method":"nothing","args":[]})", R"({})"},
      {R"({"name":"Host","method":"fail","args":[]})",
       R"({"error":-2147024891,"message":"the host object's method failed"})"},
      {R"({"name":"Host","method":"Echo","args":[]})",
       R"({"error":-2147352570,"message":"the host object has no such method"})"},
      {R"({"name":"Other","method":"echo","args":[]})",
       R"({"error":-2147352570,"message":"no host object of that name is published"})"},
      {R"({"name":"Host","method":"echo","args":[{"a":1}]})",
       R"({"error":-2147352571,"message":"only numbers, strings, booleans and null reach a host object"})"},
      {R"({"name":"Host","method":"self","args":[]})",
       R"({"error":-2147352571,"message":"the result cannot cross into page script"})"},
      {R"({"method":"echo"})", R"({"error":-2147024809,"message":"no host object named"})"},
      {R"({"name":"Host")", R"({"error":-2147024809,"message":"malformed host object request"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answer(c.request), c.answer) << c.request;
  // self answers the object with an added reference, so the count returns to zero only if that
  // answer was released too.
  EXPECT_EQ(object_.references(), 0) << "the object answered as a result is let go";
}

// Chromium's net error names map to WebView2's web error status; a name not in the table, and the
// empty string, fall back to the unexpected error status.
TEST(NetErrors, MapToTheRuntimesWebErrorStatus) {
  const struct {
    const char* error;
    int status;
  } cases[] = {
      {"net::ERR_CONNECTION_REFUSED", COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT},
      {"net::ERR_NAME_NOT_RESOLVED", COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED},
      {"net::ERR_ABORTED", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED},
      {"net::ERR_CONNECTION_TIMED_OUT", COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT},
      {"net::ERR_CERT_AUTHORITY_INVALID", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID},
      {"net::ERR_CERT_DATE_INVALID", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED},
      {"net::ERR_EMPTY_RESPONSE", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET},
      {"net::ERR_SOMETHING_NEW", COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR},
      {"", COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR},
  };
  for (const auto& c : cases) EXPECT_EQ(WebErrorStatusForNetError(c.error), c.status) << c.error;
}

}  // namespace
