/*
 * Runs page script in the JScript engine through Active Scripting. The constructor creates the
 * page objects as named items, with window's members made global, attaches a Site that resolves
 * those names, and connects the engine. Timers and event listeners live in the session and run as
 * tasks on this thread. Those tasks hold the shared link rather than the session, so a task that
 * runs after the session ends does nothing. BusyScope counts nested entries into script. Discard
 * during a run empties the link so the page objects fail, and the outermost scope then deletes the
 * session through a posted task. Values returned to the host become JSON text, with objects passed
 * through the engine's own JSON.stringify.
 */
#include "engine/builtin/script_session.h"

#include <string>
#include <vector>

#include "base/com_object.h"
#include "base/com_ref.h"
#include "base/dispatcher.h"
#include "base/journal.h"
#include "base/text.h"
#include "engine/builtin/page_objects.h"
#include "engine/builtin/script_object.h"
#include "engine/json.h"

namespace {

// The IActiveScriptSite interface id passed to ComObject for the site.
constexpr char kIActiveScriptSite[] = "{DB01A1E3-A42B-11CF-8F20-00805F2CD064}";

// The site JScript talks to; it outlives the session only while JScript still holds it.
class Site : public ComObject<IActiveScriptSite> {
 public:
  explicit Site(const ScriptLinkPtr& link) : ComObject({kIActiveScriptSite}), link_(link) {}

  HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
  // Names resolve through the session's NamedItem. After the link is emptied, every name gives
  // TYPE_E_ELEMENTNOTFOUND. Type information is never given.
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    if (mask & SCRIPTINFO_ITYPEINFO) {
      if (info == nullptr) return E_POINTER;
      *info = nullptr;
    }
    if (mask & SCRIPTINFO_IUNKNOWN) {
      if (item == nullptr) return E_POINTER;
      *item = nullptr;
      IDispatch* found = link_->session && name ? link_->session->NamedItem(name) : nullptr;
      if (found == nullptr) return TYPE_E_ELEMENTNOTFOUND;
      *item = Ref<IDispatch>(found).Detach();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) override {
    if (version) *version = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override {
    // Errors are only reported while the session is live. OnError also sets failed_, which Parse
    // reads.
    if (link_->session && error) link_->session->OnError(error);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

 private:
  ScriptLinkPtr link_;
};

void JournalException(const char* where, const EXCEPINFO& exception) {
  Journalf("engine: script error in %s: %ls (0x%08lx)", where,
           exception.bstrDescription ? exception.bstrDescription : L"", static_cast<unsigned long>(exception.scode));
}

// The three strings are freed and the struct zeroed, so it can be filled again. SysFreeString
// accepts null.
void ClearException(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  exception = EXCEPINFO{};
}

// A named property of an automation object; VT_EMPTY when it has none.
VARIANT GetProperty(IDispatch* object, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // A null object or an unknown name gives VT_EMPTY. A failed Invoke is not checked. The caller
  // owns the returned VARIANT and must clear it.
  if (object == nullptr || FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return value;
  DISPPARAMS none{};
  object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  return value;
}

}  // namespace

ScriptSession::ScriptSession(ScriptPage& page) : link_(std::make_shared<ScriptLink>()) {
  // onload_ is initialised before any early return, so the destructor's VariantClear is always
  // valid.
  VariantInit(&onload_);
  link_->page = &page;
  link_->session = this;
  // Adopt takes the single reference that each Make function returns.
  items_[L"window"] = Ref<IDispatch>::Adopt(MakeWindowObject(link_));
  items_[L"document"] = Ref<IDispatch>::Adopt(MakeDocumentObject(link_));
  items_[L"location"] = Ref<IDispatch>::Adopt(MakeLocationObject(link_));
  items_[L"chrome"] = Ref<IDispatch>::Adopt(MakeChromeObject(link_));
  items_[L"console"] = Ref<IDispatch>::Adopt(MakeConsoleObject(link_));

  CLSID jscript;
  // If this fails, parse_ stays null: Parse and Run return false, and EvaluateToJson gives "null".
  HRESULT hr = CLSIDFromProgID(L"JScript", &jscript);
  if (SUCCEEDED(hr)) {
    hr =
        CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, reinterpret_cast<void**>(script_.out()));
  }
  if (SUCCEEDED(hr)) hr = script_->QueryInterface(__uuidof(IActiveScriptParse), reinterpret_cast<void**>(parse_.out()));
  if (FAILED(hr)) {
    Journalf("engine: no JScript engine (0x%08lx)", static_cast<unsigned long>(hr));
    return;
  }
  // JScript 5.8 has JSON, which ExecuteScript needs for objects.
  Ref<IActiveScriptProperty> property;
  // If the engine lacks IActiveScriptProperty, it runs with its default language version.
  if (SUCCEEDED(script_->QueryInterface(__uuidof(IActiveScriptProperty), reinterpret_cast<void**>(property.out())))) {
    VARIANT version;
    V_VT(&version) = VT_I4;
    V_I4(&version) = SCRIPTLANGUAGEVERSION_5_8;
    property->SetProperty(SCRIPTPROP_INVOKEVERSIONING, nullptr, &version);
  }
  // The site holds the shared link, not the session.
  site_ = Ref<IActiveScriptSite>::Adopt(new Site(link_));
  script_->SetScriptSite(site_.get());
  parse_->InitNew();
  for (const auto& item : items_) {
    // Only window gets SCRIPTITEM_GLOBALMEMBERS, so its members can be called without a window
    // prefix.
    const DWORD flags = SCRIPTITEM_ISVISIBLE | (item.first == L"window" ? SCRIPTITEM_GLOBALMEMBERS : 0);
    script_->AddNamedItem(item.first.c_str(), flags);
  }
  script_->SetScriptState(SCRIPTSTATE_CONNECTED);
}

void ScriptSession::CancelTimersAndListeners() {
  // Each pending task is cancelled and its stored work cleared before the map is emptied.
  for (auto& timer : timers_) {
    CancelDelayed(timer.second.delayed);
    VariantClear(&timer.second.work);
  }
  timers_.clear();
  listeners_.clear();
  VariantClear(&onload_);
}

bool ScriptSession::Discard(std::unique_ptr<ScriptSession> session) {
  // When the session is null or not busy, this returns false. The unique_ptr then deletes the
  // session on return.
  if (!session || session->busy_ == 0) return false;
  // Its objects now answer E_ACCESSDENIED, so the running script ends in an exception.
  session->link_->page = nullptr;
  session->link_->session = nullptr;
  session->CancelTimersAndListeners();
  session->discarded_ = true;
  // Ownership passes to the outermost BusyScope.
  session.release();  // BusyScope deletes it
  return true;
}

ScriptSession::BusyScope::BusyScope(ScriptSession& session) : session_(session) { ++session_.busy_; }

ScriptSession::BusyScope::~BusyScope() {
  // Only the last scope to end in a discarded session deletes it.
  if (--session_.busy_ > 0 || !session_.discarded_) return;
  // Later, not here: the caller still returns through the session's own code.
  ScriptSession* const session = &session_;
  PostToThisThread([session] { delete session; });
}

ScriptSession::~ScriptSession() {
  CancelTimersAndListeners();
  if (script_) {
    // The engine is closed before its interfaces are released. The link is then emptied, so any
    // object or Site that JScript or a host still holds finds no page.
    script_->SetScriptState(SCRIPTSTATE_CLOSED);
    script_->Close();
  }
  parse_.reset();
  script_.reset();
  site_.reset();
  link_->page = nullptr;
  link_->session = nullptr;
  items_.clear();
}

bool ScriptSession::Parse(const std::wstring& code, DWORD flags, VARIANT* result) {
  if (!parse_ || discarded_) return false;
  const BusyScope busy(*this);
  // failed_ is reset so that only an OnError during this parse counts. OnError has already logged
  // such errors, so the exception is logged here only when the engine failed without calling the
  // site.
  failed_ = false;
  EXCEPINFO exception{};
  const HRESULT hr = parse_->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, flags, result, &exception);
  if (FAILED(hr) && !failed_) JournalException("page script", exception);
  ClearException(exception);
  return SUCCEEDED(hr) && !failed_;
}

bool ScriptSession::Run(const std::wstring& code) { return Parse(code, 0, nullptr); }

std::wstring ScriptSession::EvaluateToJson(const std::wstring& code) {
  const BusyScope busy(*this);
  VARIANT value;
  VariantInit(&value);
  // The outer BusyScope keeps a discarded session alive through ToJson, which calls the engine
  // after Parse returns. A failed parse gives "null".
  std::wstring json = Parse(code, SCRIPTTEXT_ISEXPRESSION, &value) ? ToJson(value) : L"null";
  VariantClear(&value);
  return json;
}

void ScriptSession::OnError(IActiveScriptError* error) {
  failed_ = true;
  EXCEPINFO exception{};
  error->GetExceptionInfo(&exception);
  // Some engines fill in the description only on request, through this callback.
  if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
  DWORD context = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetSourcePosition(&context, &line, &column);
  // The engine's line numbers start at zero, so one is added for the log.
  Journalf("engine: script error at line %lu column %ld: %ls (0x%08lx)", line + 1, column,
           exception.bstrDescription ? exception.bstrDescription : L"", static_cast<unsigned long>(exception.scode));
  ClearException(exception);
}

IDispatch* ScriptSession::NamedItem(const std::wstring& name) const {
  const auto found = items_.find(name);
  // The pointer is borrowed. It lives as long as items_ holds the object.
  return found == items_.end() ? nullptr : found->second.get();
}

LONG ScriptSession::SetTimeout(const VARIANT& work, UINT milliseconds, bool repeat) {
  const LONG id = nextTimer_++;
  Timer& timer = timers_[id];
  VariantInit(&timer.work);
  // A function object is kept with VariantCopy. Anything else is kept as code text:
  // setTimeout("f()", 10) stores "f()", and a number 5 is stored as "5".
  if (V_VT(&work) == VT_DISPATCH) {
    VariantCopy(&timer.work, const_cast<VARIANT*>(&work));
  } else {
    const std::wstring code = VariantText(&work);
    V_VT(&timer.work) = VT_BSTR;
    V_BSTR(&timer.work) = SysAllocStringLen(code.data(), static_cast<UINT>(code.size()));
  }
  timer.milliseconds = milliseconds;
  timer.repeat = repeat;
  Schedule(id);
  return id;
}

void ScriptSession::Schedule(LONG id) {
  const ScriptLinkPtr link = link_;
  // The task captures the link and the id, not this. If the session has ended, link->session is
  // null and the task does nothing. A repeating timer is scheduled again on each fire with the
  // same delay.
  timers_[id].delayed = PostDelayed(timers_[id].milliseconds, [link, id] {
    if (link->session) link->session->Fire(id);
  });
}

void ScriptSession::ClearTimeout(LONG id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  CancelDelayed(found->second.delayed);
  VariantClear(&found->second.work);
  timers_.erase(found);
}

void ScriptSession::Fire(LONG id) {
  const BusyScope busy(*this);
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  // The timer's own copy: the function may clear the timer or end the document.
  VARIANT work;
  VariantInit(&work);
  VariantCopy(&work, &found->second.work);
  // The next run of a repeating timer is scheduled before the work runs, so the work can cancel
  // it. A one-shot timer is removed first, so clearing it from inside does nothing.
  if (found->second.repeat) {
    Schedule(id);
  } else {
    VariantClear(&found->second.work);
    timers_.erase(found);
  }
  if (V_VT(&work) == VT_DISPATCH && V_DISPATCH(&work)) {
    CallFunction(V_DISPATCH(&work), "timer");
  } else if (V_VT(&work) == VT_BSTR && V_BSTR(&work)) {
    Run(V_BSTR(&work));
  }
  VariantClear(&work);
}

void ScriptSession::CallFunction(IDispatch* function, const char* what) {
  DISPPARAMS none{};
  EXCEPINFO exception{};
  VARIANT result;
  VariantInit(&result);
  // The function is called as a value with no arguments. Its result is discarded, and a failure is
  // logged under the given label.
  const HRESULT hr = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result,
                                      &exception, nullptr);
  if (FAILED(hr)) JournalException(what, exception);
  ClearException(exception);
  VariantClear(&result);
}

void ScriptSession::AddListener(const std::wstring& type, const VARIANT& listener) {
  // Only non-null function objects are kept.
  if (V_VT(&listener) != VT_DISPATCH || V_DISPATCH(&listener) == nullptr) return;
  for (const Listener& existing : listeners_) {
    if (existing.type == type && existing.function.get() == V_DISPATCH(&listener)) return;  // added once, as the DOM does
  }
  listeners_.push_back(Listener{type, V_DISPATCH(&listener)});
}

void ScriptSession::RemoveListener(const std::wstring& type, const VARIANT& listener) {
  if (V_VT(&listener) != VT_DISPATCH) return;
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    // The first match is removed. AddListener never stores duplicates, so there is no second one.
    if (it->type == type && it->function.get() == V_DISPATCH(&listener)) {
      listeners_.erase(it);
      return;
    }
  }
}

void ScriptSession::FireEvent(const std::wstring& type) {
  const BusyScope busy(*this);
  // A listener may add or remove listeners, or end the document: call a snapshot, each held.
  std::vector<Ref<IDispatch>> functions;
  for (const Listener& listener : listeners_) {
    if (listener.type == type) functions.push_back(listener.function);
  }
  // onload_ runs after every load listener.
  if (type == L"load" && V_VT(&onload_) == VT_DISPATCH && V_DISPATCH(&onload_))
    functions.push_back(V_DISPATCH(&onload_));
  const ScriptLinkPtr link = link_;
  for (const Ref<IDispatch>& function : functions) {
    // The link is checked before each call, so the loop stops once the session is discarded or
    // destroyed.
    if (link->session) CallFunction(function.get(), "event listener");
  }
}

std::wstring ScriptSession::ToJson(const VARIANT& value) {
  // Booleans, strings, empty and null are written directly. Other scalars are converted to double:
  // VT_I4 42 gives JsonNumber(42.0), and a failed conversion gives null.
  switch (V_VT(&value)) {
    case VT_BOOL: return V_BOOL(&value) ? L"true" : L"false";
    case VT_BSTR: return JsonQuote(V_BSTR(&value) ? std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value))) : L"");
    case VT_DISPATCH: break;
    case VT_EMPTY:
    case VT_NULL: return L"null";
    default: {
      VARIANT number;
      VariantInit(&number);
      if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_R8))) return L"null";
      return JsonNumber(V_R8(&number));
    }
  }
  // Objects through the engine's own JSON.stringify, which gives undefined (null here) for
  // functions, as the runtime answers.
  Ref<IDispatch> global;
  // With a null item name, GetScriptDispatch returns the engine's global object.
  if (!script_ || FAILED(script_->GetScriptDispatch(nullptr, global.out()))) return L"null";
  VARIANT json = GetProperty(global.get(), L"JSON");
  global.reset();
  std::wstring text = L"null";
  DISPID stringify = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"stringify")};
  if (V_VT(&json) == VT_DISPATCH && V_DISPATCH(&json) &&
      SUCCEEDED(V_DISPATCH(&json)->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &stringify))) {
    // This is a shallow copy and is not cleared, so the caller keeps ownership of value.
    VARIANT argument = value;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(V_DISPATCH(&json)->Invoke(stringify, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                            nullptr, nullptr)) &&
        V_VT(&result) == VT_BSTR && V_BSTR(&result)) {
      text.assign(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
    }
    VariantClear(&result);
  }
  VariantClear(&json);
  return text;
}

// The text goes to UTF-8, through the Json writer, and back to UTF-16.
std::wstring JsonQuote(const std::wstring& text) { return FromUtf8(Json(ToUtf8(text)).Write()); }

std::wstring JsonNumber(double value) { return FromUtf8(Json(value).Write()); }
