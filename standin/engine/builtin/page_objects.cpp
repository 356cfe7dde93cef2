/*
 * Makes the script-visible browser objects: window, document, location, console, element wrappers
 * and the chrome.webview.hostObjects chain. Each is a ScriptObject dispatched by DISPID. Each
 * class names its members through MEMBERS or its own overrides, and handles reads, writes and
 * calls in Call, reaching the page through Page() and the script session through Session(). Writes
 * to element text, and document.write, turn the new content into pieces, splice them into the
 * page's document and then tell the page it changed; navigation members only ask the page to
 * navigate. Globals are fetched back from the session by name, while element, path and host-object
 * wrappers are made fresh on each read.
 */
#include "engine/builtin/page_objects.h"

#include <vector>

#include "base/journal.h"
#include "engine/builtin/html_reader.h"
#include "engine/builtin/script_object.h"
#include "engine/builtin/script_session.h"

namespace {

// Defines the Members override from one static table of name, DISPID and an optional flag, which
// the tables here set on the members used as functions; the count is the table's length.
#define MEMBERS(...)                                    \
  const Member* Members(size_t& count) const override { \
    static const Member kMembers[] = {__VA_ARGS__};     \
    count = sizeof kMembers / sizeof kMembers[0];       \
    return kMembers;                                    \
  }

// A null session gives null; otherwise the named global comes back with a reference detached for
// the caller.
IDispatch* NamedItem(ScriptSession* session, const wchar_t* name) {
  return Ref<IDispatch>(session ? session->NamedItem(name) : nullptr).Detach();
}

// addEventListener(type, listener) and removeEventListener, the same on window and document.
HRESULT UpdateListeners(ScriptSession* session, bool add, const DISPPARAMS& params) {
  // Both arguments are required; a missing one fails with DISP_E_BADPARAMCOUNT before the session
  // is touched.
  const VARIANT* type = Argument(params, 0);
  const VARIANT* listener = Argument(params, 1);
  if (type == nullptr || listener == nullptr) return DISP_E_BADPARAMCOUNT;
  if (add) {
    session->AddListener(VariantText(type), *listener);
  } else {
    session->RemoveListener(VariantText(type), *listener);
  }
  return S_OK;
}

class WindowObject : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;

 private:
  enum : DISPID {
    kSetTimeout = 1,
    kClearTimeout,
    kSetInterval,
    kClearInterval,
    kAlert,
    kDocument,
    kLocation,
    kChrome,
    kConsole,
    kWindow,
    kSelf,
    kAddEventListener,
    kRemoveEventListener,
    kOnLoad
  };
  MEMBERS({L"setTimeout", kSetTimeout, true}, {L"clearTimeout", kClearTimeout, true},
          {L"setInterval", kSetInterval, true}, {L"clearInterval", kClearInterval, true}, {L"alert", kAlert, true},
          {L"document", kDocument}, {L"location", kLocation}, {L"chrome", kChrome}, {L"console", kConsole},
          {L"window", kWindow}, {L"self", kSelf}, {L"addEventListener", kAddEventListener, true},
          {L"removeEventListener", kRemoveEventListener, true}, {L"onload", kOnLoad})

  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    ScriptSession* session = Session();
    switch (id) {
      case kSetTimeout:
      case kSetInterval: {
        const VARIANT* work = Argument(params, 0);
        if (work == nullptr) return DISP_E_BADPARAMCOUNT;
        const VARIANT* delay = Argument(params, 1);
        // The delay is parsed from its text with _wtol, so "250" and 250 both give 250. A missing,
        // unparsable or negative delay gives 0. The session's timer id is returned, and
        // setInterval differs only in the repeat flag.
        const long milliseconds = delay ? _wtol(VariantText(delay).c_str()) : 0;
        return ReturnNumber(result,
                            session->SetTimeout(*work, milliseconds > 0 ? milliseconds : 0, id == kSetInterval));
      }
      case kClearTimeout:
      case kClearInterval:
        // With no argument nothing is cleared; the id is parsed like a delay.
        if (const VARIANT* timer = Argument(params, 0)) session->ClearTimeout(_wtol(VariantText(timer).c_str()));
        return S_OK;
      case kAlert: Journalf("engine: alert %ls", VariantText(Argument(params, 0)).c_str()); return S_OK;
      case kDocument: return ReturnObject(result, NamedItem(session, L"document"));
      case kLocation:
        if (!IsPut(flags)) return ReturnObject(result, NamedItem(session, L"location"));
        // Assigning location navigates to the value's text instead of storing it.
        Page()->RequestNavigation(VariantText(Argument(params, 0)));
        return S_OK;
      case kChrome: return ReturnObject(result, NamedItem(session, L"chrome"));
      case kConsole: return ReturnObject(result, NamedItem(session, L"console"));
      case kAddEventListener:
      case kRemoveEventListener: return UpdateListeners(session, id == kAddEventListener, params);
      case kOnLoad:
        if (IsPut(flags)) {
          const VARIANT* handler = Argument(params, 0);
          // Assigning onload copies the handler into the session's slot, and reading copies it
          // out, so script and session hold separate copies.
          return handler ? VariantCopy(&session->OnLoadHandler(), const_cast<VARIANT*>(handler)) : DISP_E_BADPARAMCOUNT;
        }
        return VariantCopy(result, &session->OnLoadHandler());
      // kWindow, kSelf and any unlisted DISPID answer with the window object itself.
      default: return ReturnObject(result, NamedItem(session, L"window"));
    }
  }
};

// An element with an id, or the body (elementIndex -1): its text can be read and replaced.
class ElementObject : public ScriptObject {
 public:
  ElementObject(const ScriptLinkPtr& link, int elementIndex) : ScriptObject(link), elementIndex_(elementIndex) {}

 private:
  enum : DISPID { kText = 1, kHtml, kId };
  MEMBERS({L"innerText", kText}, {L"textContent", kText}, {L"innerHTML", kHtml}, {L"id", kId})

  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    // The element's range is looked up in the current document on every call, not stored. An index
    // past the element list fails with E_UNEXPECTED, and the body wrapper (-1) spans every piece
    // and has an empty id.
    HtmlDocument& document = Page()->Document();
    size_t first = 0, end = document.pieces.size();
    if (elementIndex_ >= 0) {
      if (static_cast<size_t>(elementIndex_) >= document.elements.size()) return E_UNEXPECTED;
      const ElementRange& element = document.elements[elementIndex_];
      first = element.first;
      end = element.end;
      if (id == kId) return ReturnText(result, element.id);
    }
    if (id == kId) return ReturnText(result, L"");
    // Reads give the range's text; writes replace the whole range, with innerHTML read as HTML
    // against the page's URI and the two text members wrapped as plain text.
    if (!IsPut(flags)) return ReturnText(result, RangeText(document, first, end));
    const std::wstring value = VariantText(Argument(params, 0));
    std::vector<Piece> replacement;
    if (id == kHtml) {
      replacement = ReadHtml(value, Page()->DocumentUri()).pieces;
    } else {
      replacement = TextPieces(value);
    }
    ReplaceRange(document, first, end, std::move(replacement));
    // The page is told after each edit.
    Page()->DocumentChanged();
    return S_OK;
  }

  const int elementIndex_;
};

class DocumentObject : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;

 private:
  enum : DISPID {
    kTitle = 1,
    kBody,
    kDocumentElement,
    kGetElementById,
    kLocation,
    kUrl,
    kAddEventListener,
    kRemoveEventListener,
    kWrite,
    kWriteLine
  };
  MEMBERS({L"title", kTitle}, {L"body", kBody}, {L"documentElement", kDocumentElement},
          {L"getElementById", kGetElementById, true}, {L"location", kLocation}, {L"URL", kUrl},
          {L"addEventListener", kAddEventListener, true}, {L"removeEventListener", kRemoveEventListener, true},
          {L"write", kWrite, true}, {L"writeln", kWriteLine, true})

  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    switch (id) {
      case kWrite:
      case kWriteLine: {
        // Scripts run once the page is read, so what they write lands at its end.
        std::wstring html;
        // The arguments are joined with no separator and read as one piece of HTML.
        for (UINT i = 0; i < params.cArgs; ++i) html += VariantText(Argument(params, i));
        HtmlDocument& document = Page()->Document();
        const size_t end = document.pieces.size();
        // Replacing the empty range at the end appends the new pieces.
        ReplaceRange(document, end, end, ReadHtml(html, Page()->DocumentUri()).pieces);
        Page()->DocumentChanged();
        return S_OK;
      }
      case kTitle:
        if (!IsPut(flags)) return ReturnText(result, Page()->DocumentTitle());
        Page()->SetDocumentTitle(VariantText(Argument(params, 0)));
        return S_OK;
      case kBody:
      // Both names give a new wrapper over the whole document on each read.
      case kDocumentElement: return ReturnObject(result, new ElementObject(Link(), -1));
      case kGetElementById: {
        const std::wstring wanted = VariantText(Argument(params, 0));
        const std::vector<ElementRange>& elements = Page()->Document().elements;
        for (size_t i = 0; i < elements.size(); ++i) {
          // The first element with a matching id wins; none gives a null object.
          if (elements[i].id == wanted) return ReturnObject(result, new ElementObject(Link(), static_cast<int>(i)));
        }
        return ReturnObject(result, nullptr);
      }
      case kAddEventListener:
      case kRemoveEventListener: return UpdateListeners(Session(), id == kAddEventListener, params);
      case kLocation:
        if (!IsPut(flags)) return ReturnObject(result, NamedItem(Session(), L"location"));
        Page()->RequestNavigation(VariantText(Argument(params, 0)));
        return S_OK;
      // URL and any unlisted DISPID answer with the page's URI.
      default: return ReturnText(result, Page()->DocumentUri());
    }
  }
};

class LocationObject : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;

 private:
  enum : DISPID { kHref = 1, kReload, kAssign, kReplace, kToString };
  MEMBERS({L"href", kHref}, {L"reload", kReload, true}, {L"assign", kAssign, true}, {L"replace", kReplace, true},
          {L"toString", kToString, true})

  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override {
    ScriptPage* page = Page();
    switch (id) {
      // Reload navigates again to the current URI.
      case kReload: page->RequestNavigation(page->DocumentUri()); return S_OK;
      case kAssign:
      case kReplace: page->RequestNavigation(VariantText(Argument(params, 0))); return S_OK;
      case kHref:
        if (!IsPut(flags)) return ReturnText(result, page->DocumentUri());
        page->RequestNavigation(VariantText(Argument(params, 0)));
        return S_OK;
      default: return ReturnText(result, page->DocumentUri());  // toString and the default value
    }
  }
  // An empty name maps to DISPID_VALUE, which Call's default case answers with the URI, so the
  // object reads as its href.
  DISPID MemberId(const std::wstring& name) override {
    return name.empty() ? DISPID_VALUE : ScriptObject::MemberId(name);
  }
};

// chrome.webview.hostObjects.sync.NAME: the published host object itself, or undefined.
class SyncHostObjects : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;

 private:
  const Member* Members(size_t& count) const override {
    count = 0;
    return nullptr;
  }
  // Every name answers, so an unpublished one reads as undefined rather than failing.
  DISPID MemberId(const std::wstring& name) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return static_cast<DISPID>(i + 1);
    }
    names_.push_back(name);
    return static_cast<DISPID>(names_.size());
  }
  HRESULT Call(DISPID id, WORD flags, const DISPPARAMS&, VARIANT* result) override {
    if (IsPut(flags)) return DISP_E_MEMBERNOTFOUND;
    // Only ids issued by MemberId are accepted.
    if (id < 1 || static_cast<size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
    // The lookup is repeated on each read, so a name asked for before its object was published
    // finds it later; a missing one reads as VT_EMPTY.
    IDispatch* object = Page()->FindHostObject(names_[id - 1]);
    if (object == nullptr) {
      V_VT(result) = VT_EMPTY;
      return S_OK;
    }
    return ReturnObject(result, Ref<IDispatch>(object).Detach());
  }

  std::vector<std::wstring> names_;
};

// An object with members that are further objects made on each read: chrome.webview.hostObjects.
class PathObject : public ScriptObject {
 public:
  enum Kind { kChrome, kWebview, kHostObjects };
  PathObject(const ScriptLinkPtr& link, Kind kind) : ScriptObject(link), kind_(kind) {}

 private:
  // Each level has a single member with DISPID 1, and Call ignores the id.
  const Member* Members(size_t& count) const override {
    static const Member kChromeMembers[] = {{L"webview", 1}};
    static const Member kWebviewMembers[] = {{L"hostObjects", 1}};
    static const Member kHostObjectsMembers[] = {{L"sync", 1}};
    count = 1;
    return kind_ == kChrome ? kChromeMembers : kind_ == kWebview ? kWebviewMembers : kHostObjectsMembers;
  }
  HRESULT Call(DISPID, WORD flags, const DISPPARAMS&, VARIANT* result) override {
    if (IsPut(flags)) return DISP_E_MEMBERNOTFOUND;
    // chrome leads to webview and webview to hostObjects; hostObjects gives a new SyncHostObjects
    // whose name list starts empty.
    if (kind_ == kHostObjects) return ReturnObject(result, new SyncHostObjects(Link()));
    return ReturnObject(result, new PathObject(Link(), kind_ == kChrome ? kWebview : kHostObjects));
  }

  const Kind kind_;
};

class ConsoleObject : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;

 private:
  // All five members share DISPID 1 and behave the same.
  MEMBERS({L"log", 1, true}, {L"info", 1, true}, {L"warn", 1, true}, {L"error", 1, true}, {L"debug", 1, true})
  HRESULT Call(DISPID, WORD, const DISPPARAMS& params, VARIANT*) override {
    std::wstring line;
    // Arguments are joined with single spaces, so ("a", "b") journals "a b".
    for (UINT i = 0; i < params.cArgs; ++i) line += (i ? L" " : L"") + VariantText(Argument(params, i));
    Journalf("engine: console %ls", line.c_str());
    return S_OK;
  }
};

}  // namespace

IDispatch* MakeWindowObject(const ScriptLinkPtr& link) { return new WindowObject(link); }
IDispatch* MakeDocumentObject(const ScriptLinkPtr& link) { return new DocumentObject(link); }
IDispatch* MakeLocationObject(const ScriptLinkPtr& link) { return new LocationObject(link); }
IDispatch* MakeChromeObject(const ScriptLinkPtr& link) { return new PathObject(link, PathObject::kChrome); }
IDispatch* MakeConsoleObject(const ScriptLinkPtr& link) { return new ConsoleObject(link); }
